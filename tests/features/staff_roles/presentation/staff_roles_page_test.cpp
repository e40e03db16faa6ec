#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "core/config/app_config.h"
#include "core/services/interfaces/staff_role_service.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/staff_roles/presentation/staff_roles_page.h"
#include "features/staff_roles/presentation/staff_roles_page_form.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"
#include "features/staff_roles/presentation/staff_roles_page_tiles.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class FakeStaffRoles final : public StaffRoleService {
public:
    std::mutex mutex;
    std::vector<StaffRole> roles;
    std::vector<StaffRolePermissionGroup> groups;
    bool failLoads = false;
    std::optional<std::string> deleteFailure;
    std::vector<std::string> deleted;
    std::vector<StaffRoleDraft> saved;
    std::atomic<int> loads{0};
    // The next load reads the list, then waits at the gate before it answers.
    std::atomic<bool> holdNextLoad{false};
    testing::Gate loadGate;
    testing::Gate deleteGate;

    StaffRoleListResult getStaffRoles(const std::string&) override {
        StaffRoleListResult answer;
        {
            std::lock_guard lock(mutex);
            if (failLoads) throw std::runtime_error("Database error: disk I/O");
            answer = {roles, groups};
        }
        ++loads;
        if (holdNextLoad.exchange(false)) loadGate.pass();
        return answer;
    }
    StaffRole createStaffRole(const StaffRoleDraft& draft) override {
        std::lock_guard lock(mutex);
        saved.push_back(draft);
        StaffRole role;
        role.id = "new-" + std::to_string(saved.size());
        role.tenantId = draft.tenantId;
        role.name = draft.name;
        role.description = draft.description;
        role.permissions = draft.permissions;
        role.isActive = draft.isActive;
        return role;
    }
    StaffRole updateStaffRole(const std::string& id, const StaffRoleDraft& draft) override {
        std::lock_guard lock(mutex);
        saved.push_back(draft);
        StaffRole role;
        role.id = id;
        role.name = draft.name;
        role.description = draft.description;
        role.permissions = draft.permissions;
        return role;
    }
    void deleteStaffRole(const std::string& id) override {
        deleteGate.pass();
        std::lock_guard lock(mutex);
        if (deleteFailure) throw std::runtime_error(*deleteFailure);
        deleted.push_back(id);
    }
};

StaffRole pageRole(const std::string& id, const std::string& name, bool isProtected = false,
                   std::optional<std::string> description = std::nullopt) {
    StaffRole role;
    role.id = id;
    role.tenantId = "local-organization";
    role.name = name;
    role.description = std::move(description);
    role.isProtected = isProtected;
    return role;
}

std::optional<TableActionItem> entry(const TableActionItems& items, std::size_t index) {
    return index < items.size() ? items[index] : std::nullopt;
}

// The open role form, if any.
StaffRoleFormDialog* openForm() { return qobject_cast<StaffRoleFormDialog*>(QApplication::activeModalWidget()); }

class StaffRolesPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        signIn("admin", {});
        library->tenants = {Tenant{"local-organization", "School", std::nullopt}};
        Library main;
        main.id = "lib-1";
        main.name = "Main";
        library->libraries = {main};
        services.library = [this] { return library; };
        services.staffRoles = [this] { return roles; };
        services.confirmDelete = [this](QWidget*, const StaffRole& role) {
            asked.push_back(role.id);
            return confirm;
        };
        services.showAudit = [this](QWidget*, const std::string& tenant, const StaffRole&, const QString& title) {
            audits.push_back(tenant + "|" + title.toStdString());
        };
    }
    void TearDown() override {
        roles->loadGate.open();
        roles->deleteGate.open();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }
    void signIn(const std::string& role, std::vector<std::string> permissions) {
        config->setSessionUser({.userId = "7", .name = "Staff", .role = role, .permissions = std::move(permissions)});
    }
    StaffRolesPage& openPage(int width = 1200) {
        page = std::make_unique<StaffRolesPage>(*config, [] {}, services);
        page->resize(width, 800);
        page->show();
        settle();
        return *page;
    }
    // Waits out the first load and the reload the workspace header may cause by settling the
    // active library.
    void settle() {
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && page->workspaceHeader()->isContextLoaded(); }));
        // A reload the header's library caused starts after the next frame.
        testing::processEventsFor(50);
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && !page->isRefreshing(); }));
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
    }
    QString cellText(int row, int column) {
        QWidget* cell = page->cellWidget(row, column);
        if (!cell) return {};
        QStringList texts;
        for (QLabel* label : cell->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
        return texts.join(QStringLiteral(" / "));
    }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<FakeStaffRoles> roles = std::make_shared<FakeStaffRoles>();
    StaffRolesPageServices services;
    std::unique_ptr<StaffRolesPage> page;
    std::vector<std::string> asked;
    std::vector<std::string> audits;
    bool confirm = true;
};

TEST_F(StaffRolesPageTest, AFailedFirstLoadShowsTheErrorAboveTheEmptyTableAndStillOffersAddRole) {
    roles->failLoads = true;
    openPage();
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Unable to load staff roles."));
    EXPECT_TRUE(page->statusCard()->showsError());
    ASSERT_NE(page->table(), nullptr);
    EXPECT_TRUE(page->table()->showsEmptyState());
    auto* empty = page->table()->findChild<QLabel*>(QStringLiteral("catalogue-table-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No staff roles are available yet."));
    EXPECT_LT(page->statusCard()->mapTo(page.get(), QPoint()).y(), page->table()->mapTo(page.get(), QPoint()).y());
    ASSERT_NE(page->addButton(), nullptr);
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("0"));

    // The form then offers no groups; closing the status card clears the error.
    std::size_t offered = 99;
    QTimer::singleShot(0, [&] {
        if (StaffRoleFormDialog* form = openForm()) {
            offered = form->groupCards().size();
            form->reject();
        }
    });
    page->addButton()->click();
    EXPECT_EQ(offered, 0u);
    page->statusCard()->closeButton()->click();
    EXPECT_TRUE(page->statusCard()->isHidden());
}

TEST_F(StaffRolesPageTest, BuiltInRolesComeFirstAndOnlyOfferTheirHistory) {
    auto custom = pageRole("r2", "Circulation desk", false, std::string("  Lends at the desk "));
    custom.permissions = {"circulation.issue", "retired.key"};
    auto blank = pageRole("r3", "Archive", false, std::string("   "));
    blank.isActive = false;
    roles->roles = {custom, pageRole("admin", "Admin", true, std::string("Full access")), blank};
    roles->groups = {{"circulation", "Lending", {{"circulation.issue", "Lend", std::nullopt}}}};
    openPage();
    ASSERT_EQ(page->roles().size(), 3u);
    EXPECT_EQ(page->roles()[0].id, "admin");
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("3"));
    // The groups are worded by key.
    ASSERT_EQ(page->groups().size(), 1u);
    EXPECT_EQ(page->groups()[0].label, "Circulation Manager");
    EXPECT_EQ(page->groups()[0].permissions[0].label, "Issue Items");

    EXPECT_EQ(cellText(0, 0), QStringLiteral("Admin / Built-in role"));
    const auto builtIn = page->actionsFor(page->roles()[0]);
    ASSERT_EQ(builtIn.size(), 3u);
    EXPECT_EQ(entry(builtIn, 0)->label, QStringLiteral("View history"));
    EXPECT_TRUE(entry(builtIn, 0)->enabled);
    for (std::size_t index : {1u, 2u}) {
        EXPECT_EQ(entry(builtIn, index)->label, QStringLiteral("Built-in roles cannot be changed."));
        EXPECT_FALSE(entry(builtIn, index)->enabled);
    }
    EXPECT_TRUE(entry(builtIn, 2)->destructive);

    // Names sort the custom roles; the description shows as stored, or "N/A" when blank; the count
    // holds keys that no group lists.
    EXPECT_EQ(cellText(1, 0), QStringLiteral("Archive"));
    EXPECT_EQ(cellText(1, 1), QStringLiteral("N/A"));
    EXPECT_EQ(cellText(1, 3), QStringLiteral("Inactive"));
    EXPECT_EQ(cellText(2, 1), QStringLiteral("  Lends at the desk "));
    EXPECT_EQ(cellText(2, 2), QStringLiteral("2"));
    EXPECT_EQ(cellText(2, 3), QStringLiteral("Active"));
    const auto customActions = page->actionsFor(page->roles()[2]);
    EXPECT_EQ(entry(customActions, 1)->label, QStringLiteral("Edit"));
    EXPECT_TRUE(entry(customActions, 1)->enabled);
    EXPECT_EQ(entry(customActions, 2)->label, QStringLiteral("Delete"));

    entry(builtIn, 0)->onSelected();
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0], "local-organization|Audit History: Admin");
}

TEST_F(StaffRolesPageTest, WithoutTheKeysThereIsNoAddRoleAndTheEntriesAreDisabled) {
    signIn("librarian", {"staff_roles.view"});
    roles->roles = {pageRole("r2", "Desk")};
    openPage();
    EXPECT_EQ(page->addButton(), nullptr);
    const auto items = page->actionsFor(page->roles()[0]);
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items) {
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->enabled) << item->label.toStdString();
    }
    // Nothing opens without the key, whatever calls it.
    page->saveRole(page->roles()[0]);
    page->deleteRole(page->roles()[0]);
    page->showAuditHistory(page->roles()[0]);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(audits.empty());

    signIn("librarian", {"staff_roles.update", "audit_logs.view"});
    const auto some = page->actionsFor(page->roles()[0]);
    EXPECT_TRUE(entry(some, 0)->enabled);
    EXPECT_TRUE(entry(some, 1)->enabled);
    EXPECT_FALSE(entry(some, 2)->enabled);
}

TEST_F(StaffRolesPageTest, ARoleSavedAfterAReloadDroppedItIsAppendedAndSorted) {
    roles->roles = {pageRole("admin", "Admin", true), pageRole("r2", "Zines"), pageRole("r3", "Binding")};
    openPage();
    const StaffRole edited = page->roles()[2];
    ASSERT_EQ(edited.id, "r2");
    bool drove = false;
    QTimer::singleShot(0, [&] {
        StaffRoleFormDialog* form = openForm();
        ASSERT_NE(form, nullptr);
        // Meanwhile the list is read again without the role.
        {
            std::lock_guard lock(roles->mutex);
            roles->roles = {pageRole("admin", "Admin", true), pageRole("r3", "Binding")};
        }
        page->load(false);
        ASSERT_TRUE(processEventsUntil([&] { return page->roles().size() == 2; }));
        form->nameField()->setText(QStringLiteral("Accessions"));
        form->submit();
        drove = true;
    });
    page->saveRole(edited);
    ASSERT_TRUE(drove);
    ASSERT_EQ(page->roles().size(), 3u);
    EXPECT_EQ(page->roles()[1].id, "r2");
    EXPECT_EQ(page->roles()[1].name, "Accessions");
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Staff role updated successfully."));
    ASSERT_EQ(roles->saved.size(), 1u);
    EXPECT_EQ(roles->saved[0].tenantId, "local-organization");
    EXPECT_EQ(roles->saved[0].name, "Accessions");
}

TEST_F(StaffRolesPageTest, AddingARoleSendsTheFormsValuesAndListsTheNewRole) {
    roles->roles = {pageRole("admin", "Admin", true)};
    openPage();
    QTimer::singleShot(0, [&] {
        StaffRoleFormDialog* form = openForm();
        ASSERT_NE(form, nullptr);
        form->nameField()->setText(QStringLiteral("  Desk assistant "));
        form->tile("circulation.issue")->click();
        form->tile("menu.dashboard.view")->click();
        form->submit();
    });
    page->addButton()->click();
    ASSERT_EQ(roles->saved.size(), 1u);
    EXPECT_EQ(roles->saved[0].name, "Desk assistant");
    EXPECT_EQ(roles->saved[0].description, std::optional<std::string>(""));
    // The circulation right brought the section's menu key with it.
    EXPECT_EQ(roles->saved[0].permissions, (std::vector<std::string>{"circulation.issue", "menu.circulation_manager.view",
                                                                      "menu.dashboard.view"}));
    EXPECT_TRUE(roles->saved[0].isActive);
    ASSERT_EQ(page->roles().size(), 2u);
    EXPECT_EQ(page->roles()[1].name, "Desk assistant");
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Staff role created successfully."));
}

TEST_F(StaffRolesPageTest, DeletingAsksThenRemovesTheRowOrShowsTheFailure) {
    roles->roles = {pageRole("admin", "Admin", true), pageRole("r2", "Desk"), pageRole("r3", "Zines")};
    openPage();
    confirm = false;
    page->deleteRole(page->roles()[1]);
    EXPECT_EQ(asked, (std::vector<std::string>{"r2"}));
    EXPECT_TRUE(roles->deleted.empty());

    confirm = true;
    roles->deleteGate.close();
    page->deleteRole(page->roles()[1]);
    ASSERT_TRUE(page->isBusy());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    EXPECT_FALSE(page->addButton()->isEnabled());
    EXPECT_FALSE(entry(page->actionsFor(page->roles()[2]), 0)->enabled);
    // A change of active library while the delete runs does not reload.
    const int loadsBefore = roles->loads;
    config->setActiveLibraryId(std::string("lib-2"));
    testing::processEventsFor(50);
    EXPECT_EQ(roles->loads, loadsBefore);
    roles->deleteGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(roles->deleted, (std::vector<std::string>{"r2"}));
    ASSERT_EQ(page->roles().size(), 2u);
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Staff role deleted successfully."));
    EXPECT_FALSE(page->statusCard()->showsError());

    roles->deleteFailure = "  Built-in roles cannot be deleted.  ";
    page->deleteRole(page->roles()[1]);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy() && page->statusCard()->showsError(); }));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Built-in roles cannot be deleted."));
    EXPECT_EQ(page->roles().size(), 2u);

    // The next change of the state picks the new library up.
    config->setActiveLibraryId(std::string("lib-3"));
    ASSERT_TRUE(processEventsUntil([&] { return roles->loads > loadsBefore; }));
}

TEST_F(StaffRolesPageTest, TheSupportLogFollowsTheLoadTheSaveAndTheDelete) {
    testing::SupportLogRecording log;
    roles->roles = {pageRole("admin", "Admin", true), pageRole("r2", "Desk")};
    openPage();
    QTimer::singleShot(0, [&] {
        if (StaffRoleFormDialog* form = openForm()) {
            form->nameField()->setText(QStringLiteral("Binding"));
            form->tile("members.view")->click();
            form->submit();
        }
    });
    page->addButton()->click();
    roles->deleteFailure = "Staff role not found.";
    page->deleteRole(page->roles()[1]);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    const std::string text = log.text();
    for (const char* line : {"StaffRolesPage: ACTION load | showLoading=true",
                             "StaffRolesPage: load SUCCESS tenant=local-organization roles=2",
                             "StaffRolesPage: ACTION createRole | tenant=local-organization; role=new",
                             "StaffRolesPage: createRole SUCCESS id=new-1",
                             "StaffRolesPage: ACTION deleteRole | role=new-1",
                             "StaffRolesPage: ERROR deleteRole | role=new-1 | Staff role not found."}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

TEST_F(StaffRolesPageTest, OnlyTheNewestLoadApplies) {
    roles->roles = {pageRole("admin", "Admin", true)};
    openPage();
    // An older load that read one role answers after a newer one that read two.
    const int before = roles->loads;
    roles->loadGate.close();
    roles->holdNextLoad = true;
    page->load(false);
    ASSERT_TRUE(processEventsUntil([&] { return roles->loads == before + 1; }));
    {
        std::lock_guard lock(roles->mutex);
        roles->roles = {pageRole("admin", "Admin", true), pageRole("r9", "Newest")};
    }
    page->refresh();
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !page->isRefreshing(); }));
    EXPECT_EQ(page->roles().size(), 2u);
    roles->loadGate.open();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(30);
    EXPECT_EQ(page->roles().size(), 2u);
    EXPECT_TRUE(page->refreshButton()->isEnabled());
}

TEST_F(StaffRolesPageTest, NarrowPagesShowOneCardPerRoleInArabic) {
    LocalizationScope::setLanguage("ar");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    auto role = pageRole("r2", "Desk");
    role.permissions = {"a.b", "c.d"};
    roles->roles = {role};
    openPage(560);
    EXPECT_TRUE(page->showsCards());
    auto* card = page->findChild<QWidget*>(QStringLiteral("staff-role-card"));
    ASSERT_NE(card, nullptr);
    auto* metric = card->findChild<QWidget*>(QStringLiteral("staff-role-metric"));
    ASSERT_NE(metric, nullptr);
    EXPECT_EQ(metric->findChild<QLabel*>()->text(), QStringLiteral("الصلاحيات: 2"));
    page->resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->showsCards());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
