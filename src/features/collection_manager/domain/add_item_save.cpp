#include "features/collection_manager/domain/add_item_save.h"

#include "core/services/caller_failure_text.h"

#include <algorithm>
#include <cctype>
#include <re2/re2.h>

#include "core/utils/base64.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/add_item_dialog_texts.h"
#include "features/collection_manager/domain/collection_save_failure.h"
#include "features/collection_manager/domain/entry_helpers.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const Json& addItemMember(const Json& map, const char* key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto found = map.find(key);
    return found == map.end() ? kNull : *found;
}

Json addItemShared(const Json& values) {
    const Json& shared = addItemMember(addItemMember(values, "copyFields"), "standard");
    return shared.is_object() ? shared : Json::object();
}

// A copy count read as the store reads it: an integer or a text holding one; none otherwise.
std::optional<long long> addItemCount(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return static_cast<long long>(value.get<double>());
    if (!value.is_string()) return std::nullopt;
    try {
        std::size_t used = 0;
        const std::string text = value.get<std::string>();
        const long long parsed = std::stoll(text, &used);
        if (used != text.size()) return std::nullopt;
        return parsed;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Json addItemOverDefaultLibrary(const std::string& libraryId, const Json& row) {
    Json merged{{"libraryId", libraryId}};
    if (row.is_object()) {
        for (const auto& [key, value] : row.items()) merged[key] = value;
    }
    return merged;
}

bool addItemIsDigital(const CollectionMaterialTypePreset& type) { return type.nature == "Digital"; }

std::string addItemBytes(const Json& bytes) {
    if (bytes.is_binary()) return std::string(bytes.get_binary().begin(), bytes.get_binary().end());
    if (bytes.is_string()) return bytes.get<std::string>();
    return {};
}

bool addItemBlank(const Json& value) {
    if (!value.is_string()) return value.is_null();
    const std::string& text = value.get_ref<const std::string&>();
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

Json addItemSanitizeValue(const Json& value) {
    if (value.is_binary()) return base64Encode(addItemBytes(value));
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& element : value) list.push_back(addItemSanitizeValue(element));
        return list;
    }
    if (!value.is_object()) return value;
    Json map = Json::object();
    for (const auto& [key, element] : value.items()) {
        if (key != "bytes") map[key] = addItemSanitizeValue(element);
    }
    const Json& bytes = addItemMember(value, "bytes");
    const std::string raw = bytes.is_binary() ? addItemBytes(bytes) : std::string();
    if (!raw.empty() && addItemBlank(addItemMember(value, "dataUrl"))) {
        const Json& extension = addItemMember(value, "extension");
        map["dataUrl"] = "data:" + entryImageMimeType(extension.is_string() ? extension.get<std::string>() : "") +
                         ";base64," + base64Encode(raw);
    }
    return map;
}

}  // namespace

std::string entryImageMimeType(std::string_view extension) {
    const std::string lower = toLowerAscii(extension);
    if (lower == "png") return "image/png";
    if (lower == "webp") return "image/webp";
    if (lower == "gif") return "image/gif";
    return "image/jpeg";
}

Json sanitizeItemValuesForSave(const Json& values) { return addItemSanitizeValue(values); }

Json addItemCheckedCopyRows(const AddItemSaveRequest& request) {
    Json rows = Json::array();
    if (request.sections && request.sections->countOnly()) return rows;
    const Json shared = addItemShared(request.values);
    if (addItemIsDigital(request.type)) {
        rows.push_back(addItemOverDefaultLibrary(request.defaultLibraryId, shared));
        return rows;
    }
    if (addItemCount(addItemMember(request.values, "copyCount")) == 0) return rows;
    for (const Json& row : normalizeCopyRows(addItemMember(request.values, "copyRows"), shared)) {
        rows.push_back(addItemOverDefaultLibrary(request.defaultLibraryId, row));
    }
    return rows;
}

std::vector<std::string> addItemLibraryIds(const AddItemSaveRequest& request) {
    Json rows = addItemCheckedCopyRows(request);
    if ((request.sections && request.sections->countOnly()) || rows.empty()) {
        rows = Json::array({addItemOverDefaultLibrary(request.defaultLibraryId, addItemShared(request.values))});
    }
    return deriveLibraryIdsFromCopyRows(rows, request.defaultLibraryId);
}

Json buildAddItemPayload(const AddItemSaveRequest& request) {
    const Json values = sanitizeItemValuesForSave(request.values);
    const Json shared = addItemShared(values);
    Json copyRows = Json::array();
    if (addItemIsDigital(request.type)) {
        copyRows.push_back(addItemOverDefaultLibrary(request.defaultLibraryId, shared));
    } else {
        for (const Json& row : addItemMember(values, "copyRows")) {
            if (row.is_object()) copyRows.push_back(row);
        }
    }
    const bool countOnly = request.sections && request.sections->countOnly();
    const long long copyCount =
        countOnly ? addItemCount(addItemMember(values, "copyCount")).value_or(1) : static_cast<long long>(copyRows.size());
    const std::vector<std::string> libraryIds = addItemLibraryIds(request);
    Json libraryNames = Json::array();
    for (const CopyLibraryOption& library : request.libraries) {
        if (std::find(libraryIds.begin(), libraryIds.end(), library.id) == libraryIds.end()) continue;
        if (!addItemBlank(Json(library.name))) libraryNames.push_back(library.name);
    }
    Json copyFields = addItemMember(values, "copyFields").is_object() ? values["copyFields"] : Json::object();
    copyFields["standard"] = copyRows.empty() ? shared : copyRows.front();
    const Json& dataFields = addItemMember(values, "dataFields");

    Json payload = Json::object();
    payload["materialTypeKey"] = request.type.key;
    payload["materialTypeName"] = request.typeName;
    payload["copyCount"] = copyCount;
    payload["libraryIds"] = libraryIds;
    payload["libraryNames"] = libraryNames;
    payload["dataFields"] = dataFields.is_object() ? dataFields : Json::object();
    payload["copyFields"] = copyFields;
    payload["copyRows"] = copyRows;
    payload["accessionSettings"] = request.accession.toMap();
    payload["barcodeSettings"] = request.barcode.toMap();
    return payload;
}

std::optional<std::string> plainCollectionFailureText(std::string_view errorText) {
    static const re2::RE2 kLeading(R"(^(Bad state|Exception):\s*)");
    static const re2::RE2 kTechnical(R"((?i)SQLSTATE|SELECT\s+.+FROM|INSERT\s+INTO|stack trace|#\d+\s+)");
    std::string text(errorText);
    re2::RE2::Replace(&text, kLeading, "");
    text = trim(text);
    if (text.empty() || re2::RE2::PartialMatch(text, kTechnical) || text == kUnexpectedFailureText ||
        text == "Unable to save collection item." ||
        text == "Unable to save the collection item.") {
        return std::nullopt;
    }
    return text;
}

std::string collectionSaveFailureMessage(std::string_view errorText, const AddItemDialogTexts& texts) {
    if (classifyCollectionSaveFailure(errorText) == CollectionSaveFailureKind::duplicateAccession) {
        return std::string(texts.accessionInUse);
    }
    return plainCollectionFailureText(errorText).value_or(std::string(texts.saveFailedUnexpectedly));
}

}  // namespace shelvora
