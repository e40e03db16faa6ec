#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/local_business_profile_store.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backup_service/app_config_backup_host.h"
#include "core/services/backup_service/local_backup_service.h"
#include "core/services/security_service.h"
#include "core/theme/app_design_tokens.h"
#include "core/utils/atomic_file.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/auth/presentation/login_screen.h"
#include "core/services/implementations/sqlite/sqlite_dashboard_service.h"
#include "core/utils/background_executor.h"
#include "features/dashboard/presentation/dashboard_overview.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/library_profile_wizard_dialog.h"
#include "features/dashboard/presentation/navigation_sidebar.h"
#include "features/dashboard/presentation/shell_header.h"
#include "core/services/user_preference_backend.h"
#include "core/database/sqlite/store_test_support.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "features/setup_wizard/presentation/setup_wizard_screen.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_road_fixture.h"
#include "support/app_config_fakes.h"
#include "support/language_walk.h"
#include "support/right_to_left_layout.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

// The wizard over the real local store in a temporary data folder; only the service wiring is a
// fake. The login route is the real login screen over the local sign-in and library services; the
// dashboard is the real dashboard over the local library, sign-in and preference services.
class SetupWizardRoad : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        SecurityService::configureKeys({[] { return std::string("road-test-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        store = std::make_unique<SqliteDatabase>(
            storeOptions(_folder.root() / "local" / "shelvora.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        AppConfigDependencies d = _fakes.dependencies();
        SqliteDatabase* db = store.get();
        d.businessProfile = std::make_shared<LocalBusinessProfileStore>([db]() -> SqliteDatabase& { return *db; });
        d.initLocalDatabase = [db] { db->init(); };
        // The session's staff member reaches the store as the application wires it.
        d.setLocalActor = [db](const SessionActor& actor) {
            std::optional<std::vector<std::string>> permissions;
            if (!actor.hasFullAccess) permissions = actor.permissions;
            db->setCurrentActorContext(actor.hasFullAccess, actor.libraryIds, actor.userId, std::move(permissions));
        };
        d.createBackupService = [db](AppConfig& config) {
            return std::make_unique<LocalBackupService>(std::make_shared<AppConfigBackupHost>(config, *db), *db,
                                                        LocalBackupService::Options{});
        };
        config = std::make_unique<AppConfig>(std::move(d));
        config->initialize();

        options.chooseFolder = [this](QWidget*, const QString&) {
            return QString::fromStdString((_folder.root() / "Backups").string());
        };
        options.recoveryKey = [] { return RecoveryKeyNotice{RecoveryKeyNotice::Source::Installation, "base64:road-key"}; };
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::login), [this]() -> QWidget* {
            LoginScreenOptions login;
            SqliteDatabase* db = store.get();
            login.auth = [db] { return std::make_shared<SqliteAuthService>(*db, nullptr); };
            login.library = [db] { return std::make_shared<SqliteLibraryService>(*db); };
            return new LoginScreen(*config, login);
        });
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard), [this]() -> QWidget* {
            DashboardScreenOptions dashboard;
            SqliteDatabase* db = store.get();
            dashboard.window.setToNormal = [this](const QString&, bool maximize, std::optional<QSize>) {
                if (maximize) ++maximized;
            };
            dashboard.library = [db] { return std::make_shared<SqliteLibraryService>(*db); };
            dashboard.auth = [db] { return std::make_shared<SqliteAuthService>(*db, nullptr); };
            dashboard.session = [] { return std::shared_ptr<CloudSessionService>(); };
            dashboard.preferences = [db]() -> UserPreferenceBackend& {
                thread_local std::unique_ptr<LocalUserPreferenceBackend> preferences;
                preferences = std::make_unique<LocalUserPreferenceBackend>(db->users());
                return *preferences;
            };
            dashboard.inbox = [] {
                DashboardInboxPort port;
                port.loadItems = [](const std::string&) { return std::vector<DashboardNotificationItem>{}; };
                port.loadLastSeen = [](const std::string&) { return std::optional<SystemTime>(); };
                port.markSeen = [](const std::string&, SystemTime) {};
                return port;
            };
            dashboard.readingRooms = [db] { return std::make_shared<SqliteReadingRoomService>(*db); };
            // The reading room's member search, as the application wires it.
            const auto circulation = std::make_shared<SqliteCirculationService>(
                *db, std::make_shared<SqliteNotificationManagementService>(*db, NotificationSenderSettings{}),
                std::make_shared<ManualBackgroundExecutor>(), nullptr);
            dashboard.circulation = [circulation] { return circulation; };
            dashboard.clearActor = [db] { db->setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{}); };
            auto executor = overviewExecutor;
            dashboard.dashboard = [db, executor] {
                return std::make_shared<SqliteDashboardService>(*db, nullptr, nullptr, executor,
                                                                [] { return std::string("admin"); });
            };
            return new DashboardScreen(*config, dashboard);
        });
        stack->setRoute(QStringLiteral("/wizard"), [this]() -> QWidget* { return new SetupWizardScreen(*config, options); });
        stack->resize(1000, 700);
        stack->show();
        wizard = qobject_cast<SetupWizardScreen*>(stack->showRoute(QStringLiteral("/wizard")));
        ASSERT_NE(wizard, nullptr);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        store.reset();
        SecurityService::configureKeys({});
        UiStateFixture::TearDown();
    }

    template <typename T = QWidget>
    T* find(const char* name) const {
        return stack->findChild<T*>(QString::fromLatin1(name));
    }
    bool settled() const { return wizard->saves()->isIdle(); }
    // Waits for the saves of the edits, then presses Continue and waits for the move.
    void pressContinue(std::size_t expectedIndex) {
        ASSERT_TRUE(processEventsUntil([&] { return settled() && wizard->continueButton()->hasTapAction(); }))
            << "Continue stays disabled on step " << wizard->currentIndex();
        QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return wizard->currentIndex() == expectedIndex && !wizard->isMoving(); }));
    }
    void type(const char* field, const QString& text) {
        auto* edit = find<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    QString snack() const {
        auto* bar = SnackBar::current(stack.get());
        return bar ? bar->text() : QString();
    }
    nlohmann::json configFile() const {
        return nlohmann::json::parse(readWholeFile(PathHelper::getConfigFile()).value_or("{}"));
    }

    IsolatedDataFolder _folder;
    AppConfigFakes _fakes;
    std::unique_ptr<SqliteDatabase> store;
    std::unique_ptr<AppConfig> config;
    SetupWizardOptions options;
    std::unique_ptr<ScreenStack> stack;
    SetupWizardScreen* wizard = nullptr;
    int maximized = 0;
    std::shared_ptr<ManualBackgroundExecutor> overviewExecutor = std::make_shared<ManualBackgroundExecutor>();
};

}  // namespace

TEST_F(SetupWizardRoad, LocalSetupStoresEverythingThenTheAdministratorSignsInToTheDashboard) {
    EXPECT_EQ(wizard->stepCount(), 8u);
    EXPECT_FALSE(wizard->backButton()->isVisible());
    pressContinue(1);  // language
    pressContinue(2);  // theme
    pressContinue(3);  // local mode

    EXPECT_FALSE(wizard->continueButton()->hasTapAction());
    // Nothing typed yet: no complaint. Once typing starts the message names what is missing.
    EXPECT_TRUE(wizard->validationMessage()->text().isEmpty());
    type("name_field", QStringLiteral("Rahim Uddin"));
    EXPECT_TRUE(processEventsUntil([&] {
        return wizard->validationMessage()->text() ==
               QStringLiteral("Please enter all credentials: Administrator Designation, Phone Number, Email Address");
    }));
    type("designation_field", QStringLiteral("Head Librarian"));
    type("phone_field", QStringLiteral("+880 (17) 1234-5678"));
    type("email_field", QStringLiteral("rahim@city-lib.org"));
    pressContinue(4);
    EXPECT_EQ(config->adminPhone(), "880171234567" "8");
    EXPECT_TRUE(wizard->validationMessage()->text().isEmpty());

    type("lib_name_field", QStringLiteral("City Library"));
    pressContinue(5);

    QTest::mouseClick(find<QLineEdit>("backup_location_field"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return settled() && config->backupLocation().has_value(); }));
    EXPECT_EQ(*config->backupLocation(), (_folder.root() / "Backups").string());
    pressContinue(6);

    EXPECT_EQ(wizard->continueButton()->text(), QStringLiteral("Finalize Setup"));
    type("password_field", QStringLiteral("secret1"));
    type("confirm_password_field", QStringLiteral("secret1"));
    EXPECT_FALSE(configFile().value("is_setup_complete", false));
    pressContinue(7);

    // On the completion page: setup stored, with the password only as its hash.
    EXPECT_EQ(wizard->currentStep(), SetupStep::Completion);
    EXPECT_FALSE(wizard->continueButton()->isVisible());
    EXPECT_TRUE(config->isSetupComplete());
    EXPECT_EQ(configFile()["is_setup_complete"], true);
    EXPECT_TRUE(config->pendingPassword().empty());
    EXPECT_TRUE(config->pendingConfirmPassword().empty());
    const auto admin = store->withConnection([](sqlite::Connection& db) {
        return db.queryOne("SELECT name, email, password FROM users WHERE is_system_admin = 1");
    });
    ASSERT_TRUE(admin.has_value());
    EXPECT_EQ((*admin)["email"], "rahim@city-lib.org");
    EXPECT_TRUE((*admin)["password"].get<std::string>().starts_with("bv_pwd_v1:"));
    const auto library = store->withConnection([](sqlite::Connection& db) { return db.queryOne("SELECT name FROM library_info"); });
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ((*library)["name"], "City Library");
    ASSERT_NE(find<QLabel>("recovery_key_value"), nullptr);
    EXPECT_EQ(find<QLabel>("recovery_key_value")->text(), QStringLiteral("base64:road-key"));

    QTest::mouseClick(find<QPushButton>("finish_setup_button"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("loginScreen"); }));

    // A wrong password keeps the login screen with the refusal; the right one opens the dashboard.
    auto* login = qobject_cast<LoginScreen*>(stack->currentWidget());
    ASSERT_NE(login, nullptr);
    login->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
    login->passwordField()->setText(QStringLiteral("secret2"));
    login->passwordField()->setFocus();
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !login->isLoading() && !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Invalid credentials"));
    EXPECT_EQ(stack->currentWidget(), login);
    EXPECT_FALSE(config->sessionUserId().has_value());

    login->passwordField()->setText(QStringLiteral("secret1"));
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("dashboard"); }))
        << snack().toStdString();
    EXPECT_TRUE(config->sessionUserId().has_value());

    // The maximized dashboard names the organization over its main library and, on the first
    // start, asks the administrator the library profile questions.
    auto* dashboard = qobject_cast<DashboardScreen*>(stack->currentWidget());
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->libraryProfileWizard() != nullptr; }));
    EXPECT_EQ(maximized, 1);
    EXPECT_TRUE(dashboard->organizationContextLoaded());
    stack->resize(1366, 768);  // the window the dashboard maximized
    EXPECT_TRUE(processEventsUntil([&] {
        return find<QLabel>("header-tenant-name")->text() == QStringLiteral("City Library") &&
               find<QLabel>("header-library-name")->text() == QStringLiteral("MAIN LIBRARY");
    })) << find<QLabel>("header-tenant-name")->text().toStdString();
    // The sidebar offers the administrator every group of the local mode.
    QStringList groups;
    for (const auto& row : dashboard->navigation()->state().catalogue.all) {
        if (row.kind != NavigationRowKind::GroupEntry) groups << QString::fromStdString(row.label);
    }
    EXPECT_EQ(groups, (QStringList{"Dashboard", "Collection Manager", "Circulation Manager", "Member Manager",
                                   "Accounts Manager", "Visitor Manager", "Acquisition Manager", "Interlibrary Loans",
                                   "Advanced Manager", "Settings", "Help", "About"}));
    EXPECT_TRUE(dashboard->navigation()->isVisible());
    // The overview of the fresh database: every figure 0, nothing needing attention.
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->overview()->overview().has_value() && !dashboard->overview()->loading(); }));
    EXPECT_FALSE(dashboard->overview()->failed());
    const auto& figures = *dashboard->overview()->overview();
    EXPECT_EQ(figures["kpis"]["totalItems"], 0);
    EXPECT_EQ(figures["membership"]["total"], 0);
    EXPECT_EQ(figures["insights"], nlohmann::ordered_json::array());
    EXPECT_EQ(figures["circulation"]["series"].size(), 6u);
    auto* totalItems = dashboard->findChild<QWidget*>(QStringLiteral("dashboard-metric-Total items"));
    ASSERT_NE(totalItems, nullptr);
    EXPECT_EQ(totalItems->findChild<QLabel*>(QStringLiteral("dashboard-metric-figure"))->text(), QStringLiteral("0"));
    EXPECT_NE(dashboard->findChild<QWidget*>(QStringLiteral("dashboard-insights")), nullptr);
    auto* questions = dashboard->libraryProfileWizard();
    EXPECT_EQ(questions->state().step(), 0);
    questions->chooseAnswer("public");
    questions->pressContinue();
    ASSERT_TRUE(processEventsUntil([&] { return questions->state().step() == 1 && !questions->state().isSaving(); }))
        << snack().toStdString();
    QPointer<LibraryProfileWizardDialog> open(questions);
    questions->pressSkip();
    ASSERT_TRUE(processEventsUntil([&] { return !open || !open->isVisible(); }));
    const auto stored = store->withConnection(
        [](sqlite::Connection& db) { return db.queryOne("SELECT library_dna_json FROM tenants LIMIT 1"); });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(nlohmann::json::parse((*stored)["library_dna_json"].get<std::string>())["status"], "skipped");

    // Logout leads back to the login screen; the next sign-in does not ask the questions again.
    const auto logout = [&] {
        auto* header = qobject_cast<DashboardScreen*>(stack->currentWidget())->header();
        header->fillProfileMenu();
        for (QAction* action : header->profileMenu()->actions()) {
            if (action->data() == QStringLiteral("logout")) action->trigger();
        }
        return processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("loginScreen"); });
    };
    ASSERT_TRUE(logout());
    login = qobject_cast<LoginScreen*>(stack->currentWidget());
    ASSERT_NE(login, nullptr);
    login->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
    login->passwordField()->setText(QStringLiteral("secret1"));
    login->passwordField()->setFocus();
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("dashboard"); }));
    dashboard = qobject_cast<DashboardScreen*>(stack->currentWidget());
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextLoaded(); }));
    QThreadPool::globalInstance()->waitForDone();
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(dashboard->libraryProfileWizard(), nullptr);
    ASSERT_TRUE(logout());
}

// A new library set up in Arabic: the language chosen on the wizard's first page turns every later
// page to Arabic, right to left; after signing in the librarian opens the reading room they set
// up, books a seat and reads the slot start first.
TEST_F(SetupWizardRoad, ArabicSetupThenASeatIsBookedAndItsSlotReadsFromStartToEnd) {
    // The application applies a chosen language this way (theme with its direction, then texts).
    const auto applyLanguageAsTheApplicationDoes = [&] {
        AppTheme::apply(*qApp, config->themeMode(), config->language());
        LocalizationScope::setLanguage(config->language());
    };
    QTest::mouseClick(find<QWidget>("language_option_ar"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return settled() && config->language() == "ar"; }));
    applyLanguageAsTheApplicationDoes();
    processEventsFor(20);
    EXPECT_EQ(wizard->layoutDirection(), Qt::RightToLeft);

    // What the librarian types, the languages' own names, the recovery key and the zone's
    // international name are data; the currency reads by its Arabic name beside its code.
    const std::set<QString> data{QStringLiteral("English"), QStringLiteral("UTC (GMT+00:00)"),
                                 QStringLiteral("دولار أمريكي (USD)"), QStringLiteral("Rahim Uddin"), QStringLiteral("Head Librarian"),
                                 QStringLiteral("rahim@city-lib.org"), QStringLiteral("City Library"),
                                 QStringLiteral("base64:road-key"),
                                 QString::fromStdString((_folder.root() / "Backups").string())};
    // Every readable text of the wizard that still holds an English word.
    const auto englishLeftOn = [&](const char* step) {
        const std::set<QString> shown = readableTexts(*wizard);
        const auto left = textsLeftOver(shown, shown, data);
        EXPECT_TRUE(left.empty()) << step << ": " << QStringList(left.begin(), left.end()).join(QStringLiteral(" | ")).toStdString();
    };
    englishLeftOn("language");
    pressContinue(1);
    englishLeftOn("theme");
    pressContinue(2);
    englishLeftOn("mode");
    pressContinue(3);
    type("name_field", QStringLiteral("Rahim Uddin"));
    type("designation_field", QStringLiteral("Head Librarian"));
    type("phone_field", QStringLiteral("+880 (17) 1234-5678"));
    type("email_field", QStringLiteral("rahim@city-lib.org"));
    englishLeftOn("administrator");
    pressContinue(4);
    type("lib_name_field", QStringLiteral("City Library"));
    englishLeftOn("organization");
    pressContinue(5);
    QTest::mouseClick(find<QLineEdit>("backup_location_field"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return settled() && config->backupLocation().has_value(); }));
    englishLeftOn("settings");
    pressContinue(6);
    type("password_field", QStringLiteral("secret1"));
    type("confirm_password_field", QStringLiteral("secret1"));
    englishLeftOn("password");
    pressContinue(7);
    ASSERT_EQ(wizard->currentStep(), SetupStep::Completion);
    EXPECT_TRUE(config->isSetupComplete());
    englishLeftOn("completion");

    QTest::mouseClick(find<QPushButton>("finish_setup_button"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("loginScreen"); }));
    auto* login = qobject_cast<LoginScreen*>(stack->currentWidget());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->layoutDirection(), Qt::RightToLeft);
    login->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
    login->passwordField()->setText(QStringLiteral("secret1"));
    login->passwordField()->setFocus();
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("dashboard"); }))
        << snack().toStdString();
    auto* dashboard = qobject_cast<DashboardScreen*>(stack->currentWidget());
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextLoaded(); }));
    if (auto* questions = dashboard->libraryProfileWizard()) questions->pressSkip();
    processEventsFor(20);

    // The room the librarian sets up and a member with a card, in the library the wizard made.
    const auto main = store->withConnection(
        [](sqlite::Connection& db) { return db.queryOne("SELECT id, tenant_id FROM libraries ORDER BY created_at LIMIT 1"); });
    ASSERT_TRUE(main.has_value());
    const std::string tenant = (*main)["tenant_id"].get<std::string>();
    const std::string library = (*main)["id"].get<std::string>();
    store->withConnection([&](sqlite::Connection& db) {
        db.execute("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
                   "library_card_number, created_at, updated_at) VALUES ('m-1', ?, 'user-m-1', 'type-1', '', "
                   "'Karim Ahmed', 'active', 'CARD-1', 'x', 'x')",
                   {tenant});
        db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('m-1-main', ?, 'm-1', ?)",
                   {tenant, library});
    });
    const auto room = store->readingRooms().saveReadingRoomData(
        tenant, library, {{"name", "Main Hall"}, {"opens_at", "00:00"}, {"closes_at", "23:59"}, {"reservation_mode", "seat"}});
    store->readingRooms().saveReadingRoomTableData(tenant, library, {{"room_id", room["id"]}, {"identifier", "T1"}, {"seat_count", 2}});

    dashboard->openWorkspacePage(NavigationTarget{.page = "ReadingRoomPage", .view = "reservations", .sections = {}},
                                 QStringLiteral("Reading Room"));
    auto* page = qobject_cast<ReadingRoomPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    const auto settlePage = [&] {
        processEventsFor(20);
        return processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page->isLoading() && !page->isBusy() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }, 15000);
    };
    ASSERT_TRUE(settlePage()) << page->errorText().value_or("");
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    QString slotText;
    ASSERT_TRUE(bookTomorrowsFirstReadingRoomSlot(*page, QStringLiteral("CARD-1"), &slotText));
    ASSERT_TRUE(settlePage());
    EXPECT_EQ(page->messageText().value_or(""), "تم إنشاء حجز قاعة المطالعة.") << page->errorText().value_or("");
    ASSERT_EQ(page->reservations().size(), 1u);

    // The slot "HH:MM–HH:MM" is drawn start first, reading left to right, on the Arabic page (the
    // second characters are compared: the cursor before a run's first one stands where the
    // directions meet).
    const qsizetype dash = slotText.indexOf(QChar(0x2013));
    ASSERT_GT(dash, 4) << slotText.toStdString();
    const std::vector<qreal> positions = rightToLeftCursorPositions(slotText);
    EXPECT_LT(positions[static_cast<std::size_t>(dash - 4)], positions[static_cast<std::size_t>(dash + 2)])
        << slotText.toStdString();

    QApplication::setLayoutDirection(Qt::LeftToRight);
    AppTheme::apply(*qApp, config->themeMode(), "en");
    LocalizationScope::setLanguage("en");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
