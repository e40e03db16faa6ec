#include "core/database/sqlite/modules/collection_items/copy_state.h"

#include <algorithm>
#include <array>

namespace shelvora::collection {

namespace {

constexpr std::array<const char*, 8> kStateKeys = {"accession_number", "barcode",  "qr_code",
                                                   "rfid_uid",         "shelf_location", "status",
                                                   "copy_metadata_json", "deleted_at"};

// Column keys compared exactly, in the order the changed fields list them.
constexpr std::array<const char*, 7> kComparedColumns = {"accession_number", "barcode", "qr_code", "rfid_uid",
                                                         "shelf_location",   "status",  "deleted_at"};

// Folded metadata keys that only repeat a column value.
constexpr std::array<const char*, 9> kColumnCopyKeys = {"accessionnumber", "barcode", "qrcode",
                                                        "rfiduid",         "shelflocation", "status",
                                                        "copyid",          "copyuuid", "id"};

Json stateFrom(const Json& source) {
    Json state = Json::object();
    for (const char* key : kStateKeys) {
        const auto it = source.is_object() ? source.find(key) : source.end();
        state[key] = (source.is_object() && it != source.end()) ? *it : Json();
    }
    return state;
}

bool isColumnCopyKey(const std::string& key) {
    const auto folded = normalizedKey(key);
    return std::find(kColumnCopyKeys.begin(), kColumnCopyKeys.end(), folded) != kColumnCopyKeys.end();
}

}  // namespace

Json copyStateFromRow(const Json& copiesRow) { return stateFrom(copiesRow); }

Json copyStateFromData(const Json& columnValues) { return stateFrom(columnValues); }

std::optional<std::string> copyStateCondition(const Json& state) {
    const auto metadata = mapFromJson(member(state, "copy_metadata_json"));
    return nullableText(metadata, "condition");
}

Json copyStateMetadataForComparison(const Json& value, bool topLevel) {
    if (value.is_object()) {
        Json result = Json::object();
        for (const auto& [key, child] : value.items()) {
            if (topLevel && isColumnCopyKey(key)) continue;
            result[key] = copyStateMetadataForComparison(child, false);
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(copyStateMetadataForComparison(element, false));
        return result;
    }
    return value;
}

Json canonicalizeJsonValue(const Json& value) {
    if (value.is_object()) {
        std::vector<std::string> keys;
        for (const auto& [key, child] : value.items()) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        Json result = Json::object();
        for (const auto& key : keys) result[key] = canonicalizeJsonValue(value.at(key));
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(canonicalizeJsonValue(element));
        return result;
    }
    return value;
}

std::optional<std::string> copyStateMetadataFingerprint(const Json& state) {
    const Json& metadata = member(state, "copy_metadata_json");
    if (metadata.is_null()) return std::nullopt;
    const std::string text = metadata.is_string() ? metadata.get<std::string>() : metadata.dump();
    if (trimmedText(text).empty()) return std::nullopt;
    const auto decoded = Json::parse(text, nullptr, false);
    if (decoded.is_discarded()) return text;
    return canonicalizeJsonValue(copyStateMetadataForComparison(decoded)).dump();
}

std::vector<std::string> copyStateChangedFields(const Json& before, const Json& after) {
    std::vector<std::string> fields;
    for (const char* key : kComparedColumns) {
        if (member(before, key) != member(after, key)) fields.emplace_back(key);
    }
    if (copyStateCondition(before) != copyStateCondition(after)) fields.emplace_back("condition");
    if (copyStateMetadataFingerprint(before) != copyStateMetadataFingerprint(after)) fields.emplace_back("copy_metadata");
    return fields;
}

std::optional<std::string> copyEventTypeForStateChange(const Json& before, const Json& after) {
    if (copyStateChangedFields(before, after).empty()) return std::nullopt;
    if (member(before, "status") != member(after, "status")) return "status_changed";
    if (member(before, "shelf_location") != member(after, "shelf_location")) return "location_changed";
    if (copyStateCondition(before) != copyStateCondition(after)) return "condition_changed";
    return "metadata_updated";
}

}  // namespace shelvora::collection
