#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The lenient readers every label template, page layout and printer profile goes through: numbers
// and flags come from JSON values of any kind (stored by older versions, typed by hand, or carried
// in an imported file) without ever failing.
namespace shelvora::print_labels {

using Json = nlohmann::ordered_json;

inline constexpr double kPointsPerMm = 2.834645669291339;

// The value's text form: a string as it is, a number or flag as JSON writes it (a real keeps a
// decimal, so 10.0 reads "10.0"), the empty text for null.
std::string labelValueText(const Json& value);
// The text form of object[key]; the empty text when the key is missing or the value is no object.
std::string labelTextAt(const Json& object, std::string_view key);
// True when object[key] is present and not null.
bool labelHasValue(const Json& object, std::string_view key);

// A JSON number unchanged; text trimmed and parsed (integer syntax, "0x" hexadecimal included,
// gives an integer; a fraction or exponent a real); nothing for anything else. Values that are
// not finite ("NaN", "Infinity", overflowing reals) give nothing, so they count as the default.
std::optional<Json> lenientNumber(const Json& value);
// lenientNumber(container[key]), or `fallback` when the container is no object, the key is
// missing or the value does not read.
Json lenientNumberAt(const Json& container, std::string_view key, const Json& fallback);
double lenientDoubleAt(const Json& container, std::string_view key, double fallback);
// A flag: a boolean is itself, a number is true unless 0, text is true when trimmed and in lower
// case it is "true" or "1"; anything else, a missing value included, is false.
bool lenientFlag(const Json& value);
bool lenientFlagAt(const Json& container, std::string_view key);

double labelNumberValue(const Json& number);
// Rounds halves away from zero into an integer JSON number.
Json roundedLabelCount(const Json& number);
// The shortest printed form: integers without a decimal point, reals with at least one decimal.
std::string printedLabelNumber(const Json& number);
// A length with exactly one decimal ("62.5", "29.0").
std::string labelOneDecimal(double value);

// A file name stem: runs of characters other than ASCII letters, digits, ".", "_" and "-" become
// one "-", leading and trailing "-" go, and an empty result gives `fallback`.
std::string portableLabelFileStem(std::string_view name, std::string_view fallback);

}  // namespace shelvora::print_labels
