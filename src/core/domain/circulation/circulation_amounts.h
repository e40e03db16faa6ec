#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Money and numbers as the circulation desk reads them from loan rows and typed fields. Amounts
// are integer minor units (hundredths of the currency); nothing here goes through floating point.
namespace shelvora::circulation_amounts {

// A decimal number's text ("12", "-3.5", " 7.25 ") in minor units, rounded half away from zero
// at the third decimal; nothing for text that is not such a number.
std::optional<long long> parseMinorUnits(std::string_view text);

// A row value (number or numeric text) in minor units; nothing when absent or not numeric.
std::optional<long long> minorUnitsOf(const nlohmann::ordered_json& value);
// The same with 0 for absent or not numeric.
long long minorUnitsOr0(const nlohmann::ordered_json& value);

// What an amount field keeps of typed text: its leading part of digits, at most one point and at
// most two decimals ("12.345" keeps "12.34", "12a" keeps "12").
std::string keepAmountPrefix(std::string_view typed);

// "12.50", "-0.05".
std::string formatMinorUnits(long long minor);
// The shortest form: "12.5", "0", "35".
std::string formatMinorUnitsShort(long long minor);

// The amount as the wire sends a decimal number of major units.
nlohmann::ordered_json majorUnitsJson(long long minor);
double majorUnits(long long minor);

}  // namespace shelvora::circulation_amounts
