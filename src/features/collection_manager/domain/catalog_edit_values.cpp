#include "features/collection_manager/domain/catalog_edit_values.h"

#include "core/utils/text.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/entry_required_fields.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

std::string catalogEditText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string catalogEditFieldKey(const Json& field) {
    const auto key = field.find("key");
    return key == field.end() ? std::string() : catalogEditText(*key);
}

}  // namespace

CollectionMaterialTypePreset catalogEditMaterialType(const SessionCollectionRow& row,
                                                     const std::vector<CollectionMaterialTypePreset>& types) {
    for (const auto& type : types) {
        if (type.key == row.typeKey || type.name == row.type) return type;
    }
    if (!types.empty()) return types.front();
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == "book") return type;
    }
    return builtInCollectionMaterialTypes().front();
}

Json catalogEditSectionValues(const Json& stored, const std::string& sectionKey) {
    if (stored.is_object()) return stored;
    if (sectionKey == "category" && stored.is_string()) {
        const std::string text = trim(stored.get<std::string>());
        if (!text.empty()) return Json{{"category", text}};
    }
    return Json::object();
}

Json catalogEditValues(const SessionCollectionRow& row, const EntrySections& sections) {
    Json dataFields = Json::object();
    for (const auto& section : sections.sections) {
        const auto storedGroup = row.dataFields.is_object() ? row.dataFields.find(section.key) : row.dataFields.end();
        const Json group = catalogEditSectionValues(
            row.dataFields.is_object() && storedGroup != row.dataFields.end() ? *storedGroup : Json(), section.key);
        Json values = Json::object();
        for (const auto& field : section.fields) {
            const std::string key = catalogEditFieldKey(field);
            const auto stored = group.find(key);
            if (stored != group.end() && !stored->is_null()) {
                values[key] = *stored;
            } else if (section.key == "basic" && field.value("type", Json("")) == "Image" && !trim(row.imageUrl).empty()) {
                values[key] = trim(row.imageUrl);
            } else if (section.key == "basic" && key == "title") {
                values[key] = row.title;
            } else {
                values[key] = initialFieldValue(field);
            }
        }
        dataFields[section.key] = std::move(values);
    }
    return Json{{"dataFields", std::move(dataFields)}};
}

nlohmann::json catalogEditStableJson(const Json& value) {
    if (value.is_object()) {
        // nlohmann::json keeps its keys sorted; the first entry of a key wins.
        nlohmann::json map = nlohmann::json::object();
        for (const auto& [key, entry] : value.items()) {
            if (!map.contains(key)) map[key] = catalogEditStableJson(entry);
        }
        return map;
    }
    if (value.is_array()) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& entry : value) list.push_back(catalogEditStableJson(entry));
        return list;
    }
    if (value.is_string()) return std::string(trimUnicodeSpace(value.get_ref<const std::string&>()));
    return nlohmann::json(value);
}

std::string catalogEditFingerprint(const Json& values) {
    return catalogEditStableJson(values).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> missingRequiredCatalogFields(const EntrySections& sections, const Json& values) {
    std::vector<std::string> missing;
    const Json dataFields = values.is_object() ? values.value("dataFields", Json::object()) : Json::object();
    for (const auto& section : sections.sections) {
        const Json group = dataFields.is_object() ? dataFields.value(section.key, Json::object()) : Json::object();
        for (const auto& field : section.fields) {
            if (field.value("required", Json(false)) != Json(true)) continue;
            const std::string key = catalogEditFieldKey(field);
            const Json value = group.is_object() ? group.value(key, Json()) : Json();
            if (!isEmptyEntryValue(value)) continue;
            const std::string label = field.contains("label") ? catalogEditText(field["label"]) : std::string();
            missing.push_back(label.empty() ? key : label);
        }
    }
    return missing;
}

std::optional<std::string> catalogEditImageFieldKey(const Json& basicGroup) {
    if (!basicGroup.is_object()) return std::nullopt;
    for (const char* key : {"coverImage", "itemImage", "artworkImage", "primaryImage"}) {
        if (basicGroup.contains(key)) return std::string(key);
    }
    return std::nullopt;
}

bool catalogEditHasImage(const Json& value) {
    if (value.is_object()) {
        for (const auto& entry : value) {
            if (!trim(catalogEditText(entry)).empty()) return true;
        }
        return false;
    }
    return value.is_string() && !trim(value.get<std::string>()).empty();
}

Json catalogEditCoverValue(const std::string& url) {
    const std::string address = trim(url);
    if (!startsWith(toLowerAscii(address), "https://") || address.size() <= 8) return nullptr;
    return Json{{"name", "catalog-cover.jpg"}, {"url", address}, {"source", "catalog-discovery"}};
}

}  // namespace shelvora
