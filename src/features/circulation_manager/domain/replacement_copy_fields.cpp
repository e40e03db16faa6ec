#include "features/circulation_manager/domain/replacement_copy_fields.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_copy_field_profiles.h"
#include "features/collection_manager/domain/material_field_normalizers.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string definitionKey(const Json& definition) {
    if (!definition.is_object() || !definition.contains("key")) return "";
    return trim(model_values::textOf(definition["key"]));
}

Json mergeDefinitionGroup(const Json& defaults, const Json& saved) {
    Json merged = Json::array();
    std::vector<std::string> keys;
    for (const Json* list : {&defaults, &saved}) {
        if (!list->is_array()) continue;
        for (const Json& entry : *list) {
            if (!entry.is_object()) continue;
            const std::string key = definitionKey(entry);
            if (key.empty()) continue;
            const auto at = std::find(keys.begin(), keys.end(), key);
            if (at == keys.end()) {
                keys.push_back(key);
                merged.push_back(entry);
            } else {
                Json& target = merged[static_cast<std::size_t>(at - keys.begin())];
                for (const auto& [name, value] : entry.items()) target[name] = value;
            }
        }
    }
    return merged;
}

Json fallbackDefinition(const char* key, const char* label, const char* type, bool required, int order) {
    return Json{{"key", key}, {"label", label}, {"type", type}, {"required", required}, {"visible", true},
                {"order", order}};
}

long long definitionOrder(const Json& definition) {
    const auto order = model_values::readWholeNumber(definition, "order", 0);
    return order;
}

bool isTrue(const Json& map, const char* key) {
    return map.is_object() && map.contains(key) && map[key].is_boolean() && map[key].get<bool>();
}

const std::set<std::string>& nonValueKeys() {
    static const std::set<std::string> keys{"copyId", "copyUuid", "libraryId", "accessionNumber", "barcode",
                                            "qrCode", "rfidUid", "shelfLocation", "createdAt", "updatedAt"};
    return keys;
}

bool isBlankValue(const Json& value) {
    if (value.is_null()) return true;
    return trim(model_values::textOf(value)).empty();
}

}  // namespace

Json effectiveReplacementCopyDefinitions(const Json& row) {
    const Json material = row.is_object() && row.contains("materialType") && !row["materialType"].is_null()
                              ? row["materialType"]
                              : Json("book");
    const std::string key = toLowerAscii(trim(model_values::textOf(material)));
    std::string recordFlow = kNonPeriodicalRecordFlow;
    std::string nature = "Physical";
    for (const auto& preset : builtInCollectionMaterialTypes()) {
        if (preset.key == key) {
            recordFlow = preset.recordFlow();
            nature = preset.nature;
            break;
        }
    }
    const Json defaults = defaultMaterialTypeCopyFields(recordFlow, nature, key);
    const Json saved = row.is_object() && row.contains("replacementCopyFieldDefinitions") &&
                               row["replacementCopyFieldDefinitions"].is_object()
                           ? row["replacementCopyFieldDefinitions"]
                           : Json::object();
    Json merged = defaults;
    for (const auto& [name, value] : saved.items()) merged[name] = value;
    for (const char* group : {"standard", "custom"}) {
        merged[group] = mergeDefinitionGroup(defaults.value(group, Json::array()), saved.value(group, Json::array()));
    }
    return normalizeBuiltInCopyFieldOrder(key, merged);
}

std::vector<Json> replacementCopyFields(const Json& row) {
    const Json definitions = effectiveReplacementCopyDefinitions(row);
    std::vector<Json> visible;
    for (const char* group : {"standard", "custom"}) {
        if (!definitions.contains(group) || !definitions[group].is_array()) continue;
        for (const Json& entry : definitions[group]) {
            if (!entry.is_object() || definitionKey(entry).empty()) continue;
            if (entry.contains("visible") && entry["visible"].is_boolean() && !entry["visible"].get<bool>()) continue;
            visible.push_back(entry);
        }
    }
    if (visible.empty()) {
        visible = {fallbackDefinition("accessionNumber", "Accession", "Text", true, 0),
                   fallbackDefinition("barcode", "Barcode", "Text", false, 1),
                   fallbackDefinition("qrCode", "QR Code", "Text", false, 2),
                   fallbackDefinition("rfidUid", "RFID", "Text", false, 3),
                   fallbackDefinition("shelfLocation", "Location", "Text", false, 4),
                   fallbackDefinition("status", "Status", "Dropdown", true, 5)};
    }
    if (std::none_of(visible.begin(), visible.end(), [](const Json& d) { return definitionKey(d) == "status"; })) {
        visible.push_back(fallbackDefinition("status", "Status", "Dropdown", true, 999));
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const Json& a, const Json& b) { return definitionOrder(a) < definitionOrder(b); });
    return visible;
}

Json replacementCopyTemplate(const Json& row) {
    Json copyTemplate;
    if (row.is_object() && row.contains("replacementCopyTemplate") && row["replacementCopyTemplate"].is_object()) {
        copyTemplate = row["replacementCopyTemplate"];
    } else {
        copyTemplate = Json::object();
        copyTemplate["shelfLocation"] = row.is_object() && row.contains("shelfLocation") ? row["shelfLocation"] : Json();
        copyTemplate["status"] = "available";
    }
    const Json rowLibrary = row.is_object() && row.contains("libraryId") ? row["libraryId"] : Json();
    const Json templateLibrary = copyTemplate.contains("libraryId") ? copyTemplate["libraryId"] : Json();
    copyTemplate["libraryId"] = rowLibrary.is_null() ? templateLibrary : rowLibrary;
    return copyTemplate;
}

std::string normalizedCopyFieldType(const Json& definition) {
    if (!definition.is_object() || !definition.contains("type") || definition["type"].is_null()) return "text";
    return toLowerAscii(trim(model_values::textOf(definition["type"])));
}

std::vector<std::pair<std::string, std::string>> replacementFieldOptions(const Json& definition) {
    std::vector<std::pair<std::string, std::string>> options;
    if (definition.is_object() && definition.contains("options") && definition["options"].is_array()) {
        for (const Json& option : definition["options"]) {
            if (option.is_object()) {
                std::string value;
                for (const char* key : {"value", "code", "name"}) {
                    if (option.contains(key) && !option[key].is_null()) {
                        value = trim(model_values::textOf(option[key]));
                        break;
                    }
                }
                if (value.empty()) continue;
                std::string label = value;
                for (const char* key : {"label", "name"}) {
                    if (option.contains(key) && !option[key].is_null()) {
                        label = model_values::textOf(option[key]);
                        break;
                    }
                }
                options.emplace_back(value, label);
            } else {
                const std::string text = trim(model_values::textOf(option));
                if (!text.empty()) options.emplace_back(text, text);
            }
        }
    }
    if (!options.empty()) return options;
    static const std::vector<std::pair<std::string, std::vector<std::string>>> defaults{
        {"status", {"Available", "Lost", "Damaged", "Retired", "Withdrawn", "Donated", "Under Repair", "Archived"}},
        {"condition", {"New", "Good", "Fair", "Damaged", "Needs Repair", "Preserved"}},
        {"frequency", {"Daily", "Weekly", "Bi-Weekly", "Monthly", "Quarterly", "Half-Yearly", "Yearly", "Irregular"}},
        {"acquisitionSource",
         {"Purchase", "Donation", "Exchange", "Subscription", "Government Supply", "Institutional Deposit",
          "Open Access", "Self Generated"}},
        {"lendingRestriction", {"No Restriction", "Reference Only", "Restricted", "Special Approval"}},
        {"accessRestriction", {"No Restriction", "Reference Only", "Restricted", "Special Approval"}},
        {"accessPermission", {"Library members", "Staff only", "Public", "Restricted"}},
        {"downloadPermission", {"Allowed", "Not Allowed"}},
        {"fileType", {"PDF", "EPUB", "DOCX", "MP3", "MP4", "ZIP", "External Link"}},
        {"mediaFormat", {"PDF", "EPUB", "DOCX", "MP3", "MP4", "ZIP", "External Link"}},
    };
    const std::string key = definitionKey(definition);
    for (const auto& [name, values] : defaults) {
        if (name != key) continue;
        for (const std::string& value : values) options.emplace_back(value, value);
    }
    return options;
}

std::string copyFieldLabel(const std::string& key) {
    std::string spaced;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
            (std::islower(static_cast<unsigned char>(key[i - 1])) || std::isdigit(static_cast<unsigned char>(key[i - 1])))) {
            spaced += ' ';
        }
        spaced += (c == '_' || c == '-') ? ' ' : c;
    }
    std::vector<std::string> words;
    for (std::string& word : split(spaced, ' ')) {
        if (word.empty()) continue;
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        words.push_back(word);
    }
    return join(words, " ");
}

ReplacementCopyValues initialReplacementCopyValues(const std::vector<Json>& visibleDefinitions,
                                                   const Json& copyTemplate) {
    ReplacementCopyValues values;
    for (const Json& definition : visibleDefinitions) {
        const std::string key = definitionKey(definition);
        if (key.empty() || nonValueKeys().count(key)) continue;
        const Json start = copyTemplate.contains(key) ? copyTemplate[key] : definition.value("defaultValue", Json());
        const std::string type = normalizedCopyFieldType(definition);
        if (type == "checkbox") {
            values.flags[key] = (start.is_boolean() && start.get<bool>()) || model_values::textOf(start) == "true";
        } else if (type == "file" || type == "image") {
            values.files[key] = start;
        } else {
            values.texts[key] = model_values::textOf(start);
        }
    }
    for (const auto& [key, value] : copyTemplate.items()) {
        if (nonValueKeys().count(key) || value.is_null()) continue;
        if (value.is_boolean() && !values.flags.contains(key)) values.flags[key] = value;
        if ((value.is_string() || value.is_number()) && !values.texts.contains(key)) {
            values.texts[key] = model_values::textOf(value);
        }
    }
    return values;
}

bool replacementCopyRequiredFieldsComplete(const std::vector<Json>& visibleDefinitions, const Json& fixedTexts,
                                           const ReplacementCopyValues& values) {
    for (const Json& definition : visibleDefinitions) {
        if (!isTrue(definition, "required")) continue;
        const std::string key = definitionKey(definition);
        const bool fixed = std::find(std::begin(kFixedReplacementCopyKeys), std::end(kFixedReplacementCopyKeys), key) !=
                           std::end(kFixedReplacementCopyKeys);
        Json value;
        if (fixed) {
            value = fixedTexts.value(key, Json(""));
        } else if (values.flags.contains(key)) {
            continue;  // false is an answer
        } else if (values.files.contains(key)) {
            value = values.files[key];
        } else if (values.texts.contains(key)) {
            value = values.texts[key];
        }
        if (isBlankValue(value)) return false;
    }
    return true;
}

Json buildReplacementCopyPayload(const Json& copyTemplate, const Json& fixedTexts, const Json& otherValues) {
    Json copy = copyTemplate.is_object() ? copyTemplate : Json::object();
    copy["copyId"] = nullptr;
    copy["copyUuid"] = nullptr;
    for (const char* key : kFixedReplacementCopyKeys) copy[key] = trim(model_values::textOf(fixedTexts.value(key, Json(""))));
    copy["status"] = "available";
    if (otherValues.is_object()) {
        for (const auto& [key, value] : otherValues.items()) copy[key] = value;
    }
    return copy;
}

Json replacementCopyOtherValues(const ReplacementCopyValues& values) {
    Json other = Json::object();
    for (const auto& [key, value] : values.texts.items()) other[key] = trim(model_values::textOf(value));
    for (const auto& [key, value] : values.flags.items()) other[key] = value;
    for (const auto& [key, value] : values.files.items()) other[key] = value;
    return other;
}

}  // namespace shelvora
