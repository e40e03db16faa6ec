#include <gtest/gtest.h>

#include <chrono>

#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "features/collection_manager/domain/periodical_schedule.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace periodicals;

SessionCollectionRow titleRow(const Json& periodical, Json copies = Json::array(), long long currentIssues = 0) {
    SessionCollectionRow row;
    row.id = "p1";
    row.title = "Daily Star";
    row.typeKey = "newspaper";
    row.dataFields = Json{{"periodical", periodical}};
    row.copyRows = std::move(copies);
    row.currentIssuesCount = currentIssues;
    return row;
}

Json issue(const std::string& date, const std::string& key = "issueDate") {
    return Json{{key, date}, {"periodicalStatus", "received"}, {"status", "available"}};
}

Json noArrival(const std::string& date) {
    return Json{{"issueDate", date}, {"periodicalArrivalState", "no_arrival"}, {"status", "missing"}};
}

constexpr CalendarDate kToday{2024, 5, 10};

}  // namespace

TEST(PeriodicalScheduleTest, FrequenciesStepTheUpcomingDate) {
    struct Case {
        std::string frequency;
        std::string latest;
        std::string upcoming;
    };
    const std::vector<Case> cases = {
        {"Bi-Weekly", "2024-05-01", "2024-05-15"},
        {"Fortnightly", "2024-05-01", "2024-05-15"},
        {"SEMI_ANNUAL", "2024-01-15", "2024-07-15"},
        {"Half Yearly", "2024-01-15", "2024-07-15"},
        {"Annual", "2024-02-29", "2025-03-01"},
        {"Monthly", "2024-01-31", "2024-03-02"},
        // An unknown word puts the next issue a century away.
        {"Bimonthly", "2024-01-01", collection::periodicalFormatDate(collection::addPeriodicalFrequency({2024, 1, 1}, "x"))},
    };
    for (const auto& c : cases) {
        const auto row = titleRow(Json{{"frequency", c.frequency}}, Json::array({issue(c.latest)}));
        EXPECT_EQ(periodicalUpcomingDateText(row), c.upcoming) << c.frequency;
    }
    const auto far = collection::addPeriodicalFrequency({2024, 1, 1}, "Bimonthly");
    EXPECT_EQ(collection::periodicalFormatDate(far), "2123-12-08");  // 36,500 days on
}

TEST(PeriodicalScheduleTest, IrregularAndMissingFrequencies) {
    // "Irregular" keeps the stored upcoming date and is never due.
    for (const std::string frequency : {"Irregular", "  IRREGULAR "}) {
        const auto stored = titleRow(Json{{"frequency", frequency}, {"upcomingIssueDate", "2024-05-01"}},
                                     Json::array({issue("2024-04-01")}));
        EXPECT_EQ(periodicalUpcomingDateText(stored), "2024-05-01") << frequency;
        EXPECT_FALSE(isPeriodicalDueToday(stored, kToday)) << frequency;
    }
    const auto none = titleRow(Json{{"frequency", "Irregular"}}, Json::array({issue("2024-04-01")}));
    EXPECT_EQ(periodicalUpcomingDateText(none), "-");
    // No frequency stored (or "-") reads as daily.
    const auto plain = titleRow(Json{{"frequency", "-"}}, Json::array({issue("2024-05-08")}));
    EXPECT_EQ(periodicalFrequencyText(plain), "Daily");
    EXPECT_EQ(periodicalUpcomingDateText(plain), "2024-05-09");
}

TEST(PeriodicalScheduleTest, DueTodayUntilSomethingIsRecorded) {
    const auto dueToday = titleRow(Json{{"frequency", "Weekly"}}, Json::array({issue("2024-05-03")}), 2);
    const auto overdue = titleRow(Json{{"frequency", "Weekly"}}, Json::array({issue("2024-04-20")}), 2);
    const auto tomorrow = titleRow(Json{{"frequency", "Weekly"}}, Json::array({issue("2024-05-04")}), 2);
    EXPECT_TRUE(isPeriodicalDueToday(dueToday, kToday));
    EXPECT_TRUE(isPeriodicalDueToday(overdue, kToday));
    EXPECT_FALSE(isPeriodicalDueToday(tomorrow, kToday));
    EXPECT_EQ(periodicalCurrentIssueCount(dueToday, kToday), 0);
    EXPECT_EQ(periodicalCurrentIssueCount(tomorrow, kToday), 2);
    // A no-arrival dated today moves the schedule on, as an arrival does.
    auto recorded = dueToday;
    recorded.copyRows.push_back(noArrival("2024-05-10"));
    EXPECT_FALSE(isPeriodicalDueToday(recorded, kToday));
}

TEST(PeriodicalScheduleTest, LatestNoArrivalIsClearedByAnArrivalOfTheSameDate) {
    const auto missed = titleRow(Json{{"frequency", "Daily"}}, Json::array({issue("2024-05-08"), noArrival("2024-05-09")}));
    EXPECT_EQ(periodicalLatestNoArrivalDateText(missed), "2024-05-09");
    // The missed issue is not the latest issue: that is the one that came.
    EXPECT_EQ(periodicalLatestIssueDateText(missed), "2024-05-08");
    auto arrived = missed;
    arrived.copyRows.push_back(issue("2024-05-09"));
    EXPECT_EQ(periodicalLatestNoArrivalDateText(arrived), "-");
    // Only no-arrival copies: no latest issue, yet the schedule follows the no-arrival.
    const auto onlyMissed = titleRow(Json{{"frequency", "Daily"}}, Json::array({noArrival("2024-05-09")}));
    EXPECT_EQ(periodicalLatestIssueDateText(onlyMissed), "-");
    EXPECT_EQ(collection::periodicalFormatDate(*periodicalLatestSchedule(onlyMissed)), "2024-05-09");
    // Without copies the stored date is shown.
    EXPECT_EQ(periodicalLatestNoArrivalDateText(titleRow(Json{{"latestNoArrivalDate", "2024-05-01"}})), "2024-05-01");
}

TEST(PeriodicalScheduleTest, MonthlyCostCountsThisMonthInMinorUnits) {
    Json copies = Json::array();
    auto priced = [](const std::string& date, const Json& price) {
        Json copy = issue(date);
        copy["pricePerCopy"] = price;
        return copy;
    };
    copies.push_back(priced("2024-05-02", "1,250"));
    copies.push_back(priced("2024-05-03", "250.5"));
    copies.push_back(priced("2024-04-30", "99"));  // last month
    Json unreadable = priced("2024-05-04", "40");
    unreadable["issueDate"] = "soon";
    unreadable["coverDate"] = "2024-05-04";  // the first present date decides
    copies.push_back(unreadable);
    EXPECT_EQ(periodicalMonthlyCostText(titleRow(Json::object(), copies), kToday), "1500.50");
    const Json whole = Json::array({priced("2024-05-02", 100), priced("2024-05-03", "50")});
    EXPECT_EQ(periodicalMonthlyCostText(titleRow(Json::object(), whole), kToday), "150");
    // Sums that floating point would round wrongly stay exact.
    Json cents = Json::array();
    for (int i = 0; i < 10; ++i) cents.push_back(priced("2024-05-02", "0.10"));
    EXPECT_EQ(periodicalMonthlyCostText(titleRow(Json::object(), cents), kToday), "1");
}

TEST(PeriodicalScheduleTest, ArrivalButtonsShowWhenAnIssueIsExpected) {
    // An issue whose cover date is today arrived: no buttons, although the title is due.
    Json covered = issue("2024-05-03");
    covered["coverDate"] = "2024-05-10";
    const auto arrivedToday = titleRow(Json{{"frequency", "Weekly"}}, Json::array({issue("2024-05-03"), covered}));
    EXPECT_FALSE(shouldShowPeriodicalArrivalActions(arrivedToday, kToday));
    // Due today.
    EXPECT_TRUE(shouldShowPeriodicalArrivalActions(titleRow(Json{{"frequency", "Weekly"}}, Json::array({issue("2024-05-03")}), 1),
                                                   kToday));
    // Nothing recorded yet.
    EXPECT_TRUE(shouldShowPeriodicalArrivalActions(titleRow(Json::object()), kToday));
    // A recorded no-arrival: a regular title asks again one step later, an irregular one never.
    const auto weekly = titleRow(Json{{"frequency", "Weekly"}, {"latestNoArrivalDate", "2024-05-03"}}, Json::array(), 1);
    EXPECT_TRUE(shouldShowPeriodicalArrivalActions(weekly, kToday));
    EXPECT_FALSE(shouldShowPeriodicalArrivalActions(weekly, CalendarDate{2024, 5, 9}));
    const auto irregular = titleRow(Json{{"frequency", "irregular"}, {"latestNoArrivalDate", "2024-04-01"}}, Json::array(), 1);
    EXPECT_FALSE(shouldShowPeriodicalArrivalActions(irregular, kToday));
    // Issues on the shelf and nothing due: no buttons.
    EXPECT_FALSE(shouldShowPeriodicalArrivalActions(
        titleRow(Json{{"frequency", "Monthly"}}, Json::array({issue("2024-05-01")}), 1), kToday));
}

TEST(PeriodicalScheduleTest, PageAndStoreSummariesAgreeInTheOrganizationsDay) {
    // 23:30 UTC on 31 May is already 1 June in Kiritimati (UTC+14): the month of the cost and the
    // due dates follow the organization's day, not the machine's.
    testing::FakeClock clock{std::chrono::sys_days{std::chrono::year{2024} / 5 / 31} + std::chrono::hours{23} +
                             std::chrono::minutes{30}};
    const CalendarDate today = organization_calendar::organizationToday("Pacific/Kiritimati", clock);
    ASSERT_EQ(today, (CalendarDate{2024, 6, 1}));
    const std::vector<std::string> frequencies = {"Daily", "Weekly", "Bi-Weekly", "Monthly", "Quarterly", "Irregular"};
    for (int i = 0; i < 30; ++i) {
        Json copies = Json::array();
        const int day = 1 + i % 28;
        Json copy = issue((i % 2 ? "2024-06-" : "2024-05-") + std::string(day < 10 ? "0" : "") + std::to_string(day));
        copy["pricePerCopy"] = std::to_string(10 + i) + ".25";
        copies.push_back(copy);
        if (i % 3 == 0) copies.push_back(noArrival("2024-06-01"));
        const std::string frequency = frequencies[static_cast<std::size_t>(i) % frequencies.size()];
        const auto row = titleRow(Json{{"frequency", frequency}, {"upcomingIssueDate", "2024-06-02"}}, copies, 1);
        const Json stored = collection::periodicalDataFieldsWithIssueSummary(row.dataFields, "newspaper", copies, today);
        const Json& summary = stored["periodical"];
        EXPECT_EQ(summary["frequency"], periodicalFrequencyText(row)) << i;
        EXPECT_EQ(summary["latestIssueDate"], periodicalLatestIssueDateText(row)) << i;
        EXPECT_EQ(summary["upcomingIssueDate"], periodicalUpcomingDateText(row)) << i;
        EXPECT_EQ(summary["monthlyCost"], periodicalMonthlyCostText(row, today)) << i;
        // The stored summary read back gives the same figures.
        auto reloaded = row;
        reloaded.dataFields = stored;
        EXPECT_EQ(periodicalMonthlyCostText(reloaded, today), periodicalMonthlyCostText(row, today)) << i;
        EXPECT_EQ(periodicalUpcomingDateText(reloaded), periodicalUpcomingDateText(row)) << i;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
