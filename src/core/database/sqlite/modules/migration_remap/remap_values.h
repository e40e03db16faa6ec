#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::remap {

using Json = nlohmann::ordered_json;

// The value as trimmed text (null: empty). Refused with "remap_invalid_request" when required and
// empty, longer than `max` characters (UTF-16 units, as the cloud service counts them) or holding
// a NUL character.
std::string text(const Json& value, std::size_t max = 250, bool required = true);
// The value's text without the checks: strings as they are, null as empty, anything else as JSON.
std::string plainText(const Json& value);
// The value's text read as a whole number, else the fallback.
long long integer(const Json& value, long long fallback);
// A copy of the value when it is a map, else an empty map.
Json asMap(const Json& value);
// A non-empty text parsed as JSON (text that is no JSON throws the parser's error), then asMap.
Json decode(const Json& value);
// Compact JSON text with invalid UTF-8 replaced, as remap rows store values.
std::string jsonText(const Json& value);
// The canonical form for hashing: map keys as text sorted by UTF-16 code unit, recursively.
Json sorted(const Json& value);
// Lower-case hexadecimal SHA-256 of the compact JSON of sorted(value).
std::string hash(const Json& value);
// {"present": ..., "value": ...} of a column or a dotted path into a JSON column of the row.
Json valueOf(const Json& row, std::string_view field);
Json present(Json value);
Json absent();
bool isPresent(const Json& valueMap);
// A business key as alias text: trimmed, lower-cased, white-space runs made one blank, "null"
// made empty.
std::string alias(std::string_view value);

// The field allow-list: every known table with the fields a remap may change, in its fixed order.
const std::vector<std::pair<std::string, std::vector<std::string>>>& fieldAllowlist();
bool isKnownTable(std::string_view table);
// "local_metadata_json.dataFields.<group>.<key>" in group and key order.
const std::vector<std::string>& catalogueDataFieldPaths();
bool isAllowed(std::string_view table, std::string_view field);
// The eligibility answer's allow-list: table -> allowed fields, data-field paths after
// "material_type_key".
Json allowlistAnswer();
// Fields that name another record (a proposal on them is reviewed as a relationship).
bool isRelationshipField(std::string_view field);
// Fields a record cannot do without (a member's name, a loan's dates and links, a type's name):
// a blank proposal never reaches them.
bool isNeededField(std::string_view table, std::string_view field);
// A proposal whose value is null or only spaces.
bool proposesBlank(const Json& proposed);
// The table a reference in the field must name, or nothing for a field that holds none.
std::optional<std::string> referencedTable(std::string_view field);

// Date rules shared by analysis and validation.
bool isDateField(std::string_view field);
bool isValidDate(const Json& value);

// How many characters the text has as the length limits count them (UTF-16 units).
std::size_t characterCount(std::string_view text);

// The member of a map, or null when the value is no map or lacks it.
Json member(const Json& map, const char* key);

// The dot-separated parts of a field.
std::vector<std::string> fieldParts(std::string_view field);

}  // namespace shelvora::remap
