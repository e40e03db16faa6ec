#include "features/collection_manager/domain/entry_helpers.h"

#include <algorithm>
#include <array>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using material_json::Json;
using material_json::member;

std::string entryFieldType(const Json& field) {
    const Json& type = member(field, "type");
    return type.is_null() ? std::string("Text") : material_json::textForm(type).value_or("Text");
}

}  // namespace

std::vector<std::string> splitEntryChoiceText(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',' || text[i] == '\n' || text[i] == '\r') {
            std::string piece = trim(text.substr(start, i - start));
            if (!piece.empty()) pieces.push_back(std::move(piece));
            start = i + 1;
        }
    }
    return pieces;
}

Json initialFieldValue(const Json& field) {
    const std::string type = entryFieldType(field);
    const Json& defaultValue = member(field, "defaultValue");
    if (type == "Checkbox") return defaultValue == Json(true);
    if (type == "Image") return Json::object();
    if (type == "Multi Select") {
        Json list = Json::array();
        if (defaultValue.is_array()) {
            for (const auto& element : defaultValue) list.push_back(material_json::textForm(element).value_or("null"));
        } else if (defaultValue.is_string()) {
            for (auto& piece : splitEntryChoiceText(defaultValue.get<std::string>())) list.push_back(std::move(piece));
        }
        return list;
    }
    return material_json::textForm(defaultValue).value_or("");
}

bool materialTypeSupportsCatalogDiscovery(const CollectionMaterialTypePreset& type) {
    static constexpr std::array<std::string_view, 8> kDiscoveryKeys{
        "book", "ebook", "audiobook", "rare_book", "rarebook", "journal", "magazine", "newspaper"};
    const std::string key = toLowerAscii(trim(type.key));
    return std::find(kDiscoveryKeys.begin(), kDiscoveryKeys.end(), key) != kDiscoveryKeys.end();
}

std::string materialTypeNameLabel(const AppLocalizations& localizations, const CollectionMaterialTypePreset& type) {
    if (type.userDefined) return type.name;
    if (const auto name = builtInMaterialTypeName(type.key, localizations.language())) return std::string(*name);
    return type.name;
}

Json normalizeCopyRows(const Json& value, const Json& fallback) {
    Json rows = Json::array();
    if (value.is_array()) {
        for (const auto& element : value) {
            if (element.is_object()) rows.push_back(element);
        }
    }
    if (rows.empty()) rows.push_back(fallback.is_object() ? fallback : Json::object());
    return rows;
}

Json ensureCopyRowsHaveLibrary(const Json& values, std::string_view libraryId) {
    const std::string id = trim(libraryId);
    if (id.empty()) return values;

    const Json& copyFields = member(values, "copyFields");
    const Json& currentShared = member(copyFields, "standard");
    Json shared = Json::object();
    shared["libraryId"] = id;
    if (currentShared.is_object()) {
        for (auto entry = currentShared.begin(); entry != currentShared.end(); ++entry) shared[entry.key()] = entry.value();
    }
    if (trim(material_json::textForm(shared["libraryId"]).value_or("")).empty()) shared["libraryId"] = id;

    Json rows = Json::array();
    for (const auto& row : normalizeCopyRows(member(values, "copyRows"), shared)) {
        Json withLibrary = Json::object();
        withLibrary["libraryId"] = id;
        for (auto entry = row.begin(); entry != row.end(); ++entry) withLibrary[entry.key()] = entry.value();
        rows.push_back(std::move(withLibrary));
    }

    Json result = values.is_object() ? values : Json::object();
    Json newCopyFields = copyFields.is_object() ? copyFields : Json::object();
    newCopyFields["standard"] = std::move(shared);
    result["copyFields"] = std::move(newCopyFields);
    result["copyRows"] = std::move(rows);
    return result;
}

std::vector<std::string> deriveLibraryIdsFromCopyRows(const Json& rows, std::string_view fallback) {
    const std::string fallbackId = trim(fallback);
    std::vector<std::string> ids;
    if (!rows.is_array()) return ids;
    for (const auto& row : rows) {
        std::string id;
        if (!member(row, "libraryId").is_null()) {
            id = trim(material_json::textForm(row["libraryId"]).value_or(""));
        } else if (!member(row, "library_id").is_null()) {
            id = trim(material_json::textForm(row["library_id"]).value_or(""));
        } else {
            id = fallbackId;
        }
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    return ids;
}

}  // namespace shelvora
