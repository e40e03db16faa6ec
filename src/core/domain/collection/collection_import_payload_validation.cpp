#include "core/domain/collection/collection_import_payload_validation.h"

#include <cctype>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/utils/text_shape.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_copy_field_profiles.h"
#include "core/domain/collection/material_data_field_profiles.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxImportCopyRows = 1000;
const std::set<std::string> kPeriodicalKeys = {"journal", "magazine", "newspaper", "periodical"};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// A value read as text: texts as they are, numbers and booleans as JSON text, null as "".
std::string textForm(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

const Json& memberOf(const Json& map, const std::string& key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

bool isEmptyValue(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_string()) return trimmed(value.get<std::string>()).empty();
    if (value.is_array()) return value.empty();
    return false;
}

// Digits, optionally followed by a point and zeros only ("3", "3.0"; not "+3", "3.5", "1e2").
bool isWholeCountText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text_shape::isAsciiDigit(text[i])) ++i;
    if (i == 0) return false;
    if (i == text.size()) return true;
    if (text[i] != '.' || i + 1 == text.size()) return false;
    for (++i; i < text.size(); ++i) {
        if (text[i] != '0') return false;
    }
    return true;
}

// A decimal floating-point number with optional sign, fraction and exponent, surrounded by
// optional white space, that is finite.
bool isFiniteDecimalText(const std::string& raw) {
    const std::string text = trimmed(raw);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && text_shape::isAsciiDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text_shape::isAsciiDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && text_shape::isAsciiDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != text.size()) return false;
    return std::isfinite(std::strtod(text.c_str(), nullptr));
}

struct CopyCount {
    bool valid = false;
    long long count = 0;
};

CopyCount readCopyCount(const Json& value) {
    const std::string text = trimmed(textForm(value));
    if (value.is_null() || !isWholeCountText(text)) return {};
    const double number = value.is_number() ? value.get<double>() : std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(number) || number < 1 || number > kMaxImportCopyRows || std::floor(number) != number) return {};
    return {true, static_cast<long long>(number)};
}

bool hasControlCharacter(const std::string& text) {
    for (const unsigned char c : text) {
        if (c <= 0x1F || c == 0x7F) return true;
    }
    return false;
}

std::string definitionKey(const Json& definition) { return textForm(memberOf(definition, "key")); }

std::string definitionLabel(const Json& definition) {
    const std::string label = textForm(memberOf(definition, "label"));
    return label.empty() ? definitionKey(definition) : label;
}

// Base definitions by key, each overlaid with the override of the same key; base keys first, then
// keys only the overrides have. Entries that are not objects are ignored.
Json mergeDefinitions(const Json& base, const Json& overrides) {
    std::vector<std::string> order;
    std::map<std::string, Json> byKey;
    auto add = [&](const Json& list, bool overlay) {
        if (!list.is_array()) return;
        for (const auto& entry : list) {
            if (!entry.is_object()) continue;
            const std::string key = definitionKey(entry);
            auto it = byKey.find(key);
            if (it == byKey.end()) {
                order.push_back(key);
                byKey.emplace(key, entry);
            } else if (overlay) {
                for (const auto& [name, value] : entry.items()) it->second[name] = value;
            } else {
                it->second = entry;
            }
        }
    };
    add(base, false);
    add(overrides, true);
    Json merged = Json::array();
    for (const auto& key : order) merged.push_back(byKey[key]);
    return merged;
}

Json requiredOnly(const Json& definitions) {
    Json required = Json::array();
    if (!definitions.is_array()) return required;
    for (const auto& definition : definitions) {
        if (definition.is_object() && memberOf(definition, "required") == true) required.push_back(definition);
    }
    return required;
}

Json buildRequiredDefaults() {
    Json table = Json::object();
    for (const auto& preset : builtInCollectionMaterialTypes()) {
        const std::string flow = preset.recordFlow();
        Json dataFields = Json::object();
        const Json profile = defaultMaterialTypeDataFields(flow, preset.nature, preset.key);
        for (const auto& [group, definitions] : profile.items()) {
            dataFields[group] = requiredOnly(definitions);
        }
        const Json copyFields = defaultMaterialTypeCopyFields(flow, preset.nature, preset.key);
        table[preset.key] = Json{{"dataFields", dataFields},
                                 {"copyFields", Json{{"standard", requiredOnly(memberOf(copyFields, "standard"))}}}};
    }
    return table;
}

class IssueList {
public:
    void add(Json issue) { _issues.push_back(std::move(issue)); }
    bool empty() const { return _issues.empty(); }
    Json take() { return std::move(_issues); }

    // The field check of one definition and its value.
    void checkField(const Json& definition, const Json& value, std::optional<std::size_t> copyIndex) {
        const std::string key = definitionKey(definition);
        if (memberOf(definition, "visible") == false || key.empty()) return;
        auto issue = [&](const char* code) {
            Json record = Json{{"code", code}, {"fieldKey", key}, {"label", definitionLabel(definition)}};
            if (copyIndex) record["copyIndex"] = *copyIndex;
            add(std::move(record));
        };
        if (memberOf(definition, "required") == true && isEmptyValue(value)) return issue("required_import_field");
        if (isEmptyValue(value)) return;
        std::string type = textForm(memberOf(definition, "type"));
        for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (type == "number" && !isFiniteDecimalText(textForm(value))) issue("invalid_import_field");
    }

private:
    Json _issues = Json::array();
};

// A visible field's default goes into the values when they have no entry under its key.
void fillDefault(const Json& definition, Json& values) {
    const std::string key = definitionKey(definition);
    if (memberOf(definition, "visible") == false || key.empty() || values.contains(key)) return;
    if (definition.contains("defaultValue")) values[key] = definition["defaultValue"];
}

}  // namespace

CollectionImportPayloadException::CollectionImportPayloadException(Json issues)
    : std::runtime_error([&] {
          std::string text = "Collection import validation: ";
          bool first = true;
          for (const auto& issue : issues) {
              std::string label = textForm(memberOf(issue, "label"));
              if (label.empty()) label = textForm(memberOf(issue, "fieldKey"));
              text += (first ? "" : ", ") + label;
              first = false;
          }
          return text;
      }()),
      _issues(std::move(issues)) {}

const Json& collectionImportRequiredDefaults() {
    static const Json table = buildRequiredDefaults();
    return table;
}

namespace {

// Each type's required standard copy fields merged by key, as a row without copy field
// definitions of its own checks them; worked out once.
const Json& requiredCopyFieldsOf(const std::string& tableKey) {
    static const std::map<std::string, Json> merged = [] {
        std::map<std::string, Json> byType;
        const Json& defaults = collectionImportRequiredDefaults();
        for (const auto& [key, entry] : defaults.items()) {
            byType.emplace(key, mergeDefinitions(entry["copyFields"]["standard"], Json::array()));
        }
        return byType;
    }();
    return merged.at(tableKey);
}

}  // namespace

void validateCollectionImportPayload(Json& payload, const std::string& accessionMode, const Json& definition) {
    const bool hasDefinition = definition.is_object();
    IssueList issues;

    // Material type.
    const std::string typeKey = trimmed(textForm(memberOf(payload, "materialTypeKey")));
    const bool builtIn = isBuiltInMaterialTypeKey(typeKey);
    if (!builtIn && typeKey != "periodical" && !hasDefinition) {
        issues.add(Json{{"code", "invalid_import_material_type"}, {"fieldKey", "materialTypeKey"}, {"rawValue", typeKey}});
    }

    // Copy rows: the object entries, each a new copy.
    const Json& givenRows = memberOf(payload, "copyRows");
    Json copyRows = Json::array();
    bool malformedRows = payload.is_object() && payload.contains("copyRows") && !givenRows.is_array();
    if (givenRows.is_array()) {
        for (const auto& row : givenRows) {
            if (row.is_object()) copyRows.push_back(row);
            else malformedRows = true;
        }
    }
    if (malformedRows) issues.add(Json{{"code", "invalid_import_field"}, {"fieldKey", "copyRows"}});

    const bool marc = memberOf(payload, "marcSource").is_object();
    const bool periodical = kPeriodicalKeys.count(typeKey) > 0 ||
                            textForm(memberOf(definition, "recordFlow")) == kPeriodicalRecordFlow ||
                            textForm(memberOf(definition, "nature")) == "Serial";
    if (!periodical && !marc) {
        if (copyRows.empty() || copyRows.size() > static_cast<std::size_t>(kMaxImportCopyRows)) {
            issues.add(Json{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}});
        }
        if (payload.contains("copyCount")) {
            const Json& given = payload["copyCount"];
            const CopyCount count = readCopyCount(given);
            if (!count.valid) {
                Json issue = Json{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}};
                if (!given.is_null()) issue["rawValue"] = textForm(given);
                issues.add(std::move(issue));
            } else if (count.count != static_cast<long long>(copyRows.size())) {
                issues.add(Json{{"code", "copy_count_accession_mismatch"},
                                {"fieldKey", "copyCount"},
                                {"count", count.count},
                                {"accessionCount", copyRows.size()}});
            }
        }
        const bool automatic = accessionMode == "auto";
        for (std::size_t i = 0; i < copyRows.size(); ++i) {
            const std::string accession = trimmed(textForm(memberOf(copyRows[i], "accessionNumber")));
            if (!automatic && accession.empty()) {
                issues.add(Json{{"code", "manual_accession_required"}, {"fieldKey", "accessionNumber"}, {"copyIndex", i}});
            }
            if (hasControlCharacter(accession)) {
                issues.add(Json{{"code", "malformed_accession"},
                                {"fieldKey", "accessionNumber"},
                                {"copyIndex", i},
                                {"rawValue", accession}});
            }
        }
    }
    if (marc) {
        if (!issues.empty()) throw CollectionImportPayloadException(issues.take());
        return;
    }

    const Json& table = collectionImportRequiredDefaults();
    const std::string tableKey = table.contains(typeKey) ? typeKey : std::string("custom");
    const Json& defaults = table[tableKey];

    // Data fields: the required defaults' groups with the definition's laid over them (the
    // defaults themselves when the definition has no data fields).
    const Json* groups = &defaults["dataFields"];
    Json merged;
    if (memberOf(definition, "dataFields").is_object()) {
        merged = *groups;
        for (const auto& [group, definitions] : definition["dataFields"].items()) {
            merged[group] = mergeDefinitions(memberOf(merged, group), definitions);
        }
        groups = &merged;
    }
    const Json& givenFields = memberOf(payload, "dataFields");
    Json checkedGroups = Json::object();
    for (const auto& [group, definitions] : groups->items()) {
        Json values = memberOf(givenFields, group).is_object() ? givenFields[group] : Json::object();
        for (const auto& field : definitions) {
            fillDefault(field, values);
            issues.checkField(field, memberOf(values, definitionKey(field)), std::nullopt);
        }
        checkedGroups[group] = std::move(values);
    }

    // Copy fields: standard then custom over the required standard ones; the accession number was
    // checked with the copies.
    Json overrides = Json::array();
    const Json& copyFields = memberOf(definition, "copyFields");
    for (const char* list : {"standard", "custom"}) {
        if (memberOf(copyFields, list).is_array()) {
            for (const auto& field : copyFields[list]) overrides.push_back(field);
        }
    }
    const Json mergedCopyFields =
        overrides.empty() ? Json() : mergeDefinitions(defaults["copyFields"]["standard"], overrides);
    for (const auto& field : overrides.empty() ? requiredCopyFieldsOf(tableKey) : mergedCopyFields) {
        if (definitionKey(field) == "accessionNumber") continue;
        for (std::size_t j = 0; j < copyRows.size(); ++j) {
            fillDefault(field, copyRows[j]);
            issues.checkField(field, memberOf(copyRows[j], definitionKey(field)), j);
        }
    }

    if (!issues.empty()) throw CollectionImportPayloadException(issues.take());
    if (!payload["dataFields"].is_object()) payload["dataFields"] = Json::object();
    for (auto& [group, values] : checkedGroups.items()) payload["dataFields"][group] = std::move(values);
    payload["copyRows"] = std::move(copyRows);
}

}  // namespace shelvora
