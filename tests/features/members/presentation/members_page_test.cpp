#include "features/members/presentation/members_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QRadioButton>
#include <QImage>
#include <QTest>

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>
#include <fstream>
#include <memory>

#include "core/config/app_config.h"
#include "core/utils/atomic_file.h"
#include "core/utils/xlsx_test_archive.h"
#include "core/services/country_service.h"
#include "core/widgets/copy_icon_button.h"
#include "features/members/presentation/member_360_dialog.h"
#include "features/members/presentation/member_card_views.h"
#include "features/members/presentation/member_status_pill.h"
#include "features/members/presentation/member_cell_delegate.h"
#include "features/members/presentation/member_export_format_dialog.h"
#include "features/members/presentation/members_table_model.h"
#include "features/members/presentation/member_batch_progress_panel.h"
#include "features/members/presentation/member_match_delegate.h"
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
        if (prepare) prepare(*service);
        MembersPageServices services;
        services.members = [this] { return service; };
        services.library = [this] { return library; };
        services.chooseExportFormat = [this] { return exportFormat; };
        services.chooseExportPath = [this](const std::string& suggested, const std::string&) {
            suggestedName = suggested;
            return std::optional<std::string>((folder.root() / "chosen").string());
        };
        services.choosePhotoZip = [this] { return photoZip; };
        services.importDialog = importDialog;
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
    std::function<void(testing::FakeMemberService&)> prepare;
    MemberImportDialogOpener importDialog;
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
    // The tile's checkbox ticks; a tap elsewhere on the tile opens the overview.
    ASSERT_NE(page->gridTile(1), nullptr);
    QTest::mouseClick(page->gridTile(1)->tick(), Qt::LeftButton);
    EXPECT_TRUE(page->selection().isSelected("m2"));
    EXPECT_TRUE(page->gridTile(1)->tick()->isChecked());
    EXPECT_TRUE(page->gridTile(1)->property("selected").toBool());
    EXPECT_EQ(page->findChild<Member360Dialog*>(), nullptr);
    page->toggleMember("m2");
    EXPECT_FALSE(page->gridTile(1)->tick()->isChecked());
    page->grid()->itemClicked(page->grid()->item(2));
    EXPECT_FALSE(page->selection().isSelected("m3"));
    auto* overview = page->findChild<Member360Dialog*>();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->findChild<QLabel*>("member-360-name")->text(), "Member 3");
    delete overview;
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

TEST_F(MembersPageTest, TheRowMenuOpensMember360First) {
    open(10);
    const auto menu = page->rowMenu(3);
    ASSERT_TRUE(menu.has_value());
    ASSERT_FALSE(menu->items.empty());
    ASSERT_TRUE(menu->items.front().has_value());
    EXPECT_EQ(menu->items.front()->label, "Member 360");
    menu->items.front()->onSelected();
    auto* overview = page->findChild<Member360Dialog*>();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->findChild<QLabel*>("member-360-name")->text(), "Member 4");
    EXPECT_EQ(overview->qualityTexts(), (QStringList{"Missing photo", "Missing phone"}));
    delete overview;
}

TEST_F(MembersPageTest, APageOpenedForOneMemberShowsItsOverview) {
    open(30);
    page->reviewMember("m27", false);
    ASSERT_TRUE(processEventsUntil([this] { return page->findChild<Member360Dialog*>() != nullptr; }));
    EXPECT_EQ(page->findChild<Member360Dialog*>()->findChild<QLabel*>("member-360-name")->text(), "Member 27");
}

TEST_F(MembersPageTest, SmartListsNarrowTheListFromPageOneAndDoNotCountAsFilters) {
    open(60);
    page->goToPage(1);
    loaded();
    page->toggleMember("m30");
    EXPECT_TRUE(page->smartListBar()->isHidden());
    page->smartListButton()->click();
    EXPECT_FALSE(page->smartListBar()->isHidden());
    QPushButton* clear = nullptr;
    for (auto* button : page->smartListBar()->findChildren<QPushButton*>()) {
        if (button->text() == "Clear filters") clear = button;
    }
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isEnabled());
    page->smartListChip("expired")->click();
    loaded();
    EXPECT_EQ(service->queries().back().smartList, "expired");
    EXPECT_EQ(service->queries().back().page, 1);
    EXPECT_TRUE(page->selection().isEmpty());
    EXPECT_TRUE(page->smartListChip("expired")->isChecked());
    EXPECT_TRUE(clear->isEnabled());
    clear->click();
    loaded();
    EXPECT_EQ(service->queries().back().smartList, "all");
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(MembersPageTest, TheAppliedSearchIsMarkedInTheTableAndTheList) {
    open(30);
    page->searchBox()->setText("ember 1");
    page->runSearch();
    loaded();
    auto* delegate = qobject_cast<MemberMatchDelegate*>(page->table()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->search(), "ember 1");
    EXPECT_EQ(page->list()->itemDelegate(), delegate);
    page->table()->grab();  // paints the marked cells
    page->clearSearch();
    loaded();
    EXPECT_EQ(delegate->search(), "");
}

TEST_F(MembersPageTest, ImportHandsTheDialogThePageAndFoldsTheImportedMembersIn) {
    std::optional<MemberImportDialogInputs> handed;
    importDialog = [&](QWidget*, const MemberImportDialogInputs& inputs) -> std::optional<std::vector<Member>> {
        handed = inputs;
        // The dialog calls the actions on its workers.
        MemberImport import;
        import.mode = "upsert";
        import.rows.resize(2);
        auto answer = std::async(std::launch::async, [&] {
            inputs.onImageUpdate("m4", "/photos/C4.jpg");
            return inputs.onImport(import);
        });
        EXPECT_EQ(answer.get().success, 2);
        Member renamed = page->members().front();
        renamed.fullName = "Renamed 1";
        Member added;
        added.id = "m-new";
        added.fullName = "New Member";
        return std::vector<Member>{renamed, added};
    };
    open(30);
    EXPECT_TRUE(page->importButton()->isVisibleTo(page));
    const auto loadsBefore = service->queries().size();
    page->importButton()->click();

    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->existingMembers.size(), 25u);
    EXPECT_FALSE(handed->isCloud);
    // Settings never loaded: the administrator's country and "d/m/Y".
    EXPECT_EQ(handed->dateFormat, "d/m/Y");
    EXPECT_EQ(handed->country.code, memberImportCountry(std::nullopt, *config).code);
    ASSERT_EQ(service->imports.size(), 1u);
    EXPECT_EQ(service->imports.front().tenantId, "local-organization");
    EXPECT_EQ(service->imports.front().mode, "upsert");
    ASSERT_EQ(service->photos.size(), 1u);
    EXPECT_EQ(service->photos.front(), std::make_pair(std::string("m4"), std::string("/photos/C4.jpg")));
    // The answered members replace their rows or join the page at once; the list then reloads.
    ASSERT_EQ(page->members().size(), 26u);
    EXPECT_EQ(page->members().front().fullName, "Renamed 1");
    EXPECT_EQ(page->members().back().id, "m-new");
    EXPECT_EQ(page->bannerText(), "Members imported successfully.");
    loaded();
    EXPECT_EQ(service->queries().size(), loadsBefore + 1);
    EXPECT_EQ(page->members().size(), 25u);
}

TEST_F(MembersPageTest, AnImportClosedWithoutMembersChangesNothing) {
    int opened = 0;
    importDialog = [&](QWidget*, const MemberImportDialogInputs&) -> std::optional<std::vector<Member>> {
        ++opened;
        return std::nullopt;
    };
    open(30);
    page->toggleMember("m2");
    const auto loadsBefore = service->queries().size();
    page->openImport();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service->queries().size(), loadsBefore);
    EXPECT_TRUE(page->bannerText().isEmpty());
    EXPECT_TRUE(page->selection().isSelected("m2"));
}

TEST_F(MembersPageTest, WithoutMembersCreateNoImportIsOffered) {
    int opened = 0;
    importDialog = [&](QWidget*, const MemberImportDialogInputs&) -> std::optional<std::vector<Member>> {
        ++opened;
        return std::nullopt;
    };
    config->setSessionUser(
        {.userId = "7", .name = "Staff", .role = "staff", .permissions = std::vector<std::string>{"members.update"}});
    open(30);
    EXPECT_FALSE(page->importButton()->isVisibleTo(page));
    page->openImport();  // not allowed, nothing opens
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(page->bannerText().isEmpty());
}

TEST_F(MembersPageTest, TheImportDialogIsTheDefaultOpener) {
    open(30);
    EXPECT_TRUE(page->importButton()->isVisibleTo(page));
    EXPECT_EQ(page->importButton()->text(), "Import Members");
}

TEST(MemberImportSettings, MissingOrBlankSettingsFallBackToTheAdministrator) {
    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    config.initialize();
    const Country& admin = CountryService::getByCodeOrDialingCode(config.adminDialingCode(), config.adminCountryIso(),
                                                                  config.adminCountry());
    EXPECT_EQ(memberImportCountry(std::nullopt, config).code, admin.code);
    EXPECT_EQ(memberImportDateFormat(std::nullopt), "d/m/Y");
    OrganizationSettings india;
    india.country = "India";
    india.countryIso = "in";
    india.dialingCode = "+91";
    india.dateFormat = "Y-m-d";
    EXPECT_EQ(memberImportCountry(india, config).code, CountryService::getByCode("IN").code);
    EXPECT_EQ(memberImportDateFormat(india), "Y-m-d");
    OrganizationSettings blank = india;
    blank.countryIso = " ";
    blank.country = "";
    blank.dialingCode = "";
    blank.dateFormat = " ";
    EXPECT_EQ(memberImportCountry(blank, config).code, admin.code);
    EXPECT_EQ(memberImportDateFormat(blank), "d/m/Y");
}

TEST(MemberExportFormatDialogTest, ExportAtOnceIsCsvAndARowTapChoosesItsFormat) {
    {
        MemberExportFormatDialog dialog;
        dialog.show();
        dialog.exportButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.selectedFormat(), "csv");
    }
    {
        MemberExportFormatDialog dialog;
        dialog.show();
        auto* ods = dialog.findChild<QRadioButton*>("member-export-format-ods");
        ASSERT_NE(ods, nullptr);
        QTest::mouseClick(ods, Qt::LeftButton);
        EXPECT_EQ(dialog.selectedFormat(), "ods");
        dialog.cancelButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST_F(MembersPageTest, TheHeaderAndSearchCardFollowTheWidth) {
    importDialog = [](QWidget*, const MemberImportDialogInputs&) { return std::optional<std::vector<Member>>(); };
    open(30, 1200);
    auto* title = page->findChild<QLabel*>("members-title");
    auto* refresh = page->findChild<QPushButton*>("members-refresh");
    const auto top = [this](QWidget* widget) { return widget->mapTo(page, QPoint(0, 0)).y(); };
    // Wide: the actions share the title's line; the search controls share one line.
    EXPECT_LT(std::abs(top(refresh) - top(title)), 30);
    EXPECT_EQ(top(page->searchFieldBox()), top(page->filtersButton()));
    EXPECT_EQ(page->searchFieldBox()->width(), 190);

    page->resize(680, 800);
    testing::processEventsFor(30);
    // Stacked: the actions under the title; each search control on a line of its own.
    EXPECT_GT(top(refresh), top(title) + 30);
    EXPECT_GT(top(page->filtersButton()), top(page->searchFieldBox()));

    page->resize(520, 800);
    testing::processEventsFor(30);
    // Narrow: the page really narrows, shows the list, and the actions go two to a line.
    EXPECT_LE(page->width(), 520);
    EXPECT_TRUE(page->list()->isVisible());
    EXPECT_GE(refresh->height(), 40);
    EXPECT_EQ(top(refresh), top(page->importButton()));
    EXPECT_EQ(refresh->width(), page->importButton()->width());
    EXPECT_GT(top(page->addButton()), top(refresh));
    EXPECT_EQ(top(page->smartListButton()), top(page->filtersButton()));
    EXPECT_EQ(page->smartListButton()->width(), page->filtersButton()->width());
}

TEST_F(MembersPageTest, TheFiltersButtonCountsTheActiveFilters) {
    open(30);
    EXPECT_EQ(page->filtersButton()->text(), "Filters");
    EXPECT_FALSE(page->filterPanel()->isVisible());
    page->filtersButton()->click();
    EXPECT_TRUE(page->filterPanel()->isVisible());
    auto* status = page->findChild<QComboBox*>("members-status-filter");
    status->setCurrentIndex(status->findData("expired"));
    loaded();
    auto* type = page->findChild<QComboBox*>("members-type-filter");
    ASSERT_GT(type->count(), 1);
    type->setCurrentIndex(1);
    loaded();
    EXPECT_EQ(page->filtersButton()->text(), "Filters (2)");
    // The smart list is no filter.
    page->chooseSmartList("missing_phone");
    loaded();
    EXPECT_EQ(page->filtersButton()->text(), "Filters (2)");
}

TEST_F(MembersPageTest, ListCardsAndGridTilesShowTheStatusPillAndCopyTheMemberId) {
    prepare = [](testing::FakeMemberService& fake) {
        fake.updateMember("m1", [](Member& member) {
            member.status = "inactive";
            member.email = "m1@example.org";
            member.dialingCode = "+880";
            member.phone = "1711000001";
        });
    };
    open(30, 500);
    ASSERT_TRUE(page->list()->isVisible());
    MemberListCard* card = page->listCard(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->statusPill()->label(), "Inactive");
    EXPECT_TRUE(card->statusPill()->isVisible());
    EXPECT_EQ(page->listCard(1)->statusPill()->label(), "Active");

    // Member ID, e-mail and phone copy what the table's copy icons copy; a member without an
    // e-mail or phone has no button for them.
    const std::pair<const char*, const char*> copies[] = {
        {"library_card_number", "C1"}, {"email", "m1@example.org"}, {"phone", "+880 1711000001"}};
    for (const auto& [key, value] : copies) {
        CopyIconButton* copy = card->copyButton(key);
        ASSERT_NE(copy, nullptr) << key;
        EXPECT_TRUE(copy->isVisible()) << key;
        QApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), value) << key;
    }
    EXPECT_EQ(page->listCard(1)->copyButton("email"), nullptr);
    // A copy neither ticks nor opens the member.
    EXPECT_TRUE(page->selection().isEmpty());
    EXPECT_EQ(page->findChild<QDialog*>(), nullptr);

    // Reachable from the keyboard, with the names a screen reader speaks; Space copies.
    CopyIconButton* copyId = card->copyButton("library_card_number");
    EXPECT_TRUE(copyId->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(copyId->accessibleName(), "Copy Member ID");
    EXPECT_EQ(card->copyButton("email")->accessibleName(), "Copy email");
    EXPECT_EQ(card->copyButton("phone")->accessibleName(), "Copy phone");
    copyId->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(copyId, Qt::Key_Space);
    EXPECT_EQ(QApplication::clipboard()->text(), "C1");
    EXPECT_TRUE(copyId->isCopied());

    // The tick of a card selects its member.
    QTest::mouseClick(page->listCard(2)->tick(), Qt::LeftButton);
    EXPECT_TRUE(page->selection().isSelected("m3"));

    // The grid tile shows the same pill (never the working state) and its type at the foot.
    page->resize(1200, 800);
    page->saveViewMode("grid");
    testing::processEventsFor(20);
    ASSERT_TRUE(page->grid()->isVisible());
    MemberGridTile* tile = page->gridTile(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->statusPill()->label(), "Inactive");
    EXPECT_TRUE(tile->statusPill()->isVisible());
    EXPECT_EQ(tile->height(), MemberGridTile::kHeight);
    EXPECT_TRUE(page->gridTile(2)->tick()->isChecked());
}

TEST_F(MembersPageTest, ABusyMemberCardSaysItIsBeingUpdated) {
    open(30, 500);
    ASSERT_NE(page->listCard(0), nullptr);
    page->changeMemberStatus(page->members().front());
    EXPECT_TRUE(page->listCard(0)->statusPill()->isBusy());
    EXPECT_EQ(page->listCard(0)->statusPill()->label(), "Working...");
    ASSERT_TRUE(processEventsUntil([this] { return !page->isBusy("m1"); }));
    ASSERT_NE(page->listCard(0), nullptr);
    EXPECT_FALSE(page->listCard(0)->statusPill()->isBusy());
}

TEST(MemberGridColumnsTest, ColumnsFollowTheWidth) {
    const std::pair<int, int> cases[] = {{1050, 4}, {1049, 3}, {760, 3}, {759, 2}, {480, 2}, {479, 1}, {0, 1}};
    for (const auto& [width, columns] : cases) EXPECT_EQ(memberGridColumns(width), columns) << width;
}

TEST_F(MembersPageTest, TheCopyIconCopiesTheEmailWithoutOpeningTheMember) {
    config->setSessionUser(
        {.userId = "7", .name = "Staff", .role = "admin", .permissions = std::vector<std::string>{"members.update"}});
    prepare = [](testing::FakeMemberService& fake) {
        fake.updateMember("m1", [](Member& member) { member.email = "m1@example.org"; });
    };
    open(30);
    int emailColumn = -1;
    for (int column = 0; column < page->table()->model()->columnCount(); ++column) {
        if (page->table()->model()->headerData(column, Qt::Horizontal).toString() == "Email") emailColumn = column;
    }
    ASSERT_GT(emailColumn, 0);
    const QModelIndex cell = page->table()->model()->index(0, emailColumn);
    page->table()->scrollTo(cell);
    const QRect rect = page->table()->visualRect(cell);
    const QPoint icon = MemberCellDelegate::copyIconRect(rect, page->layoutDirection()).center();
    QApplication::clipboard()->clear();
    QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, icon);
    EXPECT_EQ(QApplication::clipboard()->text(), "m1@example.org");
    testing::processEventsFor(30);
    EXPECT_EQ(page->findChild<QDialog*>(), nullptr);
    // A member without an e-mail has no icon: the same place opens the member.
    const QModelIndex empty = page->table()->model()->index(1, emailColumn);
    EXPECT_TRUE(empty.data(MembersTableModel::CopyValueRole).toString().isEmpty());
}

TEST_F(MembersPageTest, TheDeleteProgressPanelStopsWhenTheBatchEnds) {
    open(10);
    page->toggleMember("m1");
    page->openBatchDelete();
    auto* dialog = page->findChild<MemberBatchDeleteDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->progressPanel()->isHidden());
    dialog->confirmField()->setText("confirm");
    dialog->deleteButton()->click();
    EXPECT_TRUE(dialog->progressPanel()->isRunning());
    ASSERT_TRUE(processEventsUntil([dialog] { return dialog->result().has_value(); }));
    EXPECT_FALSE(dialog->progressPanel()->isRunning());
    EXPECT_TRUE(dialog->progressPanel()->isHidden());
}

namespace {

Member overviewMember(int extraFields) {
    Member member;
    member.id = "m1";
    member.fullName = "Anna Banana";
    member.status = "blocked";
    member.email = "anna@example.org";
    member.dialingCode = "+880";
    for (const char* key : {"full_name", "library_card_number", "email"}) {
        MemberFieldValue value;
        value.fieldKey = key;
        value.displayValue = "shown elsewhere";
        member.fieldValues.push_back(value);
    }
    for (int i = 1; i <= extraFields; ++i) {
        MemberFieldValue value;
        value.fieldKey = "custom_" + std::to_string(i);
        value.label = "Field " + std::to_string(i);
        value.displayValue = "Value " + std::to_string(i);
        member.fieldValues.push_back(value);
    }
    return member;
}

class MemberOverviewTest : public testing::UiStateFixture {};

}  // namespace

TEST_F(MemberOverviewTest, MatchesAreFoundInPlaceWithoutOverlapping) {
    using Ranges = QVector<QPair<int, int>>;
    EXPECT_EQ(memberMatchRanges("Anna Banana", "an"), (Ranges{{0, 2}, {6, 2}, {8, 2}}));
    EXPECT_EQ(memberMatchRanges("aaaa", " AA "), (Ranges{{0, 2}, {2, 2}}));
    EXPECT_TRUE(memberMatchRanges("Anna", "  ").isEmpty());
    EXPECT_TRUE(memberMatchRanges("Anna", "x").isEmpty());
    EXPECT_EQ(memberMatchRanges(QStringLiteral("Ünal ünal"), QStringLiteral("ÜN")), (Ranges{{0, 2}, {5, 2}}));
}

TEST_F(MemberOverviewTest, TheOverviewNamesWhatIsMissingAndTheFirstEightDetails) {
    Member360Dialog dialog(overviewMember(12), "d/m/Y", {});
    EXPECT_EQ(dialog.qualityTexts(), (QStringList{"Missing photo", "Missing phone"}));
    const QStringList details = dialog.detailTexts();
    EXPECT_TRUE(details.contains("Field 8"));
    EXPECT_FALSE(details.contains("Field 9"));
    EXPECT_FALSE(details.contains("shown elsewhere"));

    Member complete = overviewMember(0);
    complete.profileImage = "/nowhere/photo.png";
    complete.phone = "0171";
    Member360Dialog done(complete, "d/m/Y", {});
    EXPECT_EQ(done.qualityTexts(), (QStringList{"Profile looks complete"}));
    EXPECT_EQ(done.detailTexts(), (QStringList{"No extra details are available."}));
}

TEST_F(MemberOverviewTest, EditClosesTheOverviewBeforeTheFormOpens) {
    Member360Dialog::Actions actions;
    bool visibleWhenEditing = true;
    Member360Dialog* opened = nullptr;
    actions.edit = [&] { visibleWhenEditing = opened->isVisible(); };
    Member360Dialog dialog(overviewMember(1), "d/m/Y", std::move(actions));
    opened = &dialog;
    dialog.open();
    ASSERT_TRUE(dialog.isVisible());
    dialog.editButton()->click();
    EXPECT_FALSE(visibleWhenEditing);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MemberOverviewTest, CardsPairOnlyOnAWideBody) {
    Member360Dialog dialog(overviewMember(2), "d/m/Y", {});
    dialog.resize(800, 600);
    dialog.show();
    testing::processEventsFor(20);
    EXPECT_TRUE(dialog.cardsPaired());
    dialog.resize(560, 600);
    testing::processEventsFor(20);
    EXPECT_FALSE(dialog.cardsPaired());
}

TEST_F(MemberOverviewTest, ProgressCountsAreCappedAndLateReportsAreDropped) {
    auto* panel = new MemberBatchProgressPanel;
    panel->start("Delete members", 100);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->countText(), "Starting.");
    EXPECT_TRUE(processEventsUntil([panel] { return panel->countText() == "Starting.."; }));
    const auto report = panel->reporter();
    std::thread([report] { report(120, 120, 0, 0); }).join();
    EXPECT_TRUE(processEventsUntil([panel] { return panel->countText() == "100/100"; }));
    panel->stop();
    report(5, 5, 0, 0);
    testing::processEventsFor(10);
    EXPECT_EQ(panel->state().processed, 100);
    delete panel;
    report(7, 7, 0, 0);  // the panel is gone: nothing happens
    testing::processEventsFor(10);
}

TEST_F(MemberOverviewTest, ClosingThePanelDuringValidationRemovesTheExtractedFolder) {
    testing::IsolatedDataFolder folder;
    const auto extracted = folder.root() / "shelvora-member-images-test";
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::atomic<bool> started{false};
    auto* panel = new MemberPhotoZipPanel(
        [&, gate, extracted](const std::string&) {
            started = true;
            gate.wait();
            std::filesystem::create_directories(extracted);
            std::ofstream(extracted / "C1_1.png") << "png";
            MemberPhotoZipValidation validation;
            validation.folder = extracted;
            return validation;
        },
        [] { return std::optional<std::string>(); });
    panel->validateArchive("photos.zip");
    ASSERT_TRUE(processEventsUntil([&] { return started.load(); }));
    delete panel;  // the dialog closed while the archive was being checked
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(std::filesystem::exists(extracted));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
