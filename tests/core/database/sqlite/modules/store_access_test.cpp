#include "core/database/sqlite/modules/store_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/database/sqlite/local_business_profile_store.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/system_flow.h"
#include "core/errors/errors.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

constexpr const char* kHash =
    "bv_pwd_v1:pbkdf2_sha256:120000:eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";
constexpr const char* kRoleRefusal = "The current staff role cannot perform this action.";
constexpr const char* kLibraryRefusal = "The current staff account cannot access this library.";
const Strings kAllTables = {"users",          "libraries",      "tenants",    "library_info",
                            "staff_roles",    "staff_accounts", "library_access", "audit_logs"};

// The refusal a call ends with, or "<no error>".
std::string outcomeOf(const std::function<void()>& call) { return testing::messageOf<StateError>(call); }

// An organization with two libraries, its administrator, a staff user, a rightless role and three
// accounts that hold it, all written by a signed-in administrator.
class StoreAccessTest : public testing::StaffStoreTest {
protected:
    StoreAccessTest() {
        addLibrary("lib-a", "local-organization", "Alpha", "2024-01-01T00:00:00.000Z", 1);
        addLibrary("lib-b", "local-organization", "Beta", "2024-02-01T00:00:00.000Z");
        exec("INSERT INTO users (uuid, name, email, role, is_system_admin, password) VALUES "
             "('u-admin', 'Head', 'head@lib.org', 'admin', 1, ?), ('u-ann', 'Ann', 'ann@lib.org', 'staff', 0, ?)",
             {kHash, kHash});
        _annId = row("SELECT id FROM users WHERE uuid = 'u-ann'")->at("id").dump();
        const auto roles = store().staffRoles().getStaffRoleRows("");
        _adminRoleId = roles[0]["id"].get<std::string>();
        _plainRoleId = createRole("Plain", "[]");
        _spareRoleId = createRole("Spare", "[]");
        _updatedAccount = createAccount("upd@lib.org", _plainRoleId);
        _deletedAccount = createAccount("del@lib.org", _plainRoleId);
        _resetAccount = createAccount("reset@lib.org", _plainRoleId);
        // An entry of a library the staff below reach: organization-wide ones need full access.
        store().audit().recordAudit({"lib-b", "library", "CREATE", "local-organization", {}, {}, Json{{"n", 1}}, {}});
        _auditId = row("SELECT id FROM audit_logs WHERE auditable_id = 'lib-b'")->at("id").get<std::string>();
    }

    std::string createRole(const std::string& name, const std::string& permissions) {
        return store().staffRoles().createStaffRoleRow({{"name", name}, {"permissions", permissions}})["id"];
    }
    Json accountPayload(const std::string& email, const std::string& roleId, const Strings& libraries = {"lib-a"}) {
        return Json{{"staff_role_id", roleId}, {"name", "Staff"},          {"email", email},
                    {"library_ids", libraries}, {"password_hash", kHash}};
    }
    std::string createAccount(const std::string& email, const std::string& roleId) {
        return store().staffAccounts().createStaffAccountRow(accountPayload(email, roleId))["id"];
    }

    std::string _annId;
    std::string _adminRoleId;
    std::string _plainRoleId;
    std::string _spareRoleId;
    std::string _updatedAccount;
    std::string _deletedAccount;
    std::string _resetAccount;
    std::string _auditId;
};

TEST_F(StoreAccessTest, EveryReadAndWriteNeedsItsPermissionKey) {
    UserModule& users = store().users();
    LibraryModule& libraries = store().libraries();
    StaffRoleModule& roles = store().staffRoles();
    StaffAccountModule& accounts = store().staffAccounts();
    AuditModule& audit = store().audit();

    struct Case {
        const char* operation;
        Strings keys;
        std::function<void()> call;
    };
    Json annRow = *row("SELECT * FROM users WHERE uuid = 'u-ann'");
    const std::vector<Case> cases = {
        {"getUserInfo", {"organization.view"}, [&] { users.getUserInfo(); }},
        {"saveUserInfo", {"organization.update"},
         [&] { users.saveUserInfo({{"email", "head@lib.org"}, {"designation", "Chief"}}); }},
        {"findUserByIdentifier", {"staff_users.view"}, [&] { users.findUserByIdentifier("ann@lib.org"); }},
        {"findUserByEmail", {"staff_users.view"}, [&] { users.findUserByEmail("ann@lib.org"); }},
        {"updateUserPassword", {"staff_users.reset_password"}, [&] { users.updateUserPassword("ann@lib.org", kHash); }},
        {"updateUserProfileById", {"staff_users.update"},
         [&] { users.updateUserProfileById(_annId, {{"name", "Ann B"}}); }},
        {"getLibraryInfo", {"organization.view"}, [&] { libraries.getLibraryInfo(); }},
        {"saveLibraryInfo", {"organization.update"}, [&] { libraries.saveLibraryInfo({{"name", "Riverside"}}); }},
        {"getTenantRows", {"organization.view"}, [&] { libraries.getTenantRows(); }},
        {"getLibraryRows", {"library.view"}, [&] { libraries.getLibraryRows(std::nullopt); }},
        {"createLibraryRow", {"library.create"}, [&] { libraries.createLibraryRow({{"name", "Gamma"}}); }},
        {"updateLibraryRow", {"library.update"}, [&] { libraries.updateLibraryRow("lib-a", {{"description", "x"}}); }},
        {"deleteLibraryRow", {"library.delete"}, [&] { libraries.deleteLibraryRow("lib-b"); }},
        {"saveLibraryDna", {"organization.update"}, [&] { libraries.saveLibraryDna("", {{"status", "done"}}); }},
        {"getLibraryDna", {"organization.view"}, [&] { libraries.getLibraryDna(""); }},
        {"getStaffRoleRows", {"staff_roles.view"}, [&] { roles.getStaffRoleRows(""); }},
        {"ensureDefaultStaffRoleRows", {"staff_roles.view"}, [&] { roles.ensureDefaultStaffRoleRows(""); }},
        {"createStaffRoleRow", {"staff_roles.create", "audit_logs.delete"},
         [&] { roles.createStaffRoleRow({{"name", "Auditor"}, {"permissions", R"(["audit_logs.delete"])"}}); }},
        {"updateStaffRoleRow", {"staff_roles.update"}, [&] { roles.updateStaffRoleRow(_plainRoleId, {{"name", "Plainer"}}); }},
        {"deleteStaffRoleRow", {"staff_roles.delete"}, [&] { roles.deleteStaffRoleRow(_spareRoleId); }},
        {"getStaffAccountRows", {"staff_users.view"}, [&] { accounts.getStaffAccountRows(""); }},
        {"createStaffAccountRow", {"staff_users.create"},
         [&] { accounts.createStaffAccountRow(accountPayload("new@lib.org", _plainRoleId)); }},
        {"updateStaffAccountRow", {"staff_users.update"},
         [&] { accounts.updateStaffAccountRow(_updatedAccount, accountPayload("upd@lib.org", _plainRoleId)); }},
        {"deleteStaffAccountRow", {"staff_users.delete"}, [&] { accounts.deleteStaffAccountRow(_deletedAccount); }},
        {"resetStaffAccountPasswordRow", {"staff_users.reset_password"},
         [&] { accounts.resetStaffAccountPasswordRow(_resetAccount, kHash); }},
        {"buildStaffLoginContext", {"staff_users.view"}, [&] { accounts.buildStaffLoginContext(annRow); }},
        {"getAuditLogRows", {"audit_logs.view"}, [&] { audit.getAuditLogRows("w1", "widget"); }},
        {"deleteAuditLogRow", {"audit_logs.delete"}, [&] { audit.deleteAuditLogRow(_auditId); }},
    };

    const Strings reachable = {"lib-a", "lib-b"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const std::string before = snapshot(kAllTables);
        const auto counter = store().changeCounter();
        // Neither no rights at all nor every right but this operation's will do.
        signInStaff({}, reachable);
        EXPECT_EQ(outcomeOf(c.call), kRoleRefusal);
        signInStaff({"members.view", "collections.create"}, reachable);
        EXPECT_EQ(outcomeOf(c.call), kRoleRefusal);
        EXPECT_EQ(snapshot(kAllTables), before);
        EXPECT_EQ(store().changeCounter(), counter);

        signInStaff(c.keys, reachable);
        EXPECT_EQ(outcomeOf(c.call), "<no error>");
    }
}

TEST_F(StoreAccessTest, NobodyHandsOutRightsOrReachTheyDoNotHold) {
    const std::string before = snapshot(kAllTables);
    const auto refusal = [&](const Strings& keys, const std::function<void()>& call, const Strings& reach = {"lib-a"}) {
        signInStaff(keys, reach);
        return outcomeOf(call);
    };
    auto& roles = store().staffRoles();
    auto& accounts = store().staffAccounts();
    auto& users = store().users();

    // Roles carry only the creator's own rights, and only an administrator makes a protected one.
    EXPECT_EQ(refusal({"staff_roles.create"},
                      [&] { roles.createStaffRoleRow({{"name", "Auditor"}, {"permissions", R"(["audit_logs.delete"])"}}); }),
              kRoleRefusal);
    EXPECT_EQ(refusal({"staff_roles.create"}, [&] { roles.createStaffRoleRow({{"name", "Lock"}, {"is_protected", 1}}); }),
              kRoleRefusal);
    EXPECT_EQ(refusal({"staff_roles.update"},
                      [&] { roles.updateStaffRoleRow(_plainRoleId, {{"permissions", R"(["library.delete"])"}}); }),
              kRoleRefusal);
    // Accounts get only a role whose rights the creator holds, and only libraries within reach.
    EXPECT_EQ(refusal({"staff_users.create"},
                      [&] { accounts.createStaffAccountRow(accountPayload("boss@lib.org", _adminRoleId)); }),
              kRoleRefusal);
    EXPECT_EQ(refusal({"staff_users.create"},
                      [&] { accounts.createStaffAccountRow(accountPayload("far@lib.org", _plainRoleId, {"lib-b"})); }),
              kLibraryRefusal);
    EXPECT_EQ(refusal({"staff_users.update"},
                      [&] {
                          accounts.updateStaffAccountRow(_updatedAccount,
                                                         {{"staff_role_id", _adminRoleId}, {"library_ids", {"lib-a"}}});
                      }),
              kRoleRefusal);
    // Blocking an account is its own right.
    EXPECT_EQ(refusal({"staff_users.update"},
                      [&] { accounts.updateStaffAccountRow(_updatedAccount, {{"status", "blocked"}, {"library_ids", {"lib-a"}}}); }),
              kRoleRefusal);
    // Accounts outside the actor's libraries are out of reach.
    EXPECT_EQ(refusal({"staff_users.reset_password"}, [&] { accounts.resetStaffAccountPasswordRow(_resetAccount, kHash); },
                      {"lib-b"}),
              kLibraryRefusal);
    // The profile save cannot make anyone an administrator or take over one's password.
    EXPECT_EQ(refusal({"organization.update"},
                      [&] { users.saveUserInfo({{"email", "ann@lib.org"}, {"role", "admin"}, {"is_system_admin", 1}}); }),
              kRoleRefusal);
    EXPECT_EQ(refusal({"staff_users.reset_password"}, [&] { users.updateUserPassword("head@lib.org", kHash); }),
              kRoleRefusal);
    EXPECT_EQ(snapshot(kAllTables), before);

    // Within one's own rights the same acts go through; a staff member lists only accounts and
    // libraries within reach.
    EXPECT_EQ(refusal({"staff_roles.create", "audit_logs.delete"},
                      [&] { roles.createStaffRoleRow({{"name", "Auditor"}, {"permissions", R"(["audit_logs.delete"])"}}); }),
              "<no error>");
    EXPECT_EQ(refusal({"staff_users.update", "staff_users.deactivate"},
                      [&] { accounts.updateStaffAccountRow(_updatedAccount, {{"status", "blocked"}, {"library_ids", {"lib-a"}}}); }),
              "<no error>");
    signInStaff({"staff_users.view", "library.view"}, {"lib-b"});
    EXPECT_TRUE(accounts.getStaffAccountRows("").empty());
    const auto listed = store().libraries().getLibraryRows(std::nullopt);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], "lib-b");
    // An administrator may do all of it.
    signInAdministrator();
    EXPECT_EQ(outcomeOf([&] { accounts.createStaffAccountRow(accountPayload("boss@lib.org", _adminRoleId, {"lib-b"})); }),
              "<no error>");
    EXPECT_EQ(outcomeOf([&] { users.updateUserPassword("head@lib.org", kHash); }), "<no error>");
}

// A sign-in builds its session from the organization and the user's libraries, whatever the
// staff role: while the sign-in runs those reads pass without their keys (the libraries still
// only those within reach); outside it they are refused as before.
TEST_F(StoreAccessTest, ASignInReadsTheOrganizationAndTheUsersLibrariesWithoutTheirKeys) {
    LibraryModule& libraries = store().libraries();
    signInStaff({"members.view"}, {"lib-b"});
    EXPECT_EQ(outcomeOf([&] { libraries.getTenantRows(); }), kRoleRefusal);
    EXPECT_EQ(outcomeOf([&] { libraries.getLibraryRows(std::nullopt); }), kRoleRefusal);
    EXPECT_EQ(outcomeOf([&] { libraries.getLibraryInfo(); }), kRoleRefusal);
    {
        const SystemFlowScope signIn(store(), SystemFlow::SignIn);
        EXPECT_EQ(outcomeOf([&] { libraries.getTenantRows(); }), "<no error>");
        EXPECT_EQ(outcomeOf([&] { libraries.getLibraryInfo(); }), "<no error>");
        const auto listed = libraries.getLibraryRows(std::nullopt);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0]["id"], "lib-b");
        // The flow opens no other read.
        EXPECT_EQ(outcomeOf([&] { store().staffRoles().getStaffRoleRows(""); }), kRoleRefusal);
    }
    EXPECT_EQ(outcomeOf([&] { libraries.getTenantRows(); }), kRoleRefusal);
}

TEST_F(StoreAccessTest, TheOrganizationIsTheSessionsNeverThePayloads) {
    struct Case {
        const char* label;
        std::optional<std::string> session;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no organization in the session: the store's own", std::nullopt, "local-organization"},
        {"the session's organization", "org-c", "org-c"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        signInAdministrator(c.session);
        const std::string suffix = std::to_string(++n);
        Json account = accountPayload("t" + suffix + "@lib.org", _plainRoleId);
        account["tenant_id"] = "org-elsewhere";
        EXPECT_EQ(store().staffAccounts().createStaffAccountRow(account)["tenant_id"], c.expected);
        EXPECT_EQ(store().staffRoles().createStaffRoleRow({{"tenant_id", "org-elsewhere"}, {"name", "R" + suffix}})["tenant_id"],
                  c.expected);
        EXPECT_EQ(store().libraries().createLibraryRow({{"tenant_id", "org-elsewhere"}, {"name", "L" + suffix}})["tenant_id"],
                  c.expected);
    }
    EXPECT_EQ(count("staff_accounts"), 5);
    EXPECT_FALSE(row("SELECT 1 FROM staff_accounts WHERE tenant_id = 'org-elsewhere'"));

    // Another organization's rows are neither listed nor changed.
    signInAdministrator();
    EXPECT_EQ(outcomeOf([&] { store().staffRoles().getStaffRoleRows("org-c"); }), kRoleRefusal);
    const std::string otherRole = row("SELECT id FROM staff_roles WHERE name = 'R2'")->at("id");
    EXPECT_EQ(outcomeOf([&] { store().staffRoles().updateStaffRoleRow(otherRole, {{"name", "Mine"}}); }),
              "Staff role not found.");
}

TEST_F(StoreAccessTest, TrustedFlowsWorkBeforeAnyoneSignsInAndOnlyThere) {
    store().setCurrentActorContext(false, {});  // nobody signed in
    auto& users = store().users();
    auto& accounts = store().staffAccounts();
    const std::string before = snapshot(kAllTables);
    EXPECT_EQ(outcomeOf([&] { users.findUserByIdentifier("ann@lib.org"); }), kRoleRefusal);
    EXPECT_EQ(outcomeOf([&] { accounts.recordStaffLoginForUser(_annId); }), kRoleRefusal);
    EXPECT_EQ(outcomeOf([&] { users.updateUserPassword("ann@lib.org", kHash); }), kRoleRefusal);
    {
        // A flow on one thread opens nothing on another.
        const SystemFlowScope signIn(store(), SystemFlow::SignIn);
        std::string elsewhere;
        std::thread([&] { elsewhere = outcomeOf([&] { users.findUserByIdentifier("ann@lib.org"); }); }).join();
        EXPECT_EQ(elsewhere, kRoleRefusal);
        // Sign-in does not reset passwords.
        EXPECT_EQ(outcomeOf([&] { users.updateUserPassword("ann@lib.org", kHash); }), kRoleRefusal);
    }
    EXPECT_EQ(snapshot(kAllTables), before);

    {
        const SystemFlowScope signIn(store(), SystemFlow::SignIn);
        const auto user = users.findUserByIdentifier("ann@lib.org");
        ASSERT_TRUE(user);
        accounts.recordStaffLoginForUser(_annId);
        EXPECT_EQ(accounts.buildStaffLoginContext(*user)["email"], "ann@lib.org");
        EXPECT_TRUE(accounts.forceStaffPasswordChange("ann@lib.org", kHash));
    }
    {
        const SystemFlowScope reset(store(), SystemFlow::PasswordReset);
        ASSERT_TRUE(users.findUserByEmail("ann@lib.org"));
        EXPECT_TRUE(users.updateUserPassword("ann@lib.org", kHash));
    }
    // Even an administrator does not stamp someone's sign-in.
    signInAdministrator();
    EXPECT_EQ(outcomeOf([&] { accounts.recordStaffLoginForUser(_annId); }), kRoleRefusal);
    // Signed in, a user changes their own password and keeps their own preferences.
    signInStaff({}, {"lib-a"}, "u-ann");
    EXPECT_TRUE(users.updateUserPassword("ann@lib.org", kHash));
    EXPECT_TRUE(accounts.forceStaffPasswordChange("ann@lib.org", kHash));
    users.saveUserPreference("ann@lib.org", "interface.theme", "dark");
    EXPECT_EQ(users.getUserPreference("ann@lib.org", "interface.theme"), Json("dark"));
    EXPECT_EQ(outcomeOf([&] { users.getUserPreference("head@lib.org", "interface.theme"); }), kRoleRefusal);
    EXPECT_EQ(outcomeOf([&] { users.saveUserPreference("head@lib.org", "interface.theme", "dark"); }), kRoleRefusal);
}

TEST_F(StoreAccessTest, FirstRunSetupCreatesTheOrganizationOnlyAsSetup) {
    exec("DELETE FROM users");
    store().setCurrentActorContext(false, {});  // nobody signed in
    LocalBusinessProfileStore profiles([&]() -> SqliteDatabase& { return store(); });
    const Json administrator = {{"name", "Head"}, {"email", "head@lib.org"}, {"role", "admin"}, {"is_system_admin", 1},
                                {"password", kHash}};

    EXPECT_EQ(outcomeOf([&] { profiles.saveUserInfo(administrator, ProfileSaveContext::SignedInUser); }), kRoleRefusal);
    EXPECT_EQ(outcomeOf([&] { profiles.saveLibraryInfo({{"name", "Riverside"}}, ProfileSaveContext::SignedInUser); }),
              kRoleRefusal);
    EXPECT_EQ(count("users"), 0);

    profiles.saveUserInfo(administrator, ProfileSaveContext::FirstRunSetup);
    profiles.saveLibraryInfo({{"name", "Riverside"}}, ProfileSaveContext::FirstRunSetup);
    // The start-up load reads the profile before anyone signs in; a direct read still needs the key.
    EXPECT_EQ(profiles.getUserInfo().value()["email"], "head@lib.org");
    EXPECT_EQ(profiles.getLibraryInfo().value()["name"], "Riverside");
    EXPECT_EQ(outcomeOf([&] { store().users().getUserInfo(); }), kRoleRefusal);
    EXPECT_EQ(outcomeOf([&] { store().libraries().getLibraryInfo(); }), kRoleRefusal);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
