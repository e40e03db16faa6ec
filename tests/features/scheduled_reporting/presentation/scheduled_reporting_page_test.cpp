#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <fstream>
#include <set>

#include "core/widgets/data_pagination.h"
#include "features/scheduled_reporting/data/scheduled_runner_fixture.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_page.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The page over the real local store, with the rights, the library and the dialogs in the test's hands.
class ScheduledReportingPageTest : public testing::ScheduledRunnerTest {
protected:
    std::set<std::string> granted{"scheduled_reports.view", "scheduled_reports.manage", "scheduled_reports.run",
                                  "member_reports.export"};
    std::string library = "lib-1";
    int confirmations = 0;
    bool confirmAnswer = true;
    int runnerPasses = 0;
    int savePrompts = 0;
    std::optional<std::filesystem::path> savePath;

    ScheduledReportingPageServices services() {
        ScheduledReportingPageServices s;
        s.repository = [this] {
            ScheduledReportingBackend b = backend();
            b.hasPermission = [this](std::string_view key) { return granted.count(std::string(key)) > 0; };
            b.activeLibraryId = [this] { return std::optional<std::string>(library); };
            return ScheduledReportingRepository(std::move(b));
        };
        s.runOnce = [this](const ScheduledReportingRepository&) {
            ++runnerPasses;
            tick();
        };
        s.confirm = [this](QWidget*, const QString&, const QString&, const QString&, const QString&) {
            ++confirmations;
            return confirmAnswer;
        };
        s.chooseSavePath = [this](QWidget*, const QString&, const QString&) {
            ++savePrompts;
            return savePath;
        };
        s.editSchedule = [](QWidget*, const ScheduledReportingRepository&, std::function<bool()>,
                            const std::optional<Json>&) { return false; };
        static int keys = 0;
        s.newIdempotencyKey = [] { return "page-key-" + std::to_string(++keys); };
        return s;
    }

    std::unique_ptr<ScheduledReportingPage> openPage() {
        auto page = std::make_unique<ScheduledReportingPage>(services());
        page->resize(1200, 800);
        settle(*page);
        return page;
    }
    static void settle(ScheduledReportingPage& page) {
        testing::processEventsFor(20);
        EXPECT_TRUE(processEventsUntil([&] { return !page.isLoading() && !page.isBusy(); }));
    }
    long long runCount() { return row("SELECT COUNT(*) AS n FROM scheduled_report_runs")->at("n").get<long long>(); }
};

TEST_F(ScheduledReportingPageTest, ViewsFollowTheUsersRights) {
    struct Case {
        std::set<std::string> rights;
        std::vector<std::string> views;
        std::string opensOn;
        bool noAccess;
    };
    const Case cases[] = {
        {{"scheduled_reports.view"}, {"schedules", "runs"}, "schedules", false},
        {{"collection_reports.export"}, {"downloads"}, "downloads", false},
        {{"scheduled_reports.view", "member_reports.export"}, {"schedules", "runs", "downloads"}, "schedules", false},
        {{"scheduled_reports.manage"}, {}, "downloads", true},
    };
    createSchedule();
    for (const Case& c : cases) {
        granted = c.rights;
        auto page = openPage();
        SCOPED_TRACE(c.opensOn + (c.noAccess ? " without access" : ""));
        EXPECT_EQ(page->offeredViews(), c.views);
        EXPECT_EQ(page->view(), c.opensOn);
        EXPECT_EQ(page->noAccessLabel()->isVisibleTo(page.get()), c.noAccess);
        EXPECT_EQ(page->createButton()->isVisibleTo(page.get()), c.rights.count("scheduled_reports.manage") > 0);
        if (c.noAccess) {
            EXPECT_EQ(page->noAccessLabel()->text(), "You do not have access to scheduled reporting.");
            EXPECT_TRUE(page->items().empty());
        }
    }
}

// From 700 wide the header's buttons stand on the title's line; narrower they go under it.
TEST_F(ScheduledReportingPageTest, TheHeaderButtonsMoveUnderTheTitleOnANarrowCard) {
    auto page = openPage();
    page->show();
    auto* card = page->findChild<QWidget*>(QStringLiteral("scheduled-reporting-header"));
    auto* title = page->findChild<QLabel*>(QStringLiteral("scheduled-reporting-total"));
    ASSERT_TRUE(card && title);
    const auto below = [&] {
        testing::processEventsFor(20);
        return page->refreshButton()->mapTo(card, QPoint(0, 0)).y() > title->mapTo(card, QPoint(0, 0)).y() +
                                                                          title->height();
    };
    EXPECT_GE(card->width(), 700);
    EXPECT_FALSE(below());
    page->resize(520, 800);
    testing::processEventsFor(20);
    ASSERT_LT(card->width(), 700);
    EXPECT_TRUE(below());
    // Under the title they keep to the end side.
    const int end = page->createButton()->mapTo(card, QPoint(page->createButton()->width(), 0)).x();
    EXPECT_GT(end, card->width() / 2);
    page->resize(1200, 800);
    EXPECT_FALSE(below());
}

TEST_F(ScheduledReportingPageTest, SchedulesPauseAndEnableWithTheirNextRun) {
    createSchedule({{"name", "Daily loans"}});
    auto page = openPage();
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][0], "Daily loans");
    EXPECT_EQ(page->tableRows()[0][1], "Enabled");
    EXPECT_NE(page->tableRows()[0][2], "—");
    const std::vector<std::pair<QString, bool>> enabled{{"Edit", true}, {"Pause", true}, {"Run now", true}};
    EXPECT_EQ(page->rowActions(0), enabled);

    page->triggerRowAction(0, "Pause");
    settle(*page);
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][1], "Paused");
    EXPECT_EQ(page->tableRows()[0][2], "—");
    EXPECT_EQ(page->rowActions(0)[1].first, "Enable");

    page->triggerRowAction(0, "Enable");
    settle(*page);
    EXPECT_EQ(page->tableRows()[0][1], "Enabled");

    granted = {"scheduled_reports.view"};
    page->resetOnScope();
    settle(*page);
    EXPECT_TRUE(page->rowActions(0).empty());  // the menu is shown but offers nothing
}

TEST_F(ScheduledReportingPageTest, RunNowAsksFirstThenProducesTheReportAtOnce) {
    createSchedule();
    auto page = openPage();
    confirmAnswer = false;
    page->triggerRowAction(0, "Run now");
    settle(*page);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(runCount(), 0);
    EXPECT_EQ(runnerPasses, 0);

    confirmAnswer = true;
    page->triggerRowAction(0, "Run now");
    settle(*page);
    EXPECT_EQ(runCount(), 1);
    EXPECT_EQ(runnerPasses, 1);

    page->selectView("runs");
    settle(*page);
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][1], "Completed");
    EXPECT_EQ(page->tableRows()[0][3], "1");
    EXPECT_TRUE(page->rowActions(0).empty());  // a completed run has nothing to retry
}

TEST_F(ScheduledReportingPageTest, OnlyFailedAndPartialRunsOfferRetry) {
    const std::string runId = queueRun({"admin-uuid"}, "download");
    auto page = openPage();
    page->selectView("runs");
    settle(*page);
    for (const char* status : {"queued", "processing", "completed", "failed", "partial"}) {
        exec("UPDATE scheduled_report_runs SET status = ? WHERE id = ?", {status, runId});
        page->load();
        settle(*page);
        SCOPED_TRACE(status);
        const bool retryable = std::string(status) == "failed" || std::string(status) == "partial";
        EXPECT_EQ(page->rowActions(0).size(), retryable ? 1u : 0u);
    }
    granted.erase("scheduled_reports.run");
    page->resetOnScope();
    page->selectView("runs");
    settle(*page);
    EXPECT_TRUE(page->rowActions(0).empty());
}

TEST_F(ScheduledReportingPageTest, DownloadSavesTheFileAndWritesNothingWhenTheFetchFails) {
    queueRun({"admin-uuid"}, "download");
    tick();
    auto page = openPage();
    page->selectView("downloads");
    settle(*page);
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][1], "Ready");
    ASSERT_EQ(page->rowActions(0), (std::vector<std::pair<QString, bool>>{{"Download", true}}));

    testing::TemporaryDirectory target;
    savePath.reset();  // the save dialog cancelled
    page->triggerRowAction(0, "Download");
    settle(*page);
    EXPECT_EQ(savePrompts, 1);
    EXPECT_TRUE(std::filesystem::is_empty(target.path()));

    savePath = target.path() / "loans.xlsx";
    page->triggerRowAction(0, "Download");
    settle(*page);
    const std::string deliveryId = page->items()[0]["id"].get<std::string>();
    std::ifstream saved(*savePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, repository().download(deliveryId));

    // The stored file gone: no dialog and no file at the chosen path.
    std::filesystem::remove_all(support.path() / "scheduled-reports");
    savePath = target.path() / "second.xlsx";
    page->triggerRowAction(0, "Download");
    settle(*page);
    EXPECT_EQ(savePrompts, 2);
    EXPECT_FALSE(std::filesystem::exists(*savePath));

    exec("UPDATE scheduled_report_deliveries SET status = 'expired'");
    page->load();
    settle(*page);
    EXPECT_FALSE(page->rowActions(0)[0].second);
}

TEST_F(ScheduledReportingPageTest, PagesAndALibrarySwitchDuringALoadStartsAgainOnPageOne) {
    for (int i = 0; i < 26; ++i) {
        createSchedule({{"name", "Schedule " + std::to_string(i)}, {"idempotencyKey", "many-" + std::to_string(i)}});
    }
    auto page = openPage();
    EXPECT_EQ(page->total(), 26);
    EXPECT_EQ(page->items().size(), 25u);
    EXPECT_EQ(page->pagination()->pageCount(), 2);

    page->pagination()->nextButton()->click();
    ASSERT_TRUE(page->isLoading());
    library = "lib-2";
    page->resetOnScope();
    settle(*page);
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(page->items().size(), 25u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
