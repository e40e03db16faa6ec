#include "features/collection_manager/domain/entry_required_fields.h"

#include <charconv>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using material_json::Json;
using material_json::member;

bool requiredTextIsBlank(std::string_view text) { return trimView(text).empty(); }

bool isRequiredEntryField(const Json& field) { return member(field, "required") == Json(true); }

const Json& requiredObjectOrEmpty(const Json& value) {
    static const Json kEmpty = Json::object();
    return value.is_object() ? value : kEmpty;
}

// "copyCount" as text parsed as a whole number; 0 when it does not parse.
long long requiredCopyCount(const Json& values) {
    const Json& count = member(values, "copyCount");
    if (count.is_number_integer()) return count.get<long long>();
    const std::string text = trim(material_json::textForm(count).value_or(""));
    long long parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    return error == std::errc() && end == text.data() + text.size() ? parsed : 0;
}

std::string configuredFieldName(const Json& field) {
    const Json& label = member(field, "label");
    return material_json::textForm(label.is_null() ? member(field, "key") : label).value_or("");
}

// Calls visit(row, index) for the copy rows that the checks examine: the map elements of
// "copyRows", or the shared copy values when there are none. Rows are read in place: the checks
// run after every keystroke over up to thousands of rows.
template <typename Visit>
void forEachCheckedCopyRow(const EntrySections& schema, const Json& values, Visit visit) {
    if (schema.countOnly() || schema.standardCopyFields.empty()) return;
    if (requiredCopyCount(values) == 0) return;
    const Json& rows = member(values, "copyRows");
    int index = 0;
    if (rows.is_array()) {
        for (const auto& row : rows) {
            if (row.is_object()) visit(row, index++);
        }
    }
    if (index == 0) visit(requiredObjectOrEmpty(member(member(values, "copyFields"), "standard")), 0);
}

}  // namespace

bool isEmptyEntryValue(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_array()) {
        for (const auto& element : value) {
            if (!isEmptyEntryValue(element)) return false;
        }
        return true;
    }
    if (value.is_object()) {
        const Json& bytes = member(value, "bytes");
        if ((bytes.is_binary() && !bytes.get_binary().empty()) || (bytes.is_array() && !bytes.empty())) return false;
        for (const char* key : {"dataUrl", "name"}) {
            if (!requiredTextIsBlank(material_json::textForm(member(value, key)).value_or(""))) return false;
        }
        for (const auto& entry : value) {
            if (!isEmptyEntryValue(entry)) return false;
        }
        return true;
    }
    if (value.is_string()) return requiredTextIsBlank(value.get_ref<const std::string&>());
    if (value.is_binary()) return value.get_binary().empty();
    return false;  // numbers and booleans are values
}

Json digitalAccessValidationValues(const CollectionMaterialTypePreset& type, const Json& values) {
    if (type.nature != "Digital") return values;
    Json prepared = values.is_object() ? values : Json::object();
    prepared["copyRows"] = Json::array({requiredObjectOrEmpty(member(member(values, "copyFields"), "standard"))});
    return prepared;
}

std::string entryDataFocusKey(const std::string& sectionKey, const std::string& fieldKey) {
    return "data:" + sectionKey + ":" + fieldKey;
}

std::vector<std::string> missingRequiredFields(const EntrySections& schema, const Json& values) {
    std::vector<std::string> missing;
    const Json& dataFields = requiredObjectOrEmpty(member(values, "dataFields"));
    for (const auto& section : schema.sections) {
        const Json& group = requiredObjectOrEmpty(member(dataFields, section.key));
        for (const auto& field : section.fields) {
            if (!isRequiredEntryField(field)) continue;
            if (isEmptyEntryValue(member(group, material_json::fieldKey(field)))) {
                missing.push_back(configuredFieldName(field));
            }
        }
    }
    forEachCheckedCopyRow(schema, values, [&](const Json& row, int index) {
        for (const auto& field : schema.standardCopyFields) {
            if (!isRequiredEntryField(field)) continue;
            if (isEmptyEntryValue(member(row, material_json::fieldKey(field)))) {
                missing.push_back("Copy " + std::to_string(index + 1) + ": " + configuredFieldName(field));
            }
        }
    });
    return missing;
}

std::vector<EntryRequiredIssue> entryRequiredIssues(const EntrySections& schema, const Json& values,
                                                    const AppLocalizations& localizations) {
    std::vector<EntryRequiredIssue> issues;
    auto examined = [](const Json& field) {
        return isRequiredEntryField(field) && member(field, "visible") != Json(false);
    };
    const Json& dataFields = requiredObjectOrEmpty(member(values, "dataFields"));
    for (const auto& section : schema.sections) {
        const Json& group = requiredObjectOrEmpty(member(dataFields, section.key));
        for (const auto& field : section.fields) {
            if (!examined(field)) continue;
            const std::string key = material_json::fieldKey(field);
            if (!isEmptyEntryValue(member(group, key))) continue;
            issues.push_back({collectionFieldLabel(localizations, field), entryDataFocusKey(section.key, key), key,
                              std::nullopt});
        }
    }
    // Localized labels of the copy fields, worked out once rather than once per row.
    std::vector<std::pair<const Json*, std::string>> copyFields;
    for (const auto& field : schema.standardCopyFields) {
        if (examined(field)) copyFields.emplace_back(&field, collectionFieldLabel(localizations, field));
    }
    const std::string copyPrefix = std::string(catalogueEntryTexts(localizations).copyNumber) + " ";
    forEachCheckedCopyRow(schema, values, [&](const Json& row, int index) {
        for (const auto& [field, label] : copyFields) {
            const std::string key = material_json::fieldKey(*field);
            if (!isEmptyEntryValue(member(row, key))) continue;
            issues.push_back({copyPrefix + std::to_string(index + 1) + ": " + label,
                              "copy-row:" + std::to_string(index) + ":" + key, key, index});
        }
    });
    return issues;
}

}  // namespace shelvora
