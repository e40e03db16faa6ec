#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "features/setup_wizard/domain/country_search.h"
#include "features/setup_wizard/domain/custom_endpoint.h"
#include "features/setup_wizard/domain/timezone_choices.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

bool holdsCountry(const std::vector<Country>& rows, const std::string& code) {
    return std::any_of(rows.begin(), rows.end(), [&](const Country& c) { return c.code == code; });
}

}  // namespace

TEST(CountrySearch, MatchesNameCodeOrDialingCode) {
    for (const char* query : {"bd", "BD", "880", "+880", " +880 "}) {
        const auto rows = filterCountries(query);
        EXPECT_TRUE(holdsCountry(rows, "BD")) << query;
    }
    const auto ban = filterCountries("ban");
    EXPECT_TRUE(holdsCountry(ban, "BD"));
    EXPECT_TRUE(holdsCountry(ban, "AL"));  // Albania
    EXPECT_TRUE(holdsCountry(ban, "LB"));  // Lebanon

    EXPECT_EQ(filterCountries("   ").size(), CountryService::countries().size());
    EXPECT_EQ(filterCountries("   ").front().code, "US");
    EXPECT_TRUE(filterCountries("zzzz").empty());
}

TEST(TimezoneChoices, DhakaIsFoundByItsFriendlyNameAndTheListIsCachedPerMinute) {
    auto clock = std::make_shared<testing::FakeClock>();
    TimezoneChoiceCache cache(clock);
    const auto first = cache.choices();
    ASSERT_GT(first->size(), 300u);
    const auto dhaka = std::find_if(first->begin(), first->end(), [](const TimezoneChoice& c) {
        return c.searchText.find("Dhaka") != std::string::npos;
    });
    ASSERT_NE(dhaka, first->end());
    EXPECT_EQ(dhaka->id, "Asia/Dhaka");
    EXPECT_EQ(dhaka->label, "Asia/Dhaka (GMT+06:00)");

    EXPECT_EQ(cache.choices(), first);  // same minute: no rebuild
    clock->advance(std::chrono::minutes(1));
    EXPECT_NE(cache.choices(), first);
}

TEST(CustomEndpoint, PlainHttpOnlyToThisMachine) {
    EXPECT_TRUE(isAllowedCustomEndpoint("https://api.my-lib.org/v1"));
    EXPECT_TRUE(isAllowedCustomEndpoint("http://127.0.0.1:8080/v1"));
    EXPECT_TRUE(isAllowedCustomEndpoint(" http://localhost/v1 "));
    EXPECT_FALSE(isAllowedCustomEndpoint("http://api.my-lib.org/v1"));
    EXPECT_FALSE(isAllowedCustomEndpoint("ftp://api.my-lib.org"));
    EXPECT_FALSE(isAllowedCustomEndpoint(""));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
