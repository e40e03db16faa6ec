#include "features/collection_manager/domain/entry_form_schema.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "core/utils/text.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/material_category_presets.h"
#include "core/domain/collection/material_copy_field_profiles.h"
#include "core/domain/collection/material_data_field_profiles.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using material_json::Json;
using material_json::member;
using FieldList = std::vector<Json>;

constexpr int kUnorderedPosition = 999;

// "order" as text, parsed as a whole decimal number; 999 when missing or unparsable.
int entryOrderNumber(const Json& field) {
    const auto text = material_json::textForm(member(field, "order"));
    if (!text) return kUnorderedPosition;
    std::string_view digits = trimView(*text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return kUnorderedPosition;
    return value;
}

void sortEntryFields(FieldList& fields) {
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Json& a, const Json& b) { return entryOrderNumber(a) < entryOrderNumber(b); });
}

bool isHiddenEntryField(const Json& field) { return member(field, "visible") == Json(false); }

void removeHiddenEntryFields(FieldList& fields) {
    fields.erase(std::remove_if(fields.begin(), fields.end(), isHiddenEntryField), fields.end());
}

Json entryFieldList(FieldList fields) {
    Json list = Json::array();
    for (auto& field : fields) list.push_back(std::move(field));
    return list;
}

const Json& entryGroup(const Json& map, const char* key) { return member(map, key); }

void dropEntryFieldsKeyed(FieldList& fields, std::initializer_list<std::string_view> keys) {
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [&](const Json& field) {
                                    const std::string key = material_json::fieldKey(field);
                                    return std::find(keys.begin(), keys.end(), key) != keys.end();
                                }),
                 fields.end());
}

Json entryCategoryField(const Json& config) {
    const auto configured = material_json::textForm(member(config, "label"));
    Json field = Json::object();
    field["key"] = "category";
    field["label"] = configured && !trim(*configured).empty() ? *configured : std::string("Category");
    field["type"] = "Dropdown";
    field["visible"] = true;
    field["required"] = false;
    field["searchable"] = true;
    field["order"] = 1;
    const Json& values = member(config, "values");
    field["options"] = values.is_array() ? values : Json::array();
    return field;
}

Json entryConfigOrEmpty(const SharedJsonObject& config) { return config ? *config : Json::object(); }

}  // namespace

const EntrySection* EntrySections::section(const std::string& key) const {
    for (const auto& candidate : sections) {
        if (candidate.key == key) return &candidate;
    }
    return nullptr;
}

FieldList normalizeEntryFieldRows(const Json& list) {
    FieldList fields;
    if (!list.is_array()) return fields;
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        if (trim(material_json::fieldKey(element)).empty()) continue;
        fields.push_back(element);
    }
    sortEntryFields(fields);
    return fields;
}

FieldList normalizeEntryFields(const Json& list) {
    FieldList fields = normalizeEntryFieldRows(list);
    removeHiddenEntryFields(fields);
    return fields;
}

FieldList normalizeEntrySystemFields(const Json& configured, const Json& defaults) {
    const FieldList defaultFields = normalizeEntryFieldRows(defaults);
    if (defaultFields.empty()) return normalizeEntryFields(configured);

    std::unordered_map<std::string, Json> overrides;
    for (auto& field : normalizeEntryFieldRows(configured)) {
        // The key is read before the field moves: Json's assignment takes its argument by value.
        const std::string key = material_json::fieldKey(field);
        overrides[key] = std::move(field);
    }

    FieldList merged;
    merged.reserve(defaultFields.size());
    int position = 0;
    for (const Json& base : defaultFields) {
        ++position;
        const auto found = overrides.find(material_json::fieldKey(base));
        const Json* own = found == overrides.end() ? nullptr : &found->second;
        auto overridden = [&](const char* key) -> const Json* {
            if (own && own->contains(key)) return &(*own)[key];
            if (base.contains(key)) return &base[key];
            return nullptr;
        };
        Json field = base;
        for (const char* key : {"visible", "required"}) {
            const char* lock = std::string_view(key) == "visible" ? "lockedVisible" : "lockedRequired";
            if (member(base, lock) == Json(true)) {
                field[key] = true;
            } else if (const Json* value = overridden(key)) {
                field[key] = *value;
            }
        }
        for (const char* key : {"searchable", "options", "defaultValue"}) {
            if (const Json* value = overridden(key)) field[key] = *value;
        }
        if (const Json* order = overridden("order")) {
            field["order"] = *order;
        } else {
            field["order"] = position;
        }
        merged.push_back(std::move(field));
    }
    removeHiddenEntryFields(merged);
    sortEntryFields(merged);
    return merged;
}

Json normalizeEntryFieldGroups(const Json& own, const Json& defaults) {
    Json groups = Json::object();
    for (const char* group : {"basic", "classification", "publication"}) {
        groups[group] = entryFieldList(normalizeEntrySystemFields(entryGroup(own, group), entryGroup(defaults, group)));
    }
    const Json& additional = material_json::hasKey(own, "additional") ? entryGroup(own, "additional")
                                                                      : entryGroup(own, "custom");
    groups["additional"] = entryFieldList(normalizeEntryFields(additional));
    return groups;
}

Json normalizeEntryCopyFields(const Json& own, const Json& defaults) {
    FieldList standard = normalizeEntrySystemFields(entryGroup(own, "standard"), entryGroup(defaults, "standard"));
    dropEntryFieldsKeyed(standard, {"branch", "collection"});
    Json copyFields = Json::object();
    copyFields["standard"] = entryFieldList(std::move(standard));
    return copyFields;
}

MaterialTypeEntryOptions materialTypeEntryOptions(const CollectionMaterialTypePreset& type) {
    const Json advanced = entryConfigOrEmpty(type.advancedConfig);
    MaterialTypeEntryOptions options;
    if (material_json::textForm(member(advanced, "copyTrackingMode")) == std::string(kCopyTrackingCountOnly)) {
        options.copyTrackingMode = kCopyTrackingCountOnly;
    }
    options.classificationEnabled = member(advanced, "classificationEnabled") != Json(false);
    return options;
}

EntrySections buildEntrySections(const CollectionMaterialTypePreset& type) {
    const MaterialTypeEntryOptions options = materialTypeEntryOptions(type);
    const std::string flow = type.recordFlow();
    const Json defaultData = defaultMaterialTypeDataFields(flow, type.nature, type.key);
    const Json defaultCopies = defaultMaterialTypeCopyFields(flow, type.nature, type.key);
    const Json groups = normalizeEntryFieldGroups(entryConfigOrEmpty(type.dataFields), defaultData);
    const Json copyFields = normalizeEntryCopyFields(entryConfigOrEmpty(type.copyFields), defaultCopies);
    const Json category = resolveMaterialTypeCategoryConfig(
        type.key, type.categoryConfig ? *type.categoryConfig : Json(nullptr));

    EntrySections schema;
    auto addGroup = [&](const char* key) {
        EntrySection section{key, {}};
        for (const auto& field : entryGroup(groups, key)) section.fields.push_back(field);
        schema.sections.push_back(std::move(section));
    };
    addGroup("basic");
    addGroup("publication");
    if (options.classificationEnabled) addGroup("classification");
    addGroup("additional");
    if (member(category, "enabled") != Json(false)) {
        schema.sections.push_back(EntrySection{"category", {entryCategoryField(category)}});
    }
    if (options.copyTrackingMode != kCopyTrackingCountOnly) {
        for (const auto& field : copyFields["standard"]) schema.standardCopyFields.push_back(field);
    }
    schema.copyTrackingMode = options.copyTrackingMode;
    return schema;
}

EntrySections buildAddItemSections(const CollectionMaterialTypePreset& type) {
    EntrySections schema = buildEntrySections(type);
    for (auto& section : schema.sections) dropEntryFieldsKeyed(section.fields, {"numberOfPages"});
    return schema;
}

Json createBlankItemValues(const CollectionMaterialTypePreset& type) {
    const EntrySections schema = buildAddItemSections(type);
    Json dataFields = Json::object();
    for (const auto& section : schema.sections) {
        Json group = Json::object();
        for (const auto& field : section.fields) group[material_json::fieldKey(field)] = initialFieldValue(field);
        dataFields[section.key] = std::move(group);
    }
    Json standard = Json::object();
    for (const auto& field : schema.standardCopyFields) standard[material_json::fieldKey(field)] = initialFieldValue(field);

    Json values = Json::object();
    values["copyCount"] = 1;
    values["dataFields"] = std::move(dataFields);
    values["copyFields"] = Json{{"standard", standard}};
    values["copyRows"] = schema.standardCopyFields.empty() ? Json::array() : Json::array({standard});
    return values;
}

}  // namespace shelvora
