#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_dashboard_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_navigation_count_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/security_service.h"
#include "core/services/staff_role_permission_catalog.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/login_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/profile_edit_page.h"
#include "features/dashboard/presentation/shell_header.h"
#include "features/staff_accounts/presentation/staff_access_gate_screen.h"
#include "support/app_config_fakes.h"
#include "support/local_dashboard_road.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsFor;
using testing::processEventsUntil;

void typeOver(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A new staff member over the real local store: the administrator has made the account with a
// temporary password; the staff member signs in on the sign-in screen, chooses an own password,
// reaches the dashboard, fills the profile, which the header then shows as their own, and signs
// out from the profile menu back to the sign-in screen.
class StaffProfileRoad : public testing::StaffStoreTest {
protected:
    StaffProfileRoad() {
        SecurityService::configureKeys({[] { return std::string("profile-road-salt"); },
                                        [] { return std::string(64, 'p'); }});
        addLibrary("lib-1", "local-organization", "Main", "2024-01-01T00:00:00.000Z", 1);
        auto keys = StaffRolePermissionCatalog::librarianPermissionKeys();
        keys.push_back("menu.dashboard.view");
        const std::string role =
            SqliteStaffRoleService(store()).createStaffRole({"local-organization", "Front Desk", std::nullopt, keys}).id;
        StaffAccountDraft draft;
        draft.tenantId = "local-organization";
        draft.staffRoleId = role;
        draft.name = "Nadia Islam";
        draft.email = "nadia@city-lib.org";
        draft.status = "active";
        draft.libraryIds = {"lib-1"};
        SqliteStaffAccountService(store(), [](const std::filesystem::path&) { return true; })
            .createStaffAccount(draft, "temp1234");
    }
    void SetUp() override {
        AppConfigDependencies d = fakes.dependencies();
        SqliteDatabase* db = &store();
        d.setLocalActor = [db](const SessionActor& actor) {
            std::optional<std::vector<std::string>> permissions;
            if (!actor.hasFullAccess) permissions = actor.permissions;
            db->setCurrentActorContext(actor.hasFullAccess, actor.libraryIds, actor.userId, std::move(permissions));
        };
        config = std::make_unique<AppConfig>(std::move(d));
        config->initialize();
        config->setTenantId(std::string("local-organization"));
        config->setActiveLibraryId(std::string("lib-1"));
        // Nobody is signed in yet.
        store().setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});

        auth = std::make_shared<SqliteAuthService>(store(), nullptr);
        options.library = [db] { return std::make_shared<SqliteLibraryService>(*db); };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        options.navigationCounts = [db] { return std::make_shared<SqliteNavigationCountService>(*db); };
        options.dashboard = [db] {
            return std::make_shared<SqliteDashboardService>(*db, nullptr, nullptr, nullptr, [] { return std::string(); });
        };
        options.inbox = [] {
            DashboardInboxPort port;
            port.loadItems = [](const std::string&) { return std::vector<DashboardNotificationItem>{}; };
            port.loadLastSeen = [](const std::string&) { return std::optional<SystemTime>(); };
            port.markSeen = [](const std::string&, SystemTime) {};
            return port;
        };
        options.clearActor = [db] { db->setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{}); };
        options.profile.chooseImageFile = [](QWidget*) { return QString(); };

        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::login), [this, db]() -> QWidget* {
            LoginScreenOptions login;
            login.auth = [this] { return auth; };
            login.library = [db] { return std::make_shared<SqliteLibraryService>(*db); };
            return new LoginScreen(*config, login);
        });
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard),
                        [this]() -> QWidget* { return new DashboardScreen(*config, options); });
        stack->resize(1280, 800);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
        config.reset();
        SecurityService::configureKeys({});
    }

    LoginScreen* loginScreen() const { return qobject_cast<LoginScreen*>(stack->currentWidget()); }
    DashboardScreen* dashboardScreen() const { return qobject_cast<DashboardScreen*>(stack->currentWidget()); }
    QString snack() const {
        const SnackBar* bar = SnackBar::current(stack.get());
        return bar ? bar->text() : QString();
    }
    static QStringList profileMenuTexts(ShellHeader* header) {
        header->fillProfileMenu();
        QStringList texts;
        if (auto* summary = header->profileMenu()->findChild<QWidget*>(QStringLiteral("profile-summary"))) {
            for (auto* label : summary->findChildren<QLabel*>()) texts << label->text();
        }
        return texts;
    }
    static QAction* menuAction(QMenu* menu, const char* name) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String(name)) return action;
        }
        return nullptr;
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<SqliteAuthService> auth;
    testing::ForgetfulPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
};

}  // namespace

TEST_F(StaffProfileRoad, ANewStaffMemberSignsInFillsTheProfileAndSignsOut) {
    // Sign-in with the temporary password asks for an own one first.
    stack->show();
    stack->showRoute(QString::fromLatin1(AppRoutes::login));
    ASSERT_NE(loginScreen(), nullptr);
    QThreadPool::globalInstance()->waitForDone();
    processEventsFor(20);
    typeOver(loginScreen()->userIdField(), QStringLiteral("nadia@city-lib.org"));
    typeOver(loginScreen()->passwordField(), QStringLiteral("temp1234"));
    QTest::keyClick(loginScreen()->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([this] { return loginScreen() == nullptr; })) << snack().toStdString();
    auto* change = qobject_cast<ForcePasswordChangeScreen*>(stack->currentWidget());
    ASSERT_NE(change, nullptr);
    typeOver(change->newPasswordField(), QStringLiteral("mine5678"));
    typeOver(change->confirmPasswordField(), QStringLiteral("mine5678"));
    QTest::mouseClick(change->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return dashboardScreen() != nullptr; }));
    DashboardScreen* dashboard = dashboardScreen();
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));
    EXPECT_EQ(config->sessionName(), "Nadia Islam");

    // The menu shows the staff member's own values: no designation yet, so the library's role.
    ShellHeader* header = dashboard->header();
    QStringList menu = profileMenuTexts(header);
    EXPECT_TRUE(menu.contains(QStringLiteral("Nadia Islam"))) << menu.join('|').toStdString();
    EXPECT_TRUE(menu.contains(QStringLiteral("Front Desk"))) << menu.join('|').toStdString();

    // The profile page opens on the staff member's own values and saves the new ones.
    QAction* edit = menuAction(header->profileMenu(), "profile-menu-edit");
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    auto* profile = dashboard->findChild<ProfileEditPage*>();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->isVisibleTo(dashboard));
    EXPECT_EQ(profile->nameField()->text(), "Nadia Islam");
    EXPECT_EQ(profile->values().designation, "");
    typeOver(profile->nameField(), QStringLiteral("Nadia Islam Roy"));
    auto* designation = profile->findChild<QLineEdit*>(QStringLiteral("profile-designation"));
    ASSERT_NE(designation, nullptr);
    typeOver(designation, QStringLiteral("Desk Librarian"));
    ASSERT_TRUE(profile->saveProfileButton()->isEnabled());
    QTest::mouseClick(profile->saveProfileButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !profile->isSavingProfile(); }));
    EXPECT_EQ(profile->profileStatus(), QStringLiteral("Profile updated successfully."));
    EXPECT_FALSE(profile->saveProfileButton()->isEnabled());
    EXPECT_EQ(config->sessionName(), "Nadia Islam Roy");
    EXPECT_EQ(config->sessionDesignation(), "Desk Librarian");
    // Stored on the staff member's own account, not the administrator's.
    const auto stored = row("SELECT u.name, u.designation FROM staff_accounts sa INNER JOIN users u ON u.id = sa.user_id "
                            "WHERE u.email = ?",
                            {"nadia@city-lib.org"});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["name"], "Nadia Islam Roy");
    EXPECT_EQ((*stored)["designation"], "Desk Librarian");

    menu = profileMenuTexts(header);
    EXPECT_TRUE(menu.contains(QStringLiteral("Nadia Islam Roy"))) << menu.join('|').toStdString();
    EXPECT_TRUE(menu.contains(QStringLiteral("Desk Librarian"))) << menu.join('|').toStdString();

    // Sign-out from the profile menu ends the session and the store's actor.
    QAction* logout = menuAction(header->profileMenu(), "profile-menu-logout");
    ASSERT_NE(logout, nullptr);
    logout->trigger();
    ASSERT_TRUE(processEventsUntil([this] { return loginScreen() != nullptr; }));
    EXPECT_FALSE(config->sessionUserId().has_value());
    EXPECT_FALSE(store().currentActorId().has_value());
    EXPECT_FALSE(store().currentActorHolds("library.view"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
