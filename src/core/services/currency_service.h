#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

struct CurrencyOption {
    std::string code;        // "short_name"
    std::string name;        // "name"
    std::string symbol;      // "symbol"
    std::string safeSymbol;  // "safe_symbol": the symbol in plain Latin letters

    // Reads the four keys, each turned into text; a missing key gives "".
    static CurrencyOption fromMap(const nlohmann::json& map);
    nlohmann::json toMap() const;

    // "US Dollar (USD)"
    std::string label() const;
    // "usd us dollar"
    std::string searchText() const;

    bool operator==(const CurrencyOption&) const = default;
};

class CurrencyService {
public:
    // USD, EUR, GBP, INR, BDT, CAD, AUD, AED, SGD, JPY, then the rest by name.
    static const std::vector<CurrencyOption>& currencies();

    // Code trimmed and upper-cased; none for a missing or blank code.
    static std::optional<CurrencyOption> findByCode(std::optional<std::string_view> code);

    // Turns whatever a profile or the cloud stored into a complete currency:
    // a known code, else a known name, else USD when both are empty, else a
    // new option filled in from the code.
    static CurrencyOption normalize(std::optional<std::string_view> code,
                                    std::optional<std::string_view> name,
                                    std::optional<std::string_view> safeSymbol,
                                    std::optional<std::string_view> symbol);

    // Rows whose search text contains the trimmed, lower-cased query, in table
    // order; a blank query answers the whole table.
    static std::vector<CurrencyOption> search(std::string_view query);
};

}  // namespace shelvora
