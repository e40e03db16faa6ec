#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/services/interfaces/staff_account_service.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/staff_accounts/presentation/staff_accounts_page.h"
#include "features/staff_accounts/presentation/staff_accounts_page_cells.h"
#include "core/utils/zip_memory_writer.h"
#include "support/app_config_fakes.h"
#include "support/fake_import_files.h"
#include "support/screen_samples.h"
#include "support/select_field_choice.h"
#include "support/stub_library_service.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// Staff accounts in memory; every call is recorded, and a scripted failure refuses the next call.
class FakeStaffAccounts final : public StaffAccountService {
public:
    StaffAccountListResult list;
    std::optional<std::string> failNext;
    std::vector<std::string> calls;
    std::vector<std::pair<StaffAccountDraft, std::string>> created;

    StaffAccountListResult getStaffAccounts(const std::string& tenantId) override {
        record("list:" + tenantId);
        return list;
    }
    StaffAccount createStaffAccount(const StaffAccountDraft& draft, const std::string& password) override {
        record("create:" + draft.email);
        std::lock_guard lock(_mutex);
        created.emplace_back(draft, password);
        StaffAccount saved;
        saved.id = "new-" + std::to_string(created.size());
        saved.name = draft.name;
        saved.email = draft.email;
        saved.staffRoleId = draft.staffRoleId;
        saved.status = draft.status;
        saved.canDelete = true;
        saved.createdAt = "2030-01-01T00:00:00.000Z";
        return saved;
    }
    StaffAccount updateStaffAccount(const std::string& id, const StaffAccountDraft& draft) override {
        record("update:" + id);
        StaffAccount saved;
        saved.id = id;
        saved.name = draft.name;
        saved.email = draft.email;
        saved.status = draft.status;
        return saved;
    }
    void deleteStaffAccount(const std::string& id) override { record("delete:" + id); }
    StaffAccount resetPassword(const std::string& id, const std::string& password) override {
        record("reset:" + id + ":" + password);
        for (const auto& account : list.staffAccounts) {
            if (account.id == id) return account;
        }
        return {};
    }

private:
    void record(std::string call) {
        std::lock_guard lock(_mutex);
        calls.push_back(std::move(call));
        if (failNext) {
            const std::string message = std::exchange(failNext, std::nullopt).value();
            throw std::runtime_error(message);
        }
    }
    std::mutex _mutex;
};

StaffAccount staff(std::string id, std::string name, std::string created, bool canDelete) {
    StaffAccount account;
    account.id = std::move(id);
    account.name = std::move(name);
    account.email = account.id + "@city-lib.org";
    account.createdAt = std::move(created);
    account.canDelete = canDelete;
    account.tenantId = "org-1";
    return account;
}

StaffRole staffRole(std::string id, std::string name, bool isProtected, bool active = true) {
    StaffRole role;
    role.id = std::move(id);
    role.name = std::move(name);
    role.isProtected = isProtected;
    role.isActive = active;
    return role;
}

std::vector<QString> labelsOf(const TableActionItems& items) {
    std::vector<QString> labels;
    for (const auto& item : items) {
        if (item) labels.push_back(item->label);
    }
    return labels;
}

class StaffAccountsPageTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string("org-1"));
        library->tenants = {Tenant{"org-1", "City Library", std::nullopt}};
        Library main;
        main.id = "lib-1";
        main.name = "Main";
        Library branch;
        branch.id = "lib-2";
        branch.name = "Branch";
        branch.isMain = true;
        service->list.libraries = {main, branch};
        service->list.roles = {staffRole("admin", "Admin", true), staffRole("librarian", "Librarian", true),
                               staffRole("desk", "Desk", false), staffRole("old", "Old", false, false)};
        auto rahim = staff("rahim", "Rahim Uddin", "2024-01-01T00:00:00.000Z", false);
        rahim.staffRoleId = "librarian";
        rahim.role = service->list.roles[1];
        rahim.libraries = {main};
        rahim.designation = "Head Librarian";
        rahim.employeeId = "emp-1";
        rahim.phone = "1711000";
        rahim.dialingCode = "+880";
        auto sara = staff("sara", "Sara Khan", "2024-02-01T00:00:00.000Z", true);
        sara.status = "Blocked";
        sara.staffRoleId = "desk";
        auto admin = staff("boss", "Boss", "2023-01-01T00:00:00.000Z", false);
        admin.staffRoleId = "admin";
        service->list.staffAccounts = {sara, rahim, admin};
    }
    void TearDown() override {
        if (page && page->openForm()) page->openForm()->reject();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
        config.reset();
        UiStateFixture::TearDown();
    }
    StaffAccountsPage* open(std::function<bool(std::string_view)> permissions = {}) {
        StaffAccountsPageServices services;
        services.staffAccounts = [this] { return service; };
        services.library = [this] { return library; };
        services.confirm = [this](QWidget*, const QString& title, const QString& message, const QString& confirm) {
            confirmations.push_back(title + "|" + message + "|" + confirm);
            return confirmAnswer;
        };
        services.showAudit = [this](QWidget*, const AuditHistoryRequest& request) { audits.push_back(request); };
        services.hasPermission = permissions ? permissions : [](std::string_view) { return true; };
        services.form.successDelayMs = 0;
        services.importDialog.files = importFiles;
        services.form.chooseImageFile = [this](QWidget*) { return picture; };
        services.form.adjustPicture = [](QWidget*, const QByteArray& bytes) { return std::optional<QByteArray>(bytes); };
        services.form.savePicture = [this](const QByteArray&, bool, const std::string& stem) {
            std::lock_guard lock(stemsMutex);
            stems.push_back(stem);
            return std::optional<std::string>(picture.toStdString());
        };
        page = std::make_unique<StaffAccountsPage>(*config, services);
        page->resize(1280, 900);
        page->show();
        settle();
        return page.get();
    }
    void settle() {
        processEventsUntil([this] { return !page->isLoading() && !page->isBusy() && !page->isRefreshing(); });
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
    }
    TableActionItems menuOf(int row) const {
        TableActionMenu* menu = TableActionMenu::fromWidget(page->cellWidget(row, 5));
        return menu ? menu->items() : TableActionItems{};
    }
    std::optional<TableActionItem> entry(int row, const QString& label) const {
        for (const auto& item : menuOf(row)) {
            if (item && item->label == label) return item;
        }
        return std::nullopt;
    }
    int rowOf(const std::string& id) const {
        const auto shown = page->filteredAccounts();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].id == id) return static_cast<int>(i);
        }
        return -1;
    }
    QString emptyText() const {
        auto* empty = page->table()->findChild<QLabel*>(QStringLiteral("catalogue-table-empty"));
        return empty && page->table()->showsEmptyState() ? empty->text() : QString();
    }

    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<FakeStaffAccounts> service = std::make_shared<FakeStaffAccounts>();
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::unique_ptr<StaffAccountsPage> page;
    std::vector<QString> confirmations;
    std::vector<AuditHistoryRequest> audits;
    bool confirmAnswer = true;
    QString picture;
    std::shared_ptr<FakeImportFiles> importFiles = std::make_shared<FakeImportFiles>();
    std::mutex stemsMutex;
    std::vector<std::string> stems;
};

TEST_F(StaffAccountsPageTest, ListsSortedAccountsWithAssignableRoleFilterCountAndRowHeights) {
    open();
    ASSERT_EQ(page->accounts().size(), 3u);
    EXPECT_EQ(page->accounts()[0].id, "boss");
    EXPECT_EQ(page->accounts()[1].id, "rahim");
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("3"));
    std::vector<std::string> roleValues;
    for (const auto& item : page->roleFilter()->items()) roleValues.push_back(item.value);
    EXPECT_EQ(roleValues, (std::vector<std::string>{"all", "librarian", "desk"}));
    EXPECT_EQ(page->table()->rowHeightAt(rowOf("rahim")), 104);
    EXPECT_EQ(page->table()->rowHeightAt(rowOf("sara")), 76);
    // The status filter finds a stored "Blocked"; the count keeps every loaded account.
    page->statusFilter()->setValue(std::string("blocked"));
    page->searchField()->setText(QStringLiteral(" "));
    ASSERT_EQ(page->filteredAccounts().size(), 1u);
    EXPECT_EQ(page->filteredAccounts()[0].id, "sara");
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("3"));
    page->searchField()->setText(QStringLiteral("nobody"));
    EXPECT_EQ(emptyText(), QStringLiteral("No staff accounts are available yet."));
    EXPECT_EQ(service->calls.front(), "list:org-1");
    // Filters hide rows of the built table: clearing them brings back the same cells.
    page->statusFilter()->setValue(std::string("all"));
    page->searchField()->setText(QStringLiteral("sara"));
    QPointer<QWidget> saraCell = page->cellWidget(0, 0);
    ASSERT_FALSE(saraCell.isNull());
    EXPECT_EQ(page->table()->shownRowCount(), 1);
    page->searchField()->clear();
    EXPECT_EQ(page->table()->shownRowCount(), 3);
    EXPECT_EQ(page->cellWidget(rowOf("sara"), 0), saraCell.data());
}

TEST_F(StaffAccountsPageTest, RowsGetTheirCellsWhenTheyComeIntoView) {
    for (int i = 0; i < 80; ++i) {
        service->list.staffAccounts.push_back(staff("extra-" + std::to_string(i), "Extra " + std::to_string(i),
                                                    "2025-01-01T00:00:00.000Z", true));
    }
    open();
    const int last = static_cast<int>(page->filteredAccounts().size()) - 1;
    ASSERT_EQ(last, 82);
    EXPECT_NE(page->cellWidget(0, 0), nullptr);
    EXPECT_EQ(page->cellWidget(last, 5), nullptr);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("staff-accounts-scroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(processEventsUntil([&] { return page->cellWidget(last, 5) != nullptr; }));
    EXPECT_EQ(labelsOf(menuOf(last)), (std::vector<QString>{"View history", "Edit Staff", "Reset Password", "Delete"}));
}

TEST_F(StaffAccountsPageTest, ASignedInAccountOffersBlockingAndExplainsInsteadOfDelete) {
    open();
    EXPECT_EQ(labelsOf(menuOf(rowOf("rahim"))),
              (std::vector<QString>{"View history", "Edit Staff", "Reset Password", "Block or restrict access",
                                    "This staff member has already signed in and can only be blocked or restricted."}));
    EXPECT_FALSE(entry(rowOf("rahim"), "This staff member has already signed in and can only be blocked or restricted.")
                     ->enabled);
    EXPECT_EQ(labelsOf(menuOf(rowOf("sara"))),
              (std::vector<QString>{"View history", "Edit Staff", "Reset Password", "Delete"}));
    EXPECT_TRUE(entry(rowOf("sara"), "Delete")->destructive);

    entry(rowOf("rahim"), "View history")->onSelected();
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0].entityType, "staff_account");
    EXPECT_EQ(audits[0].title, QStringLiteral("Audit History: Rahim Uddin"));
    EXPECT_TRUE(audits[0].allowDelete);
}

TEST_F(StaffAccountsPageTest, EntriesFollowThePermissionsOfTheSignedInUser) {
    open([](std::string_view key) { return key == "staff_users.update"; });
    EXPECT_EQ(page->addButton(), nullptr);
    EXPECT_TRUE(entry(rowOf("rahim"), "Edit Staff")->enabled);
    for (const char* label : {"View history", "Reset Password", "Block or restrict access"}) {
        EXPECT_FALSE(entry(rowOf("rahim"), QString::fromLatin1(label))->enabled) << label;
    }
    EXPECT_FALSE(entry(rowOf("sara"), "Delete")->enabled);
}

TEST_F(StaffAccountsPageTest, ImportStaffNeedsTheCreateOrUpdatePermission) {
    const std::vector<std::pair<std::set<std::string>, bool>> cases = {
        {{}, false}, {{"staff_users.create"}, true}, {{"staff_users.update"}, true}, {{"staff_users.delete"}, false}};
    for (const auto& [keys, shown] : cases) {
        open([keys](std::string_view key) { return keys.contains(std::string(key)); });
        EXPECT_EQ(page->importButton() != nullptr, shown) << keys.size();
        page.reset();
    }
}

TEST_F(StaffAccountsPageTest, ImportedRowsAreSavedByThePageAndMergedWhenTheDialogCloses) {
    open();
    page->importButton()->click();
    StaffImportDialog* dialog = page->openImportDialog();
    ASSERT_NE(dialog, nullptr);
    CollectionImportPickedFile sheet;
    sheet.name = "staff.csv";
    sheet.bytes = "Staff ID,Full Name,Email,Photo,Role\n"
                  "EMP-1,Rahim Uddin,rahim@city-lib.org,rahim.png,Desk\n"
                  ",Lina Das,Lina@City-Lib.org,lina.png,\n";
    CollectionImportPickedFile zip;
    zip.name = "photos.zip";
    zip.bytes = writeZipInMemory({{"rahim.png", "r"}, {"lina.png", "l"}});
    importFiles->picks = {sheet, zip};
    dialog->spreadsheetCard()->click();
    dialog->zipCard()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
    chooseSelectValue(dialog->modeField(), "upsert");
    dialog->validateButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy() && !dialog->previewRows().empty(); }));
    ASSERT_TRUE(dialog->importButton()->isEnabled()) << dialog->previewRows()[0].statusText;
    dialog->importButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy() && dialog->importProgress()->finished(); }));
    // The page's list is left alone until the dialog closes.
    EXPECT_EQ(page->accounts().size(), 3u);
    dialog->cancelButton()->click();
    ASSERT_TRUE(processEventsUntil([this] { return page->openImportDialog() == nullptr; }));

    // The matched account's id names its photo; a new account without a Staff ID goes by its e-mail.
    EXPECT_EQ(stems, (std::vector<std::string>{"rahim", "lina@city-lib.org"}));
    EXPECT_NE(std::find(service->calls.begin(), service->calls.end(), "update:rahim"), service->calls.end());
    ASSERT_EQ(service->created.size(), 1u);
    EXPECT_EQ(service->created[0].first.libraryIds, (std::vector<std::string>{"lib-2"}));
    EXPECT_EQ(service->created[0].first.staffRoleId, "librarian");
    EXPECT_EQ(page->accounts().size(), 4u);
    EXPECT_EQ(std::count_if(page->accounts().begin(), page->accounts().end(),
                            [](const StaffAccount& a) { return a.id == "rahim"; }),
              1);
}

TEST_F(StaffAccountsPageTest, AFailedLoadShowsItsSentenceAboveTheEmptyTable) {
    service->failNext = "Database error: disk I/O";
    open();
    EXPECT_EQ(page->error(), QStringLiteral("Unable to load staff accounts."));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Unable to load staff accounts."));
    EXPECT_EQ(emptyText(), QStringLiteral("No staff accounts are available yet."));
    page->refresh();
    settle();
    EXPECT_TRUE(page->error().isEmpty());
    EXPECT_EQ(page->accounts().size(), 3u);
}

TEST_F(StaffAccountsPageTest, DeleteAsksByNameAndRemovesTheRowOrShowsTheFailure) {
    open();
    confirmAnswer = false;
    page->deleteStaff(page->accounts()[rowOf("sara")]);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0],
              QStringLiteral("Delete|Delete Sara Khan? This is only allowed before the staff member signs in.|Delete"));
    EXPECT_EQ(page->accounts().size(), 3u);

    confirmAnswer = true;
    service->failNext = "  This staff member has already signed in.  ";
    entry(rowOf("sara"), "Delete")->onSelected();
    settle();
    EXPECT_EQ(page->error(), QStringLiteral("This staff member has already signed in."));
    EXPECT_EQ(page->accounts().size(), 3u);

    entry(rowOf("sara"), "Delete")->onSelected();
    settle();
    EXPECT_EQ(page->notice(), QStringLiteral("Staff account deleted successfully."));
    EXPECT_EQ(rowOf("sara"), -1);
    EXPECT_EQ(page->accounts().size(), 2u);
}

// Under the theme the form's choice boxes and the dialing code stand as tall as its text boxes.
TEST_F(StaffAccountsPageTest, TheFormsChoiceAndDialingCodeBoxesStandAsTallAsItsTextBoxes) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        AppTheme::apply(*qApp, ThemeMode::Light, language);
        LocalizationScope::setLanguage(language);
        open();
        page->addButton()->click();
        StaffAccountFormDialog* form = page->openForm();
        ASSERT_NE(form, nullptr);
        auto* name = form->findChild<QLineEdit*>(QStringLiteral("staff-form-name"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return readyToClick(name); }));
        for (const char* box : {"staff-form-role", "staff-form-status"}) {
            auto* choice = form->findChild<AppSelectFieldBase*>(QString::fromLatin1(box));
            ASSERT_NE(choice, nullptr) << box;
            EXPECT_EQ(choice->box()->height(), name->height()) << box;
        }
        auto* code = form->findChild<QWidget*>(QStringLiteral("staff-form-country"));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->height(), form->findChild<QLineEdit*>(QStringLiteral("staff-form-phone"))->height());
        if (!screenSamplesFolder().isEmpty()) {
            saveScreenSample(form, QStringLiteral("staff-form-%1").arg(QString::fromLatin1(language)),
                             {"light", ThemeMode::Light, language});
        }
        form->reject();
        page.reset();
    }
}

TEST_F(StaffAccountsPageTest, TheAddFormOffersSaveOnlyAfterAChangeAndChecksInOrder) {
    open();
    page->addButton()->click();
    StaffAccountFormDialog* form = page->openForm();
    ASSERT_NE(form, nullptr);
    // The main library is chosen at the start, the first assignable role too.
    EXPECT_EQ(form->values().libraryIds, (std::set<std::string>{"lib-2"}));
    EXPECT_EQ(form->values().roleId, std::optional<std::string>("librarian"));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    form->passwordField()->setText(QStringLiteral("secret1"));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    form->saveButton()->click();
    EXPECT_EQ(form->message(), QStringLiteral("Staff name is required."));
    EXPECT_TRUE(form->messageIsError());
    form->passwordField()->clear();
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_TRUE(form->message().isEmpty());

    // Taking the last library away says so at once and keeps Save off.
    QPushButton* branch = nullptr;
    for (QPushButton* chip : form->libraryChips()) {
        if (chip->text().contains(QStringLiteral("Branch"))) branch = chip;
    }
    ASSERT_NE(branch, nullptr);
    branch->click();
    EXPECT_EQ(form->message(), QStringLiteral("Select at least one library."));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    branch->click();

    form->nameField()->setText(QStringLiteral("Nadia Islam"));
    form->emailField()->setText(QStringLiteral("Nadia@City-Lib.org"));
    form->chooseCountry(CountryService::getByCode("BD"));
    form->phoneField()->setText(QStringLiteral("880 1711-000"));
    form->passwordField()->setText(QStringLiteral(" pass 1 "));
    form->saveButton()->click();
    EXPECT_EQ(form->message(), QStringLiteral("Phone number already includes the country code. Keep the country code in "
                                              "the selector and enter only the local number."));
    form->phoneField()->setText(QStringLiteral("01711000"));
    form->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([this] { return page->openForm() == nullptr; }));
    settle();
    ASSERT_EQ(service->created.size(), 1u);
    EXPECT_EQ(service->created[0].first.email, "nadia@city-lib.org");
    EXPECT_EQ(service->created[0].first.tenantId, "org-1");
    EXPECT_EQ(service->created[0].second, " pass 1 ");
    ASSERT_EQ(page->accounts().size(), 4u);
    EXPECT_EQ(page->accounts().back().name, "Nadia Islam");
    // The answer lacked the role and libraries; the page's lists fill them in.
    ASSERT_TRUE(page->accounts().back().role);
    EXPECT_EQ(page->accounts().back().role->name, "Librarian");
    ASSERT_EQ(page->accounts().back().libraries.size(), 1u);
    EXPECT_EQ(page->accounts().back().libraries[0].name, "Branch");
}

TEST_F(StaffAccountsPageTest, AnEditFormWithAnUndoneChangeStaysClosedToSaveAndAFailureStaysInTheFooter) {
    open();
    page->saveStaff(page->accounts()[rowOf("rahim")]);
    StaffAccountFormDialog* form = page->openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->passwordField(), nullptr);
    EXPECT_FALSE(form->saveButton()->isEnabled());
    form->designationField()->setText(QStringLiteral("Deputy"));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    form->designationField()->setText(QStringLiteral("Head Librarian"));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    form->chooseStatus("blocked");
    service->failNext = "Exception: The e-mail is taken.";
    form->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !form->isSaving(); }));
    settle();
    EXPECT_EQ(form->message(), QStringLiteral("The e-mail is taken."));
    EXPECT_EQ(page->openForm(), form);
    form->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([this] { return page->openForm() == nullptr; }));
    settle();
    EXPECT_EQ(page->accounts()[rowOf("rahim")].status, "blocked");
}

TEST_F(StaffAccountsPageTest, ANewAccountsPictureGetsAStemOfItsOwnAndAnEditedOneItsId) {
    QTemporaryDir folder;
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    picture = folder.filePath(QStringLiteral("face.png"));
    ASSERT_TRUE(image.save(picture));
    open();
    for (int round = 0; round < 2; ++round) {
        page->saveStaff(std::nullopt);
        StaffAccountFormDialog* form = page->openForm();
        ASSERT_NE(form, nullptr);
        form->chooseImageButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return form->values().avatarVersion == 1; }));
        EXPECT_EQ(form->values().profileImagePath, std::optional<std::string>(picture.toStdString()));
        EXPECT_TRUE(form->saveButton()->isEnabled());
        // The same picture again still counts.
        form->pickImage();
        ASSERT_TRUE(processEventsUntil([&] { return form->values().avatarVersion == 2; }));
        form->reject();
        processEventsFor(20);
    }
    page->saveStaff(page->accounts()[rowOf("rahim")]);
    page->openForm()->pickImage();
    ASSERT_TRUE(processEventsUntil([&] { return page->openForm()->values().avatarVersion == 1; }));
    std::lock_guard lock(stemsMutex);
    ASSERT_EQ(stems.size(), 5u);
    EXPECT_TRUE(stems[0].starts_with("staff-"));
    EXPECT_EQ(stems[0], stems[1]);  // one form, one stem
    EXPECT_TRUE(stems[2].starts_with("staff-"));
    EXPECT_NE(stems[0], stems[2]);  // never shared between new accounts
    EXPECT_EQ(stems[4], "rahim");
}

TEST_F(StaffAccountsPageTest, TheResetDialogChecksTheLengthAndThePageSetsTheNotice) {
    open();
    entry(rowOf("sara"), "Reset Password")->onSelected();
    ResetStaffPasswordDialog* reset = page->openResetDialog();
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->saveButton()->isEnabled());
    QTest::keyClick(reset->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(reset->isVisible());
    reset->passwordField()->setText(QStringLiteral("12345"));
    reset->saveButton()->click();
    EXPECT_EQ(reset->error(), QStringLiteral("Password must be 6 to 128 characters."));
    QTest::keyClicks(reset->passwordField(), QStringLiteral(" "));
    EXPECT_TRUE(reset->error().isEmpty());
    reset->saveButton()->click();
    settle();
    EXPECT_EQ(service->calls.back(), "reset:sara:12345 ");
    EXPECT_EQ(page->notice(), QStringLiteral("Temporary password updated successfully."));
    EXPECT_EQ(page->openResetDialog(), nullptr);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
