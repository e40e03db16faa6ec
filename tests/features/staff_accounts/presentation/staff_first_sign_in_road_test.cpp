#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/staff_role_permission_catalog.h"
#include "core/services/security_service.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/auth/presentation/login_screen.h"
#include "features/staff_accounts/presentation/staff_access_gate_screen.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/staff_accounts/presentation/staff_accounts_page.h"
#include "core/utils/zip_memory_writer.h"
#include "support/app_config_fakes.h"
#include "support/fake_import_files.h"
#include "support/local_sign_in_route.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsFor;
using testing::processEventsUntil;

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A staff member's first days over the real local store: the administrator adds the account
// with a temporary password on the staff accounts page; the staff member signs in, must choose
// an own password and reaches the dashboard; the administrator blocks the account, and the next
// sign-in ends at the access gate, whose Logout returns to the sign-in screen.
class StaffFirstSignInRoad : public testing::StaffStoreTest {
protected:
    StaffFirstSignInRoad() {
        SecurityService::configureKeys({[] { return std::string("staff-road-salt"); },
                                        [] { return std::string(64, 'd'); }});
        addLibrary("lib-1", "local-organization", "Main", "2024-01-01T00:00:00.000Z", 1);
        // The desk role holds the built-in Librarian's keys, without the organization and library
        // keys; signing in still reads the session's organization and libraries.
        const auto keys = StaffRolePermissionCatalog::librarianPermissionKeys();
        _deskRoleId = SqliteStaffRoleService(store()).createStaffRole({"local-organization", "Desk", std::nullopt, keys}).id;
    }
    void SetUp() override {
        AppConfigDependencies d = fakes.dependencies();
        d.setLocalActor = testing::actAsSignedInUser(store());
        config = std::make_unique<AppConfig>(std::move(d));
        config->initialize();
        config->setTenantId(std::string("local-organization"));
        config->setActiveLibraryId(std::string("lib-1"));
        signInAdministratorSession();

        auth = std::make_shared<SqliteAuthService>(store(), nullptr);
        stack = std::make_unique<ScreenStack>();
        // One service, as the application keeps: it remembers who signed in.
        testing::addLocalSignInRoutes(*stack, *config, store(), [this] { return auth; });
        stack->resize(900, 760);
    }
    void TearDown() override {
        if (page && page->openForm()) page->openForm()->reject();
        page.reset();
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
        config.reset();
        SecurityService::configureKeys({});
    }
    ~StaffFirstSignInRoad() override = default;

    void signInAdministratorSession() {
        SessionUserUpdate admin;
        admin.userId = "admin-uuid";
        admin.role = "admin";
        admin.email = "admin@example.org";
        config->setSessionUser(admin);
    }
    void settlePage() {
        ASSERT_TRUE(processEventsUntil([this] { return !page->isLoading() && !page->isBusy() && !page->isRefreshing(); }));
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
    }
    void openPage(const std::function<void(StaffAccountsPageServices&)>& adjust = {}) {
        StaffAccountsPageServices services;
        SqliteDatabase* db = &store();
        services.staffAccounts = [db] {
            return std::make_shared<SqliteStaffAccountService>(*db, [](const std::filesystem::path&) { return true; });
        };
        services.library = [db] { return std::make_shared<SqliteLibraryService>(*db); };
        services.form.successDelayMs = 0;
        if (adjust) adjust(services);
        page = std::make_unique<StaffAccountsPage>(*config, services);
        page->resize(1280, 860);
        page->show();
        settlePage();
    }
    // Signs in on the real login screen and answers the screen that replaced it.
    QWidget* signIn(const QString& email, const QString& password) {
        stack->show();
        auto* login = qobject_cast<LoginScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::login)));
        EXPECT_NE(login, nullptr);
        if (!login) return nullptr;
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
        typeInto(login->userIdField(), email);
        typeInto(login->passwordField(), password);
        login->handleLogin();
        EXPECT_TRUE(processEventsUntil([this] { return qobject_cast<LoginScreen*>(stack->currentWidget()) == nullptr; }))
            << (SnackBar::current(stack.get()) ? SnackBar::current(stack.get())->text().toStdString() : std::string());
        return stack->currentWidget();
    }
    const StaffAccount* listed(const std::string& email) const {
        for (const auto& account : page->accounts()) {
            if (account.email == email) return &account;
        }
        return nullptr;
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<ScreenStack> stack;
    std::unique_ptr<StaffAccountsPage> page;
    std::string _deskRoleId;
    std::shared_ptr<SqliteAuthService> auth;
};

}  // namespace

TEST_F(StaffFirstSignInRoad, AddedStaffChangesTheTemporaryPasswordAndIsStoppedAtTheGateOnceBlocked) {
    // The administrator adds the account through the form.
    openPage();
    ASSERT_TRUE(page->error().isEmpty()) << page->error().toStdString();
    ASSERT_NE(page->addButton(), nullptr);
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    StaffAccountFormDialog* form = page->openForm();
    ASSERT_NE(form, nullptr);
    typeInto(form->nameField(), QStringLiteral("Nadia Islam"));
    typeInto(form->emailField(), QStringLiteral("Nadia@City-Lib.org"));
    typeInto(form->passwordField(), QStringLiteral("temp1234"));
    ASSERT_EQ(form->values().roleId, std::optional<std::string>(page->roles().front().id));
    form->chooseRole(_deskRoleId);
    ASSERT_TRUE(form->saveButton()->isEnabled());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return page->openForm() == nullptr; }));
    settlePage();
    const StaffAccount* added = listed("nadia@city-lib.org");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->status, "active");
    ASSERT_TRUE(added->role);

    // The staff member signs in with the temporary password and must choose an own one.
    auto* change = qobject_cast<ForcePasswordChangeScreen*>(signIn("nadia@city-lib.org", "temp1234"));
    ASSERT_NE(change, nullptr);
    typeInto(change->newPasswordField(), QStringLiteral("mine5678"));
    typeInto(change->confirmPasswordField(), QStringLiteral("mine5678"));
    QTest::mouseClick(change->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return stack->currentWidget()->objectName() == "dashboard"; }))
        << (qobject_cast<ForcePasswordChangeScreen*>(stack->currentWidget())
                ? qobject_cast<ForcePasswordChangeScreen*>(stack->currentWidget())->error().toStdString()
                : std::string());

    // Back at the administrator's desk: the account, signed in once, can only be blocked.
    signInAdministratorSession();
    page->load();
    settlePage();
    added = listed("nadia@city-lib.org");
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->canDelete);
    page->saveStaff(*added);
    form = page->openForm();
    ASSERT_NE(form, nullptr);
    form->chooseStatus("blocked");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return page->openForm() == nullptr; }));
    settlePage();
    EXPECT_EQ(listed("nadia@city-lib.org")->status, "blocked");

    // The next sign-in ends at the gate; its Logout returns to sign-in.
    auto* gate = qobject_cast<StaffAccessGateScreen*>(signIn("nadia@city-lib.org", "mine5678"));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->shell()->messageLabel()->text(),
              QStringLiteral("Your access is blocked. Please contact your organization admin."));
    QTest::mouseClick(gate->logoutButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return qobject_cast<LoginScreen*>(stack->currentWidget()) != nullptr; }));
    EXPECT_FALSE(config->sessionUserId().has_value());
    // The local store acts for nobody any more.
    EXPECT_FALSE(store().currentActorId().has_value());
    EXPECT_FALSE(store().currentActorHasFullAccess());
    EXPECT_FALSE(store().currentActorHolds("library.view"));
}

// A new session's staff arrive at once: the administrator imports three accounts from a CSV file
// with a photo archive; the page lists them with their photos, and each signs in with the
// temporary password from the file.
class StaffImportRoad : public StaffFirstSignInRoad {};

TEST_F(StaffImportRoad, ThreeImportedStaffAreListedWithPhotosAndSignInWithTheirTemporaryPasswords) {
    QTemporaryDir pictures;
    auto files = std::make_shared<testing::FakeImportFiles>();
    std::mutex stemsMutex;
    std::vector<std::string> stems;
    openPage([&](StaffAccountsPageServices& services) {
        services.importDialog.files = files;
        services.form.savePicture = [&](const QByteArray& bytes, bool, const std::string& stem) {
            std::lock_guard lock(stemsMutex);
            stems.push_back(stem);
            const QString path = pictures.filePath(QString::fromStdString(stem) + QStringLiteral(".png"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return std::optional<std::string>();
            return std::optional<std::string>(path.toStdString());
        };
    });
    ASSERT_NE(page->importButton(), nullptr);
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    StaffImportDialog* dialog = page->openImportDialog();
    ASSERT_NE(dialog, nullptr);

    const auto picture = [](QColor colour) {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    };
    CollectionImportPickedFile sheet;
    sheet.name = "new-session.csv";
    sheet.bytes = "Staff ID,Full Name,Email,Mobile Number,Role,Libraries,DOJ,Password,Photo\r\n"
                  "Optional,Required,Required,Optional,Required,Optional,Optional,Required for Create mode,Optional\r\n"
                  "EMP201,Nusrat Jahan,nusrat@city-lib.org,9876500201,Desk,Main,5/3/2026,temp2011,nusrat.png\r\n"
                  "EMP202,Karim Ahmed,karim@city-lib.org,9876500202,Desk,,6/3/2026,temp2022,karim.png\r\n"
                  "EMP203,Mina Roy,mina@city-lib.org,9876500203,Desk,Main,,temp2033,mina.png\r\n";
    CollectionImportPickedFile zip;
    zip.name = "photos.zip";
    zip.bytes = writeZipInMemory({{"staff/nusrat.png", picture(Qt::red)},
                                  {"staff/karim.png", picture(Qt::green)},
                                  {"mina.png", picture(Qt::blue)}});
    files->picks = {sheet, zip};
    QTest::mouseClick(dialog->spreadsheetCard(), Qt::LeftButton);
    QTest::mouseClick(dialog->zipCard(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
    QTest::mouseClick(dialog->validateButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy() && !dialog->previewRows().empty(); }))
        << dialog->errorMessage().toStdString();
    ASSERT_EQ(dialog->previewRows().size(), 3u);
    for (const auto& row : dialog->previewRows()) EXPECT_EQ(row.statusText, "OK") << row.rowNumber;
    ASSERT_TRUE(dialog->importButton()->isEnabled());
    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy() && dialog->importProgress()->finished(); }));
    EXPECT_EQ(dialog->importProgress()->saved, 3) << dialog->previewRows()[0].statusText;
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return page->openImportDialog() == nullptr; }));
    settlePage();

    EXPECT_EQ(stems, (std::vector<std::string>{"EMP201", "EMP202", "EMP203"}));
    for (const std::string email : {"nusrat@city-lib.org", "karim@city-lib.org", "mina@city-lib.org"}) {
        const StaffAccount* account = listed(email);
        ASSERT_NE(account, nullptr) << email;
        ASSERT_TRUE(account->profileImage) << email;
        EXPECT_FALSE(QImage(QString::fromStdString(*account->profileImage)).isNull()) << email;
    }
    // The list as the store keeps it, read again.
    page->load();
    settlePage();
    EXPECT_EQ(listed("karim@city-lib.org")->dateOfJoining, std::optional<std::string>("2026-03-06"));
    EXPECT_EQ(listed("mina@city-lib.org")->libraryIds, (std::vector<std::string>{"lib-1"}));

    const std::vector<std::pair<QString, QString>> signIns = {{"nusrat@city-lib.org", "temp2011"},
                                                              {"karim@city-lib.org", "temp2022"},
                                                              {"mina@city-lib.org", "temp2033"}};
    for (const auto& [email, password] : signIns) {
        EXPECT_NE(qobject_cast<ForcePasswordChangeScreen*>(signIn(email, password)), nullptr) << email.toStdString();
        signInAdministratorSession();
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
