#include "core/services/country_service.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CountryServiceTable, HasAllCountriesWithUsaAndIndiaFirstThenByName) {
    const auto& table = CountryService::countries();
    ASSERT_EQ(table.size(), 250u);
    EXPECT_EQ(table[0], (Country{"USA", "US", "+1"}));
    EXPECT_EQ(table[1], (Country{"India", "IN", "+91"}));
    EXPECT_EQ(table.back(), (Country{"Zimbabwe", "ZW", "+263"}));
    EXPECT_TRUE(std::is_sorted(table.begin() + 2, table.end(),
                               [](const Country& a, const Country& b) { return a.name < b.name; }));

    std::set<std::string> codes;
    for (const auto& country : table) {
        EXPECT_TRUE(codes.insert(country.code).second) << "duplicate " << country.code;
        EXPECT_EQ(country.code.size(), 2u) << country.name;
        EXPECT_TRUE(country.dialingCode.starts_with('+')) << country.name;
    }
}

TEST(CountryServiceTable, RowsKeepTheirSpellingAndTerritoryCodes) {
    const std::vector<Country> expected = {
        {"Aland Islands", "AX", "+358"},
        {"American Samoa", "AS", "+1-684"},
        {"Bonaire, Sint Eustatius and Saba", "BQ", "+599"},
        {"Guernsey", "GG", "+44-1481"},
        {"Ivory Coast", "CI", "+225"},
        {"Kosovo", "XK", "+383"},
        {"U.S. Virgin Islands", "VI", "+1-340"},
        {"United States Minor Outlying Islands", "UM", "+1"},
    };
    const auto& table = CountryService::countries();
    for (const auto& country : expected) {
        EXPECT_NE(std::find(table.begin(), table.end(), country), table.end()) << country.name;
    }
    EXPECT_EQ(CountryService::getByCode("GB").isoCode(), "gb");
}

// Rows that share a dialing code (after normalising) must be exactly these, and a
// lookup by the code must pick the first of each group.
TEST(CountryServiceTable, SharedDialingCodesResolveToTheFirstRow) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"+1", {"USA", "Canada", "United States Minor Outlying Islands"}},
        {"+7", {"Kazakhstan", "Russia"}},
        {"+47", {"Bouvet Island", "Norway", "Svalbard and Jan Mayen"}},
        {"+61", {"Australia", "Christmas Island", "Cocos Islands"}},
        {"+64", {"New Zealand", "Pitcairn"}},
        {"+212", {"Morocco", "Western Sahara"}},
        {"+262", {"French Southern Territories", "Mayotte", "Reunion"}},
        {"+358", {"Aland Islands", "Finland"}},
        {"+500", {"Falkland Islands", "South Georgia and the South Sandwich Islands"}},
        {"+590", {"Guadeloupe", "Saint Barthelemy", "Saint Martin"}},
        {"+599", {"Bonaire, Sint Eustatius and Saba", "Curacao"}},
        {"+672", {"Antarctica", "Heard Island and McDonald Islands", "Norfolk Island"}},
    };

    std::map<std::string, std::vector<std::string>> shared;
    for (const auto& country : CountryService::countries()) {
        std::string normalized;
        for (char c : country.dialingCode) {
            if (c != '-') normalized.push_back(c);
        }
        shared[normalized].push_back(country.name);
    }
    std::erase_if(shared, [](const auto& entry) { return entry.second.size() < 2; });
    EXPECT_EQ(shared, expected);

    for (const auto& [code, names] : expected) {
        EXPECT_EQ(CountryService::getByDialingCode(code).name, names.front()) << code;
    }
}

TEST(CountryServiceLookup, GetByCodeUpperCasesButDoesNotTrim) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"in", "India"}, {"IN", "India"}, {"gB", "United Kingdom"}, {"xk", "Kosovo"},
        {" in", "USA"},  {"IN ", "USA"},  {"zz", "USA"},            {"", "USA"},
        {"IND", "USA"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(CountryService::getByCode(code).name, name) << '"' << code << '"';
    }
}

TEST(CountryServiceLookup, GetByDialingCodeIgnoresSeparatorsButNotThePlus) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"+7", "Kazakhstan"},
        {"+1 (684)", "American Samoa"},
        {"+1-684", "American Samoa"},
        {"+1.684", "American Samoa"},
        {"  +91\t", "India"},
        {"+44 1481", "Guernsey"},
        {"+44", "United Kingdom"},
        {"+1-2-4-2", "Bahamas"},
        {"+1\u00a0684", "American Samoa"},  // no-break space pasted from elsewhere
        {"91", "USA"},
        {"+999", "USA"},
        {"", "USA"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(CountryService::getByDialingCode(code).name, name) << '"' << code << '"';
    }
}

TEST(CountryServiceLookup, GetByCodeOrDialingCodeTriesIsoThenNameThenDialingCode) {
    struct Case {
        std::optional<std::string_view> dialingCode;
        std::optional<std::string_view> isoCode;
        std::optional<std::string_view> countryName;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"+91", "zz", std::nullopt, "USA"},          // unknown ISO code is not second-guessed
        {"+91", "ca", "India", "Canada"},            // ISO code wins over name and dialing code
        {"+91", "  ", std::nullopt, "India"},        // blank ISO code is skipped
        {"+44", std::nullopt, "INDIA", "India"},     // name ignores letter case
        {"+44", "", "Narnia", "United Kingdom"},     // unknown name falls through
        {"+44", std::nullopt, " India", "United Kingdom"},  // name is not trimmed
        {"+7", std::nullopt, "russia", "Russia"},    // name picks a row a shared code would not
        {"+1 (684)", std::nullopt, "   ", "American Samoa"},
        {std::nullopt, std::nullopt, std::nullopt, "USA"},
        {"   ", "", "", "USA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountryService::getByCodeOrDialingCode(c.dialingCode, c.isoCode, c.countryName).name,
                  c.expected)
            << "dialing=" << c.dialingCode.value_or("<none>") << " iso=" << c.isoCode.value_or("<none>")
            << " name=" << c.countryName.value_or("<none>");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
