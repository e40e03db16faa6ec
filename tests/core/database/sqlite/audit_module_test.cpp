#include "core/database/sqlite/modules/audit_module.h"

#include <chrono>

#include <sqlcipher/sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "core/errors/errors.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/utils/iso_time.h"
#include "support/fake_clock.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;

Connection baseline() {
    auto db = Connection::openInMemory();
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    return db;
}

SystemTime at(int seconds) { return SystemTime{std::chrono::seconds(1767225600 + seconds)}; }

std::optional<Json> stored(const Json& column) {
    if (column.is_null()) return std::nullopt;
    return Json::parse(column.get<std::string>());
}

// --- Values ---------------------------------------------------------------------------------------

struct ValuesCase {
    std::string name;
    std::string event;
    std::optional<Json> oldValues;
    std::optional<Json> newValues;
    std::optional<Json> expectedOld;
    std::optional<Json> expectedNew;
};

TEST(AuditLog, StoresCleanedValuesAndOnlyTheChangesOfAnUpdate) {
    const std::vector<ValuesCase> cases = {
        {"update of updated_at only", "UPDATE", Json{{"name", "A"}, {"updated_at", "2026-01-01"}},
         Json{{"name", "A"}, {"updated_at", "2026-02-01"}}, std::nullopt, std::nullopt},
        {"one field changed, one added, one removed, one kept", "UPDATE",
         Json{{"name", "A"}, {"code", "X"}, {"gone", "g"}}, Json{{"name", "B"}, {"code", "X"}, {"email", "e@x"}},
         Json{{"name", "A"}, {"gone", "g"}}, Json{{"name", "B"}, {"email", "e@x"}}},
        {"lower-case update is still an update", "update", Json{{"a", 1}, {"b", 2}}, Json{{"a", 1}, {"b", 3}},
         Json{{"b", 2}}, Json{{"b", 3}}},
        {"number and text of the same digits are unchanged", "UPDATE", Json{{"limit", 1}, {"flag", true}},
         Json{{"limit", "1"}, {"flag", "true"}}, std::nullopt, std::nullopt},
        {"a field that became null counts as removed", "UPDATE", Json{{"phone", "123"}}, Json{{"phone", nullptr}},
         Json{{"phone", "123"}}, std::nullopt},
        {"create keeps all but timestamps, search helpers and nulls", "CREATE", std::nullopt,
         Json{{"id", "m1"}, {"name", "N"}, {"created_at", "t"}, {"deleted_at", "t"}, {"search_index", "n"},
              {"note", nullptr}},
         std::nullopt, Json{{"id", "m1"}, {"name", "N"}}},
        {"other events store both sides whole", "STATUS", Json{{"status", "active"}, {"name", "N"}},
         Json{{"status", "inactive"}, {"name", "N"}}, Json{{"status", "active"}, {"name", "N"}},
         Json{{"status", "inactive"}, {"name", "N"}}},
        {"update with one side missing stores the other whole", "UPDATE", std::nullopt, Json{{"name", "N"}},
         std::nullopt, Json{{"name", "N"}}},
        {"empty maps are stored as null", "DELETE", Json::object(), Json{{"updated_at", "t"}}, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto db = baseline();
        AuditLog::writeEntry(db, {"r1", "member", c.event, "t1", "u1", c.oldValues, c.newValues, "corr"},
                             std::nullopt, at(0));
        const auto row = db.queryOne("SELECT * FROM audit_logs");
        ASSERT_TRUE(row) << c.name;
        EXPECT_EQ((*row)["event"], c.event) << c.name;
        EXPECT_EQ(stored((*row)["old_values"]), c.expectedOld) << c.name;
        EXPECT_EQ(stored((*row)["new_values"]), c.expectedNew) << c.name;
    }
}

TEST(AuditLog, FlattensCustomFieldLists) {
    const Json values = {
        {"name", "N"},
        {"field_values",
         Json::array({Json{{"field_key", " blood_group "}, {"label", "  "}, {"value", "O+"}},
                      Json{{"field_key", "school"}, {"label", "School"}, {"display_value", "City High"},
                           {"value", "sch-1"}},
                      Json{{"field_key", "tags"}, {"label", "Tags"}, {"value_json", Json::array({"a"})}},
                      Json{{"field_key", ""}, {"value", "dropped"}}, "not a map"})}};
    const auto cleaned = AuditLog::cleanValues(values);
    const Json expected = {{"name", "N"},
                           {"field:blood_group", {{"label", "blood_group"}, {"value", "O+"}}},
                           {"field:school", {{"label", "School"}, {"value", "City High"}}},
                           {"field:tags", {{"label", "Tags"}, {"value", Json::array({"a"})}}}};
    EXPECT_EQ(cleaned, expected);

    // A field list that is not a list is kept as it is.
    EXPECT_EQ(AuditLog::cleanValues(Json{{"field_values", "raw"}}), Json({{"field_values", "raw"}}));
}

TEST(AuditLog, NeverStoresSecrets) {
    const Json values = {
        {"name", "Gateway"},
        {"password", "bv_pwd_v1:pbkdf2_sha256:120000:abc"},
        {"default_password_hash", "bv_pwd_v1:..."},
        {"encrypted_secret", "iv:cipher"},
        {"apiKey", "k1"},
        {"Access_Token", "t"},
        {"otp_code", "123456"},
        {"Authorization", "Bearer x"},
        {"smtp", {{"host", "mail"}, {"SMTP_PASSWORD", "p"}}},
        {"headers", Json::array({Json{{"name", "a"}, {"api_key", "k"}}})},
        {"config_json", R"({"host":"h","client_secret":"s"})"},
        {"plain_json", R"({"host":"h"})"},
        {"field_values", Json::array({Json{{"field_key", "portal_password"}, {"value", "p"}}})},
        // A password hash is dropped whatever its member is called, in lists and stored text too.
        {"pin_hash", "bv_pwd_v1:pbkdf2_sha256:120000:ff"},
        {"previous", Json::array({"bv_pwd_v1:pbkdf2_sha256:1:aa", "kept"})},
        {"legacy_json", R"({"login":"ana","hash":"bv_pwd_v1:x"})"},
        {"note", "mentions bv_pwd_v1: in passing"},
        // Credentials written into an address keep their names, not their values.
        {"base_url", "https://sms.example/send?user=ana&pass=s3cret&apiKey=k9&to=1"},
        {"query", "sort=name&order=asc"},
    };
    const Json expected = {{"name", "Gateway"},
                           {"smtp", {{"host", "mail"}}},
                           {"headers", Json::array({Json{{"name", "a"}}})},
                           {"config_json", R"({"host":"h"})"},
                           {"plain_json", R"({"host":"h"})"},
                           {"previous", Json::array({"kept"})},
                           {"legacy_json", R"({"login":"ana"})"},
                           {"note", "mentions bv_pwd_v1: in passing"},
                           {"base_url", "https://sms.example/send?user=ana&pass=[REDACTED]&apiKey=[REDACTED]&to=1"},
                           {"query", "sort=name&order=asc"}};
    EXPECT_EQ(AuditLog::cleanValues(values), expected);

    // A password change alone leaves nothing to show on either side.
    auto db = baseline();
    AuditLog::writeEntry(db, {"u1", "users", "UPDATE", {}, {}, Json{{"password", "old-hash"}},
                              Json{{"password", "new-hash"}}, {}},
                         std::nullopt, at(0));
    const auto row = db.queryOne("SELECT old_values, new_values FROM audit_logs");
    EXPECT_TRUE((*row)["old_values"].is_null());
    EXPECT_TRUE((*row)["new_values"].is_null());
}

// Stored JSON text is read for secrets only where one could be: each of these hides one where a
// plain look at the text sees no secret word in its usual spelling (letter case, escapes, JSON
// inside JSON, an address), and each is still removed; a large snapshot without any is kept as
// it was written, spacing and all.
TEST(AuditLog, StoredJsonTextLosesEverySecretHoweverItIsWritten) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"CLIENT_SECRET":"s","host":"h"})", R"({"host":"h"})"},
        {R"({"pass\u0077ord":"p","host":"h"})", R"({"host":"h"})"},
        {R"({"\u0074oken":"t","b":2})", R"({"b":2})"},
        {R"({"cfg":"{\"Api_Key\":\"k\",\"a\":1}"})", R"({"cfg":"{\"a\":1}"})"},
        {R"({"cfg":"{\"pin\":\"bv_pwd_v1:x\"}"})", R"({"cfg":"{}"})"},
        {R"(["kept","bv_pwd_v1:pbkdf2_sha256:1:aa"])", R"(["kept"])"},
        {R"({"hook":"https://h/x?Key=9&a=1"})", R"({"hook":"https://h/x?Key=[REDACTED]&a=1"})"},
        {R"({"hook":"https://h/x?pass\u003d9"})", R"({"hook":"https://h/x?pass=[REDACTED]"})"},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(AuditLog::cleanValues(Json{{"snapshot_json", stored}}), Json({{"snapshot_json", expected}})) << stored;
    }
    std::string snapshot = R"({ "invoice_number" : "INV-1",  "party_name": "রহিম উদ্দিন", "lines": [)";
    for (int i = 0; i < 200; ++i) snapshot += R"( {"category": "Registration", "amount_minor": 100},)";
    snapshot += R"( {"amount_minor": 1} ] })";
    EXPECT_EQ(AuditLog::cleanValues(Json{{"snapshot_json", snapshot}}), Json({{"snapshot_json", snapshot}}));
}

TEST(AuditLog, WritesTheRowColumns) {
    auto db = baseline();
    AuditLog::writeEntry(db, {"r1", "staff_role", "CREATE", "org-1", "user-7", {}, Json{{"name", "R"}}, "corr-1"},
                         std::nullopt, SystemTime{std::chrono::milliseconds(1767225600123)});
    const auto row = db.queryOne("SELECT * FROM audit_logs");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["id"].get<std::string>().size(), 36u);
    EXPECT_EQ((*row)["id"].get<std::string>()[14], '7');  // UUID version 7
    EXPECT_EQ((*row)["tenant_id"], "org-1");
    EXPECT_EQ((*row)["user_id"], "user-7");
    EXPECT_EQ((*row)["auditable_type"], "staff_role");
    EXPECT_EQ((*row)["auditable_id"], "r1");
    EXPECT_EQ((*row)["correlation_id"], "corr-1");
    EXPECT_EQ((*row)["timestamp"], "2026-01-01T00:00:00.123Z");
    EXPECT_TRUE((*row)["old_values"].is_null());
}

TEST(AuditLog, ResolvesTheActingUser) {
    struct Case {
        std::string name;
        std::string users;  // inserts run before the write
        std::optional<std::string> given;
        std::optional<std::string> session;
        Json expected;
    };
    const std::vector<Case> cases = {
        {"given id wins", "INSERT INTO users (uuid) VALUES ('first')", "given", "session", "given"},
        {"signed-in actor before the first user", "INSERT INTO users (uuid) VALUES ('first')", std::nullopt,
         "session", "session"},
        {"first user's uuid", "INSERT INTO users (uuid) VALUES ('first'); INSERT INTO users (uuid) VALUES ('second')",
         std::nullopt, std::nullopt, "first"},
        {"first user's id without a uuid", "INSERT INTO users (id, name) VALUES (42, 'x')", std::nullopt, "  ",
         "42"},
        {"no users", "", std::nullopt, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        auto db = baseline();
        if (!c.users.empty()) db.execute(c.users);
        AuditLog::writeEntry(db, {"r", "t", "CREATE", {}, c.given, {}, {}, {}}, c.session, at(0));
        EXPECT_EQ(db.queryValue("SELECT user_id FROM audit_logs")->toJson(), c.expected) << c.name;
    }
}

TEST(AuditLog, WidensAnOlderAuditTable) {
    auto db = Connection::openInMemory();
    db.execute(
        "CREATE TABLE audit_logs (id TEXT PRIMARY KEY, event TEXT, auditable_type TEXT, auditable_id TEXT, "
        "old_values TEXT, new_values TEXT, correlation_id TEXT, timestamp TEXT)");
    AuditLog::writeEntry(db, {"r", "t", "CREATE", "org", "u", {}, {}, {}}, std::nullopt, at(0));
    EXPECT_EQ(db.queryValue("SELECT tenant_id || '/' || user_id FROM audit_logs")->toJson(), "org/u");
}

// Inside a statement cache scope each entry runs the connection's kept insert, so a write that
// audits one row prepares nothing; an entry's values never carry over to the next one.
TEST(AuditLog, EntriesInACacheScopeRunOneKeptInsert) {
    auto db = baseline();
    std::vector<int> runsBefore;
    const auto record = [](unsigned, void* context, void* statement, void* text) -> int {
        if (std::string_view(static_cast<const char*>(text)).starts_with("INSERT INTO audit_logs")) {
            static_cast<std::vector<int>*>(context)->push_back(
                sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_RUN, 0));
        }
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, record, &runsBefore);
    {
        const sqlite::StatementCacheScope cache(db);
        AuditLog::writeEntry(db, {"r1", "member", "CREATE", "t1", "u1", {}, Json{{"name", "First"}}, "c1"},
                             std::nullopt, at(0));
        AuditLog::writeEntry(db, {"r2", "member", "DELETE", {}, {}, Json{{"name", "Second"}}, {}, {}},
                             std::string("actor-2"), at(1));
    }
    AuditLog::writeEntry(db, {"r3", "member", "CREATE", "t3", "u3", {}, {}, {}}, std::nullopt, at(2));
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    ASSERT_EQ(runsBefore.size(), 3U);
    // The second entry's statement had run before (the first's); outside the scope it is new again.
    EXPECT_GT(runsBefore[1], runsBefore[0]);
    EXPECT_EQ(runsBefore[2], runsBefore[0]);
    const auto rows = db.query(
        "SELECT id, auditable_id, event, tenant_id, user_id, old_values, new_values, correlation_id, timestamp "
        "FROM audit_logs ORDER BY auditable_id");
    ASSERT_EQ(rows.size(), 3U);
    const std::vector<std::vector<Json>> expected = {
        {"r1", "CREATE", "t1", "u1", nullptr, R"({"name":"First"})", "c1", formatUtcIsoTime(at(0))},
        {"r2", "DELETE", nullptr, "actor-2", R"({"name":"Second"})", nullptr, nullptr, formatUtcIsoTime(at(1))},
        {"r3", "CREATE", "t3", "u3", nullptr, nullptr, nullptr, formatUtcIsoTime(at(2))}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<Json> got = {rows[i]["auditable_id"], rows[i]["event"], rows[i]["tenant_id"],
                                       rows[i]["user_id"], rows[i]["old_values"], rows[i]["new_values"],
                                       rows[i]["correlation_id"], rows[i]["timestamp"]};
        EXPECT_EQ(got, expected[i]) << i;
    }
    EXPECT_NE(rows[0]["id"], rows[1]["id"]);
}

TEST(AuditLog, ValueThatIsNotJsonFailsTheWrite) {
    auto db = baseline();
    const Json values = {{"name", std::string("bad \xff\xfe text")}};
    EXPECT_ANY_THROW(AuditLog::writeEntry(db, {"r", "t", "CREATE", {}, {}, {}, values, {}}, std::nullopt, at(0)));
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM audit_logs")->toJson(), 0);
}

TEST(AuditLog, ReadsTheTrailOfOneRecordWithItsActor) {
    auto db = baseline();
    db.execute("INSERT INTO users (id, uuid, name, email, designation, profile_image, role, is_system_admin) "
               "VALUES (1, 'uuid-1', 'Ann', 'ann@example.org', 'Librarian', 'ann.png', 'staff', 0)");
    db.execute("INSERT INTO users (id, uuid, name, email, role, is_system_admin) "
               "VALUES (2, NULL, 'Bob', ' Bob@Example.org ', NULL, 1)");
    db.execute("INSERT INTO users (id, uuid, name, email, role, is_system_admin) "
               "VALUES (3, NULL, 'Bob Two', 'bob@example.org', NULL, 0)");
    auto write = [&](const std::string& id, const std::optional<std::string>& tenant,
                     const std::optional<std::string>& user, int second) {
        AuditLog::writeEntry(db, {id, "member", "UPDATE", tenant, user, {}, {}, {}}, std::nullopt, at(second));
    };
    write("m1", "A", "uuid-1", 1);
    write("m1", "B", "2", 2);
    write("m1", "A", "  BOB@example.ORG", 3);
    write("m1", "A", "nobody", 4);
    write("m2", "A", "uuid-1", 5);

    const auto all = AuditLog::readEntries(db, "m1", "member", "  ");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]["user_id"], "nobody");  // newest first
    EXPECT_EQ(all[0]["actor_user_id"], "nobody");
    EXPECT_TRUE(all[0]["actor_name"].is_null());
    EXPECT_EQ(all[1]["actor_name"], "Bob");  // e-mail match, lowest id, case and blanks ignored
    EXPECT_EQ(all[1]["actor_user_id"], "2");
    EXPECT_EQ(all[1]["actor_role"], "admin");
    EXPECT_EQ(all[2]["actor_name"], "Bob");  // integer id as text
    EXPECT_EQ(all[3]["actor_user_id"], "uuid-1");
    EXPECT_EQ(all[3]["actor_email"], "ann@example.org");
    EXPECT_EQ(all[3]["actor_designation"], "Librarian");
    EXPECT_EQ(all[3]["actor_profile_image_url"], "ann.png");
    EXPECT_EQ(all[3]["actor_role"], "staff");
    EXPECT_TRUE(all[3].contains("old_values"));

    const auto orgA = AuditLog::readEntries(db, "m1", "member", std::string("A"));
    EXPECT_EQ(orgA.size(), 3u);
    // The organization id is not trimmed.
    EXPECT_TRUE(AuditLog::readEntries(db, "m1", "member", std::string(" A")).empty());
}

TEST(AuditLog, ReadReturnsTheNewestHundred) {
    auto db = baseline();
    for (int i = 0; i < 105; ++i) {
        AuditLog::writeEntry(db, {"m1", "member", "UPDATE", {}, {}, {}, {}, std::to_string(i)}, std::nullopt,
                             at(i));
    }
    const auto rows = AuditLog::readEntries(db, "m1", "member", std::nullopt);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front()["correlation_id"], "104");
    EXPECT_EQ(rows.back()["correlation_id"], "5");
}

// --- The module on the store ----------------------------------------------------------------------

class AuditModuleTest : public ::testing::Test {
protected:
    AuditModuleTest() {
        const auto file = _data.root() / "store" / "shelvora.sqlite";
        testing::seedMigratedStore(file, testing::kKeyA);
        auto options = testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA));
        options.clock = _clock;
        _store = std::make_unique<SqliteDatabase>(options);
        _store->init();
        _store->setCurrentActorContext(true, {}, std::string("admin-uuid"));
        _audit = std::make_unique<AuditModule>(*_store);
        _store->executeTransaction([](Connection& db) {
            db.execute("CREATE TABLE widgets (id TEXT PRIMARY KEY, name TEXT)");
            db.execute("INSERT INTO users (uuid, name) VALUES ('admin-uuid', 'Admin')");
        });
    }

    SqliteDatabase& store() { return *_store; }
    AuditModule& audit() { return *_audit; }

    long long count(const std::string& sql) {
        return _store->withConnection(
            [&](Connection& db) { return db.queryValue(sql)->toJson().get<long long>(); });
    }

    std::shared_ptr<testing::FakeClock> _clock = std::make_shared<testing::FakeClock>();
    testing::IsolatedDataFolder _data;
    std::unique_ptr<SqliteDatabase> _store;
    std::unique_ptr<AuditModule> _audit;
};

TEST_F(AuditModuleTest, EntryCommitsAndRollsBackWithTheCallersTransaction) {
    const auto before = store().changeCounter();
    store().executeTransaction([&](Connection& db) {
        db.execute("INSERT INTO widgets VALUES ('w1', 'One')");
        audit().recordAudit(db, {"w1", "widget", "CREATE", "org", {}, {}, Json{{"name", "One"}}, {}});
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs WHERE auditable_id = 'w1'"), 1);
    EXPECT_GT(store().changeCounter(), before);

    EXPECT_THROW(store().executeTransaction([&](Connection& db) {
        db.execute("INSERT INTO widgets VALUES ('w2', 'Two')");
        audit().recordAudit(db, {"w2", "widget", "CREATE", "org", {}, {}, Json{{"name", "Two"}}, {}});
        throw std::runtime_error("caller fails later");
    }),
                 std::runtime_error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs WHERE auditable_id = 'w2'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM widgets"), 1);
}

TEST_F(AuditModuleTest, FailureToAuditNeverFailsTheCaller) {
    // The value cannot be written as JSON: the caller's write still commits, without an entry.
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(store().executeTransaction([&](Connection& db) {
        db.execute("INSERT INTO widgets VALUES ('w1', 'One')");
        audit().recordAudit(db, {"w1", "widget", "CREATE", {}, {}, {}, Json{{"name", std::string("\xff")}}, {}});
        db.execute("INSERT INTO widgets VALUES ('w2', 'Two')");
    }));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, ::testing::HasSubstr("SQLite: Failed to record audit: "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM widgets"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs"), 0);

    // A broken audit table fails the insert half-way; nothing of it stays in the transaction.
    store().executeTransaction([](Connection& db) {
        db.execute("DROP TABLE audit_logs");
        db.execute("CREATE TABLE audit_logs (id TEXT PRIMARY KEY, must_have TEXT NOT NULL)");
    });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(store().executeTransaction([&](Connection& db) {
        audit().recordAudit(db, {"w3", "widget", "CREATE", "org", {}, {}, Json{{"name", "Three"}}, {}});
        db.execute("INSERT INTO widgets VALUES ('w3', 'Three')");
    }));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("SQLite: Failed to record audit"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM widgets"), 3);
    // The columns the failed entry added were rolled back with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('audit_logs')"), 2);

    // Without a transaction of its own caller, too.
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(audit().recordAudit({"w3", "widget", "UPDATE", {}, {}, {}, {}, {}}));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("SQLite: Failed to record audit"));
}

TEST_F(AuditModuleTest, ABatchWritesTheRowsThatEntriesOneByOneWouldAndLeavesOutAFailedOne) {
    const std::vector<AuditRecord> entries = {
        {"w1", "widget", "CREATE", "org", "user-7", {}, Json{{"name", "One"}, {"password", "secret"}}, "corr-1"},
        {"w2", "widget", "UPDATE", "org", {}, Json{{"name", "A"}, {"size", 1}}, Json{{"name", "B"}, {"size", 1}}, {}},
        // Cannot be written as JSON: the entry is missing, the rest are written.
        {"w3", "widget", "CREATE", {}, {}, {}, Json{{"name", std::string("\xff")}}, {}},
        {"w4", "widget", "DELETE", "org", {}, Json{{"name", "Four"}}, {}, {}},
    };
    const auto rows = [&] {
        return store().withConnection([](Connection& db) {
            return db.query(
                "SELECT tenant_id, user_id, event, auditable_type, auditable_id, old_values, new_values, "
                "correlation_id FROM audit_logs ORDER BY auditable_id");
        });
    };
    // Signed in, and signed out (the first users row stands in).
    for (const auto& actor : {std::optional<std::string>("staff-uuid"), std::optional<std::string>()}) {
        store().setCurrentActorContext(true, {}, actor);
        ::testing::internal::CaptureStderr();
        store().executeTransaction([&](Connection& db) {
            for (const auto& entry : entries) audit().recordAudit(db, entry);
        });
        const auto oneByOne = rows();
        store().executeTransaction([](Connection& db) { db.execute("DELETE FROM audit_logs"); });

        const auto before = store().changeCounter();
        store().executeTransaction([&](Connection& db) {
            audit().recordAudits(db, entries.size(), [&](std::size_t index) { return entries[index]; });
        });
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("SQLite: Failed to record audit: "));
        EXPECT_GT(store().changeCounter(), before);
        const auto batch = rows();
        ASSERT_EQ(batch.size(), 3u);
        EXPECT_EQ(batch, oneByOne);
        EXPECT_EQ(batch[1]["user_id"], actor ? Json(*actor) : Json("admin-uuid"));
        store().executeTransaction([](Connection& db) { db.execute("DELETE FROM audit_logs"); });
    }

    // A broken audit table fails every entry; the columns each attempt added go with it.
    store().executeTransaction([](Connection& db) {
        db.execute("DROP TABLE audit_logs");
        db.execute("CREATE TABLE audit_logs (id TEXT PRIMARY KEY, must_have TEXT NOT NULL)");
    });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(store().executeTransaction([&](Connection& db) {
        audit().recordAudits(db, 2, [&](std::size_t index) { return entries[index]; });
        db.execute("INSERT INTO widgets VALUES ('w5', 'Five')");
    }));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count("SELECT COUNT(*) FROM widgets"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('audit_logs')"), 2);
}

// After the first entry of a batch, each is written without a savepoint of its own: one the
// table refuses mid-insert (here a trigger that first writes elsewhere) leaves nothing behind,
// the caller's transaction goes on and the later entries are written.
TEST_F(AuditModuleTest, ABatchEntryRefusedAfterTheFirstLeavesNothingOfItBehind) {
    store().executeTransaction([](Connection& db) {
        AuditLog::ensureAuditColumns(db);
        db.execute(
            "CREATE TRIGGER refuse_w2 BEFORE INSERT ON audit_logs WHEN NEW.auditable_id = 'w2' BEGIN "
            "INSERT INTO widgets VALUES ('half', 'Half'); SELECT RAISE(ABORT, 'refused'); END");
    });
    ::testing::internal::CaptureStderr();
    store().executeTransaction([&](Connection& db) {
        audit().recordAudits(db, 3, [](std::size_t index) {
            const std::string id = "w" + std::to_string(index + 1);
            return AuditRecord{id, "widget", "CREATE", "org", {}, {}, Json{{"name", id}}, {}};
        });
        db.execute("INSERT INTO widgets VALUES ('after', 'After')");
    });
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("refused"));
    const auto ids = store().withConnection([](Connection& db) {
        std::string text;
        for (const auto& r : db.query("SELECT auditable_id FROM audit_logs ORDER BY rowid")) {
            text += r.at("auditable_id").get<std::string>() + " ";
        }
        return text;
    });
    EXPECT_EQ(ids, "w1 w3 ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM widgets WHERE id = 'half'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM widgets WHERE id = 'after'"), 1);
}

TEST_F(AuditModuleTest, RecordsTheSignedInActorAndReadsItBack) {
    store().setCurrentActorContext(false, {"lib-1"}, std::string("staff-uuid"), std::vector<std::string>{});
    audit().recordAudit({"w1", "widget", "CREATE", "org", {}, {}, Json{{"name", "One"}}, {}});
    store().setCurrentActorContext(false, {}, std::nullopt);
    audit().recordAudit({"w1", "widget", "UPDATE", "org", {}, Json{{"name", "One"}}, Json{{"name", "Uno"}}, {}});

    store().setCurrentActorContext(true, {}, std::string("admin-uuid"));
    const auto rows = audit().getAuditLogRows("w1", "widget", std::string("org"));
    ASSERT_EQ(rows.size(), 2u);
    std::set<std::string> actors;
    for (const auto& row : rows) actors.insert(row["user_id"].get<std::string>());
    EXPECT_EQ(actors, (std::set<std::string>{"staff-uuid", "admin-uuid"}));
}

// Entries are stamped by the store's clock, one by one and in a batch alike.
TEST_F(AuditModuleTest, EntriesAreStampedByTheStoresClock) {
    _clock->set(std::chrono::system_clock::time_point{std::chrono::seconds(1798761600)});  // 2027-01-01
    audit().recordAudit({"w1", "widget", "CREATE", "org", {}, {}, Json{{"name", "One"}}, {}});
    _clock->advance(std::chrono::hours(1));
    store().executeTransaction([&](Connection& db) {
        audit().recordAudits(db, 1, [](std::size_t) {
            return AuditRecord{"w1", "widget", "UPDATE", "org", {}, Json{{"name", "One"}}, Json{{"name", "Uno"}}, {}};
        });
    });
    const auto stamp = [&](const std::string& event) {
        return store().withConnection([&](Connection& db) {
            return db.queryValue("SELECT timestamp FROM audit_logs WHERE auditable_id = 'w1' AND event = ?", {event})
                ->toJson()
                .get<std::string>();
        });
    };
    EXPECT_EQ(stamp("CREATE"), formatUtcIsoTime(std::chrono::system_clock::time_point{std::chrono::seconds(1798761600)}));
    EXPECT_EQ(stamp("UPDATE"), formatUtcIsoTime(_clock->now()));
}

TEST_F(AuditModuleTest, DeletingNeedsTheAuditDeletePermission) {
    // An entry of library lib-1, which the staff below reach.
    audit().recordAudit({"lib-1", "library", "CREATE", "org", {}, {}, Json{{"name", "One"}}, {}});
    const auto id = audit().getAuditLogRows("lib-1", "library").at(0)["id"].get<std::string>();

    struct Case {
        std::string name;
        bool fullAccess;
        std::optional<std::vector<std::string>> permissions;
        bool allowed;
    };
    const std::vector<Case> refused = {
        {"signed out", false, std::nullopt, false},
        {"viewing only", false, std::vector<std::string>{"audit_logs.view", "members.delete"}, false},
    };
    for (const auto& c : refused) {
        store().setCurrentActorContext(c.fullAccess, {"lib-1"}, std::string("staff"), c.permissions);
        EXPECT_THROW(
            {
                try {
                    audit().deleteAuditLogRow(id);
                } catch (const StateError& error) {
                    EXPECT_STREQ(error.what(), "The current staff role cannot perform this action.");
                    throw;
                }
            },
            StateError)
            << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs"), 1) << c.name;
    }

    store().setCurrentActorContext(false, {"lib-1"}, std::string("staff"),
                                   std::vector<std::string>{" audit_logs.delete "});
    const auto before = store().changeCounter();
    audit().deleteAuditLogRow(id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs"), 0);
    EXPECT_EQ(store().changeCounter(), before + 1);

    store().setCurrentActorContext(true, {}, std::string("admin"));
    EXPECT_NO_THROW(audit().deleteAuditLogRow("no-such-entry"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
