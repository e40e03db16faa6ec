#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// An amount in minor units (hundredths, whatever the currency) in the locale's currency format
// for the three-letter code: the short symbol, the locale's grouping and the currency's usual
// decimals. None when the code is not three letters or ICU cannot format it.
std::optional<std::string> formatCurrencyMinor(long long minor, std::string_view currencyCode, std::string_view locale);

// The short symbol the locale's currency format shows for the code ("$" for USD in English);
// the code itself when ICU has none.
std::string currencySymbol(std::string_view currencyCode, std::string_view locale);

// The currency's name in the language ("دولار أمريكي" for USD in "ar"); `fallback` (the stored
// English name) in English and where ICU has no name of its own.
std::string currencyDisplayName(std::string_view currencyCode, std::string_view language, const std::string& fallback);

}  // namespace shelvora
