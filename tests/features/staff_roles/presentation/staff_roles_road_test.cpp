#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/security_service.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu.h"
#include "features/auth/domain/login_session_context.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/staff_roles/presentation/staff_roles_page.h"
#include "features/staff_roles/presentation/staff_roles_page_form.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"
#include "features/staff_roles/presentation/staff_roles_page_tiles.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

StaffRoleFormDialog* activeRoleForm() {
    return qobject_cast<StaffRoleFormDialog*>(QApplication::activeModalWidget());
}

// A librarian's road over the real local store: the administrator adds the role "Desk assistant"
// with the desk's circulation and menu keys on the staff roles page, edits and deletes roles there;
// a staff member given the role signs in and the sidebar offers the circulation desk, not the
// settings.
class StaffRolesRoad : public testing::StaffStoreTest {
protected:
    void SetUp() override {
        SecurityService::configureKeys(
            {[] { return std::string("staff-roles-road-salt"); }, [] { return std::string(64, 'd'); }});
        addLibrary("lib-1", "local-organization", "Main", "2024-01-01T00:00:00.000Z", 1);
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setActiveLibraryId(std::string("lib-1"));
        config->setSessionUser({.userId = "admin-uuid", .email = "admin@example.org", .role = "admin"});
        StaffRolesPageServices services;
        services.library = [this] { return library; };
        services.staffRoles = [this] { return roles; };
        services.confirmDelete = [](QWidget*, const StaffRole&) { return true; };
        page = std::make_unique<StaffRolesPage>(*config, [] {}, services);
        page->resize(1280, 820);
        page->show();
    }
    void TearDown() override {
        if (StaffRoleFormDialog* form = activeRoleForm()) form->reject();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
        SecurityService::configureKeys({});
    }
    int rowOf(const std::string& name) const {
        const auto& listed = page->roles();
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const StaffRole& r) { return r.name == name; });
        return found == listed.end() ? -1 : static_cast<int>(found - listed.begin());
    }
    // Runs the row menu's entry `index` of the role's row.
    void choose(int row, std::size_t index) {
        TableActionMenu* menu = TableActionMenu::fromWidget(page->cellWidget(row, 4));
        ASSERT_NE(menu, nullptr);
        ASSERT_GT(menu->items().size(), index);
        const auto& item = menu->items()[index];
        ASSERT_TRUE(item && item->enabled);
        item->onSelected();
    }
    // Opens the form with `open`, lets `fill` work in it and waits for it to close.
    void inForm(const std::function<void()>& open, const std::function<void(StaffRoleFormDialog&)>& fill) {
        bool drove = false;
        QTimer::singleShot(0, [&] {
            StaffRoleFormDialog* form = activeRoleForm();
            ASSERT_NE(form, nullptr);
            fill(*form);
            ASSERT_TRUE(form->saveButton()->isEnabled());
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            drove = true;
            QPointer<StaffRoleFormDialog> guard(form);
            QTimer::singleShot(30000, [guard] {
                if (guard) guard->reject();
            });
        });
        open();
        ASSERT_TRUE(drove);
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    std::shared_ptr<SqliteStaffRoleService> roles = std::make_shared<SqliteStaffRoleService>(store());
    std::unique_ptr<StaffRolesPage> page;
};

TEST_F(StaffRolesRoad, ADeskAssistantRoleIsAddedEditedGivenToStaffAndDeleted) {
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && page->roles().size() >= 2; }));
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->roles()[0].name, "Admin");
    ASSERT_NE(page->addButton(), nullptr);

    // "Add Role": the name, the circulation section less the override, and the dashboard; the
    // section ticks its own menu key and says so.
    inForm([&] { page->addButton()->click(); },
           [](StaffRoleFormDialog& form) {
               QTest::keyClicks(form.nameField(), QStringLiteral("Desk assistant"));
               QTest::mouseClick(form.groupCard("circulation")->sectionButton(), Qt::LeftButton);
               auto* note = form.findChild<QLabel*>(QStringLiteral("staff-role-menu-note"));
               ASSERT_NE(note, nullptr);
               EXPECT_FALSE(note->isHidden());
               EXPECT_TRUE(note->text().contains(QStringLiteral("View Circulation Manager Menu")));
               QTest::mouseClick(form.tile("circulation.override"), Qt::LeftButton);
               QTest::mouseClick(form.tile("menu.dashboard.view"), Qt::LeftButton);
           });
    const int added = rowOf("Desk assistant");
    ASSERT_GE(added, 0);
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Staff role created successfully."));
    const StaffRole desk = page->roles()[static_cast<std::size_t>(added)];
    EXPECT_EQ(desk.permissions.size(), 9u);
    EXPECT_EQ(std::count(desk.permissions.begin(), desk.permissions.end(), "circulation.override"), 0);

    // Edit it from its row: a description; the store keeps it.
    inForm([&] { choose(added, 1); },
           [](StaffRoleFormDialog& form) {
               EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Role"));
               form.descriptionField()->setPlainText(QStringLiteral("Lends and returns at the front desk"));
           });
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Staff role updated successfully."));
    const auto stored = roles->getStaffRoles("local-organization").roles;
    const auto again = std::find_if(stored.begin(), stored.end(), [&](const StaffRole& r) { return r.id == desk.id; });
    ASSERT_NE(again, stored.end());
    EXPECT_EQ(again->description, std::optional<std::string>("Lends and returns at the front desk"));
    EXPECT_EQ(again->permissions, desk.permissions);

    // A staff member with the role signs in: the sidebar offers the desk and not the settings.
    SqliteStaffAccountService accounts(store(), [](const std::filesystem::path&) { return true; });
    StaffAccountDraft staff;
    staff.tenantId = "local-organization";
    staff.staffRoleId = desk.id;
    staff.name = "Dana Desk";
    staff.email = "dana@example.org";
    staff.status = "active";
    staff.libraryIds = {"lib-1"};
    accounts.createStaffAccount(staff, "desk1234");
    testing::FakeCloudApi otp;
    SqliteAuthService auth(store(), otp.client(), "product-code-setting");
    const auto signedIn = auth.login("dana@example.org", "desk1234");
    ASSERT_TRUE(signedIn.success) << signedIn.message.value_or("");
    AppConfig staffConfig(fakes.dependencies());
    staffConfig.initialize();
    hydrateLocalLoginContext(staffConfig, *library, *signedIn.data);
    NavigationInputs inputs = NavigationInputs::of(staffConfig);
    inputs.expanded.fill(true);
    const auto sidebar = buildNavigationCatalogue(inputs, LocalizationScope::current());
    const auto offers = [&](const std::string& page, const std::string& view) {
        return std::any_of(sidebar.all.begin(), sidebar.all.end(), [&](const NavigationRow& row) {
            return row.target && row.target->page == page && (view.empty() || row.target->view == view);
        });
    };
    EXPECT_TRUE(offers("CirculationManagerPage", "desk"));
    EXPECT_FALSE(offers("OrganizationSettingsPage", ""));
    EXPECT_FALSE(offers("StaffRolesPage", ""));
    EXPECT_FALSE(std::any_of(sidebar.all.begin(), sidebar.all.end(), [](const NavigationRow& row) {
        return row.group == NavigationGroup::Settings;
    }));

    // Delete the role from its row; the built-in roles stay.
    page->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isRefreshing(); }));
    inForm([&] { page->addButton()->click(); },
           [](StaffRoleFormDialog& form) {
               QTest::keyClicks(form.nameField(), QStringLiteral("Temporary"));
               QTest::mouseClick(form.tile("members.view"), Qt::LeftButton);
           });
    const int temporary = rowOf("Temporary");
    ASSERT_GE(temporary, 0);
    choose(temporary, 2);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Staff role deleted successfully."));
    EXPECT_EQ(rowOf("Temporary"), -1);
    EXPECT_EQ(rowOf("Admin"), 0);
    EXPECT_GE(rowOf("Desk assistant"), 0);
    page->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isRefreshing(); }));
    EXPECT_EQ(rowOf("Temporary"), -1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
