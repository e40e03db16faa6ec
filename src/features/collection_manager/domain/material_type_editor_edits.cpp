#include "features/collection_manager/domain/material_type_editor_edits.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"

namespace shelvora::material_config {
namespace {

using material_json::member;

std::string editText(const Json& value) { return material_json::textForm(value).value_or(""); }

bool contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

Json textArray(const std::vector<std::string>& items) {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item);
    return list;
}

Json groupCopy(const Json& config, std::string_view group) {
    const Json& list = member(config, group);
    return list.is_array() ? list : Json::array();
}

Json replacedGroup(Json config, std::string_view group, Json list) {
    config[std::string(group)] = std::move(list);
    return config;
}

}  // namespace

Json FieldTabScope::normalize(const Json& config) const {
    return copyFields ? normalizeCopyFields(config, recordFlow, nature, profileKey)
                      : normalizeDataFields(config, recordFlow, nature, profileKey);
}

Json updateConfiguredField(const FieldTabScope& scope, const Json& config, std::string_view group, int index,
                           const Json& changes) {
    Json normalized = scope.normalize(config);
    Json list = groupCopy(normalized, group);
    if (index < 0 || index >= static_cast<int>(list.size())) return normalized;
    Json& field = list[static_cast<std::size_t>(index)];
    if (changes.is_object()) {
        for (auto it = changes.begin(); it != changes.end(); ++it) field[it.key()] = it.value();
    }
    return replacedGroup(std::move(normalized), group, std::move(list));
}

std::optional<Json> moveConfiguredField(const FieldTabScope& scope, const Json& config, std::string_view group,
                                        int index, int delta) {
    Json normalized = scope.normalize(config);
    Json list = groupCopy(normalized, group);
    const int size = static_cast<int>(list.size());
    const int target = index + delta;
    if (index < 0 || index >= size || target < 0 || target >= size) return std::nullopt;
    Json moved = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    list.insert(list.begin() + target, std::move(moved));
    int order = 1;
    for (auto& field : list) field["order"] = order++;
    return replacedGroup(std::move(normalized), group, std::move(list));
}

std::vector<std::string> configuredFieldKeys(const Json& config) {
    std::vector<std::string> keys;
    if (!config.is_object()) return keys;
    for (auto it = config.begin(); it != config.end(); ++it) {
        if (!it.value().is_array()) continue;
        for (const auto& field : it.value()) {
            if (field.is_object()) keys.push_back(material_json::fieldKey(field));
        }
    }
    return keys;
}

Json addCustomConfiguredField(const FieldTabScope& scope, const Json& config, const std::vector<std::string>& otherKeys,
                              std::string_view label) {
    Json normalized = scope.normalize(config);
    Json list = groupCopy(normalized, "custom");
    const int next = static_cast<int>(list.size()) + 1;
    std::set<std::string> taken(otherKeys.begin(), otherKeys.end());
    for (const auto& key : configuredFieldKeys(normalized)) taken.insert(key);
    const std::string base = std::string(scope.copyFields ? "custom_copy_field_" : "custom_field_") + std::to_string(next);
    std::string key = base;
    for (int suffix = 2; taken.count(key) > 0; ++suffix) key = base + "_" + std::to_string(suffix);
    Json field = Json::object();
    field["key"] = key;
    field["label"] = std::string(label);
    field["type"] = "Text";
    field["visible"] = true;
    field["required"] = false;
    field["searchable"] = false;
    field["order"] = next;
    list.push_back(std::move(field));
    return replacedGroup(std::move(normalized), "custom", std::move(list));
}

Json deleteCustomConfiguredField(const FieldTabScope& scope, const Json& config, int index) {
    Json normalized = scope.normalize(config);
    Json list = groupCopy(normalized, "custom");
    if (index >= 0 && index < static_cast<int>(list.size())) list.erase(list.begin() + index);
    return replacedGroup(std::move(normalized), "custom", std::move(list));
}

Json fieldLabelChanges(const Json& field, std::string_view text) {
    const std::string key = editText(member(field, "key"));
    Json changes = Json::object();
    changes["label"] = std::string(text);
    changes["key"] = key.empty() ? slugifyFieldKey(text) : key;
    return changes;
}

std::vector<std::string> offeredFieldTypes(const Json& field, int imageCount) {
    const bool isImage = member(field, "type") == Json("Image");
    std::vector<std::string> types;
    for (const auto& type : materialFieldTypes()) {
        if (type == "Image" && !isImage && imageCount >= 2) continue;
        types.push_back(type);
    }
    return types;
}

std::optional<Json> fieldTypeChanges(const Json& field, std::string_view type, int imageCount) {
    if (type == "Image" && member(field, "type") != Json("Image") && imageCount >= 2) return std::nullopt;
    return customFieldTypeDefaults(type, field);
}

SystemFieldOptionChoices systemFieldOptionChoices(const Json& field) {
    SystemFieldOptionChoices choices;
    const std::string type = editText(member(field, "type"));
    if (type != "Dropdown" && type != "Multi Select") return choices;
    const std::vector<std::string> defaults = stockOptionsForField(field);
    const std::vector<std::string> current = fieldOptionsOf(field);
    choices.active = current.empty() ? defaults : current;
    for (const auto* source : {&defaults, &current}) {
        for (const auto& option : *source) {
            if (!contains(choices.all, option)) choices.all.push_back(option);
        }
    }
    choices.configurable = configurableSystemFieldOptions(field);
    return choices;
}

std::optional<Json> systemFieldOptionToggle(const Json& field, const std::string& option, bool selected) {
    const SystemFieldOptionChoices choices = systemFieldOptionChoices(field);
    std::vector<std::string> next;
    if (selected) {
        for (const auto& candidate : choices.all) {
            if (candidate == option || contains(choices.active, candidate)) next.push_back(candidate);
        }
    } else {
        if (choices.active.size() <= 1 && contains(choices.active, option)) return std::nullopt;
        for (const auto& candidate : choices.active) {
            if (candidate != option) next.push_back(candidate);
        }
    }
    if (next.empty()) return std::nullopt;
    const Json& current = member(field, "defaultValue");
    Json changes = Json::object();
    changes["options"] = textArray(next);
    changes["defaultValue"] = current.is_string() && contains(next, current.get<std::string>()) ? current : Json(next.front());
    return changes;
}

std::vector<std::string> toggledFieldGroups(const std::vector<std::string>& current, std::string_view group,
                                            bool selected) {
    std::set<std::string> chosen(current.begin(), current.end());
    if (selected) {
        chosen.insert(std::string(group));
    } else if (group != "bibliographic") {
        chosen.erase(std::string(group));
    }
    chosen.insert("bibliographic");
    std::vector<std::string> result;
    for (const char* key : {"bibliographic", "physical", "digital", "periodical", "preservation"}) {
        if (chosen.count(key) > 0) result.push_back(key);
    }
    return result;
}

Json categoryTabRows(const Json& config) {
    Json rows = Json::array();
    const Json& values = member(config, "values");
    if (!values.is_array()) return rows;
    for (const auto& entry : values) {
        if (!entry.is_object()) continue;
        const Json& name = member(entry, "name");
        Json row = Json::object();
        row["code"] = editText(member(entry, "code"));
        row["name"] = editText(name.is_null() ? member(entry, "label") : name);
        row["default"] = member(entry, "default") == Json(true);
        rows.push_back(std::move(row));
    }
    return rows;
}

Json withCategoryEntry(const Json& config, std::string_view key, const Json& value) {
    Json next = config.is_object() ? config : Json::object();
    next[std::string(key)] = value;
    return next;
}

Json withCategoryRowAdded(const Json& config) {
    Json rows = categoryTabRows(config);
    rows.push_back(Json{{"code", ""}, {"name", ""}, {"default", false}});
    return withCategoryEntry(config, "values", rows);
}

Json withCategoryRowRemoved(const Json& config, int index) {
    Json rows = categoryTabRows(config);
    if (index >= 0 && index < static_cast<int>(rows.size())) rows.erase(rows.begin() + index);
    return withCategoryEntry(config, "values", rows);
}

Json withCategoryRowChanged(const Json& config, int index, const Json& changes) {
    Json rows = categoryTabRows(config);
    if (index >= 0 && index < static_cast<int>(rows.size())) {
        Json& row = rows[static_cast<std::size_t>(index)];
        if (changes.is_object()) {
            for (auto it = changes.begin(); it != changes.end(); ++it) row[it.key()] = it.value();
        }
        row["default"] = false;
    }
    return withCategoryEntry(config, "values", rows);
}

Json nextCatalogingConfig(const Json& config, std::string_view method) {
    const bool advanced = method == "advanced";
    Json next = config.is_object() ? config : Json::object();
    next["method"] = advanced ? "advanced" : "simple";
    next["allowMarcEditing"] = advanced;
    next["showMarcTags"] = advanced;
    next["allowMarcImportExport"] = advanced;
    return next;
}

}  // namespace shelvora::material_config
