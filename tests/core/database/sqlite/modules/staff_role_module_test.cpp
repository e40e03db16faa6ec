#include "core/database/sqlite/modules/staff_role_module.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "core/services/staff_role_permission_catalog.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> keysOf(const Json& permissionsText) {
    return Json::parse(permissionsText.get<std::string>()).get<std::vector<std::string>>();
}

class StaffRoleModuleTest : public testing::StaffStoreTest {
protected:
    StaffRoleModule& roles() { return store().staffRoles(); }

    sqlite::Row roleNamed(const std::string& name) { return *row("SELECT * FROM staff_roles WHERE name = ?", {name}); }
};

TEST_F(StaffRoleModuleTest, FreshDatabaseGetsAdminAndLibrarianWithTheCatalogueKeys) {
    ASSERT_EQ(count("staff_roles"), 0);
    const auto listed = roles().getStaffRoleRows("");

    ASSERT_EQ(listed.size(), 2u);
    const auto& admin = listed[0];
    const auto& librarian = listed[1];
    EXPECT_EQ(admin["name"], "Admin");
    EXPECT_EQ(admin["description"], "Full administrative access for this organization.");
    EXPECT_EQ(admin["tenant_id"], "local-organization");
    EXPECT_EQ(admin["is_protected"], 1);
    EXPECT_EQ(admin["is_active"], 1);
    EXPECT_EQ(keysOf(admin["permissions"]), StaffRolePermissionCatalog::allPermissionKeys());
    EXPECT_EQ(keysOf(admin["permissions"]).size(), 185u);

    EXPECT_EQ(librarian["name"], "Librarian");
    EXPECT_EQ(librarian["description"], "Default operational role without administrator-only settings.");
    EXPECT_EQ(librarian["is_protected"], 0);
    EXPECT_EQ(librarian["is_active"], 1);
    EXPECT_EQ(keysOf(librarian["permissions"]), StaffRolePermissionCatalog::librarianPermissionKeys());
    EXPECT_FALSE(keysOf(librarian["permissions"]).empty());

    // Ids are version 7 UUIDs; the built-ins are not audited.
    EXPECT_EQ(admin["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(admin["id"].get<std::string>()[14], '7');
    EXPECT_TRUE(auditRows("staff_role").empty());
}

TEST_F(StaffRoleModuleTest, ListingRestoresAdminAndKeepsLibrarianEdits) {
    roles().getStaffRoleRows("");
    const std::string librarianId = roleNamed("Librarian")["id"].get<std::string>();
    // Cut down and switch off by other means; protect the Librarian as an older build did.
    exec(
        "UPDATE staff_roles SET permissions = '[\"menu.dashboard.view\"]', is_active = 0, "
        "updated_at = '2020-01-01T00:00:00.000Z' WHERE name = 'Admin'");
    roles().updateStaffRoleRow(librarianId, Json{{"permissions", R"(["circulation.issue"])"}});
    exec("UPDATE staff_roles SET is_protected = 1 WHERE name = 'Librarian'");

    const auto listed = roles().getStaffRoleRows("");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(keysOf(listed[0]["permissions"]), StaffRolePermissionCatalog::allPermissionKeys());
    EXPECT_EQ(listed[0]["is_active"], 1);
    EXPECT_NE(listed[0]["updated_at"], "2020-01-01T00:00:00.000Z");
    EXPECT_EQ(listed[1]["id"], librarianId);
    EXPECT_EQ(listed[1]["is_protected"], 0);
    EXPECT_EQ(keysOf(listed[1]["permissions"]), std::vector<std::string>{"circulation.issue"});
}

TEST_F(StaffRoleModuleTest, BuiltInAdminRefusalsChangeNothing) {
    roles().getStaffRoleRows("");
    const std::string adminId = roleNamed("Admin")["id"].get<std::string>();
    const auto before = snapshot({"staff_roles", "audit_logs"});
    const auto counter = store().changeCounter();

    struct Case {
        const char* label;
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"update admin",
         [&] {
             roles().updateStaffRoleRow(adminId, Json{{"name", "Boss"}});
         },
         "Built-in roles cannot be changed."},
        {"delete admin", [&] { roles().deleteStaffRoleRow(adminId); }, "Built-in roles cannot be deleted."},
        {"update unknown",
         [&] {
             roles().updateStaffRoleRow("no-such-role", Json{{"name", "X"}});
         },
         "Staff role not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            ADD_FAILURE() << "no refusal";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_NO_THROW(roles().deleteStaffRoleRow("no-such-role"));
    EXPECT_EQ(snapshot({"staff_roles", "audit_logs"}), before);
    EXPECT_EQ(store().changeCounter(), counter);
}

TEST_F(StaffRoleModuleTest, CustomRolesAreCreatedUpdatedAndDeleted) {
    const auto created = roles().createStaffRoleRow(Json{{"tenant_id", "local-organization"},
                                                         {"name", "  Desk  "},
                                                         {"description", nullptr},
                                                         {"permissions", R"(["circulation.issue"])"},
                                                         {"is_active", false}});
    // The row as written: nulls left out, flags as booleans.
    std::vector<std::string> keys;
    for (auto it = created.begin(); it != created.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "tenant_id", "name", "permissions", "is_protected", "is_active",
                                              "created_at", "updated_at"}));
    EXPECT_EQ(created["name"], "Desk");
    EXPECT_EQ(created["is_protected"], false);
    EXPECT_EQ(created["is_active"], false);
    const std::string id = created["id"].get<std::string>();
    EXPECT_EQ(roleNamed("Desk")["is_active"], 0);

    // Without is_active the role becomes active; null values keep the stored ones.
    exec("UPDATE staff_roles SET description = 'Front desk' WHERE id = ?", {id});
    const auto updated = roles().updateStaffRoleRow(id, Json{{"name", " Counter "}, {"description", nullptr}});
    EXPECT_EQ(updated["name"], "Counter");
    EXPECT_EQ(updated["description"], "Front desk");
    EXPECT_EQ(updated["is_active"], true);
    EXPECT_EQ(updated["permissions"], R"(["circulation.issue"])");
    EXPECT_EQ(roleNamed("Counter")["is_active"], 1);

    roles().deleteStaffRoleRow(id);
    EXPECT_FALSE(row("SELECT 1 FROM staff_roles WHERE id = ?", {id}));

    const auto audits = auditRows("staff_role");
    ASSERT_EQ(audits.size(), 3u);
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[1]["event"], "UPDATE");
    EXPECT_EQ(audits[2]["event"], "DELETE");
    EXPECT_EQ(audits[2]["tenant_id"], "local-organization");
    // The update's trail names what changed, not an unchanged active flag.
    const auto changed = Json::parse(audits[1]["new_values"].get<std::string>());
    EXPECT_TRUE(changed.contains("name"));
    EXPECT_TRUE(changed.contains("is_active"));  // 0 -> 1
}

TEST_F(StaffRoleModuleTest, LibrarianCanBeEditedDeletedAndComesBack) {
    roles().getStaffRoleRows("");
    const std::string id = roleNamed("Librarian")["id"].get<std::string>();
    EXPECT_EQ(roles().updateStaffRoleRow(id, Json{{"name", "Circulation"}})["name"], "Circulation");
    roles().getStaffRoleRows("");
    EXPECT_EQ(count("staff_roles"), 3);  // a new "Librarian" beside the renamed one

    roles().deleteStaffRoleRow(id);
    roles().deleteStaffRoleRow(roleNamed("Librarian")["id"].get<std::string>());
    const auto listed = roles().getStaffRoleRows("");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1]["name"], "Librarian");
}

TEST_F(StaffRoleModuleTest, NamesAreUniquePerOrganizationInExactLetterCase) {
    roles().getStaffRoleRows("");
    EXPECT_THROW(roles().createStaffRoleRow(Json{{"tenant_id", "local-organization"}, {"name", "Admin"}}),
                 sqlite::SqliteError);
    EXPECT_NO_THROW(roles().createStaffRoleRow(Json{{"tenant_id", "local-organization"}, {"name", "admin"}}));

    // Another organization that has rows of its own keeps its own names.
    addLibrary("lib-b", "org-b", "Branch B", "2024-01-01T00:00:00.000Z");
    signInAdministrator("org-b");
    const auto other = roles().createStaffRoleRow(Json{{"tenant_id", "org-b"}, {"name", "admin"}});
    EXPECT_EQ(other["tenant_id"], "org-b");
    const auto listed = roles().getStaffRoleRows("org-b");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0]["name"], "Admin");
    for (const auto& role : listed) EXPECT_EQ(role["tenant_id"], "org-b");
}

// A role's name and description have caps checked before anything is written.
TEST_F(StaffRoleModuleTest, LongTextsAreRefusedByTheirCaps) {
    roles().getStaffRoleRows("");
    const std::string page(32'767, 'r');
    EXPECT_EQ(testing::messageOf<StateError>([&] { roles().createStaffRoleRow(Json{{"name", page}}); }),
              "Role name cannot exceed 255 characters.");
    const auto created = roles().createStaffRoleRow(Json{{"name", "Desk"}});
    EXPECT_EQ(testing::messageOf<StateError>([&] {
                  roles().updateStaffRoleRow(created["id"].get<std::string>(),
                                             Json{{"description", std::string(1'000'000, 'd')}});
              }),
              "Role description cannot exceed 20,000 characters.");
}

TEST_F(StaffRoleModuleTest, FailurePartWayLeavesNoRole) {
    roles().getStaffRoleRows("");
    const int failures = expectAllOrNothing({"staff_roles", "audit_logs"}, [&] {
        roles().createStaffRoleRow(Json{{"name", "Desk"}, {"permissions", "[]"}});
    });
    EXPECT_GT(failures, 2);
    EXPECT_EQ(count("staff_roles"), 3);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
