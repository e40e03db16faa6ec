#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Audit history: the change set, value texts, actor texts and where an actor's picture may be read
// from are Qt-free in features/audit/domain; features/audit/presentation holds the dialog, its
// cards and the actor profile, which load and delete through runInBackground.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One field whose value differs between an audit entry's old and new values.
struct AuditChange {
    std::string key;                   // after normalization ("field:<key>" for custom fields)
    std::optional<std::string> label;  // the field's own label, when the values carry one
    // Normalized values; absent when the key is new (old) or was removed (new).
    std::optional<nlohmann::ordered_json> oldValue;
    std::optional<nlohmann::ordered_json> newValue;
};

// The words a formatted value may consist of, in the reader's language.
struct AuditValueWords {
    std::string notAvailable = "N/A";
    std::string yes = "Yes";
    std::string no = "No";
};

// The stored value map as the change set compares it: "search_index" dropped, the custom fields
// of "field_values" (a list) expanded to "field:<field_key>" entries of {"label", "value"}; every
// other key copied in the stored order. Absent or not a map: an empty map.
nlohmann::ordered_json normalizeAuditMap(const std::optional<nlohmann::ordered_json>& values);

// A map's "value" when it has one, else the value itself.
const nlohmann::ordered_json& auditDisplayValue(const nlohmann::ordered_json& value);
// The text form of the display value that decides whether a field changed; empty when absent.
std::string auditComparable(const std::optional<nlohmann::ordered_json>& value);

// The changed fields, keys in character-code order; absent and empty text count as equal, as do
// a number and its text form.
std::vector<AuditChange> buildAuditChangeSet(const std::optional<nlohmann::ordered_json>& oldValues,
                                             const std::optional<nlohmann::ordered_json>& newValues);

// Underscores to spaces, words split at white space, each word with a capital initial.
std::string formatFieldName(const std::string& name);
// The heading of a change row: its label, else its key, as a field name.
std::string auditChangeHeading(const AuditChange& change);
// The value as a reader sees it: "N/A" for nothing, lists joined by ", ", maps as "key: value"
// entries, booleans as Yes/No.
std::string formatAuditValue(const std::optional<nlohmann::ordered_json>& value, const AuditValueWords& words = {});

// Dart-like text form of a JSON value: texts unquoted, lists "[a, b]", maps "{k: v}", null "".
std::string auditTextForm(const nlohmann::ordered_json& value);

}  // namespace shelvora
