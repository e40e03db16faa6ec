#include "features/members/presentation/members_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QBuffer>
#include <QImage>
#include <QTest>

#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/config/app_config.h"
#include "core/utils/atomic_file.h"
#include "core/utils/xlsx_test_archive.h"
#include "features/members/presentation/member_photo_zip_panel.h"
#include "features/members/presentation/members_batch_dialogs.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "features/members/fake_member_service.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class MembersPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "7", .name = "Staff", .role = "admin", .permissions = {}});
        library->tenants = {Tenant{"local-organization", "School", std::nullopt}};
    }
    void TearDown() override {
        delete page.data();
        config.reset();
        UiStateFixture::TearDown();
    }
    MembersPage* open(int members, int width = 1200) {
        service = std::make_shared<testing::FakeMemberService>(members);
        MembersPageServices services;
        services.members = [this] { return service; };
        services.library = [this] { return library; };
        services.chooseExportFormat = [this] { return exportFormat; };
        services.chooseExportPath = [this](const std::string& suggested, const std::string&) {
            suggestedName = suggested;
            return std::optional<std::string>((folder.root() / "chosen").string());
        };
        services.choosePhotoZip = [this] { return photoZip; };
        page = new MembersPage(*config, [] {}, services);
        page->resize(width, 800);
        page->show();
        loaded();
        // The page header loads the organization on a worker and may repair the stored library,
        // which restarts the page: tests act once that has settled.
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(50);
        loaded();
        return page;
    }
    // Waits for the newest load to be shown.
    void loaded() { EXPECT_TRUE(processEventsUntil([this] { return !page->isReloading(); })); }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<testing::FakeMemberService> service;
    std::optional<std::string> exportFormat = "ods";
    std::string suggestedName;
    std::optional<std::string> photoZip;
    QPointer<MembersPage> page;
};

}  // namespace

TEST_F(MembersPageTest, AFreshPageAsksForTheFirstPageWithLookups) {
    open(60);
    const auto queries = service->queries();
    ASSERT_FALSE(queries.empty());
    EXPECT_TRUE(queries.front().includeSupport);
    EXPECT_EQ(queries.front().page, 1);
    EXPECT_EQ(queries.front().perPage, 25);
    EXPECT_EQ(queries.front().sortKey, "created_at");
    EXPECT_EQ(page->members().size(), 25u);
    EXPECT_EQ(page->total(), 60);
    EXPECT_EQ(page->table()->model()->rowCount(), 25);
}

TEST_F(MembersPageTest, AScannedCardWithMemberIdAndExactFindsTheMember) {
    open(60);
    page->searchFieldBox()->setCurrentIndex(page->searchFieldBox()->findData("library_card_number"));
    page->searchMatchBox()->setCurrentIndex(page->searchMatchBox()->findData("exact"));
    QTest::keyClicks(page->searchBox(), "C42");
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    loaded();
    const auto last = service->queries().back();
    EXPECT_EQ(last.search, "C42");
    EXPECT_EQ(last.searchField, "library_card_number");
    EXPECT_EQ(last.searchMatch, "exact");
    ASSERT_EQ(page->members().size(), 1u);
    EXPECT_EQ(page->members().front().id, "m42");
}

TEST_F(MembersPageTest, PageThreeKeepsTheTicksOfPageOne) {
    open(60);
    page->toggleMember("m1");
    page->togglePage();  // the rest of page 1
    EXPECT_EQ(page->selection().selectedCount(page->total()), 25);
    page->goToPage(2);
    loaded();
    EXPECT_EQ(page->members().front().id, "m51");
    page->toggleMember("m51");
    EXPECT_EQ(page->selection().selectedCount(page->total()), 26);
    EXPECT_TRUE(page->selection().isSelected("m3"));

    page->selectAllFiltered();
    page->toggleMember("m51");
    page->toggleMember("m52");
    EXPECT_EQ(page->selection().selectedCount(page->total()), 58);
}

TEST_F(MembersPageTest, OnlyTheNewestLoadIsShown) {
    open(60);
    service->delayStatus("all", std::chrono::milliseconds(400));
    page->searchBox()->setText("Member 1");
    page->runSearch();  // slow: 11 members
    auto* status = page->findChild<QComboBox*>("members-status-filter");
    ASSERT_EQ(status->itemData(2).toString(), "inactive");
    status->setCurrentIndex(2);  // fast: nobody is inactive
    testing::processEventsFor(700);
    ASSERT_FALSE(page->isReloading());
    EXPECT_EQ(page->total(), 0);
    EXPECT_TRUE(page->members().empty());
}

TEST_F(MembersPageTest, NarrowWindowsShowAList) {
    open(30, 500);
    EXPECT_TRUE(page->showsList());
    EXPECT_TRUE(page->list()->isVisible());
    EXPECT_EQ(page->list()->count(), 25);
    page->resize(1000, 800);
    testing::processEventsFor(20);
    EXPECT_TRUE(page->table()->isVisible());
}

TEST_F(MembersPageTest, TheGridShowsCardsAndTicksFollowTheSelection) {
    open(30);
    page->saveViewMode("grid");
    EXPECT_EQ(page->viewMode(), "grid");
    EXPECT_TRUE(page->grid()->isVisible());
    page->grid()->itemClicked(page->grid()->item(1));
    EXPECT_TRUE(page->selection().isSelected("m2"));
    EXPECT_EQ(page->grid()->item(1)->checkState(), Qt::Checked);
    page->saveColumnOrder({"status", "removed_field", "full_name"});
    ASSERT_GE(page->columnOrder().size(), 3u);
    EXPECT_EQ(page->columnOrder()[0], "status");
    EXPECT_EQ(page->columnOrder()[1], "full_name");
    EXPECT_EQ(page->columnOrder().back(), "actions");
}

TEST_F(MembersPageTest, AllFilteredLessFiveIsExportedAsOds) {
    open(2345);
    page->selectAllFiltered();
    for (const char* id : {"m1", "m2", "m3", "m4", "m5"}) page->toggleMember(id);
    const std::size_t before = service->queries().size();
    page->exportSelection();
    ASSERT_TRUE(processEventsUntil([this] { return !page->isExporting(); }, 10000));
    EXPECT_EQ(service->queries().size() - before, 3u);
    EXPECT_TRUE(suggestedName.starts_with("members-export-"));
    EXPECT_TRUE(suggestedName.ends_with(".ods"));
    const auto written = readWholeFile(folder.root() / "chosen.ods");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->substr(30, 8), "mimetype");
    EXPECT_EQ(page->bannerText(), "2340 members exported successfully.");
    EXPECT_EQ(std::filesystem::status(folder.root() / "chosen.ods").permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);
}

TEST_F(MembersPageTest, PromotionMovesOnlySelectedMembersOfTheSourceClass) {
    OrganizationSettings school;
    school.organizationType = "School";
    library->organizationSettings = school;
    open(60);
    // m1 and m3 are in Class 6, m2 and m4 in Class 5; m6 is in Class 5 but not selected.
    for (const char* id : {"m1", "m2", "m3", "m4"}) page->toggleMember(id);
    page->openBatchEdit();
    auto* dialog = page->findChild<MemberBatchEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->operationBox()->currentData().toString(), "promote");
    dialog->sourceLevelBox()->setCurrentIndex(dialog->sourceLevelBox()->findData("Class 5"));
    QTest::keyClicks(dialog->sourceSessionField(), "2024");
    EXPECT_EQ(dialog->targetSessionField()->text(), "2025");
    EXPECT_EQ(dialog->targetLevelBox()->currentData().toString(), "Class 6");
    ASSERT_TRUE(dialog->primaryButton()->isEnabled());
    dialog->primaryButton()->click();
    ASSERT_TRUE(processEventsUntil([dialog] { return !dialog->isRunning(); }));
    EXPECT_EQ(dialog->primaryButton()->text(), "Apply Promotion");
    dialog->primaryButton()->click();
    ASSERT_TRUE(processEventsUntil([dialog] { return dialog->finalResult().has_value(); }));
    const auto promotions = service->promotions();
    ASSERT_EQ(promotions.size(), 1u);
    EXPECT_EQ(promotions[0].memberIds, (std::vector<std::string>{"m2", "m4"}));
    EXPECT_EQ(promotions[0].targetClass, "Class 6");
    EXPECT_EQ(promotions[0].targetSession, "2025");
}

TEST_F(MembersPageTest, PhotoArchiveIsValidatedOffTheUiThreadAndAppliedToReadyRows) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const auto zip = folder.root() / "photos.zip";
    std::ofstream(zip, std::ios::binary) << testing::zipOf(
        {{"C1.webp", png.toStdString()}, {"C3.png", "text"}, {"C9.png", png.toStdString()}});
    photoZip = zip.string();
    open(10);
    for (const char* id : {"m1", "m3"}) page->toggleMember(id);
    page->openBatchEdit();
    auto* dialog = page->findChild<MemberBatchEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->operationBox()->setCurrentIndex(dialog->operationBox()->findData("batch_image_update"));
    EXPECT_FALSE(dialog->primaryButton()->isEnabled());
    dialog->photoPanel()->chooseArchive();
    ASSERT_TRUE(processEventsUntil([dialog] { return dialog->photoPanel()->validation().has_value(); }));
    const auto& rows = dialog->photoPanel()->validation()->rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].canProcess());  // a PNG named .webp
    EXPECT_EQ(rows[1].issues, (std::vector<std::string>{"Corrupted image"}));
    EXPECT_EQ(rows[2].issues, (std::vector<std::string>{"No matching member"}));  // m9 is not selected
    ASSERT_TRUE(dialog->primaryButton()->isEnabled());
    dialog->primaryButton()->click();
    ASSERT_TRUE(processEventsUntil([dialog] { return dialog->finalResult().has_value(); }));
    EXPECT_EQ(dialog->finalResult()->success, 1);
    ASSERT_EQ(service->photos.size(), 1u);
    EXPECT_EQ(service->photos[0].first, "m1");
    const auto extracted = rows[0].path->parent_path();
    delete dialog;
    EXPECT_TRUE(processEventsUntil([&] { return !std::filesystem::exists(extracted); }));
}

TEST_F(MembersPageTest, BatchDeleteWaitsForTheWordConfirm) {
    open(10);
    page->toggleMember("m1");
    page->openBatchDelete();
    auto* dialog = page->findChild<MemberBatchDeleteDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->confirmField(), "yes");
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    dialog->confirmField()->setText("CONFIRM");
    ASSERT_TRUE(dialog->deleteButton()->isEnabled());
    dialog->deleteButton()->click();
    ASSERT_TRUE(processEventsUntil([dialog] { return dialog->result().has_value(); }));
    const auto deletions = service->deletions();
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].confirmText, "CONFIRM");
    EXPECT_EQ(deletions[0].memberIds, (std::vector<std::string>{"m1"}));
    EXPECT_EQ(deletions[0].sourceMode, "selected");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
