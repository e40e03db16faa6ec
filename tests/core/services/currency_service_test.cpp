#include "core/services/currency_service.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

std::vector<std::string> codesOf(const std::vector<CurrencyOption>& options) {
    std::vector<std::string> codes;
    for (const auto& option : options) codes.push_back(option.code);
    return codes;
}

TEST(CurrencyServiceTable, HasAllCurrenciesWithTheCommonTenFirstThenByName) {
    const auto& table = CurrencyService::currencies();
    ASSERT_EQ(table.size(), 176u);

    const std::vector<std::string> firstTen = {"USD", "EUR", "GBP", "INR", "BDT",
                                               "CAD", "AUD", "AED", "SGD", "JPY"};
    const auto codes = codesOf(table);
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 10), firstTen);
    // Character-code order: "Boliviano" before "Bolívar Soberano", "Pataca" before "Pa’anga".
    EXPECT_TRUE(std::is_sorted(table.begin() + 10, table.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));

    std::set<std::string> seen;
    for (const auto& currency : table) {
        EXPECT_TRUE(seen.insert(currency.code).second) << "duplicate " << currency.code;
        EXPECT_EQ(currency.code.size(), 3u);
        EXPECT_FALSE(currency.name.empty() || currency.symbol.empty() || currency.safeSymbol.empty())
            << currency.code;
    }
}

TEST(CurrencyServiceTable, KeepsUnicodeSymbolsAndLatinSafeSymbols) {
    const std::vector<CurrencyOption> expected = {
        {"EUR", "Euro", "€", "EUR"},
        {"INR", "Indian Rupee", "₹", "Rs."},
        {"BDT", "Taka", "৳", "Tk"},
        {"AFN", "Afghani", "؋", "Af"},
        {"BAM", "Convertible Mark", "KM", "KM"},
        {"VED", "Bolívar Soberano", "Bs.", "VED"},
        {"TOP", "Pa’anga", "T$", "TOP"},
        {"SAR", "Saudi Riyal", "﷼", "SAR"},
        {"PLN", "Zloty", "zl", "PLN"},
    };
    for (const auto& currency : expected) {
        EXPECT_EQ(CurrencyService::findByCode(currency.code), currency) << currency.code;
    }
}

TEST(CurrencyOptionTest, LabelAndSearchText) {
    const CurrencyOption option{"USD", "US Dollar", "$", "USD"};
    EXPECT_EQ(option.label(), "US Dollar (USD)");
    EXPECT_EQ(option.searchText(), "usd us dollar");
}

TEST(CurrencyOptionTest, MapRoundTripUsesStoredKeys) {
    const CurrencyOption option{"INR", "Indian Rupee", "₹", "Rs."};
    const nlohmann::json map = option.toMap();
    EXPECT_EQ(map, (nlohmann::json{
                       {"short_name", "INR"}, {"name", "Indian Rupee"}, {"symbol", "₹"}, {"safe_symbol", "Rs."}}));
    EXPECT_EQ(CurrencyOption::fromMap(map), option);
}

TEST(CurrencyOptionTest, FromMapTurnsValuesIntoTextAndMissingKeysIntoEmpty) {
    const auto parsed = CurrencyOption::fromMap(
        nlohmann::json{{"short_name", 978}, {"name", nullptr}, {"symbol", true}, {"code", "EUR"}});
    EXPECT_EQ(parsed, (CurrencyOption{"978", "", "true", ""}));

    EXPECT_EQ(CurrencyOption::fromMap(nlohmann::json::object()), CurrencyOption{});
    EXPECT_EQ(CurrencyOption::fromMap(nlohmann::json("USD")), CurrencyOption{});
}

TEST(CurrencyServiceLookup, FindByCodeTrimsAndUpperCases) {
    EXPECT_EQ(CurrencyService::findByCode(" inr ")->name, "Indian Rupee");
    EXPECT_EQ(CurrencyService::findByCode("jpy")->code, "JPY");
    EXPECT_EQ(CurrencyService::findByCode(""), std::nullopt);
    EXPECT_EQ(CurrencyService::findByCode(" \t"), std::nullopt);
    EXPECT_EQ(CurrencyService::findByCode(std::nullopt), std::nullopt);
    EXPECT_EQ(CurrencyService::findByCode("XYZ"), std::nullopt);
    EXPECT_EQ(CurrencyService::findByCode("US"), std::nullopt);
}

TEST(CurrencyServiceNormalize, ResolvesStoredValues) {
    using Opt = std::optional<std::string_view>;
    struct Case {
        Opt code, name, safeSymbol, symbol;
        CurrencyOption expected;
    };
    const auto row = [](const char* code) { return *CurrencyService::findByCode(code); };
    const std::vector<Case> cases = {
        // A known code wins over everything else that was stored.
        {" gbp ", "Euro", "x", "y", row("GBP")},
        {std::nullopt, " taka ", std::nullopt, std::nullopt, row("BDT")},
        {"", "BOLÍVAR SOBERANO", std::nullopt, std::nullopt, row("VES")},
        // An unknown code with a known name still finds the row.
        {"xxx", "yen", std::nullopt, std::nullopt, row("JPY")},
        {"", "", std::nullopt, std::nullopt, row("USD")},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, row("USD")},
        {"xyz", std::nullopt, std::nullopt, std::nullopt, {"XYZ", "XYZ", "XYZ", "XYZ"}},
        {" xyz ", " Local Coin ", " LC ", " ¤ ", {"XYZ", "Local Coin", "¤", "LC"}},
        {std::nullopt, "Local Coin", std::nullopt, "¤", {"", "Local Coin", "¤", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CurrencyService::normalize(c.code, c.name, c.safeSymbol, c.symbol), c.expected)
            << "code=" << c.code.value_or("<none>") << " name=" << c.name.value_or("<none>");
    }
}

TEST(CurrencyServiceSearch, MatchesCodeOrNameInTableOrder) {
    const auto dollars = CurrencyService::search(" Dollar ");
    ASSERT_FALSE(dollars.empty());
    EXPECT_EQ(dollars.front().code, "USD");
    EXPECT_EQ(dollars.size(), 23u);
    for (const auto& currency : dollars) {
        EXPECT_NE(currency.searchText().find("dollar"), std::string::npos) << currency.code;
    }
    // Results keep the table's order.
    const auto& table = CurrencyService::currencies();
    auto position = [&](const CurrencyOption& c) { return std::find(table.begin(), table.end(), c); };
    EXPECT_TRUE(std::is_sorted(dollars.begin(), dollars.end(),
                               [&](const auto& a, const auto& b) { return position(a) < position(b); }));

    EXPECT_EQ(codesOf(CurrencyService::search("inr")), std::vector<std::string>{"INR"});
    EXPECT_EQ(codesOf(CurrencyService::search("bolív")), (std::vector<std::string>{"VES", "VED"}));
    EXPECT_EQ(codesOf(CurrencyService::search("BOLÍV")), (std::vector<std::string>{"VES", "VED"}));
    EXPECT_EQ(CurrencyService::search("  ").size(), 176u);
    EXPECT_EQ(CurrencyService::search("").size(), 176u);
    EXPECT_TRUE(CurrencyService::search("no such money").empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
