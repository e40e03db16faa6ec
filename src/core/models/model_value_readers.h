#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Readers shared by the service-contract models. Each takes one loosely typed value as it comes
// from a cloud answer or a local row and gives a value of a fixed kind; none of them throws.
namespace shelvora::model_values {

using Json = nlohmann::ordered_json;

// The text form of a value: a string as it is, null as "", anything else as JSON writes it.
std::string textOf(const Json& value);

// A list of texts: a list gives each entry's text form; a text holding a JSON array gives its
// elements' text forms; any other non-blank text is split at "," (pieces trimmed, empty ones
// dropped); anything else gives an empty list.
std::vector<std::string> stringList(const Json& value);

// A list: a list unchanged, a text that decodes to a JSON array, else an empty list.
Json listValue(const Json& value);

// The display text of a member field value (lists joined by ", ", booleans "Yes"/"No", a map as
// a phone "dialing_code phone", null as "").
std::string displayValue(const Json& value);

// A membership plan rule's value: texts are trimmed and decoded as JSON ("" and "null" give
// null; undecodable text is returned as it came); a map with "value" gives that entry.
Json membershipRuleValue(const Json& value);

// Brings the value of a "boolean" rule to a boolean where it plainly is one; else unchanged.
Json normalizeMembershipRuleValue(const Json& value, std::string_view valueType);

// A member type field's input type: trimmed, "dropdown" becomes "single_select", "" becomes "text".
std::string memberTypeInputType(const Json& value);

// The top-level part of generated member e-mail domains: "auto" or "local".
std::string cleanMemberEmailDomainSuffix(const Json& value);

// The reading rules of the model readers; a missing key and a null value read alike.
// Text of object[key], or `fallback`.
std::string readText(const Json& object, std::string_view key, std::string_view fallback = "");
// Text of object[key], or nothing.
std::optional<std::string> readOptionalText(const Json& object, std::string_view key);
// True only for true, 1 or "1".
bool readFlag(const Json& object, std::string_view key);
// A decimal integer from the value's text form; `fallback` when missing or not a whole number.
long long readWholeNumber(const Json& object, std::string_view key, long long fallback = 0);
// object[key] when it is a JSON object, else nothing.
const Json* readObject(const Json& object, std::string_view key);

}  // namespace shelvora::model_values
