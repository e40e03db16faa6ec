#include "core/models/navigation_counts.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(NavigationCountsTest, ReadsTheCountsMapDroppingFractions) {
    const struct {
        const char* answer;
        std::map<std::string, std::int64_t> counts;
    } cases[] = {
        {R"({})", {}},
        {R"({"counts":null})", {}},
        {R"({"counts":{}})", {}},
        {R"({"counts":{"members":12,"collections":0}})", {{"members", 12}, {"collections", 0}}},
        {R"({"counts":{"members":12.9,"fines":-3.7}})", {{"members", 12}, {"fines", -3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(NavigationCounts::fromJson(Json::parse(c.answer)).counts, c.counts);
    }
}

TEST(NavigationCountsTest, ACountsValueThatIsNotAMapOrACountThatIsNotANumberFails) {
    for (const char* answer : {R"({"counts":[1,2]})", R"({"counts":"7"})", R"({"counts":{"members":"12"}})",
                               R"({"counts":{"members":null}})", R"({"counts":{"members":true}})"}) {
        SCOPED_TRACE(answer);
        EXPECT_THROW(NavigationCounts::fromJson(Json::parse(answer)), std::invalid_argument);
    }
}

TEST(NavigationCountsTest, WritesTheCountsBack) {
    NavigationCounts counts;
    counts.counts = {{"members", 4}, {"service_requests", 2}};
    EXPECT_EQ(NavigationCounts::fromJson(counts.toJson()), counts);
}

TEST(NavigationCountsTest, CompactCountTruncatesToTwoDecimalsAndDropsTrailingZeros) {
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {
        {0, "0"},           {999, "999"},         {1000, "1k"},         {1500, "1.5k"},
        {1999, "1.99k"},    {12345, "12.34k"},    {100000, "100k"},     {999999, "999.99k"},
        {1000000, "1m"},    {2500000, "2.5m"},    {1010000, "1.01m"},   {-5, "-5"},
        {-25000, "-25000"}, {1000000000, "1000m"}, {INT64_MAX, "9223372036854.77m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(compactNavigationCount(c.count), c.text);
    }
}

TEST(NavigationCountsTest, ScopeKeyJoinsModeOrganizationUserAndLibrary) {
    EXPECT_EQ(navigationCountScopeKey(AppMode::Cloud, "org-1", "u1", std::nullopt), "cloud|org-1|u1|null");
    EXPECT_EQ(navigationCountScopeKey(AppMode::Local, "local-organization", "a@b.c", std::string("lib-2")),
              "local|local-organization|a@b.c|lib-2");
    EXPECT_NE(navigationCountScopeKey(AppMode::Cloud, "org-1", "u1", std::string("")),
              navigationCountScopeKey(AppMode::Cloud, "org-1", "u1", std::nullopt));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
