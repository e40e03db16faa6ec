#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// Money as people type and read it, kept as integer minor units (hundredths): "5", "5.0" and
// "5.00" are all 500. Beside formatCurrencyMinor, which adds the currency's symbol and grouping.

// The largest whole amount a money field takes (10^13, so any sum of a page stays exact).
inline constexpr long long kMoneyMaxWhole = 10'000'000'000'000LL;

// The typed amount in minor units: digits with at most two after one ".", surrounding blanks
// ignored; none for an empty, negative, malformed or over-large text.
std::optional<long long> parseMoneyMinor(std::string_view text);

// Minor units as a plain amount with two decimals ("500" -> "5.00", "-5" -> "-0.05").
std::string moneyMinorText(long long minor);

}  // namespace shelvora
