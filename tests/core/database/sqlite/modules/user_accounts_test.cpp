#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/database/sqlite/modules/user_module.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHashA =
    "bv_pwd_v1:pbkdf2_sha256:120000:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kHashB =
    "bv_pwd_v1:pbkdf2_sha256:120000:bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

class UserAccountsTest : public testing::StaffStoreTest {
protected:
    UserModule& users() { return store().users(); }

    void seedDirectory() {
        exec("DELETE FROM users");
        // Ids are out of table order on purpose: "first in table order" is rowid order, and id 1
        // also has the phone "3" so that the identifier "3" names two rows.
        exec(
            "INSERT INTO users (id, uuid, name, email, phone, dialing_code, role, is_system_admin) VALUES "
            "(1, 'U-Admin', 'Ann', 'Ann@Lib.org', '3', '+1', 'admin', 1), "
            "(2, 'u-staff', 'Bob', 'bob@lib.org', '(1712) 345-678', '+880', 'staff', 0), "
            "(3, 'u-three', 'Cy', 'cy@lib.org', NULL, '+1', 'staff', 0), "
            "(41, 'u-card', 'Di', NULL, NULL, NULL, 'member', 0)");
        exec("INSERT INTO user_identities (id, user_id, value) VALUES ('i-1', 41, 'CARD-77')");
    }
    std::optional<std::string> uuidFound(const std::string& identifier) {
        const auto found = users().findUserByIdentifier(identifier);
        if (!found) return std::nullopt;
        return (*found)["uuid"].get<std::string>();
    }
};

TEST_F(UserAccountsTest, IdentifierLookupFindsTheFirstMatchingRow) {
    seedDirectory();
    struct Case {
        const char* identifier;
        std::optional<std::string> uuid;
    };
    const std::vector<Case> cases = {
        {"  ANN@LIB.ORG  ", "U-Admin"},    // letter case and surrounding blanks
        {"u-admin", "U-Admin"},            // uuid in any letter case
        {"+880 1712-345-678", "u-staff"},  // dialing code and phone stored apart
        {"(1712) 345 678", "u-staff"},     // the phone without its dialing code
        {"8801712345678", "u-staff"},
        {"2", "u-staff"},  // the id as text
        {"3", "U-Admin"},  // id 3 and the phone "3": table order wins
        {"41", "u-card"},
        {"card-77", "u-card"},  // only a sign-in identity holds it
        {"cy@lib.org", "u-three"},
        {"1712345678 ", "u-staff"},
        {"someone1@elsewhere.org", std::nullopt},  // a dialing code alone is no phone
        {"nobody@lib.org", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(uuidFound(c.identifier), c.uuid);
    }

    // Rows come back whole, in column order.
    const auto row = users().findUserByIdentifier("bob@lib.org");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->begin().key(), "id");
    EXPECT_EQ((*row)["id"], 2);
    EXPECT_EQ((*row)["dialing_code"], "+880");
}

TEST_F(UserAccountsTest, IdentifierLookupsAreServedByIndexesAlone) {
    seedDirectory();
    for (const char* identifier : {"ann@lib.org", "u-admin", "41", "+880 1712-345-678", "card-77"}) {
        SCOPED_TRACE(identifier);
        store().withConnection([&](sqlite::Connection& db) {
            const auto statement = userLookupStatement(db, identifier);
            ASSERT_TRUE(statement.has_value());
            std::string plan;
            for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement->text, statement->params)) {
                plan += step["detail"].get<std::string>() + "\n";
            }
            for (const auto& step : db.query("EXPLAIN QUERY PLAN SELECT u.rowid FROM user_identities i JOIN users u "
                                             "ON u.id = i.user_id WHERE LOWER(i.value) = ? ORDER BY u.rowid LIMIT 1",
                                             {std::string(identifier)})) {
                plan += step["detail"].get<std::string>() + "\n";
            }
            EXPECT_EQ(plan.find("SCAN users"), std::string::npos) << plan;
            EXPECT_EQ(plan.find("SCAN u\n"), std::string::npos) << plan;
            EXPECT_EQ(plan.find("SCAN i\n"), std::string::npos) << plan;
        });
    }
}

TEST_F(UserAccountsTest, EmailLookupIgnoresLetterCaseAndBlanks) {
    seedDirectory();
    EXPECT_EQ((*users().findUserByEmail("ann@lib.org"))["id"], 1);
    EXPECT_EQ((*users().findUserByEmail(" BOB@lib.ORG "))["id"], 2);
    EXPECT_FALSE(users().findUserByEmail("card-77"));  // identities are not e-mails
    EXPECT_FALSE(users().findUserByEmail("3"));
}

TEST_F(UserAccountsTest, ProfileUserIsTheSystemAdministratorThenAnAdmin) {
    exec("DELETE FROM users");
    EXPECT_FALSE(users().getUserInfo());

    struct Case {
        const char* rows;
        int expected;
    };
    const std::vector<Case> cases = {
        // An older "admin" loses to a newer system administrator.
        {"(1, 'old@x.org', 'admin', 0), (2, 'sys@x.org', 'staff', 1)", 2},
        // Role in any letter case beats an ordinary user with a lower id.
        {"(1, 'a@x.org', 'staff', 0), (2, 'b@x.org', 'ADMIN', 0)", 2},
        {"(5, 'a@x.org', 'staff', 0), (3, 'b@x.org', 'member', NULL)", 3},
        {"(4, 'a@x.org', 'admin', 1), (2, 'b@x.org', 'admin', 1)", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        exec("DELETE FROM users");
        exec(std::string("INSERT INTO users (id, email, role, is_system_admin) VALUES ") + c.rows);
        EXPECT_EQ((*users().getUserInfo())["id"], c.expected);
    }
}

TEST_F(UserAccountsTest, SaveUserInfoChoosesTheRowToWrite) {
    exec("DELETE FROM users");
    Json admin = {{"uuid", "admin-uuid"}, {"name", "Ann"},        {"email", "Ann@Lib.org"},
                  {"role", "admin"},      {"is_system_admin", 1}, {"password", kHashA}};

    // Empty table: inserted.
    users().saveUserInfo(admin);
    ASSERT_EQ(count("users"), 1);
    EXPECT_EQ((*users().getUserInfo())["name"], "Ann");

    // A system administrator exists: that row is updated, a null clears its column.
    users().saveUserInfo(Json{{"name", "Ann Lee"}, {"email", "new@lib.org"}, {"designation", nullptr}});
    ASSERT_EQ(count("users"), 1);
    auto stored = *users().getUserInfo();
    EXPECT_EQ(stored["name"], "Ann Lee");
    EXPECT_EQ(stored["email"], "new@lib.org");
    EXPECT_EQ(stored["password"], kHashA);

    // A user with the given e-mail (any letter case) wins over the system administrator.
    exec(
        "INSERT INTO users (id, uuid, name, email, role, is_system_admin) "
        "VALUES (9, 'staff-uuid', 'Bob', 'bob@lib.org', 'staff', 0)");
    users().saveUserInfo(Json{{"email", " BOB@lib.org"}, {"designation", "Clerk"}});
    EXPECT_EQ((*row("SELECT designation FROM users WHERE id = 9"))["designation"], "Clerk");
    EXPECT_TRUE((*row("SELECT designation FROM users WHERE uuid = 'admin-uuid'"))["designation"].is_null());

    const auto audits = auditRows("users");
    ASSERT_EQ(audits.size(), 3u);
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[0]["auditable_id"], "admin-uuid");
    EXPECT_EQ(audits[1]["event"], "UPDATE");
    EXPECT_EQ(audits[2]["auditable_id"], "staff-uuid");
    EXPECT_EQ(allAuditValues().find("pbkdf2"), std::string::npos);
}

TEST_F(UserAccountsTest, SaveUserInfoWithoutAnyUuidWritesNoAuditEntry) {
    exec("DELETE FROM users");
    users().saveUserInfo(Json{{"name", "Ann"}, {"email", "ann@lib.org"}});
    EXPECT_EQ(count("users"), 1);
    EXPECT_TRUE(auditRows("users").empty());
}

TEST_F(UserAccountsTest, SaveUserInfoRefusesNamesThatAreNotWritableColumns) {
    exec("DELETE FROM users");
    for (const Json& values : {Json{{"id", 7}}, Json{{"name = 'x'; --", "y"}}, Json{{"nickname", "y"}}}) {
        SCOPED_TRACE(values.dump());
        EXPECT_THROW(users().saveUserInfo(values), std::invalid_argument);
    }
    EXPECT_EQ(count("users"), 0);
}

TEST_F(UserAccountsTest, PasswordUpdateChangesOnlyTheFoundUser) {
    seedDirectory();
    // A second row with the same e-mail in another letter case keeps its own password.
    exec("INSERT INTO users (id, uuid, email, password, is_system_admin) VALUES (50, 'dup', 'ANN@lib.org', ?, 0)",
         {kHashB});

    EXPECT_TRUE(users().updateUserPassword("ann@LIB.org", kHashA));
    EXPECT_EQ((*row("SELECT password FROM users WHERE id = 1"))["password"], kHashA);
    EXPECT_EQ((*row("SELECT password FROM users WHERE id = 50"))["password"], kHashB);

    const auto audits = auditRows("users");
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0]["auditable_id"], "U-Admin");
    EXPECT_EQ(allAuditValues().find("pbkdf2"), std::string::npos);

    const auto counter = store().changeCounter();
    EXPECT_FALSE(users().updateUserPassword("nobody@lib.org", kHashB));
    EXPECT_EQ(store().changeCounter(), counter);
    EXPECT_EQ(auditRows("users").size(), 1u);
}

TEST_F(UserAccountsTest, ProfileUpdateByIdOrUuid) {
    seedDirectory();
    exec("UPDATE users SET password = ?, designation = 'Head' WHERE id = 2", {kHashA});

    const auto byId = users().updateUserProfileById("2", Json{{"name", "Bobby"}, {"designation", nullptr}});
    ASSERT_TRUE(byId);
    EXPECT_EQ((*byId)["name"], "Bobby");
    EXPECT_EQ((*byId)["designation"], "Head");  // null leaves the column alone

    const auto byUuid = users().updateUserProfileById("u-staff", Json{{"address", "Main St"}, {"country_iso", "bd"}});
    ASSERT_TRUE(byUuid);
    EXPECT_EQ((*byUuid)["address"], "Main St");
    EXPECT_EQ((*byUuid)["name"], "Bobby");

    EXPECT_FALSE(users().updateUserProfileById("999", Json{{"name", "Ghost"}}));
    EXPECT_FALSE(users().updateUserProfileById("", Json{{"name", "Ghost"}}));

    // A profile update never reaches credentials or the administrator flags.
    for (const char* column : {"password", "role", "is_system_admin", "email"}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(users().updateUserProfileById("2", Json{{column, "x"}}), std::invalid_argument);
    }
    EXPECT_EQ((*row("SELECT password FROM users WHERE id = 2"))["password"], kHashA);

    const auto audits = auditRows("users");
    ASSERT_EQ(audits.size(), 2u);
    EXPECT_EQ(audits[0]["auditable_id"], "u-staff");
    EXPECT_EQ(Json::parse(audits[0]["new_values"].get<std::string>()), (Json{{"name", "Bobby"}}));
    EXPECT_EQ(Json::parse(audits[0]["old_values"].get<std::string>()), (Json{{"name", "Bob"}}));
    EXPECT_EQ(allAuditValues().find("pbkdf2"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
