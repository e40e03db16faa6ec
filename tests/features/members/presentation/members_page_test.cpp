#include "features/members/presentation/members_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/config/app_config.h"
#include "core/utils/atomic_file.h"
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
        page = new MembersPage(*config, [] {}, services);
        page->resize(width, 800);
        page->show();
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

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
