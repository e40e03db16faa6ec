#include <QPushButton>

#include <gtest/gtest.h>

#include "core/services/reporting_definition_catalog.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/reports/presentation/operational_analytics_page.h"
#include "features/reports/presentation/report_analytics_card.h"
#include "features/reports/presentation/report_chart_view.h"
#include "features/reports/presentation/report_workspace.h"
#include "features/reports/presentation/report_workspace_fixture.h"
#include "features/reports/presentation/visitor_reports_page.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class VisitorReportsPageTest : public testing::ReportWorkspaceFixture {};

TEST_F(VisitorReportsPageTest, TheFlagsDecideTheSectionsAndTheFirstOne) {
    struct Case {
        bool visitors;
        bool readingRoom;
        const char* module;
        std::vector<std::string> offered;
        const char* shown;
    };
    const Case cases[] = {
        {true, true, "reading_room", {"visitors", "reading_room"}, "reading_room"},
        {true, true, "visitors", {"visitors", "reading_room"}, "visitors"},
        {false, true, "visitors", {"reading_room"}, "reading_room"},  // not offered: the first offered
        {true, false, "elsewhere", {"visitors"}, "visitors"},
        {false, false, "visitors", {}, ""},
    };
    for (const Case& c : cases) {
        const auto offered = VisitorReportsPage::offeredModules(c.visitors, c.readingRoom);
        EXPECT_EQ(offered, c.offered) << c.visitors << c.readingRoom;
        EXPECT_EQ(VisitorReportsPage::startingModule(offered, c.module), c.shown) << c.module;
    }

    VisitorReportsPage page(*config, false, true, "visitors", ModuleReportsPageOptions{.services = services()});
    page.show();
    ASSERT_NE(page.workspace(), nullptr);
    EXPECT_EQ(page.workspace()->module(), "reading_room");
    EXPECT_EQ(page.tabs()->tab(QStringLiteral("visitors")), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return page.workspace()->definitionsLoaded(); }));
    EXPECT_EQ(page.workspace()->definitions().front()["key"], "reading_room.summary");
}

// Both sections list their reports; a run reads the local visitor register.
TEST_F(VisitorReportsPageTest, BothSectionsListTheirReportsAndRunOnTheLocalRegister) {
    VisitorReportsPage page(*config, true, true, "visitors", ModuleReportsPageOptions{.services = services()});
    page.resize(1280, 860);
    page.show();
    ReportWorkspace* workspace = page.workspace();
    ASSERT_TRUE(processEventsUntil([&] { return workspace->definitionsLoaded(); }));
    EXPECT_EQ(workspace->definitions().size(), ReportingDefinitionCatalog::forModule("visitors").size());
    workspace->chooseReport("visitors.summary");
    workspace->run();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    EXPECT_FALSE(workspace->showsNoDataSource());
    EXPECT_EQ(workspace->result()["definition"]["dataset"], "visitors");

    page.tabs()->tab(QStringLiteral("reading_room"))->click();
    EXPECT_EQ(page.currentModule(), "reading_room");
    ASSERT_TRUE(processEventsUntil([&] { return workspace->definitionsLoaded() && workspace->module() == "reading_room"; }));
    EXPECT_FALSE(workspace->selected().has_value());
    EXPECT_EQ(workspace->definitions().size(), ReportingDefinitionCatalog::forModule("reading_room").size());
}

TEST_F(VisitorReportsPageTest, AnalyticsRunsEachViewableModulesSummaryAndOpensItsReports) {
    addCopy("cp-1", "lc-a", "lib-main", "available", "2026-01-20T10:00:00.000Z");
    addCopy("cp-2", "lc-c", "lib-branch", "lost", "2026-01-21T10:00:00.000Z");
    keys = {"collection_reports.view", "circulation_reports.view", "accounts_reports.view", "accounts.view"};
    std::vector<std::string> opened;
    OperationalAnalyticsPageOptions options{.services = services()};
    options.openModuleReports = [&](const std::string& module) { opened.push_back(module); };
    OperationalAnalyticsPage page(*config, std::move(options));
    page.show();
    ASSERT_EQ(page.cards().size(), 3u);
    EXPECT_EQ(page.cards()[0]->module(), "collection");
    EXPECT_EQ(page.cards()[2]->module(), "accounts");
    page.setPeriod("this_year");
    ASSERT_TRUE(processEventsUntil([&] {
        for (const auto* card : page.cards()) {
            if (card->loading()) return false;
        }
        return true;
    }, 10000));
    EXPECT_EQ(page.cards()[0]->result()["definition"]["key"], "collection.summary");
    EXPECT_EQ(page.cards()[0]->result()["applied"]["date_preset"], "this_year");
    EXPECT_EQ(page.cards()[0]->chart()->shownKind(), "donut");
    EXPECT_EQ(page.cards()[1]->result()["definition"]["key"], "circulation.summary");
    // Accounts has no "accounts.summary": its overview report answers from the local ledger.
    EXPECT_EQ(page.cards()[2]->result()["definition"]["dataset"], "accounts");
    page.cards()[1]->openButton()->click();
    EXPECT_EQ(opened, std::vector<std::string>{"circulation"});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
