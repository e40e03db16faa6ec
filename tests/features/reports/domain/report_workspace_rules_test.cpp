#include "features/reports/domain/report_workspace_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace rules = report_workspace;

TEST(ReportWorkspaceRules, ModulesAndExportsFollowTheRunnersKeys) {
    struct Case {
        const char* module;
        const char* action;
        std::set<std::string> keys;
        bool allowed;
    };
    const Case cases[] = {
        {"collection", "view", {"collection_reports.view"}, true},
        {"collection", "export", {"collection_reports.view"}, false},
        {"collection", "export", {"collection_reports.export"}, true},
        {"accounts", "view", {"accounts_reports.view"}, false},  // also needs the accounts desk
        {"accounts", "view", {"accounts_reports.view", "accounts.view"}, true},
        {"visitors", "export", {"visitors.reports.view"}, true},
        {"ill", "view", {"ill.view"}, true},
        {"elsewhere", "view", {"elsewhere.view"}, false},
    };
    for (const Case& c : cases) {
        const auto has = [&](std::string_view key) { return c.keys.count(std::string(key)) > 0; };
        EXPECT_EQ(rules::moduleAllows(c.module, c.action, has), c.allowed) << c.module << " " << c.action;
    }
}

TEST(ReportWorkspaceRules, SectionsPutTheUsersReportsFirstThenEachCategoryOnce) {
    const std::vector<Json> definitions = {
        {{"key", "a"}, {"category", "overview"}, {"popular", true}},
        {{"key", "b"}, {"category", "loans"}, {"usage_count", 2}},
        {{"key", "c"}, {"category", "overview"}, {"is_favorite", true}},
        {{"key", "d"}, {"category", "loans"}, {"usage_count", 5}},
    };
    const auto sections = rules::sectionsOf(definitions);
    ASSERT_EQ(sections.size(), 3u);
    std::vector<std::string> popular;
    for (const auto& report : sections[0].reports) popular.push_back(report["key"]);
    EXPECT_EQ(popular, (std::vector<std::string>{"c", "d", "b"})) << "favourites, then the most used";
    EXPECT_EQ(sections[1].category, "overview");
    EXPECT_EQ(sections[1].reports.size(), 2u);
    EXPECT_EQ(sections[2].category, "loans");

    // Without any use the catalogue's popular reports lead.
    const auto fresh = rules::sectionsOf({{{"key", "a"}, {"category", "x"}, {"popular", true}}, {{"key", "b"}, {"category", "x"}}});
    ASSERT_EQ(fresh.front().reports.size(), 1u);
    EXPECT_EQ(fresh.front().reports[0]["key"], "a");
}

TEST(ReportWorkspaceRules, PeriodsAndRequests) {
    rules::Period custom{.preset = "custom"};
    EXPECT_FALSE(custom.complete());
    custom.dateFrom = "2026-01-01";
    EXPECT_FALSE(custom.complete());
    custom.dateTo = "2025-12-31";
    EXPECT_FALSE(custom.complete());
    custom.dateTo = "2026-01-31";
    EXPECT_TRUE(custom.complete());
    EXPECT_FALSE(rules::Period{.preset = "last_decade"}.complete());

    EXPECT_EQ(rules::initialPeriod({{"default_date_preset", "today"}}).preset, "today");
    EXPECT_EQ(rules::initialPeriod(Json::object()).preset, "all");

    const Json run = rules::runRequest("circulation.current_loans", {{"status", "issued"}, {"library_id", ""}}, custom,
                                       true, 3);
    EXPECT_EQ(run, (Json{{"report_key", "circulation.current_loans"},
                         {"filters", {{"status", "issued"}}},
                         {"date_preset", "custom"},
                         {"date_from", "2026-01-01"},
                         {"date_to", "2026-01-31"},
                         {"compare_previous", true},
                         {"page", 3},
                         {"per_page", 50}}));
    const Json exported = rules::exportRequest(run, {.format = "pdf", .includeChart = false}, {{"locale", "bn"}});
    EXPECT_FALSE(exported.contains("page"));
    EXPECT_EQ(exported["format"], "pdf");
    EXPECT_EQ(exported["include_chart"], false);
    EXPECT_EQ(exported["locale"], "bn");
    EXPECT_EQ(rules::suggestedFileName("circulation.current_loans", "2026-02-01", "excel"), "current-loans-2026-02-01.xlsx");
    EXPECT_EQ(rules::filterLabel("member_type_id"), "Member Type");
    EXPECT_EQ(rules::summaryReportKey("accounts", {{{"key", "accounts.revenue"}, {"category", "x"}},
                                                  {{"key", "accounts.financial_summary"}, {"category", "overview"}}}),
              "accounts.financial_summary");
}

TEST(ReportWorkspaceRulesTest, ChartAxesStepRoundlyAndCountsStepWhole) {
    const struct {
        double largest;
        bool whole;
        double top;
        double step;
        int ticks;
    } cases[] = {
        {1, true, 1, 1, 2},          // one loan: 0 and 1, never 0, 0, 1, 1, 1
        {3, true, 3, 1, 4},
        {16.5, false, 20, 5, 5},     // money: 0, 5, 10, 15, 20
        {1000, false, 1000, 250, 5},
        {7, true, 8, 2, 5},
        {0.4, false, 0.4, 0.1, 5},
        {0, true, 1, 1, 2},
    };
    for (const auto& c : cases) {
        const auto axis = rules::chartAxis(c.largest, c.whole);
        EXPECT_DOUBLE_EQ(axis.top, c.top) << c.largest;
        EXPECT_DOUBLE_EQ(axis.step, c.step) << c.largest;
        EXPECT_EQ(axis.ticks, c.ticks) << c.largest;
    }
}

TEST(ReportWorkspaceRulesTest, NoRecordsOnlyWhenTheRunFoundNone) {
    EXPECT_TRUE(rules::foundNoRecords(Json{{"pagination", Json{{"total", 0}}}}));
    EXPECT_TRUE(rules::foundNoRecords(Json()));
    EXPECT_FALSE(rules::foundNoRecords(Json{{"pagination", Json{{"total", 1}}}, {"chart", Json::object()}}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
