#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/widgets/table_action_menu.h"
#include "data_quality_page_fixture.h"
#include "support/select_field_choice.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class DataQualityPageTest : public testing::DataQualityPageTest {};

TEST_F(DataQualityPageTest, OpeningShowsNoScanAndAnEmptyPager) {
    open();
    EXPECT_EQ(text(page->emptyLabel()), "Run checks to review the selected library.");
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    EXPECT_TRUE(page->runButton()->isEnabled());
    EXPECT_EQ(page->runButton()->text(), "Run checks");
    EXPECT_FALSE(page->statusPill()->isVisible());
    EXPECT_FALSE(page->stopButton()->isVisible());
    EXPECT_EQ(page->pager()->countLabel()->text(), "0 findings");
    EXPECT_EQ(page->pager()->pageLabel()->text(), "1 / 1");
    EXPECT_FALSE(page->pager()->previousButton()->isEnabled());
    EXPECT_FALSE(page->pager()->nextButton()->isEnabled());
    EXPECT_EQ(calls, 0);
}

TEST_F(DataQualityPageTest, ARunOnAnEmptyLibraryStartsProcessesEachPhaseAndCompletes) {
    open();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(status(), "completed");
    const std::string lines = log.text();
    EXPECT_EQ(occurrences(lines, "DataQualityRepository: ACTION start"), 1u);
    EXPECT_EQ(occurrences(lines, "DataQualityRepository: ACTION process"), 3u);
    EXPECT_EQ(occurrences(lines, "DataQualityRepository: ACTION findings"), 1u);
    EXPECT_EQ(text(page->emptyLabel()), "No findings for this check in the completed scan.");
    EXPECT_EQ(text(page->statusPill()), "Checks completed.");
    EXPECT_EQ(text(page->progressLabel()), "Checked 0 of 0");
    const auto& items = page->categoryField()->items();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].label, "All checks");
    for (size_t i = 1; i < items.size(); ++i) EXPECT_TRUE(items[i].label.endsWith(" (0)")) << items[i].label.toStdString();
    EXPECT_EQ(items[4].label, "Missing covers (0)");
    EXPECT_TRUE(page->refreshButton()->isEnabled());
}

TEST_F(DataQualityPageTest, StopTurnsTheNextCallIntoCancelAndLoadsWhatWasFound) {
    for (int i = 0; i < 250; ++i) addLocalMember("m" + std::to_string(1000 + i), "Member", "C-" + std::to_string(i % 2));
    open();
    // The start and one processing call pass; the next is held, however fast the worker runs.
    holdFromCall = calls + 3;
    page->runChecks(false);
    ASSERT_TRUE(processEventsUntil([&] { return page->scan().has_value(); }, 20000));
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }, 20000));
    holdFromCall = 0;
    page->stop();
    EXPECT_EQ(page->stopButton()->text(), "Stopping…");
    EXPECT_FALSE(page->stopButton()->isEnabled());
    EXPECT_EQ(page->runButton()->text(), "Checking records…");
    EXPECT_FALSE(page->runButton()->isEnabled());
    EXPECT_FALSE(page->categoryField()->isEnabled());
    gate.open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(status(), "cancelled");
    EXPECT_EQ(text(page->statusPill()), "Checks stopped. Results may be incomplete.");
    EXPECT_EQ(occurrences(log.text(), "DataQualityRepository: ACTION cancel"), 1u);
    EXPECT_LT((*page->scan())["processed"].get<long long>(), 250);
    // The card numbers met so far already conflict.
    EXPECT_FALSE(page->items().empty());
    EXPECT_FALSE(page->stopButton()->isVisible());
    EXPECT_FALSE(page->resumeButton()->isVisible());
}

TEST_F(DataQualityPageTest, AFailureMidRunOffersResumeWhichContinuesTheSameScan) {
    for (int i = 0; i < 150; ++i) addLocalMember("m" + std::to_string(1000 + i), "Member " + std::to_string(i), "");
    open();
    page->runChecks(false);
    ASSERT_TRUE(processEventsUntil([&] { return page->scan().has_value(); }, 20000));
    failNext = true;
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->loadFailed());
    EXPECT_TRUE(page->retryButton()->isVisible());
    EXPECT_TRUE(page->resumeButton()->isVisible());
    EXPECT_TRUE(page->runButton()->isEnabled());
    const std::string id = (*page->scan())["id"].get<std::string>();
    const long long processed = (*page->scan())["processed"].get<long long>();
    EXPECT_EQ(status(), "running");

    QTest::mouseClick(page->resumeButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(status(), "completed");
    EXPECT_EQ((*page->scan())["id"], id);
    EXPECT_EQ((*page->scan())["processed"], 150);
    EXPECT_GE(processed, 0);
    EXPECT_EQ(occurrences(log.text(), "DataQualityRepository: ACTION start"), 1u);
    EXPECT_FALSE(page->loadFailed());
}

TEST_F(DataQualityPageTest, SwitchingTheLibraryMidRunResetsThePageAndLeavesTheOldScan) {
    for (int i = 0; i < 250; ++i) addLocalMember("m" + std::to_string(1000 + i), "Member", "");
    open();
    page->runChecks(false);
    ASSERT_TRUE(processEventsUntil([&] { return page->scan().has_value(); }, 20000));
    gate.close();
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }, 20000));
    config->setActiveLibraryId(std::string("LM"));
    ASSERT_TRUE(processEventsUntil([&] { return !page->scan().has_value(); }));
    EXPECT_FALSE(page->isRunning());
    EXPECT_EQ(text(page->emptyLabel()), "Run checks to review the selected library.");
    const int before = calls;
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(50);
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(page->scan().has_value());
    EXPECT_EQ(row("SELECT status FROM data_quality_scans")->at("status"), "running");
}

TEST_F(DataQualityPageTest, SixtyMissingCoversMakeThreePagesAndALateAnswerIsDropped) {
    for (int i = 0; i < 60; ++i) addLocalRecord("lc" + std::to_string(100 + i), "Title " + std::to_string(i), nullptr);
    open();
    ASSERT_TRUE(runToEnd());
    testing::chooseSelectValue(page->categoryField(), std::string("missing_covers"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->category(), std::optional<std::string>("missing_covers"));
    EXPECT_EQ(page->pager()->countLabel()->text(), "60 findings");
    EXPECT_EQ(page->pager()->pageLabel()->text(), "1 / 3");
    EXPECT_EQ(page->findingButtons().size(), 25u);
    QTest::mouseClick(page->pager()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    page->goToPage(3);
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->items().size(), 10u);
    EXPECT_FALSE(page->pager()->nextButton()->isEnabled());
    EXPECT_TRUE(page->pager()->previousButton()->isEnabled());

    // Page 2 is asked for, then the category changes before its answer arrives.
    gate.close();
    page->goToPage(2);
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }, 20000));
    page->chooseCategory(std::string("unlinked_copies"));
    gate.open();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->items().empty());
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(page->total(), 0);
}

TEST_F(DataQualityPageTest, RolesWithoutReviewRightsOrWithoutALibrarySeeOnlyTheirMessage) {
    signIn({"circulation.view"});
    open();
    EXPECT_TRUE(page->messageLabel()->isVisible());
    EXPECT_EQ(text(page->messageLabel()), "Your role cannot review member or collection data.");
    EXPECT_FALSE(page->runButton()->isEnabled());
    EXPECT_FALSE(page->emptyLabel()->isVisible());
    signIn({"collections.view"});
    config->setActiveLibraryId(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return text(page->messageLabel()) == "Choose a library in the main header."; }));
    EXPECT_FALSE(page->runButton()->isEnabled());
}

// --- The finding dialog ---------------------------------------------------------------------------

TEST_F(DataQualityPageTest, TheDialogShowsCopiesWithoutActionsAndMembersWithTheirAllowedOnes) {
    addLocalCopy("cp1", "missing-record");
    addLocalMember("m1", "Anna", "C-1");
    addLocalMember("m2", "", "C-1");
    signIn({"members.view", "collections.view"});
    std::function<void(QualityFindingDialog&)> inspect;
    open([&](QDialog& dialog) {
        auto& finding = static_cast<QualityFindingDialog&>(dialog);
        dialog.show();
        ASSERT_TRUE(processEventsUntil([&] { return !finding.isLoading(); }));
        inspect(finding);
    });
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(page->items().size(), 2u);

    inspect = [](QualityFindingDialog& dialog) {
        ASSERT_EQ(dialog.items().size(), 1u);
        EXPECT_EQ(dialog.recordLabels()[0]->text(), "ACC-cp1");
        EXPECT_TRUE(dialog.actionMenus().empty());
        EXPECT_EQ(dialog.pager()->countLabel()->text(), "Records: 1");
        dialog.reject();
    };
    page->review(page->items()[1]);
    EXPECT_TRUE(opened.empty());

    inspect = [](QualityFindingDialog& dialog) {
        ASSERT_EQ(dialog.items().size(), 2u);
        EXPECT_EQ(dialog.recordLabels()[1]->text(), "Unnamed record");
        ASSERT_EQ(dialog.actionMenus().size(), 2u);
        const auto& items = dialog.actionMenus()[0]->items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->label, "Open record");
        items[0]->onSelected();
    };
    page->review(page->items()[0]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].entity["type"], "member");
    EXPECT_EQ(opened[0].entity["id"], "m1");
    EXPECT_FALSE(opened[0].edit);
}

TEST_F(DataQualityPageTest, LosingAnEditPermissionWhileTheDialogIsOpenHidesTheRecords) {
    addLocalRecord("lc1", "Atlas", nullptr);
    open([&](QDialog& dialog) {
        auto& finding = static_cast<QualityFindingDialog&>(dialog);
        dialog.show();
        ASSERT_TRUE(processEventsUntil([&] { return !finding.isLoading(); }));
        ASSERT_TRUE(finding.showsRecords());
        ASSERT_EQ(finding.actionMenus().size(), 1u);
        EXPECT_EQ(finding.actionMenus()[0]->items().size(), 2u);
        signIn({"members.view", "collections.view", "members.update"});
        ASSERT_TRUE(processEventsUntil([&] { return finding.roleMessage()->isVisible(); }));
        EXPECT_EQ(finding.roleMessage()->text(), "Your role cannot review member or collection data.");
        EXPECT_FALSE(finding.showsRecords());
        dialog.reject();
    });
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(page->items().size(), 1u);
    page->review(page->items()[0]);
    EXPECT_TRUE(opened.empty());
    // The page's own scope changed with the permission: it starts over.
    ASSERT_TRUE(processEventsUntil([&] { return !page->scan().has_value(); }));
}

TEST_F(DataQualityPageTest, EditOnACatalogueRecordOpensItForEditing) {
    addLocalRecord("lc1", "Atlas", nullptr);
    open([&](QDialog& dialog) {
        auto& finding = static_cast<QualityFindingDialog&>(dialog);
        ASSERT_TRUE(processEventsUntil([&] { return !finding.isLoading(); }));
        const auto& items = finding.actionMenus().at(0)->items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[1]->label, "Edit");
        items[1]->onSelected();
    });
    ASSERT_TRUE(runToEnd());
    page->review(page->items()[0]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].entity["type"], "catalog");
    EXPECT_EQ(opened[0].entity["id"], "lc1");
    EXPECT_EQ(opened[0].entity["libraryId"], "LL");
    EXPECT_TRUE(opened[0].edit);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
