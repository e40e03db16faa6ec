#include "features/dashboard/domain/dashboard_overview_figures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/localization/dashboard_overview_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(DashboardOverviewFiguresTest, MissingOrWronglyTypedPartsReadAsEmptyAndZero) {
    const auto none = DashboardOverviewFigures::read(Json());
    EXPECT_EQ(none.totalItems, 0);
    EXPECT_TRUE(none.segments.empty());
    EXPECT_TRUE(none.series.empty());
    EXPECT_FALSE(none.accountsEnabled);

    const auto figures = DashboardOverviewFigures::read(Json::parse(R"({
        "kpis": {"totalItems": 12.6, "itemsAdded": "7", "overdue": "three", "circulated": null},
        "collection": [1, 2],
        "membership": {"total": 4, "distribution": [{"label": "Gold", "value": 3}, 5, {"value": "1"}]},
        "insights": {"key": "overdue"},
        "circulation": {"series": [{"label": "Mon", "issues": 3, "returns": 1}]},
        "accounts": {"enabled": "yes", "currencyCode": ""}})"));
    EXPECT_EQ(figures.totalItems, 13);
    EXPECT_EQ(figures.itemsAdded, 7);
    EXPECT_EQ(figures.overdue, 0);
    EXPECT_EQ(figures.circulated, 0);
    EXPECT_TRUE(figures.segments.empty());
    ASSERT_EQ(figures.distribution.size(), 2u);
    EXPECT_EQ(figures.distribution[1].label, "");
    EXPECT_EQ(figures.distribution[1].value, 1);
    EXPECT_TRUE(figures.insights.empty());
    ASSERT_EQ(figures.series.size(), 1u);
    EXPECT_EQ(figures.series[0].issues, 3);
    EXPECT_EQ(figures.series[0].reservations, 0);
    EXPECT_FALSE(figures.accountsEnabled);
    EXPECT_EQ(figures.currencyCode, "INR");
}

// The figures the store is still counting are named; anything else in the list is skipped.
TEST(DashboardOverviewFiguresTest, CountingFiguresAreNamed) {
    EXPECT_TRUE(DashboardOverviewFigures::read(Json()).counting.empty());
    const auto figures = DashboardOverviewFigures::read(Json::parse(R"({
        "kpis": {"totalItems": null, "overdue": 2},
        "countingFigures": ["kpis.totalItems", 3, "collection.segments"]})"));
    EXPECT_EQ(figures.counting, (std::vector<std::string>{"kpis.totalItems", "collection.segments"}));
    EXPECT_TRUE(figures.isCounting("kpis.totalItems"));
    EXPECT_FALSE(figures.isCounting("kpis.overdue"));
    EXPECT_EQ(figures.overdue, 2);
    EXPECT_TRUE(DashboardOverviewFigures::read(Json::parse(R"({"countingFigures": "kpis.totalItems"})")).counting.empty());
}

TEST(DashboardOverviewFiguresTest, InsightLinesByKey) {
    const auto& texts = dashboardOverviewTexts(AppLanguage::English);
    struct Case {
        const char* key;
        Json value;
        const char* line;
    };
    for (const auto& c : std::vector<Case>{{"overdue", 3, "3 overdue"},
                                           {"expiring_members", "4", "Expiring soon: 4"},
                                           {"pending_members", 2.4, "Pending Registrations: 2"},
                                           {"reservations", 1, "Reservations: 1"},
                                           {"circulation_change", 12.345, "Circulation trend: 12.3%"},
                                           {"circulation_change", "n/a", "Circulation trend: n/a"},
                                           {"weeding", 9, "weeding: 9"}}) {
        EXPECT_EQ(overviewInsightLabel({c.key, "info", c.value}, texts), c.line) << c.key;
    }
    EXPECT_EQ(overviewPeriodLabel("weekly", texts), "This week");
    EXPECT_EQ(overviewPeriodLabel("hourly", texts), "Today");
    DashboardOverviewFigures counts;
    counts.issues = 2;
    counts.renewals = 1;
    counts.returns = 0;
    counts.reservations = 1;
    EXPECT_EQ(overviewCirculatedCaption(counts, texts), "2 issues · 1 renewal · 0 returns · 1 reservation");
    counts.issues = 1;
    counts.renewals = 3;
    EXPECT_EQ(overviewCirculatedCaption(counts, texts), "1 issue · 3 renewals · 0 returns · 1 reservation");
    // Arabic takes its own form for two, three to ten and eleven upward.
    counts.issues = 2;
    counts.renewals = 3;
    counts.returns = 11;
    counts.reservations = 100;
    EXPECT_EQ(overviewCirculatedCaption(counts, dashboardOverviewTexts(AppLanguage::Arabic)),
              "إعارتان · 3 تجديدات · 11 إرجاعًا · 100 حجز");
}

TEST(DashboardOverviewFiguresTest, NumbersInCompactAndDecimalForm) {
    EXPECT_EQ(overviewCompactNumber(1234, "en_US"), "1.2K");
    EXPECT_EQ(overviewCompactNumber(999, "en_US"), "999");
    EXPECT_EQ(overviewDecimalNumber(1234567, "en_US"), "1,234,567");
    // Latin digits in every language, as the lines under the figures and the rest of the
    // interface write them; the words stay the language's.
    for (const char* locale : {"ar", "bn"}) {
        EXPECT_EQ(overviewCompactNumber(0, locale), "0") << locale;
        EXPECT_EQ(overviewCompactNumber(999, locale), "999") << locale;
        const std::string decimal = overviewDecimalNumber(1234567, locale);
        EXPECT_EQ(std::count_if(decimal.begin(), decimal.end(), [](char c) { return c >= '0' && c <= '9'; }), 7)
            << locale << ": " << decimal;
        const std::string compact = overviewCompactNumber(1234, locale);
        EXPECT_EQ(compact.rfind("1.2", 0), 0u) << locale << ": " << compact;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
