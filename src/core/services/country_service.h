#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

struct Country {
    std::string name;
    std::string code;         // ISO 3166-1 alpha-2, upper case
    std::string dialingCode;  // "+" and digits, e.g. "+91" or "+1-684"

    // The ISO code in lower case, as profiles store it.
    std::string isoCode() const;

    bool operator==(const Country&) const = default;
};

// Built-in country table with dialing codes. Every lookup answers a row: the
// first row (USA) stands in when nothing matches.
class CountryService {
public:
    // USA, India, then the rest by name.
    static const std::vector<Country>& countries();

    // Exact match on the upper-cased code; the code is not trimmed.
    static const Country& getByCode(std::string_view code);

    // Compares dialing codes with blanks, "(", ")", "." and "-" removed, so
    // "+1 (684)" finds "+1-684". Shared codes answer the first row in table order.
    static const Country& getByDialingCode(std::string_view dialingCode);

    // Prefers the ISO code, then the country name (ignoring case), then the
    // dialing code.
    static const Country& getByCodeOrDialingCode(
        std::optional<std::string_view> dialingCode, std::optional<std::string_view> isoCode,
        std::optional<std::string_view> countryName = std::nullopt);
};

}  // namespace shelvora
