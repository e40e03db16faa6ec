#include "features/collection_manager/domain/material_type_configuration_fields.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "core/domain/collection/material_copy_field_profiles.h"
#include "core/domain/collection/material_data_field_profiles.h"
#include "features/collection_manager/domain/material_field_normalizers.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/material_type_configuration_migrations.h"

namespace shelvora::material_config {
namespace {

using material_json::hasKey;
using material_json::member;
using material_json::textForm;

std::string plainText(const Json& value) { return textForm(value).value_or(""); }

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }
bool isFalse(const Json& value) { return value.is_boolean() && !value.get<bool>(); }

// A whole number read from its text form ("3", " -2 "); nothing for decimals and other text.
std::optional<int> wholeNumber(const Json& value) {
    if (value.is_number_integer()) return static_cast<int>(value.get<long long>());
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    int number = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [last, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || last != end || begin == end) return std::nullopt;
    return number;
}

Json textList(const Strings& items) {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item);
    return list;
}

const Json& groupList(const Json& config, const char* group) { return member(config, group); }

}  // namespace

const Strings& materialFieldTypes() {
    static const Strings kTypes{"Text",     "ISBN", "Number", "Date",      "Dropdown", "Multi Select",
                                "Checkbox", "URL",  "Email",  "Long Text", "Image",    "File"};
    return kTypes;
}

Strings splitFieldOptions(std::string_view text) {
    Strings parts;
    std::string current;
    auto flush = [&] {
        std::string part = trim(current);
        if (!part.empty()) parts.push_back(std::move(part));
        current.clear();
    };
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == ',') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return parts;
}

Strings fieldOptionsOf(const Json& field) {
    const Json& options = member(field, "options");
    if (options.is_string()) return splitFieldOptions(options.get<std::string>());
    Strings items;
    if (!options.is_array()) return items;
    for (const auto& item : options) {
        std::string text;
        if (item.is_object()) {
            const Json& name = member(item, "name");
            text = plainText(name.is_null() ? member(item, "code") : name);
        } else {
            text = plainText(item);
        }
        text = trim(text);
        if (!text.empty()) items.push_back(std::move(text));
    }
    return items;
}

Strings stockOptionsForField(const Json& field) {
    const std::string key = trim(plainText(member(field, "key")));
    const std::string label = toLowerUnicode(plainText(member(field, "label")));
    if (key == "status") {
        return {"Available", "Issued", "Lost", "Damaged", "Retired", "Withdrawn", "Donated", "Under Repair", "Archived"};
    }
    if (key == "condition" || label.find("condition") != std::string::npos) {
        return {"New", "Good", "Fair", "Damaged", "Needs Repair", "Preserved"};
    }
    if (key == "frequency") {
        return {"Daily", "Weekly", "Bi-Weekly", "Monthly", "Quarterly", "Half-Yearly", "Yearly", "Irregular"};
    }
    if (key == "acquisitionSource") {
        return {"Purchase",    "Donation",   "Exchange",      "Subscription", "Government Supply", "Institutional Deposit",
                "Open Access", "Self Generated"};
    }
    if (key == "lendingRestriction" || key == "accessRestriction") {
        return {"No Restriction", "Reference Only", "Restricted", "Special Approval"};
    }
    if (key == "accessPermission") return {"Library members", "Staff only", "Public", "Restricted"};
    if (key == "downloadPermission") return {"Allowed", "Not Allowed"};
    if (key == "fileType" || key == "mediaFormat") return {"PDF", "EPUB", "DOCX", "MP3", "MP4", "ZIP", "External Link"};
    return {"Option 1", "Option 2"};
}

Strings defaultValueList(const Json& value) {
    if (value.is_string()) return splitFieldOptions(value.get<std::string>());
    if (!value.is_array()) return {};
    return material_json::trimmedTextList(value).value_or(Strings{});
}

std::string slugifyFieldKey(std::string_view label) {
    std::string key = material_json::slugKey(label);
    return key.empty() ? "custom_field" : key;
}

Json customFieldTypeDefaults(std::string_view type, const Json& field) {
    std::string name = trim(type);
    if (name.empty()) name = "Text";
    Json result = Json::object();
    result["type"] = name;
    const Json& stored = member(field, "defaultValue");
    if (name == "Dropdown" || name == "Multi Select") {
        Strings options = fieldOptionsOf(field);
        if (options.empty()) options = stockOptionsForField(field);
        result["options"] = textList(options);
        if (name == "Dropdown") {
            result["defaultValue"] = plainText(stored);
        } else {
            result["defaultValue"] = textList(defaultValueList(stored));
        }
    } else if (name == "Checkbox") {
        result["defaultValue"] = isTrue(stored);
    } else if (name == "Image") {
        result["defaultValue"] = "";
    } else if (name == "File") {
        result["defaultValue"] = "";
        const std::string accept = plainText(member(field, "accept"));
        if (!isBlank(accept)) result["accept"] = accept;
        for (const char* key : {"acceptedExtensions", "blockedExtensions"}) {
            const Json& extensions = member(field, key);
            if (extensions.is_array()) result[key] = extensions;
        }
    } else {
        result["defaultValue"] = plainText(stored);
    }
    return result;
}

bool showsFieldTypeSettings(const Json& field) {
    const Json& stored = member(field, "type");
    const std::string type = stored.is_null() ? "Text" : plainText(stored);
    return type == "Dropdown" || type == "Multi Select" || type == "Checkbox" || type == "Long Text";
}

bool configurableSystemFieldOptions(const Json& field) {
    const std::string key = plainText(member(field, "key"));
    return key == "status" || key == "lendingRestriction" || key == "acquisitionSource" || key == "condition";
}

int customImageFieldCount(const Json& dataFields, const Json& copyFields) {
    int count = 0;
    for (const Json* config : {&dataFields, &copyFields}) {
        const Json& custom = groupList(*config, "custom");
        if (!custom.is_array()) continue;
        for (const auto& field : custom) {
            if (field.is_object() && member(field, "type") == Json("Image")) ++count;
        }
    }
    return count;
}

Json normalizeFieldMap(const Json& raw, int index) {
    static const Json kEmpty = Json::object();
    const Json& field = raw.is_object() ? raw : kEmpty;
    const int position = index + 1;
    std::string label = trim(plainText(member(field, "label")));
    if (label.empty()) label = "Field " + std::to_string(position);
    std::string key = trim(plainText(member(field, "key")));
    if (key.empty()) key = slugifyFieldKey(label);
    std::string type = trim(plainText(member(field, "type")));
    if (type.empty()) type = "Text";
    const bool lockedVisible = isTrue(member(field, "lockedVisible"));
    const bool lockedRequired = isTrue(member(field, "lockedRequired"));

    Json result = Json::object();
    result["key"] = key;
    result["label"] = label;
    result["type"] = type;
    result["visible"] = lockedVisible || !isFalse(member(field, "visible"));
    result["required"] = lockedRequired || isTrue(member(field, "required"));
    result["searchable"] = isTrue(member(field, "searchable"));
    result["lockedVisible"] = lockedVisible;
    result["lockedRequired"] = lockedRequired;
    result["order"] = wholeNumber(member(field, "order")).value_or(position);
    const auto& offered = materialFieldTypes();
    const bool known = std::find(offered.begin(), offered.end(), type) != offered.end();
    Json extras = customFieldTypeDefaults(known ? type : "Text", field);
    for (auto it = extras.begin(); it != extras.end(); ++it) {
        if (it.key() != "type") result[it.key()] = it.value();
    }
    return result;
}

Json normalizeFieldList(const Json& saved, const Json& defaults) {
    const Json* source = nullptr;
    if (saved.is_array() && !saved.empty()) {
        source = &saved;
    } else if (defaults.is_array()) {
        source = &defaults;
    }
    Json list = Json::array();
    if (!source) return list;
    int index = 0;
    for (const auto& entry : *source) list.push_back(normalizeFieldMap(entry, index++));
    return list;
}

Json normalizeSystemFieldList(const Json& saved, const Json& defaults) {
    static const Json kNone = Json::array();
    const Json& defaultList = defaults.is_array() ? defaults : kNone;
    const Json& savedList = saved.is_array() ? saved : defaultList;
    std::map<std::string, const Json*> savedByKey;
    for (const auto& entry : savedList) {
        if (!entry.is_object()) continue;
        const std::string key = plainText(member(entry, "key"));
        if (!key.empty()) savedByKey[key] = &entry;
    }

    std::vector<Json> fields;
    int index = 0;
    for (const auto& base : defaultList) {
        if (!base.is_object()) {
            ++index;
            continue;
        }
        Json field = base;
        const auto found = savedByKey.find(plainText(member(base, "key")));
        static const Json kNoSaved = Json::object();
        const Json& own = found == savedByKey.end() ? kNoSaved : *found->second;
        if (!member(own, "options").is_null()) field["options"] = member(own, "options");
        if (hasKey(own, "defaultValue")) field["defaultValue"] = member(own, "defaultValue");
        field["visible"] = isTrue(member(base, "lockedVisible")) ||
                           resolveSavedFieldBoolean(own, "visible", member(base, "visible"));
        field["required"] = isTrue(member(base, "lockedRequired")) ||
                            resolveSavedFieldBoolean(own, "required", member(base, "required"));
        field["searchable"] = resolveSavedFieldBoolean(own, "searchable", member(base, "searchable"));
        if (!member(own, "order").is_null()) {
            field["order"] = member(own, "order");
        } else if (member(base, "order").is_null()) {
            field["order"] = index + 1;
        }
        fields.push_back(normalizeFieldMap(field, index));
        ++index;
    }
    std::stable_sort(fields.begin(), fields.end(), [](const Json& a, const Json& b) {
        return a["order"].get<int>() < b["order"].get<int>();
    });
    Json list = Json::array();
    for (auto& field : fields) list.push_back(std::move(field));
    return list;
}

Json normalizeDataFields(const Json& saved, const std::string& recordFlow, const std::string& nature,
                         const std::string& profileKey) {
    const Json defaults = defaultMaterialTypeDataFields(recordFlow, nature, profileKey);
    const Json& start = saved.is_object() ? saved : defaults;
    const Json migrated = migrateMaterialSpecificFields(
        migrateEntryBasicLayout(migrateClassificationFields(start, defaults), defaults), defaults, recordFlow,
        profileKey);
    Json result = Json::object();
    for (const char* group : {"basic", "classification", "publication"}) {
        result[group] = normalizeSystemFieldList(member(migrated, group), member(defaults, group));
    }
    result["custom"] = normalizeFieldList(member(migrated, "custom"), member(defaults, "custom"));
    return result;
}

Json normalizeCopyFields(const Json& saved, const std::string& recordFlow, const std::string& nature,
                         const std::string& profileKey) {
    const Json defaults = defaultMaterialTypeCopyFields(recordFlow, nature, profileKey);
    const Json& start = saved.is_object() ? saved : defaults;
    Json standard = Json::array();
    for (auto& field : normalizeSystemFieldList(member(start, "standard"), member(defaults, "standard"))) {
        const std::string key = field["key"].get<std::string>();
        if (key == "numberOfCopies" || key == "callNumber" || key == "branch" || key == "collection") continue;
        standard.push_back(std::move(field));
    }
    Json result = Json::object();
    result["standard"] = std::move(standard);
    result["custom"] = normalizeFieldList(member(start, "custom"), member(defaults, "custom"));
    return result;
}

}  // namespace shelvora::material_config
