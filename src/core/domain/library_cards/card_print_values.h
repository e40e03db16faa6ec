#pragma once

#include <optional>

#include <nlohmann/json.hpp>

// How card print settings read the loosely typed numbers and flags of stored maps, files and the
// preset catalogue: by the value's text form, never failing.
namespace shelvora::library_cards {

// A finite decimal number from a JSON number or its text ("8", " 8.5 ", "1e1"); nothing for
// anything else, "NaN" and "Infinity" included.
std::optional<double> cardDecimal(const nlohmann::ordered_json& value);
// A whole number from a JSON integer or whole-number text ("3", "-2"); a real such as 3.0 or the
// text "4.0" does not read, nor does a number beyond the range of int.
std::optional<int> cardWholeNumber(const nlohmann::ordered_json& value);
// True only for true, the number 1 and the text "1".
bool cardIsOneFlag(const nlohmann::ordered_json& value);
// True only for false, the number 0 and the text "0" (the text "false" is not one of them).
bool cardIsZeroFlag(const nlohmann::ordered_json& value);

}  // namespace shelvora::library_cards
