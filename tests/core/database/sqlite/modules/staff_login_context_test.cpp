#include "core/database/sqlite/modules/staff_login_context.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/models/library_access.h"
#include "core/services/staff_role_permission_catalog.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHash =
    "bv_pwd_v1:pbkdf2_sha256:120000:eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";
constexpr const char* kNewHash =
    "bv_pwd_v1:pbkdf2_sha256:120000:ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

class StaffLoginContextTest : public testing::StaffStoreTest {
protected:
    StaffLoginContextTest() {
        addLibrary("lib-old", "local-organization", "Zeta", "2024-01-01T00:00:00.000Z", 1);
        addLibrary("lib-b", "local-organization", "Beta", "2024-06-01T00:00:00.000Z");
        addLibrary("lib-a", "local-organization", "Alpha", "2024-06-01T00:00:00.000Z");
        const auto roles = store().staffRoles().getStaffRoleRows("");
        _adminRoleId = roles[0]["id"].get<std::string>();
        _librarianRoleId = roles[1]["id"].get<std::string>();
    }

    StaffAccountModule& accounts() { return store().staffAccounts(); }

    // These tests play the sign-in itself.
    SystemFlowScope _signIn{store(), SystemFlow::SignIn};

    // A staff account through the store, answering its decorated row.
    sqlite::Row createAccount(const std::string& email, const std::string& roleId, const Json& libraries,
                              const std::string& status = "active") {
        return accounts().createStaffAccountRow(Json{{"tenant_id", "local-organization"},
                                                     {"staff_role_id", roleId},
                                                     {"name", "Rita"},
                                                     {"email", email},
                                                     {"status", status},
                                                     {"library_ids", libraries},
                                                     {"password_hash", kHash}});
    }
    sqlite::Row userRow(const Json& id) { return *row("SELECT * FROM users WHERE CAST(id AS TEXT) = ?", {textOf(id)}); }
    static std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

    std::string _adminRoleId;
    std::string _librarianRoleId;
};

TEST_F(StaffLoginContextTest, ContextKeysAndOrderAreTheContract) {
    const auto account = createAccount("rita@lib.org", _librarianRoleId, Json::array({"lib-b", "lib-old", "lib-a"}));
    const auto user = userRow(account["user_id"]);
    const auto context = accounts().buildStaffLoginContext(user);

    // The users row without its password hash, then the four keys at the end.
    auto expectedKeys = keysOf(user);
    std::erase(expectedKeys, std::string("password"));
    for (const char* key : {"must_change_password", "staff_accounts", "members", "library_access"}) {
        expectedKeys.push_back(key);
    }
    EXPECT_EQ(keysOf(context), expectedKeys);
    EXPECT_FALSE(context.contains("password")) << "the hash never leaves the store";
    EXPECT_EQ(context["must_change_password"], true);
    ASSERT_EQ(context["staff_accounts"].size(), 1u);
    EXPECT_EQ(context["staff_accounts"][0], account);
    EXPECT_EQ(context["members"], Json::array());

    const auto& access = context["library_access"];
    ASSERT_EQ(access.size(), 3u);
    const std::vector<std::string> entryKeys = {
        "id",       "tenant_id",   "user_id",           "library_id", "staff_account_id", "staff_role_id",       "role",
        "metadata", "permissions", "staff_role_active", "library",    "staff_status",     "must_change_password"};
    for (const auto& entry : access) EXPECT_EQ(keysOf(entry), entryKeys);
    // By the libraries' creation time, then name.
    EXPECT_EQ(access[0]["library_id"], "lib-old");
    EXPECT_EQ(access[1]["library_id"], "lib-a");
    EXPECT_EQ(access[2]["library_id"], "lib-b");

    const auto& first = access[0];
    EXPECT_EQ(first["user_id"], account["user_id"]);
    EXPECT_EQ(first["staff_account_id"], account["id"]);
    EXPECT_EQ(first["staff_role_id"], _librarianRoleId);
    EXPECT_EQ(first["role"], "staff");
    EXPECT_EQ(first["metadata"], R"({"staff_status":"active"})");
    EXPECT_EQ(first["permissions"], Json(StaffRolePermissionCatalog::librarianPermissionKeys()));
    EXPECT_EQ(first["staff_role_active"], true);
    EXPECT_EQ(first["staff_status"], "active");
    EXPECT_EQ(first["must_change_password"], true);
    EXPECT_EQ(keysOf(first["library"]),
              (std::vector<std::string>{"id", "tenant_id", "name", "description", "logo", "is_main", "created_at"}));
    EXPECT_EQ(first["library"]["name"], "Zeta");
    EXPECT_EQ(first["library"]["logo"], "logos/lib-old.png");
    EXPECT_EQ(first["library"]["is_main"], 1);

    // The model the sign-in screen reads takes the same entry apart.
    const auto model = LibraryAccess::fromJson(nlohmann::json::parse(first.dump()));
    EXPECT_EQ(model.libraryId, "lib-old");
    EXPECT_EQ(model.staffStatus, "active");
    EXPECT_TRUE(model.mustChangePassword);
    EXPECT_EQ(model.permissions, StaffRolePermissionCatalog::librarianPermissionKeys());
}

TEST_F(StaffLoginContextTest, UsersWithoutAccountsOrMembersComeBackUnchanged) {
    exec(
        "INSERT INTO users (id, uuid, email, role, is_system_admin) VALUES (900, 'owner', 'owner@lib.org', 'admin', "
        "1)");
    // An access row alone does not make a context.
    exec("INSERT INTO library_access (id, user_id, library_id, role) VALUES ('la-x', '900', 'lib-a', 'staff')");
    const auto owner = userRow(900);
    EXPECT_EQ(accounts().buildStaffLoginContext(owner), owner);

    Json withoutId = owner;
    withoutId.erase("id");
    EXPECT_EQ(accounts().buildStaffLoginContext(withoutId), withoutId);
    Json blankId = owner;
    blankId["id"] = "";
    EXPECT_EQ(accounts().buildStaffLoginContext(blankId), blankId);
}

TEST_F(StaffLoginContextTest, EachAccessTakesItsOwnAccount) {
    // Two accounts of one user in two organizations, one more access without an account, and one
    // whose library is gone.
    addLibrary("lib-x", "org-x", "Other", "2024-02-01T00:00:00.000Z");
    const auto active = createAccount("rita@lib.org", _adminRoleId, Json::array({"lib-a"}));
    const std::string userId = active["user_id"].get<std::string>();
    exec(
        "INSERT INTO staff_accounts (id, tenant_id, user_id, staff_role_id, status, must_change_password) "
        "VALUES ('acc-x', 'org-x', ?, ?, 'blocked', 0)",
        {userId, _librarianRoleId});
    exec("UPDATE staff_accounts SET must_change_password = 0 WHERE id = ?", {active["id"].get<std::string>()});
    exec(
        "INSERT INTO library_access (id, tenant_id, user_id, library_id, staff_account_id, staff_role_id, role, "
        "metadata) VALUES "
        "('la-x', 'org-x', ?1, 'lib-x', 'acc-x', ?2, 'staff', '{\"staff_status\":\"active\"}'), "
        "('la-none', 'local-organization', ?1, 'lib-b', NULL, NULL, 'staff', '{\"staff_status\":\"restricted\"}'), "
        "('la-gone', 'org-gone', ?1, 'lib-deleted', 'acc-x', ?2, 'staff', 'not json')",
        {userId, _librarianRoleId});

    const auto context = accounts().buildStaffLoginContext(userRow(userId));
    EXPECT_EQ(context["must_change_password"], false);
    ASSERT_EQ(context["staff_accounts"].size(), 2u);
    const auto& access = context["library_access"];
    ASSERT_EQ(access.size(), 4u);

    // The access whose library is gone comes first, with only the access's organization.
    EXPECT_EQ(access[0]["id"], "la-gone");
    EXPECT_TRUE(access[0]["library_id"].is_null());
    EXPECT_EQ(access[0]["library"], (Json{{"id", nullptr},
                                          {"tenant_id", "org-gone"},
                                          {"name", nullptr},
                                          {"description", nullptr},
                                          {"logo", nullptr},
                                          {"is_main", nullptr},
                                          {"created_at", nullptr}}));
    EXPECT_EQ(access[0]["staff_status"], "blocked");

    EXPECT_EQ(access[1]["id"], "la-x");
    EXPECT_EQ(access[1]["staff_status"], "blocked");  // the account's status outranks the metadata
    EXPECT_EQ(access[1]["permissions"], Json(StaffRolePermissionCatalog::librarianPermissionKeys()));
    EXPECT_EQ(access[1]["library"]["tenant_id"], "org-x");

    const auto byId = [&](const std::string& id) {
        for (const auto& entry : access) {
            if (entry["id"] == id) return entry;
        }
        return Json();
    };
    const auto ownAccessId =
        (*row("SELECT id FROM library_access WHERE staff_account_id = ?", {active["id"].get<std::string>()}))["id"]
            .get<std::string>();
    const auto own = byId(ownAccessId);
    EXPECT_EQ(own["permissions"], Json(StaffRolePermissionCatalog::allPermissionKeys()));
    EXPECT_EQ(own["staff_status"], "active");
    EXPECT_EQ(own["must_change_password"], false);

    const auto none = byId("la-none");
    EXPECT_EQ(none["permissions"], Json::array());
    EXPECT_EQ(none["staff_role_active"], true);
    EXPECT_EQ(none["staff_status"], "restricted");
    EXPECT_EQ(none["must_change_password"], false);
}

TEST_F(StaffLoginContextTest, RoleActiveFlagAndDeletedRole) {
    const auto custom = store().staffRoles().createStaffRoleRow(
        Json{{"name", "Desk"}, {"permissions", "circulation.issue, circulation.return"}});
    const std::string roleId = custom["id"].get<std::string>();
    const auto account = createAccount("rita@lib.org", roleId, Json::array({"lib-a"}));
    const auto user = userRow(account["user_id"]);

    struct Case {
        const char* stored;  // SQL literal
        bool active;
    };
    for (const auto& c : std::vector<Case>{{"1", true},
                                           {"'1'", true},
                                           {"NULL", true},
                                           {"0", false},
                                           {"'0'", false},
                                           {"'true'", false},
                                           {"'yes'", false},
                                           {"2", false}}) {
        SCOPED_TRACE(c.stored);
        exec(std::string("UPDATE staff_roles SET is_active = ") + c.stored + " WHERE id = ?", {roleId});
        const auto entry = accounts().buildStaffLoginContext(user)["library_access"][0];
        EXPECT_EQ(entry["staff_role_active"], c.active);
        EXPECT_EQ(entry["permissions"], (Json{"circulation.issue", "circulation.return"}));
    }

    store().staffRoles().deleteStaffRoleRow(roleId);
    const auto entry = accounts().buildStaffLoginContext(user)["library_access"][0];
    EXPECT_EQ(entry["permissions"], Json::array());
    EXPECT_EQ(entry["staff_role_active"], true);
    EXPECT_EQ(entry["staff_status"], "active");
}

TEST_F(StaffLoginContextTest, LibrariesWithoutALogoColumnReadNull) {
    const auto account = createAccount("rita@lib.org", _librarianRoleId, Json::array({"lib-a"}));
    exec("ALTER TABLE libraries DROP COLUMN logo");
    const auto context = accounts().buildStaffLoginContext(userRow(account["user_id"]));
    ASSERT_EQ(context["library_access"].size(), 1u);
    EXPECT_TRUE(context["library_access"][0]["library"]["logo"].is_null());
    EXPECT_EQ(context["library_access"][0]["library"]["name"], "Alpha");
}

TEST_F(StaffLoginContextTest, MemberSignInUser) {
    exec("INSERT INTO users (id, uuid, email, role, is_system_admin) VALUES (77, 'mem', 'mem@lib.org', 'member', 0)");
    exec(
        "INSERT INTO member_types (id, tenant_id, name, code, status) VALUES ('t-1', 'local-organization', "
        "'Student', 'STU', 'active')");
    exec(
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
        "library_card_number, must_change_password) VALUES "
        "('m-1', 'local-organization', '77', 't-1', 'no-plan', 'Mina', 'C-1', 0), "
        "('m-2', 'local-organization', '77', 'no-type', 'no-plan', 'Mina', 'C-2', 1)");

    const auto context = accounts().buildStaffLoginContext(userRow(77));
    EXPECT_EQ(context["staff_accounts"], Json::array());
    EXPECT_EQ(context["library_access"], Json::array());
    EXPECT_EQ(context["must_change_password"], true);  // a member record alone asks for it
    ASSERT_EQ(context["members"].size(), 2u);
    const auto& member = context["members"][0];
    EXPECT_EQ(member["must_change_password"], false);
    EXPECT_EQ(member["member_type"], (Json{{"id", "t-1"}, {"name", "Student"}, {"code", "STU"}, {"status", "active"}}));
    EXPECT_TRUE(member["membership_plan"].is_null());
    EXPECT_EQ(keysOf(member).back(), "membership_plan");
    EXPECT_EQ(context["members"][1]["must_change_password"], true);
    EXPECT_TRUE(context["members"][1]["member_type"].is_null());

    exec("UPDATE members SET must_change_password = 0");
    EXPECT_EQ(accounts().buildStaffLoginContext(userRow(77))["must_change_password"], false);
}

TEST_F(StaffLoginContextTest, SignInStampsKeepTheFirstSignIn) {
    const auto account = createAccount("rita@lib.org", _librarianRoleId, Json::array({"lib-a"}));
    const std::string userId = account["user_id"].get<std::string>();
    exec(
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
        "library_card_number, first_login_at) VALUES ('m-1', 'local-organization', ?, 't', 'p', 'Rita', 'C-1', '')",
        {userId});
    const auto counter = store().changeCounter();
    const auto audits = count("audit_logs");

    accounts().recordStaffLoginForUser(userId);
    const auto firstAccount = *row("SELECT * FROM staff_accounts WHERE user_id = ?", {userId});
    ASSERT_FALSE(firstAccount["first_login_at"].is_null());
    EXPECT_EQ(firstAccount["last_login_at"], firstAccount["first_login_at"]);
    EXPECT_FALSE(
        (*row("SELECT first_login_at FROM members WHERE id = 'm-1'"))["first_login_at"].get<std::string>().empty());

    exec(
        "UPDATE staff_accounts SET first_login_at = '2024-01-01T00:00:00.000Z', last_login_at = "
        "'2024-01-01T00:00:00.000Z'");
    accounts().recordStaffLoginForUser(userId);
    const auto second = *row("SELECT * FROM staff_accounts WHERE user_id = ?", {userId});
    EXPECT_EQ(second["first_login_at"], "2024-01-01T00:00:00.000Z");
    EXPECT_NE(second["last_login_at"], "2024-01-01T00:00:00.000Z");
    EXPECT_EQ(second["updated_at"], second["last_login_at"]);

    EXPECT_EQ(store().changeCounter(), counter);
    EXPECT_EQ(count("audit_logs"), audits);
    EXPECT_EQ(accounts().getStaffAccountRows("")[0]["can_delete"], false);
}

TEST_F(StaffLoginContextTest, ForcedPasswordChangeClearsEveryRequest) {
    const auto account = createAccount("Rita@Lib.org", _librarianRoleId, Json::array({"lib-a"}));
    const std::string userId = account["user_id"].get<std::string>();
    exec("UPDATE users SET email = 'Rita@Lib.ORG' WHERE CAST(id AS TEXT) = ?", {userId});
    exec(
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
        "library_card_number, must_change_password) VALUES ('m-1', 'local-organization', ?, 't', 'p', 'Rita', 'C-1', "
        "1)",
        {userId});

    EXPECT_EQ(accounts().forceStaffPasswordChange("nobody@lib.org", kNewHash), std::nullopt);

    // A failure inside the change leaves the password and the requests as they were.
    const std::vector<std::string> tables = {"users", "staff_accounts", "members", "audit_logs"};
    const int failures =
        expectAllOrNothing(tables, [&] { accounts().forceStaffPasswordChange(" rita@lib.org ", kNewHash); });
    EXPECT_GT(failures, 3);

    const auto context = *accounts().forceStaffPasswordChange("RITA@lib.org", kNewHash);
    EXPECT_FALSE(context.contains("password"));
    EXPECT_EQ(userRow(context["id"])["password"], kNewHash);
    EXPECT_EQ(context["must_change_password"], false);
    EXPECT_EQ(context["staff_accounts"][0]["must_change_password"], false);
    EXPECT_EQ(context["members"][0]["must_change_password"], false);
    EXPECT_EQ(context["library_access"][0]["must_change_password"], false);
    const auto stored = *row("SELECT * FROM staff_accounts WHERE user_id = ?", {userId});
    EXPECT_FALSE(stored["password_changed_at"].is_null());
    EXPECT_FALSE((*row("SELECT password_changed_at FROM members WHERE id = 'm-1'"))["password_changed_at"].is_null());

    const auto audits = auditRows("users");
    ASSERT_FALSE(audits.empty());
    EXPECT_EQ(audits.back()["event"], "UPDATE");
    EXPECT_EQ(audits.back()["auditable_id"], userRow(userId)["uuid"]);
    EXPECT_EQ(allAuditValues().find("pbkdf2"), std::string::npos);
}

TEST(StaffLoginContextHelpers, MetadataValues) {
    struct Case {
        nlohmann::ordered_json metadata;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {R"({"staff_status":"blocked"})", "blocked"},
        {R"({"staff_status":1})", "1"},
        {R"({"staff_status":null})", std::nullopt},
        {R"({"other":"x"})", std::nullopt},
        {"not json", std::nullopt},
        {"[1]", std::nullopt},
        {"  ", std::nullopt},
        {nullptr, std::nullopt},
        {nlohmann::ordered_json{{"staff_status", "blocked"}}, std::nullopt},  // only stored text is read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metadata.dump());
        EXPECT_EQ(StaffLoginContext::decodeMetadataValue(c.metadata, "staff_status"), c.expected);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
