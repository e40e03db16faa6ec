#include "core/database/sqlite/modules/staff_account_module.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "support/error_text.h"
#include "support/long_inputs.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHash =
    "bv_pwd_v1:pbkdf2_sha256:120000:cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc";
constexpr const char* kOtherHash =
    "bv_pwd_v1:pbkdf2_sha256:120000:dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd";
const std::vector<std::string> kStaffTables = {"users", "staff_accounts", "library_access", "audit_logs"};

class StaffAccountModuleTest : public testing::StaffStoreTest {
protected:
    StaffAccountModuleTest() {
        addLibrary("lib-1", "local-organization", "Alpha", "2024-01-01T00:00:00.000Z", 1);
        addLibrary("lib-2", "local-organization", "Beta", "2024-02-01T00:00:00.000Z");
        addLibrary("lib-3", "local-organization", "Gamma", "2024-03-01T00:00:00.000Z");
        const auto listed = store().staffRoles().getStaffRoleRows("");
        _librarianRoleId = listed[1]["id"].get<std::string>();
    }

    StaffAccountModule& accounts() { return store().staffAccounts(); }

    Json payload(const std::string& email, const std::string& phone = "", const std::string& employeeId = "") {
        return Json{{"tenant_id", "local-organization"},
                    {"staff_role_id", _librarianRoleId},
                    {"employee_id", employeeId},
                    {"name", "  Rita Das "},
                    {"email", email},
                    {"dialing_code", "+880"},
                    {"country", "Bangladesh"},
                    {"country_iso", "BD"},
                    {"phone", phone},
                    {"profile_image", "profile_images/rita.png"},
                    {"designation", "Librarian"},
                    {"date_of_joining", "2024-05-01"},
                    {"status", "active"},
                    {"library_ids", Json::array({"lib-2", "lib-1"})},
                    {"password_hash", kHash}};
    }

    std::string create(const Json& values) { return accounts().createStaffAccountRow(values)["id"].get<std::string>(); }

    std::vector<sqlite::Row> accessRows(const std::string& accountId) {
        return rows("SELECT * FROM library_access WHERE staff_account_id = ? ORDER BY library_id", {accountId});
    }

    std::string _librarianRoleId;
};

TEST_F(StaffAccountModuleTest, CreateWritesTheUserTheAccountAndItsLibraries) {
    const auto created = accounts().createStaffAccountRow(payload(" Rita@Lib.ORG ", "1712-345678", "EMP-1"));

    // The decorated row: the stored account, then the decoration keys in their order.
    std::vector<std::string> keys;
    for (auto it = created.begin(); it != created.end(); ++it) keys.push_back(it.key());
    const auto updatedAt = std::find(keys.begin(), keys.end(), "updated_at");
    ASSERT_NE(updatedAt, keys.end());
    EXPECT_EQ(std::vector<std::string>(updatedAt + 1, keys.end()),
              (std::vector<std::string>{"employee_id", "name", "email", "dialing_code", "phone", "designation",
                                        "country", "country_iso", "profile_image_url", "role", "library_ids",
                                        "libraries", "can_delete"}));
    EXPECT_LT(std::find(keys.begin(), keys.end(), "must_change_password"), updatedAt);
    EXPECT_EQ(created["name"], "Rita Das");
    EXPECT_EQ(created["email"], "rita@lib.org");
    EXPECT_EQ(created["country"], "Bangladesh");
    EXPECT_EQ(created["country_iso"], "bd");
    EXPECT_EQ(created["profile_image_url"], "profile_images/rita.png");
    EXPECT_EQ(created["employee_id"], "EMP-1");
    EXPECT_EQ(created["status"], "active");
    EXPECT_EQ(created["must_change_password"], true);
    EXPECT_EQ(created["can_delete"], true);
    EXPECT_EQ(created["role"]["name"], "Librarian");
    EXPECT_TRUE(created["role"]["permissions"].is_array());
    EXPECT_EQ(created["library_ids"], Json::array({"lib-1", "lib-2"}));  // by the libraries' creation time
    EXPECT_EQ(created["libraries"][0], (Json{{"id", "lib-1"},
                                             {"tenant_id", "local-organization"},
                                             {"name", "Alpha"},
                                             {"description", "Alpha branch"},
                                             {"is_main", 1},
                                             {"created_at", "2024-01-01T00:00:00.000Z"}}));

    const auto user = *row("SELECT * FROM users WHERE CAST(id AS TEXT) = ?", {created["user_id"].get<std::string>()});
    EXPECT_EQ(user["role"], "staff");
    EXPECT_EQ(user["is_system_admin"], 0);
    EXPECT_EQ(user["password"], kHash);
    EXPECT_EQ(user["uuid"].get<std::string>().size(), 36u);

    const auto access = accessRows(created["id"]);
    ASSERT_EQ(access.size(), 2u);
    for (const auto& entry : access) {
        EXPECT_EQ(entry["role"], "staff");
        EXPECT_EQ(entry["user_id"], created["user_id"]);
        EXPECT_EQ(entry["staff_role_id"], _librarianRoleId);
        EXPECT_EQ(entry["tenant_id"], "local-organization");
        EXPECT_EQ(entry["metadata"], R"({"staff_status":"active"})");
    }

    // It can be edited at once with what create answered.
    EXPECT_NO_THROW(accounts().updateStaffAccountRow(created["id"].get<std::string>(),
                                                     payload("rita@lib.org", "1712-345678", "EMP-1")));

    const auto audits = auditRows("staff_account");
    ASSERT_EQ(audits.size(), 2u);
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[0]["auditable_id"], created["id"]);
    EXPECT_EQ(allAuditValues().find("pbkdf2"), std::string::npos);
}

TEST_F(StaffAccountModuleTest, DuplicateAndInputRulesRefuseAndChangeNothing) {
    addLibrary("lib-b", "org-b", "Other org", "2024-01-05T00:00:00.000Z");
    create(payload("first@lib.org", "(1712) 345-678", "EMP-7"));
    exec("INSERT INTO users (email, dialing_code, phone, is_system_admin) VALUES ('', '+1', '555 0100', 0)");

    const std::string emailTaken = "Account already exists.";
    const std::string dialingCode =
        "The phone number already includes the country code. Keep the country code in the selector and enter only "
        "the local number.";
    const std::string phoneTaken = "Phone number is already used by another account.";
    const std::string staffIdTaken = "A staff account with this staff ID already exists.";
    const std::string noLibrary = "Select at least one library.";

    struct Case {
        const char* label;
        Json values;
        std::optional<std::string> refusal;
    };
    Json noLibraries = payload("n@lib.org");
    noLibraries["library_ids"] = Json::array({"", "  "});
    Json usPhone = payload("us@lib.org", "1555 0100");
    usPhone["dialing_code"] = "+1";
    Json usLocal = payload("us2@lib.org", "(555) 0100");
    usLocal["dialing_code"] = "+1";
    Json otherOrg = payload("b@lib.org", "", "emp-7");
    otherOrg["tenant_id"] = "org-b";
    otherOrg["library_ids"] = Json::array({"lib-b"});
    Json noEmail = payload("x");
    noEmail.erase("email");

    const std::vector<Case> cases = {
        {"same e-mail, other letter case and blanks", payload("  FIRST@lib.org "), emailTaken},
        {"no e-mail once a user has an empty one", noEmail, emailTaken},
        {"phone repeats +880", payload("p1@lib.org", "8801712000111"), dialingCode},
        {"+1 and a phone that starts with 1", usPhone, dialingCode},
        {"same phone written plainly", payload("p2@lib.org", "1712345678"), phoneTaken},
        {"same phone with other punctuation", payload("p3@lib.org", "1712 345 678"), phoneTaken},
        {"other user's dialing code and phone", usLocal, phoneTaken},
        {"staff ID in other letter case", payload("s@lib.org", "", " emp-7 "), staffIdTaken},
        {"no library", noLibraries, noLibrary},
        {"same staff ID in another organization", otherOrg, std::nullopt},
        {"a new phone", payload("ok@lib.org", "1812 000 111", "EMP-8"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        signInAdministrator(c.values["tenant_id"].get<std::string>());
        const auto before = snapshot(kStaffTables);
        try {
            accounts().createStaffAccountRow(c.values);
            EXPECT_FALSE(c.refusal) << "accepted";
        } catch (const StateError& error) {
            ASSERT_TRUE(c.refusal) << error.what();
            EXPECT_EQ(error.what(), *c.refusal);
            EXPECT_EQ(snapshot(kStaffTables), before);
        }
    }
    EXPECT_EQ(count("staff_accounts"), 3);
}

TEST_F(StaffAccountModuleTest, UpdateChecksAgainstOthersButNotItself) {
    const std::string first = create(payload("first@lib.org", "1712345678", "EMP-1"));
    const std::string second = create(payload("second@lib.org", "1812345678", "EMP-2"));

    // Unchanged e-mail, phone and staff ID do not collide with the account's own rows.
    Json same = payload("FIRST@lib.org", "1712-345-678", "emp-1");
    same["status"] = "blocked";
    const auto updated = accounts().updateStaffAccountRow(first, same);
    EXPECT_EQ(updated["status"], "blocked");
    EXPECT_EQ(updated["employee_id"], "emp-1");
    EXPECT_EQ(updated["email"], "first@lib.org");

    // An empty staff ID keeps the stored one.
    EXPECT_EQ(accounts().updateStaffAccountRow(first, payload("first@lib.org", "", ""))["employee_id"], "emp-1");

    const auto before = snapshot(kStaffTables);
    for (const auto& [values, message] : std::vector<std::pair<Json, std::string>>{
             {payload("second@lib.org"), "Account already exists."},
             {payload("first@lib.org", "(1812) 345678"), "Phone number is already used by another account."},
             {payload("first@lib.org", "", "EMP-2"), "A staff account with this staff ID already exists."},
         }) {
        SCOPED_TRACE(message);
        try {
            accounts().updateStaffAccountRow(first, values);
            ADD_FAILURE() << "accepted";
        } catch (const StateError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    EXPECT_EQ(snapshot(kStaffTables), before);

    try {
        accounts().updateStaffAccountRow("no-such-account", payload("z@lib.org"));
        ADD_FAILURE() << "accepted";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Staff account not found.");
    }
    EXPECT_EQ(accounts().getStaffAccountRows("").size(), 2u);
    (void)second;
}

TEST_F(StaffAccountModuleTest, LibraryAccessFollowsTheLibraryList) {
    Json values = payload("a@lib.org");
    values["library_ids"] = Json::array({"lib-1", "lib-2", "lib-1", ""});
    const std::string id = create(values);
    auto access = accessRows(id);
    ASSERT_EQ(access.size(), 2u);
    const Json keptId = access[1]["id"];
    exec("UPDATE library_access SET created_at = '2020-01-01T00:00:00.000Z' WHERE id = ?", {keptId.get<std::string>()});

    values["library_ids"] = Json::array({"lib-2", "lib-3"});
    values["status"] = "restricted";
    accounts().updateStaffAccountRow(id, values);

    access = accessRows(id);
    ASSERT_EQ(access.size(), 2u);
    EXPECT_EQ(access[0]["library_id"], "lib-2");
    EXPECT_EQ(access[0]["id"], keptId);
    EXPECT_EQ(access[0]["created_at"], "2020-01-01T00:00:00.000Z");
    EXPECT_EQ(access[1]["library_id"], "lib-3");
    EXPECT_NE(access[1]["id"], keptId);
    for (const auto& entry : access) EXPECT_EQ(entry["metadata"], R"({"staff_status":"restricted"})");
}

TEST_F(StaffAccountModuleTest, DeleteIsRefusedAfterTheFirstSignIn) {
    const std::string signedIn = create(payload("a@lib.org"));
    exec("UPDATE staff_accounts SET first_login_at = '2024-06-01T08:00:00.000Z' WHERE id = ?", {signedIn});
    const auto before = snapshot(kStaffTables);
    try {
        accounts().deleteStaffAccountRow(signedIn);
        ADD_FAILURE() << "deleted";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "This staff account has already signed in.");
    }
    EXPECT_EQ(snapshot(kStaffTables), before);
    EXPECT_EQ(accounts().getStaffAccountRows("")[0]["can_delete"], false);

    EXPECT_EQ(accounts().deleteStaffAccountRow("no-such-account"), std::nullopt);
    EXPECT_EQ(snapshot(kStaffTables), before);
}

TEST_F(StaffAccountModuleTest, DeleteRemovesTheAccountItsAccessAndItsUser) {
    const std::string id = create(payload("a@lib.org"));
    const auto userId = (*row("SELECT user_id FROM staff_accounts WHERE id = ?", {id}))["user_id"].get<std::string>();
    const auto users = count("users");

    EXPECT_EQ(accounts().deleteStaffAccountRow(id), "profile_images/rita.png");
    EXPECT_EQ(count("staff_accounts"), 0);
    EXPECT_EQ(count("library_access"), 0);
    EXPECT_EQ(count("users"), users - 1);
    EXPECT_FALSE(row("SELECT 1 FROM users WHERE CAST(id AS TEXT) = ?", {userId}));
    EXPECT_EQ(auditRows("staff_account").back()["event"], "DELETE");
    EXPECT_EQ(auditRows("staff_account").back()["tenant_id"], "local-organization");
}

TEST_F(StaffAccountModuleTest, DeleteKeepsAUserThatAMemberRecordStillSignsInWith) {
    const std::string id = create(payload("a@lib.org"));
    const auto userId = (*row("SELECT user_id FROM staff_accounts WHERE id = ?", {id}))["user_id"].get<std::string>();
    exec(
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
        "library_card_number) VALUES ('m-1', 'local-organization', ?, 't', 'p', 'Rita', 'C-1')",
        {userId});
    accounts().deleteStaffAccountRow(id);
    EXPECT_EQ(count("staff_accounts"), 0);
    EXPECT_TRUE(row("SELECT 1 FROM users WHERE CAST(id AS TEXT) = ?", {userId}));
}

TEST_F(StaffAccountModuleTest, PasswordResetAsksForANewPassword) {
    const std::string id = create(payload("a@lib.org"));
    const auto userId = (*row("SELECT user_id FROM staff_accounts WHERE id = ?", {id}))["user_id"].get<std::string>();
    exec("UPDATE staff_accounts SET must_change_password = 0, password_changed_at = '2024-06-01' WHERE id = ?", {id});
    exec(
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
        "library_card_number, must_change_password) VALUES ('m-1', 'local-organization', ?, 't', 'p', 'Rita', 'C-1', "
        "0)",
        {userId});

    const auto reset = accounts().resetStaffAccountPasswordRow(id, kOtherHash);
    EXPECT_EQ(reset["must_change_password"], true);
    EXPECT_TRUE(reset["password_changed_at"].is_null());
    EXPECT_EQ((*row("SELECT password FROM users WHERE CAST(id AS TEXT) = ?", {userId}))["password"], kOtherHash);
    EXPECT_EQ((*row("SELECT must_change_password FROM members WHERE id = 'm-1'"))["must_change_password"], 0);
    EXPECT_EQ(auditRows("staff_account").back()["event"], "PASSWORD_RESET");
    EXPECT_EQ(allAuditValues().find("pbkdf2"), std::string::npos);

    try {
        accounts().resetStaffAccountPasswordRow("no-such-account", kOtherHash);
        ADD_FAILURE() << "reset";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Staff account not found.");
    }
}

TEST_F(StaffAccountModuleTest, ListIsOrderedAndDropsAccountsWithoutTheirRole) {
    const std::string zed = create(payload("zed@lib.org"));
    const std::string amy = create(payload("amy@lib.org"));
    exec("UPDATE users SET name = 'Zed' WHERE email = 'zed@lib.org'");
    exec("UPDATE users SET name = 'Amy' WHERE email = 'amy@lib.org'");
    exec("UPDATE staff_accounts SET created_at = '2024-01-01T00:00:00.000Z'");

    auto listed = accounts().getStaffAccountRows("");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["id"], amy);
    EXPECT_EQ(listed[1]["id"], zed);
    EXPECT_EQ(listed[0]["role_name"], "Librarian");
    EXPECT_EQ(listed[0]["role"]["name"], "Librarian");

    const auto custom = store().staffRoles().createStaffRoleRow(Json{{"name", "Desk"}});
    Json moved = payload("amy@lib.org");
    moved["staff_role_id"] = custom["id"];
    accounts().updateStaffAccountRow(amy, moved);
    store().staffRoles().deleteStaffRoleRow(custom["id"].get<std::string>());

    listed = accounts().getStaffAccountRows("");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], zed);
    EXPECT_EQ((*row("SELECT staff_role_id FROM staff_accounts WHERE id = ?", {amy}))["staff_role_id"], custom["id"]);
}

TEST_F(StaffAccountModuleTest, OlderAccountTableGetsTheStaffIdColumn) {
    exec("DROP TABLE staff_accounts");
    exec(
        "CREATE TABLE staff_accounts (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, user_id TEXT NOT NULL, "
        "staff_role_id TEXT NOT NULL, date_of_joining TEXT, status TEXT DEFAULT 'active', "
        "must_change_password INTEGER DEFAULT 1, first_login_at TEXT, last_login_at TEXT, "
        "password_changed_at TEXT, created_at TEXT, updated_at TEXT)");
    EXPECT_TRUE(accounts().getStaffAccountRows("").empty());
    const auto columns =
        store().withConnection([](sqlite::Connection& db) { return db.columnNames("staff_accounts"); });
    EXPECT_EQ(columns.back(), "employee_id");
    EXPECT_EQ(accounts().createStaffAccountRow(payload("a@lib.org", "", "E-1"))["employee_id"], "E-1");
}

TEST_F(StaffAccountModuleTest, FailurePartWayLeavesNoPartialAccount) {
    const int failures =
        expectAllOrNothing(kStaffTables, [&] { accounts().createStaffAccountRow(payload("a@lib.org")); });
    EXPECT_GT(failures, 5);
    EXPECT_EQ(count("staff_accounts"), 1);
    EXPECT_EQ(count("library_access"), 2);

    const std::string id = rows("SELECT id FROM staff_accounts")[0]["id"].get<std::string>();
    Json values = payload("b@lib.org");
    values["library_ids"] = Json::array({"lib-3"});
    expectAllOrNothing(kStaffTables, [&] { accounts().updateStaffAccountRow(id, values); });
    EXPECT_EQ(accessRows(id).size(), 1u);
}

}  // namespace
// Every text of the form has a cap checked before any read: a pasted page in one field is refused
// with that field's sentence, on a new account and on a change alike.
TEST_F(StaffAccountModuleTest, LongTextsAreRefusedByTheirFieldsCaps) {
    const std::string existing = create(payload("first@lib.org"));
    const std::vector<std::pair<std::string, std::string>> fields{
        {"name", "Name cannot exceed 255 characters."},
        {"email", "Email cannot exceed 320 characters."},
        {"designation", "Designation cannot exceed 255 characters."},
        {"phone", "Phone cannot exceed 255 characters."},
        {"employee_id", "Staff ID cannot exceed 255 characters."},
        {"profile_image", "Profile picture cannot exceed 2,048 characters."},
    };
    for (const auto& input : testing::longInputs()) {
        if (input.text.size() <= 2048) continue;
        for (const auto& [field, sentence] : fields) {
            Json values = payload("long@lib.org");
            values[field] = input.text;
            EXPECT_EQ(testing::messageOf<StateError>([&] { accounts().createStaffAccountRow(values); }), sentence)
                << field << " " << input.name;
            EXPECT_EQ(testing::messageOf<StateError>([&] { accounts().updateStaffAccountRow(existing, values); }),
                      sentence)
                << field << " " << input.name;
        }
    }
    EXPECT_EQ(rows("SELECT id FROM staff_accounts").size(), 1u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
