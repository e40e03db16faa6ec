#include <gtest/gtest.h>

#include <set>

#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/security_service.h"
#include "core/services/staff_role_permission_catalog.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::messageOf;

constexpr const char* kRefused = "The current staff role cannot perform this action.";

class SqliteStaffServicesTest : public testing::StaffStoreTest {
protected:
    SqliteStaffServicesTest() {
        SecurityService::configureKeys({[] { return std::string("staff-service-test-salt"); },
                                        [] { return std::string(64, 'c'); }});
        addLibrary("lib-1", "local-organization", "Main", "2024-01-01T00:00:00.000Z", 1);
        const auto listed = roles.getStaffRoles("");
        _adminRoleId = listed.roles[0].id;
        _librarianRoleId = listed.roles[1].id;
        _admin = accounts.createStaffAccount(draft("boss@example.org", _adminRoleId), "admin123").id;
        _librarian = accounts.createStaffAccount(draft("lib@example.org", _librarianRoleId), "libr1234").id;
    }
    ~SqliteStaffServicesTest() override { SecurityService::configureKeys({}); }

    StaffAccountDraft draft(const std::string& email, const std::string& roleId) {
        StaffAccountDraft d;
        d.tenantId = "local-organization";
        d.staffRoleId = roleId;
        d.name = "Staff " + email;
        d.email = email;
        d.status = "active";
        d.libraryIds = {"lib-1"};
        return d;
    }
    // The librarian signed in, with the librarian role's keys and any extra ones.
    void signInLibrarian(std::vector<std::string> extra = {}) {
        auto keys = StaffRolePermissionCatalog::librarianPermissionKeys();
        keys.insert(keys.end(), extra.begin(), extra.end());
        signInStaff(keys, {"lib-1"}, "lib@example.org");
    }

    SqliteStaffRoleService roles{store()};
    std::vector<std::string> deletedPictures;
    SqliteStaffAccountService accounts{store(), [this](const std::filesystem::path& path) {
                                           deletedPictures.push_back(path.string());
                                           return true;
                                       }};
    std::string _adminRoleId;
    std::string _librarianRoleId;
    std::string _admin;
    std::string _librarian;
};

TEST_F(SqliteStaffServicesTest, RolesKeepOnlySortedCatalogueKeysAndListWithEveryGroup) {
    const auto listed = roles.getStaffRoles("");
    ASSERT_GE(listed.roles.size(), 2u);
    EXPECT_EQ(listed.roles[0].name, "Admin");
    EXPECT_TRUE(listed.roles[0].isProtected);
    std::set<std::string> grouped;
    for (const auto& group : listed.permissionGroups) {
        for (const auto& permission : group.permissions) grouped.insert(permission.key);
    }
    for (const auto& key : StaffRolePermissionCatalog::allPermissionKeys()) EXPECT_TRUE(grouped.count(key)) << key;
    EXPECT_EQ(listed.permissionGroups[0].key, "organization");
    EXPECT_EQ(listed.permissionGroups[0].permissions[0].label, "View Organization Settings");

    const auto created = roles.createStaffRole(
        {"local-organization", "Desk", "Front desk", {" library.view", "library.view", "no.such.key", "calendar.update"}});
    EXPECT_EQ(created.permissions, (std::vector<std::string>{"calendar.update", "library.view"}));
    EXPECT_EQ(row("SELECT permissions FROM staff_roles WHERE id = ?", {created.id})->at("permissions"),
              R"(["calendar.update","library.view"])");

    exec("UPDATE staff_roles SET permissions = '  ' WHERE id = ?", {created.id});
    for (const auto& role : roles.getStaffRoles("").roles) {
        if (role.id == created.id) EXPECT_TRUE(role.permissions.empty());
    }
    // The account list reads the stored JSON list of keys, too.
    for (const auto& role : accounts.getStaffAccounts("").roles) {
        if (role.id == _librarianRoleId) EXPECT_EQ(role.permissions, StaffRolePermissionCatalog::librarianPermissionKeys());
    }
}

// A name another role of the organization holds is refused with a sentence, on create and on rename,
// and nothing is written.
TEST_F(SqliteStaffServicesTest, ARoleNameAlreadyTakenIsToldAsSuch) {
    const std::string desk = roles.createStaffRole({"local-organization", "Desk", std::nullopt, {}}).id;
    const auto before = count("staff_roles");
    EXPECT_EQ(testing::messageOf<StateError>(
                  [&] { roles.createStaffRole({"local-organization", "Librarian", std::nullopt, {}}); }),
              "A staff role with this name already exists.");
    EXPECT_EQ(testing::messageOf<StateError>(
                  [&] { roles.updateStaffRole(desk, {"local-organization", " Librarian ", std::nullopt, {}}); }),
              "A staff role with this name already exists.");
    EXPECT_EQ(count("staff_roles"), before);
    EXPECT_EQ(row("SELECT name FROM staff_roles WHERE id = ?", {desk})->at("name"), "Desk");
}

TEST_F(SqliteStaffServicesTest, EachOperationNeedsItsKey) {
    const StaffRoleDraft roleDraft{"local-organization", "Desk", std::nullopt, {"library.view"}};
    const std::string spareRole = roles.createStaffRole({"local-organization", "Spare", std::nullopt, {}}).id;
    const std::string spareAccount = accounts.createStaffAccount(draft("spare@example.org", spareRole), "spare123").id;
    struct Case {
        const char* key;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"staff_roles.view", [&] { roles.getStaffRoles(""); }},
        {"staff_roles.create", [&] { roles.createStaffRole(roleDraft); }},
        {"staff_roles.update", [&] { roles.updateStaffRole(spareRole, {"", "Spare 2", std::nullopt, {}}); }},
        {"staff_users.view", [&] { accounts.getStaffAccounts(""); }},
        {"staff_users.create", [&] { accounts.createStaffAccount(draft("new@example.org", spareRole), "new12345"); }},
        {"staff_users.update", [&] { accounts.updateStaffAccount(spareAccount, draft("spare@example.org", spareRole)); }},
        {"staff_users.reset_password", [&] { accounts.resetPassword(spareAccount, "reset123"); }},
        {"staff_users.delete", [&] { accounts.deleteStaffAccount(spareAccount); }},
        {"staff_roles.delete", [&] { roles.deleteStaffRole(spareRole); }},
    };
    for (const auto& c : cases) {
        // Everything but the key itself: still refused.
        std::vector<std::string> others;
        for (const auto& key : StaffRolePermissionCatalog::allPermissionKeys()) {
            if (key != c.key && !(std::string(c.key) == "staff_roles.view" && key == "staff_users.view")) {
                others.push_back(key);
            }
        }
        signInStaff(others, {"lib-1"}, "nobody@example.org");
        EXPECT_EQ(messageOf<StateError>(c.run), kRefused) << c.key;
        signInStaff({c.key, "library.view"}, {"lib-1"}, "nobody@example.org");
        EXPECT_EQ(messageOf<StateError>(c.run), "<no error>") << c.key;
    }
}

TEST_F(SqliteStaffServicesTest, NobodyRaisesTheirOwnRightsOrTakesOverAStrongerAccount) {
    // A librarian may change roles but never grant a key it lacks, its own role included.
    signInLibrarian({"staff_roles.update"});
    auto raised = StaffRolePermissionCatalog::librarianPermissionKeys();
    raised.push_back("audit_logs.delete");
    EXPECT_EQ(messageOf<StateError>([&] {
                  roles.updateStaffRole(_librarianRoleId, {"", "Librarian", std::nullopt, raised});
              }),
              kRefused);
    signInLibrarian();
    raised = StaffRolePermissionCatalog::librarianPermissionKeys();
    raised.push_back("staff_roles.update");
    EXPECT_EQ(messageOf<StateError>([&] {
                  roles.updateStaffRole(_librarianRoleId, {"", "Librarian", std::nullopt, raised});
              }),
              kRefused);

    // Nor reset, change or delete the account of someone holding more.
    signInLibrarian({"staff_users.reset_password", "staff_users.update", "staff_users.delete"});
    const std::string adminHash = row("SELECT password FROM users WHERE email = 'boss@example.org'")->at("password");
    EXPECT_EQ(messageOf<StateError>([&] { accounts.resetPassword(_admin, "taken123"); }), kRefused);
    EXPECT_EQ(messageOf<StateError>([&] { accounts.deleteStaffAccount(_admin); }), kRefused);
    EXPECT_EQ(row("SELECT password FROM users WHERE email = 'boss@example.org'")->at("password"), adminHash);

    // And nobody moves their own account to another role, not even to an equal one.
    signInAdministrator();
    const std::string equal =
        roles.createStaffRole({"", "Equal", std::nullopt, StaffRolePermissionCatalog::librarianPermissionKeys()}).id;
    signInLibrarian({"staff_users.update"});
    EXPECT_EQ(messageOf<StateError>([&] { accounts.updateStaffAccount(_librarian, draft("lib@example.org", equal)); }),
              SqliteStaffAccountService::kOwnRole);
    EXPECT_EQ(row("SELECT staff_role_id FROM staff_accounts WHERE id = ?", {_librarian})->at("staff_role_id"),
              _librarianRoleId);
    // Keeping one's own role while editing the rest is fine.
    auto same = draft("lib@example.org", _librarianRoleId);
    same.designation = "Head of desk";
    EXPECT_EQ(accounts.updateStaffAccount(_librarian, same).designation, "Head of desk");
}

TEST_F(SqliteStaffServicesTest, PasswordsAndLibrariesAreCheckedBeforeAnythingIsWritten) {
    auto noLibrary = draft("new@example.org", _librarianRoleId);
    noLibrary.libraryIds.clear();
    EXPECT_EQ(messageOf<StateError>([&] { accounts.createStaffAccount(noLibrary, std::string(129, '1')); }),
              "Password must be 6 to 128 characters.");
    EXPECT_EQ(messageOf<StateError>([&] { accounts.createStaffAccount(noLibrary, "123456"); }),
              "Select at least one library.");
    const std::string before = snapshot({"staff_accounts", "library_access", "users"});
    auto emptied = draft("lib@example.org", _librarianRoleId);
    emptied.libraryIds.clear();
    EXPECT_EQ(messageOf<StateError>([&] { accounts.updateStaffAccount(_librarian, emptied); }),
              "Select at least one library.");
    EXPECT_EQ(messageOf<StateError>([&] { accounts.resetPassword(_librarian, "12345"); }),
              "Password must be 6 to 128 characters.");
    EXPECT_EQ(snapshot({"staff_accounts", "library_access", "users"}), before);

    const auto reset = accounts.resetPassword(_librarian, "fresh123");
    EXPECT_TRUE(reset.mustChangePassword);
    const auto hash = row("SELECT password FROM users WHERE email = 'lib@example.org'")->at("password");
    EXPECT_TRUE(SecurityService::verifyPassword("fresh123", hash.get<std::string>()));
}

TEST_F(SqliteStaffServicesTest, DeletingAnAccountRemovesItsPictureOnlyWhenItHasOne) {
    auto withPicture = draft("pic@example.org", _librarianRoleId);
    withPicture.profileImagePath = "/profiles/pic.png";
    const std::string pictured = accounts.createStaffAccount(withPicture, "pict1234").id;
    accounts.deleteStaffAccount(_librarian);
    EXPECT_TRUE(deletedPictures.empty());
    accounts.deleteStaffAccount(pictured);
    EXPECT_EQ(deletedPictures, std::vector<std::string>{"/profiles/pic.png"});
    EXPECT_FALSE(row("SELECT 1 AS found FROM staff_accounts WHERE id = ?", {pictured}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
