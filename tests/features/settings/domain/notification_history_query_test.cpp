#include "features/settings/domain/notification_history_query.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace notification_management;

TEST(NotificationHistoryQueryTest, TheFirstFiltersHoldTheDefaultsInOrder) {
    const HistoryQuery query;
    EXPECT_EQ(historyFilters(query, std::nullopt).dump(),
              R"({"search":"","channel":"","status":"","event":"","sort":"created_at","direction":"desc",)"
              R"("limit":25,"offset":0})");
    const Map withLibrary = historyFilters(query, std::string("L1"));
    EXPECT_EQ(withLibrary.begin().key(), "search");
    EXPECT_EQ(std::next(withLibrary.begin()).key(), "library_id");
    EXPECT_EQ(withLibrary["library_id"], "L1");
    EXPECT_FALSE(historyFilters(query, std::string()).contains("library_id"));
}

TEST(NotificationHistoryQueryTest, SearchIsSentAsTypedAndARangeAsItsCalendarDays) {
    HistoryQuery query;
    query.search = "  ada  ";
    query.dateFrom = CalendarDate{2026, 1, 5};
    query.dateTo = CalendarDate{2026, 1, 7};
    const Map filters = historyFilters(query, std::nullopt);
    EXPECT_EQ(filters["search"], "  ada  ");
    EXPECT_EQ(filters["date_from"], "2026-01-05");
    EXPECT_EQ(filters["date_to"], "2026-01-07");
    // The dates come after the sort and before the page.
    std::vector<std::string> keys;
    for (auto it = filters.begin(); it != filters.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"search", "channel", "status", "event", "sort", "direction",
                                              "date_from", "date_to", "limit", "offset"}));
}

TEST(NotificationHistoryQueryTest, PagesAndPageSizesMoveTheOffset) {
    HistoryQuery query;
    moveToHistoryPage(query, 2);
    EXPECT_EQ(query.offset, 50);
    EXPECT_EQ(historyCurrentPage(query), 2);
    setHistoryPageSize(query, 50);
    EXPECT_EQ(query.offset, 0);
    EXPECT_EQ(query.limit, 50);
    EXPECT_EQ(historyCurrentPage(query), 0);
}

TEST(NotificationHistoryQueryTest, PageCountsAreHeldBetweenOneAndTheMaximum) {
    struct Case {
        long long total;
        int limit;
        int pages;
    };
    for (const Case c : {Case{0, 25, 1}, Case{25, 25, 1}, Case{26, 25, 2}, Case{-3, 25, 1},
                         Case{9'000'000'000LL, 10, kHistoryMaxPages}}) {
        EXPECT_EQ(historyPageCount(c.total, c.limit), c.pages) << c.total << "/" << c.limit;
    }
}

TEST(NotificationHistoryQueryTest, TheTotalIsAWholeNumberReadFromItsText) {
    EXPECT_EQ(historyTotal(Map{{"total", 26}}), 26);
    EXPECT_EQ(historyTotal(Map{{"total", "41"}}), 41);
    EXPECT_EQ(historyTotal(Map{{"total", "4x"}}), 0);
    EXPECT_EQ(historyTotal(Map{{"total", 2.5}}), 0);
    EXPECT_EQ(historyTotal(Map::object()), 0);
}

TEST(NotificationHistoryQueryTest, AbsentCellsShowADashAndAbsentAttemptsZero) {
    const Map row{{"member_name", nullptr}, {"failure_reason", ""}, {"attempts", 2}};
    EXPECT_EQ(historyCellText(row, "member_name"), "—");
    EXPECT_EQ(historyCellText(row, "provider"), "—");
    EXPECT_EQ(historyCellText(row, "failure_reason"), "");
    EXPECT_EQ(historyCellText(row, "attempts"), "2");
    EXPECT_EQ(historyCellText(Map::object(), "attempts"), "0");
    EXPECT_EQ(historyCardText(row, "member_name"), "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
