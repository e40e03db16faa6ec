#include "features/audit/domain/audit_change_set.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora {

using OrderedJson = nlohmann::ordered_json;

namespace {

const OrderedJson& auditNullValue() {
    static const OrderedJson null;
    return null;
}

bool isAuditSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t auditUtf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

std::string auditCapitalInitial(const std::string& word) {
    const std::size_t first = std::min(word.size(), auditUtf8Length(static_cast<unsigned char>(word[0])));
    return toUpperUnicode(word.substr(0, first)) + word.substr(first);
}

// A custom field's value: its "display_value", else "value", else "value_json".
OrderedJson auditCustomFieldValue(const OrderedJson& element) {
    for (const char* key : {"display_value", "value", "value_json"}) {
        const auto found = element.find(key);
        if (found != element.end() && !found->is_null()) return *found;
    }
    return nullptr;
}

std::string auditTrimmedText(const OrderedJson& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return {};
    return trim(auditTextForm(*found));
}

std::optional<std::string> auditStoredLabel(const std::optional<OrderedJson>& value) {
    if (!value || !value->is_object()) return std::nullopt;
    const auto found = value->find("label");
    if (found == value->end() || found->is_null()) return std::nullopt;
    std::string label = auditTextForm(*found);
    if (isBlank(label)) return std::nullopt;
    return label;
}

std::optional<OrderedJson> auditLookup(const OrderedJson& map, const std::string& key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return *found;
}

}  // namespace

std::string auditTextForm(const OrderedJson& value) {
    switch (value.type()) {
        case OrderedJson::value_t::null:
            return {};
        case OrderedJson::value_t::string:
            return value.get<std::string>();
        case OrderedJson::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case OrderedJson::value_t::array: {
            std::string text = "[";
            bool first = true;
            for (const auto& element : value) {
                if (!first) text += ", ";
                first = false;
                text += element.is_null() ? "null" : auditTextForm(element);
            }
            return text + "]";
        }
        case OrderedJson::value_t::object: {
            std::string text = "{";
            bool first = true;
            for (const auto& [key, element] : value.items()) {
                if (!first) text += ", ";
                first = false;
                text += key + ": " + (element.is_null() ? "null" : auditTextForm(element));
            }
            return text + "}";
        }
        default:
            return value.dump();
    }
}

OrderedJson normalizeAuditMap(const std::optional<OrderedJson>& values) {
    OrderedJson normalized = OrderedJson::object();
    if (!values || !values->is_object()) return normalized;
    for (const auto& [key, value] : values->items()) {
        if (key == "search_index") continue;
        if (key == "field_values" && value.is_array()) {
            for (const auto& element : value) {
                if (!element.is_object()) continue;
                const std::string fieldKey = auditTrimmedText(element, "field_key");
                if (fieldKey.empty()) continue;
                std::string label = auditTrimmedText(element, "label");
                OrderedJson entry = OrderedJson::object();
                entry["label"] = label.empty() ? fieldKey : label;
                entry["value"] = auditCustomFieldValue(element);
                normalized["field:" + fieldKey] = std::move(entry);
            }
            continue;
        }
        normalized[key] = value;
    }
    return normalized;
}

const OrderedJson& auditDisplayValue(const OrderedJson& value) {
    if (value.is_object()) {
        const auto found = value.find("value");
        if (found != value.end()) return *found;
    }
    return value;
}

std::string auditComparable(const std::optional<OrderedJson>& value) {
    return value ? auditTextForm(auditDisplayValue(*value)) : std::string();
}

std::vector<AuditChange> buildAuditChangeSet(const std::optional<OrderedJson>& oldValues,
                                             const std::optional<OrderedJson>& newValues) {
    const OrderedJson before = normalizeAuditMap(oldValues);
    const OrderedJson after = normalizeAuditMap(newValues);
    std::set<std::string> keys;  // std::string orders by character code
    for (const auto& [key, value] : before.items()) keys.insert(key);
    for (const auto& [key, value] : after.items()) keys.insert(key);

    std::vector<AuditChange> changes;
    for (const std::string& key : keys) {
        std::optional<OrderedJson> oldValue = auditLookup(before, key);
        std::optional<OrderedJson> newValue = auditLookup(after, key);
        if (auditComparable(oldValue) == auditComparable(newValue)) continue;
        AuditChange change{key, auditStoredLabel(newValue), std::move(oldValue), std::move(newValue)};
        if (!change.label) change.label = auditStoredLabel(change.oldValue);
        if (!change.label && key.starts_with("field:")) change.label = key.substr(6);
        changes.push_back(std::move(change));
    }
    return changes;
}

std::string formatFieldName(const std::string& name) {
    std::string spaced = name;
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    std::vector<std::string> words;
    std::string word;
    for (const char c : spaced) {
        if (isAuditSpace(c)) {
            if (!word.empty()) words.push_back(auditCapitalInitial(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(auditCapitalInitial(word));
    return join(words, " ");
}

std::string auditChangeHeading(const AuditChange& change) { return formatFieldName(change.label.value_or(change.key)); }

std::string formatAuditValue(const std::optional<OrderedJson>& value, const AuditValueWords& words) {
    const OrderedJson& shown = value ? auditDisplayValue(*value) : auditNullValue();
    if (auditTextForm(shown).empty()) return words.notAvailable;
    if (shown.is_array()) {
        std::vector<std::string> parts;
        for (const auto& element : shown) parts.push_back(element.is_null() ? "null" : auditTextForm(element));
        return join(parts, ", ");
    }
    if (shown.is_object()) {
        std::vector<std::string> parts;
        for (const auto& [key, element] : shown.items()) {
            parts.push_back(key + ": " + (element.is_null() ? "null" : auditTextForm(element)));
        }
        return join(parts, ", ");
    }
    if (shown.is_boolean()) return shown.get<bool>() ? words.yes : words.no;
    return auditTextForm(shown);
}

}  // namespace shelvora
