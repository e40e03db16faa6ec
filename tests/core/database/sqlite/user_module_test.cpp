#include "core/database/sqlite/modules/user_module.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;

class UserModuleTest : public ::testing::Test {
protected:
    UserModuleTest() {
        const auto file = _data.root() / "store" / "shelvora.sqlite";
        testing::seedMigratedStore(file, testing::kKeyA);
        _store = std::make_unique<SqliteDatabase>(
            testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        _store->init();
        _store->setCurrentActorContext(true, {}, std::string("admin-uuid"));
        _store->executeTransaction([](Connection& db) {
            db.execute("DELETE FROM users");
            db.execute(
                "INSERT INTO users (id, uuid, email, phone, dialing_code) VALUES "
                "(1, 'U-Admin', 'Ann@Lib.org', '+1 (555) 010-2000', '+1'), "
                "(2, 'u-staff', 'bob@lib.org', '(555) 010-3000', '+44'), "
                "(3, 'u-nophone', 'cy@lib.org', NULL, '+1'), "
                "(41, 'u-card', NULL, NULL, NULL)");
            db.execute(
                "INSERT INTO user_identities (id, user_id, value) VALUES ('i-1', 41, 'CARD-77')");
        });
    }

    UserModule& users() { return _store->users(); }

    std::optional<std::string> prefsOf(int userId) {
        return _store->withConnection([&](Connection& db) -> std::optional<std::string> {
            const auto value = db.queryValue("SELECT global_prefs FROM users WHERE id = ?", {userId});
            if (!value || value->isNull()) return std::nullopt;
            return value->toJson().get<std::string>();
        });
    }
    void setPrefs(int userId, std::optional<std::string> text) {
        _store->executeTransaction([&](Connection& db) {
            db.execute("UPDATE users SET global_prefs = ? WHERE id = ?", {text, userId});
        });
    }

    testing::IsolatedDataFolder _data;
    std::unique_ptr<SqliteDatabase> _store;
};

TEST_F(UserModuleTest, FindsTheUserByAnyOfItsIdentifiers) {
    struct Case {
        const char* identifier;
        std::optional<int> expectedUser;
    };
    const std::vector<Case> cases = {
        {"  ANN@lib.org ", 1},
        {"u-admin", 1},
        {"2", 2},
        {"+1 555 010 2000", 1},      // the phone's digits
        {"+44 (555) 010-3000", 2},   // the dialing code's digits, then the phone
        {"5550103000", 2},            // the phone as stored, without dialing code
        {"555 010 2000", std::nullopt},  // a stored phone that includes the dialing code needs it
        {"card-77", 41},             // a sign-in identity
        {"cy@lib.org", 3},
        // Digits that equal a dialing code alone never match a user without a phone.
        {"someone1@elsewhere.org", std::nullopt},
        {"nobody@lib.org", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        _store->executeTransaction([](Connection& db) { db.execute("UPDATE users SET global_prefs = NULL"); });
        users().saveUserPreference(c.identifier, "probe", "x");
        const auto owners = _store->withConnection([](Connection& db) {
            return db.query("SELECT id FROM users WHERE global_prefs IS NOT NULL");
        });
        if (c.expectedUser) {
            ASSERT_EQ(owners.size(), 1u);
            EXPECT_EQ(owners[0]["id"], *c.expectedUser);
            EXPECT_EQ(users().getUserPreference(c.identifier, "probe"), Json("x"));
        } else {
            EXPECT_TRUE(owners.empty());
            EXPECT_EQ(users().getUserPreference(c.identifier, "probe"), std::nullopt);
        }
    }
}

TEST_F(UserModuleTest, SavesIntoTheUsersPreferenceObjectKeepingOtherKeys) {
    const auto before = _store->changeCounter();
    users().saveUserPreference("ann@lib.org", "interface.theme", "dark");
    users().saveUserPreference("ann@lib.org", "navigation.sidebar", Json{{"view", "quick"}, {"quickIds", {"a"}}});
    users().saveUserPreference("ann@lib.org", "interface.theme", "light");
    EXPECT_EQ(prefsOf(1), R"({"interface.theme":"light","navigation.sidebar":{"view":"quick","quickIds":["a"]}})");
    EXPECT_EQ(_store->changeCounter(), before + 3);

    EXPECT_EQ(users().getUserPreference("ann@lib.org", "navigation.sidebar")->dump(),
              R"({"view":"quick","quickIds":["a"]})");
    EXPECT_EQ(users().getUserPreference("ann@lib.org", "notifications.inbox.org-1"), std::nullopt);
    EXPECT_EQ(users().getUserPreference("bob@lib.org", "interface.theme"), std::nullopt);

    users().saveUserPreference("nobody@lib.org", "interface.theme", "dark");  // no user: nothing, no error
    EXPECT_EQ(_store->changeCounter(), before + 3);
}

TEST_F(UserModuleTest, StoredValueThatIsNotAnObjectReadsAsEmpty) {
    for (const char* stored : {"not json", "[1,2]", "\"dark\"", ""}) {
        SCOPED_TRACE(stored);
        setPrefs(2, stored);
        EXPECT_EQ(users().getUserPreference("bob@lib.org", "interface.theme"), std::nullopt);
        users().saveUserPreference("bob@lib.org", "interface.theme", "dark");
        EXPECT_EQ(prefsOf(2), R"({"interface.theme":"dark"})");
    }
    setPrefs(2, R"({"interface.theme":null})");
    EXPECT_EQ(users().getUserPreference("bob@lib.org", "interface.theme"), std::nullopt);
}

TEST_F(UserModuleTest, WithoutThePreferencesColumnReadsNothingAndStoresNothing) {
    _store->executeTransaction([](Connection& db) {
        db.execute("DROP TABLE users");
        db.execute("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT)");
        db.execute("INSERT INTO users (email) VALUES ('ann@lib.org')");
    });
    const auto before = _store->changeCounter();
    EXPECT_NO_THROW(users().saveUserPreference("ann@lib.org", "interface.theme", "dark"));
    EXPECT_EQ(users().getUserPreference("ann@lib.org", "interface.theme"), std::nullopt);
    EXPECT_EQ(_store->changeCounter(), before);
    const auto columns = _store->withConnection([](Connection& db) { return db.columnNames("users"); });
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "email"}));
}

TEST_F(UserModuleTest, LocalPreferenceBackendGoesThroughTheUsersRow) {
    LocalUserPreferenceBackend backend(users());
    const auto saved = backend.save("Ann@Lib.org", "interface.theme", "dark");
    EXPECT_TRUE(saved.success);
    const auto read = backend.get("ann@lib.org", "interface.theme");
    EXPECT_TRUE(read.success);
    EXPECT_EQ(read.value, Json("dark"));

    const auto missing = backend.get("nobody@lib.org", "interface.theme");
    EXPECT_TRUE(missing.success);
    EXPECT_EQ(missing.value, std::nullopt);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
