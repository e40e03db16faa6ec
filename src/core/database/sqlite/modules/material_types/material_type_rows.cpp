#include "core/database/sqlite/modules/material_types/material_type_rows.h"

#include <charconv>

#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora::material_types {
namespace {

using material_json::member;
using material_json::textForm;

// Absent, null, or text that is empty after trimming.
bool isBlankValue(const Json& values, const char* key) { return trim(textForm(member(values, key)).value_or("")).empty(); }

std::optional<std::string> trimmedOrNull(const Json& values, const char* key) {
    if (isBlankValue(values, key)) return std::nullopt;
    return trim(*textForm(member(values, key)));
}

std::string trimmedOr(const Json& values, const char* key, const char* fallback) {
    return trimmedOrNull(values, key).value_or(fallback);
}

std::optional<std::string> objectText(const Json& values, const char* key, Json (*clean)(const Json&)) {
    const Json& value = member(values, key);
    if (!value.is_object()) return std::nullopt;
    return clean ? clean(value).dump() : value.dump();
}

long long displayOrder(const Json& values) {
    const std::string text = textForm(member(values, "display_order")).value_or("0");
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

bool isClassificationKey(const std::string& key) {
    for (const char* candidate :
         {"classification", "ddcNumber", "lccNumber", "udcNumber", "cutterNumber", "callNumber", "subjectHeading"}) {
        if (key == candidate) return true;
    }
    return false;
}

std::string trimmedFieldKey(const Json& field) { return trim(material_json::fieldKey(field)); }

}  // namespace

std::vector<std::string> storedStringList(const Json& value) {
    auto fromList = [](const Json& list) {
        std::vector<std::string> items;
        for (const auto& element : list) {
            std::string text = textForm(element).value_or("");
            if (!isBlank(text)) items.push_back(std::move(text));
        }
        return items;
    };
    if (value.is_array()) return fromList(value);
    if (!value.is_string() || isBlank(value.get<std::string>())) return {};
    const std::string& text = value.get<std::string>();
    const Json decoded = Json::parse(text, nullptr, false);
    if (decoded.is_array()) return fromList(decoded);
    std::vector<std::string> pieces;
    for (const auto& piece : split(text, ',')) {
        std::string trimmed = trim(piece);
        if (!trimmed.empty()) pieces.push_back(std::move(trimmed));
    }
    return pieces;
}

Json storedObject(const Json& value) {
    if (value.is_object()) return value;
    if (!value.is_string() || isBlank(value.get<std::string>())) return nullptr;
    Json decoded = Json::parse(value.get<std::string>(), nullptr, false);
    return decoded.is_object() ? decoded : Json();
}

std::string materialTypeKey(const std::string& text) {
    std::string key = material_json::slugKey(text);
    return key.empty() ? kFallbackMaterialTypeKey : key;
}

std::optional<std::string> requestedMaterialTypeKey(const Json& values) {
    if (!isBlankValue(values, "key")) {
        std::string key = material_json::slugKey(*textForm(member(values, "key")));
        if (key.empty()) return std::nullopt;
        return key;
    }
    // "custom_" followed by a name without Latin letters or digits folds to "custom".
    std::string key = material_json::slugKey("custom_" + material_json::trimmedText(values, "name"));
    if (key.empty() || isBuiltInMaterialTypeKey(key)) return std::nullopt;
    return key;
}

sqlite::Row materialTypeRow(const Json& values, const std::string& materialKey, const std::string& now,
                            const std::string& id, const std::optional<std::string>& createdAt) {
    const bool periodical = textForm(member(values, "recordFlow")) == std::optional<std::string>(kPeriodicalRecordFlow);
    const std::string nature = periodical ? "Serial" : trimmedOr(values, "nature", "Physical");

    auto behavior = storedStringList(member(values, "behavior"));
    if (behavior.empty()) behavior = {"Copies", "Labels"};
    auto groups = storedStringList(member(values, "fieldGroups"));
    if (groups.empty()) {
        groups = {"bibliographic", nature == "Digital" ? "digital" : "physical"};
        if (periodical) groups.emplace_back("periodical");
        groups.emplace_back("labels");
    }

    sqlite::Row row = Json::object();
    row["id"] = id;
    row["tenant_id"] = textForm(member(values, "tenant_id")).value_or("");
    row["material_key"] = materialKey;
    row["name"] = material_json::trimmedText(values, "name");
    row["description"] = trimmedOrNull(values, "description") ? Json(*trimmedOrNull(values, "description")) : Json();
    row["icon_key"] = isBlankValue(values, "iconKey") ? Json() : Json(materialTypeKey(*textForm(member(values, "iconKey"))));
    row["nature"] = nature;
    row["record_flow"] = periodical ? kPeriodicalRecordFlow : kNonPeriodicalRecordFlow;
    row["format"] = trimmedOr(values, "format", "Print");
    row["identifiers"] = trimmedOr(values, "identifiers", "Accession, Barcode/QR");
    row["workflow"] = trimmedOr(values, "workflow", "Catalog record with item copies");
    row["behavior_json"] = Json(behavior).dump();
    row["field_groups_json"] = Json(groups).dump();
    auto optionalText = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(); };
    row["data_fields_json"] = optionalText(objectText(values, "dataFields", cleanDataFields));
    row["copy_fields_json"] = optionalText(objectText(values, "copyFields", cleanCopyFields));
    row["category_config_json"] = optionalText(objectText(values, "categoryConfig", nullptr));
    row["cataloging_config_json"] = optionalText(objectText(values, "catalogingConfig", nullptr));
    row["advanced_config_json"] = optionalText(objectText(values, "advancedConfig", nullptr));
    row["display_order"] = displayOrder(values);
    row["created_at"] = createdAt.value_or(now);
    row["updated_at"] = now;
    return row;
}

Json materialTypeJson(const sqlite::Row& row) {
    Json json = Json::object();
    json["id"] = member(row, "id");
    json["tenant_id"] = member(row, "tenant_id");
    json["key"] = member(row, "material_key");
    json["name"] = member(row, "name");
    json["description"] = member(row, "description");
    json["iconKey"] = member(row, "icon_key");
    json["nature"] = member(row, "nature");
    json["recordFlow"] = member(row, "record_flow");
    json["format"] = member(row, "format");
    json["identifiers"] = member(row, "identifiers");
    json["workflow"] = member(row, "workflow");
    json["behavior"] = storedStringList(member(row, "behavior_json"));
    json["fieldGroups"] = storedStringList(member(row, "field_groups_json"));
    json["dataFields"] = storedObject(member(row, "data_fields_json"));
    json["copyFields"] = storedObject(member(row, "copy_fields_json"));
    json["categoryConfig"] = storedObject(member(row, "category_config_json"));
    json["catalogingConfig"] = storedObject(member(row, "cataloging_config_json"));
    json["advancedConfig"] = storedObject(member(row, "advanced_config_json"));
    json["display_order"] = member(row, "display_order");
    json["userDefined"] = true;
    json["created_at"] = member(row, "created_at");
    json["updated_at"] = member(row, "updated_at");
    return json;
}

Json cleanDataFields(const Json& dataFields) {
    Json cleaned = dataFields;
    std::vector<Json> moved;
    if (member(cleaned, "basic").is_array()) {
        Json kept = Json::array();
        for (const auto& field : cleaned["basic"]) {
            if (field.is_object() && isClassificationKey(trimmedFieldKey(field))) {
                moved.push_back(field);
            } else {
                kept.push_back(field);
            }
        }
        cleaned["basic"] = kept;
    }

    Json byKey = Json::object();
    auto merge = [&](const Json& field) {
        const std::string key = trimmedFieldKey(field);
        if (key.empty()) return;
        if (!byKey.contains(key)) {
            byKey[key] = field;
            return;
        }
        for (auto it = field.begin(); it != field.end(); ++it) byKey[key][it.key()] = it.value();
    };
    const Json& classification = member(cleaned, "classification");
    if (classification.is_array()) {
        for (const auto& field : classification) {
            if (field.is_object()) merge(field);
        }
    }
    for (const auto& field : moved) merge(field);
    if (!byKey.empty()) {
        Json list = Json::array();
        for (auto it = byKey.begin(); it != byKey.end(); ++it) list.push_back(it.value());
        cleaned["classification"] = list;
    }
    return cleaned;
}

Json cleanCopyFields(const Json& copyFields) {
    Json cleaned = copyFields;
    const Json& standard = member(cleaned, "standard");
    if (!standard.is_array()) return cleaned;
    Json kept = Json::array();
    for (const auto& column : standard) {
        const std::string key = column.is_object() ? trimmedFieldKey(column) : "";
        if (key == "numberOfCopies" || key == "callNumber") continue;
        kept.push_back(column);
    }
    cleaned["standard"] = kept;
    return cleaned;
}

Json settingsJson(const sqlite::Row& row) {
    const Json& defaultKey = member(row, "default_key");
    return Json{{"default_key", defaultKey.is_null() ? Json("book") : defaultKey},
                {"visible_keys", storedStringList(member(row, "visible_keys_json"))}};
}

}  // namespace shelvora::material_types
