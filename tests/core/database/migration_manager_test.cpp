#include "core/database/migration_manager.h"

#include <thread>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/errors/errors.h"
#include "sqlite/store_test_support.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;
using Strings = std::vector<std::string>;

class MigrationManagerTest : public ::testing::Test {
protected:
    // A store over the test's migration list (which the test may change between openings).
    std::unique_ptr<SqliteDatabase> makeStore() {
        auto options = storeOptions(file(), std::make_shared<FixedKeyProvider>(kKeyA));
        options.migrations = [this] { return _migrations; };
        options.clock = _clock;
        return std::make_unique<SqliteDatabase>(options);
    }
    fs::path file() const { return _data.root() / "store.sqlite"; }
    // Reads the file directly, so it also works while the store refuses to open.
    std::vector<sqlite::Row> rows(const std::string& sql) {
        auto db = openDirect(file(), kKeyA);
        return db.query(sql);
    }
    Strings recorded() {
        Strings ids;
        for (const auto& row : rows("SELECT id FROM migrations ORDER BY id")) ids.push_back(row["id"]);
        return ids;
    }
    std::function<void(sqlite::Connection&)> logRun(const std::string& id) {
        return [this, id](sqlite::Connection&) { _ran.push_back(id); };
    }

    IsolatedDataFolder _data;
    std::shared_ptr<FakeClock> _clock = std::make_shared<FakeClock>();
    MigrationList _migrations;
    Strings _ran;
};

TEST(SqliteMigrationRegistry, SortedUniqueAndEndingWithTheNewestId) {
    const auto all = SqliteMigrationRegistry::all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front()->id(), "2026_03_11_000000_baseline_v26_0_1");
    EXPECT_EQ(all.front()->description(), "Baseline schema for Version 26.0.1");
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1]->id(), all[i]->id());
    EXPECT_EQ(SqliteMigrationRegistry::latestId(), all.back()->id());

    try {
        SqliteMigrationRegistry::sortedChecked(
            {migration("b"), migration("a"), migration("c"), migration("b"), migration("a"), migration("a")});
        FAIL() << "duplicates were accepted";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Duplicate SQLite migration IDs: a, b");
    }
}

TEST_F(MigrationManagerTest, PendingMigrationsRunInIdOrderAndRecordTheNewestAsSchemaVersion) {
    // Same date and sequence: ordered by the name that follows.
    for (const char* id : {"2026_05_11_000001_members", "2026_05_18_000001_member_email_required",
                           "2026_05_11_000001_member_type_input_types", "2026_05_18_000001_member_batch_jobs",
                           "2026_03_11_000000_baseline"}) {
        _migrations.push_back(migration(id, logRun(id)));
    }
    auto store = makeStore();
    ::testing::internal::CaptureStderr();
    store->init();
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("MigrationManager: Found 5 pending migrations."), std::string::npos);
    EXPECT_NE(console.find("MigrationManager: Running migration 2026_03_11_000000_baseline - Test migration"),
              std::string::npos);
    const Strings order = {"2026_03_11_000000_baseline", "2026_05_11_000001_member_type_input_types",
                           "2026_05_11_000001_members", "2026_05_18_000001_member_batch_jobs",
                           "2026_05_18_000001_member_email_required"};
    EXPECT_EQ(_ran, order);
    store->close();
    EXPECT_EQ(recorded(), order);
    auto meta = rows("SELECT value, updated_at FROM sys_metadata WHERE key = 'schema_version'");
    ASSERT_EQ(meta.size(), 1u);
    EXPECT_EQ(meta[0]["value"], "2026_05_18_000001_member_email_required");
    const long long firstStamp = meta[0]["updated_at"];
    EXPECT_EQ(firstStamp, 1767225600000LL);

    // Nothing pending: nothing runs again, and the version row still gets a fresh time.
    _ran.clear();
    _clock->advance(std::chrono::minutes(5));
    ::testing::internal::CaptureStderr();
    store->init();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("MigrationManager: No pending migrations."),
              std::string::npos);
    store->close();
    EXPECT_TRUE(_ran.empty());
    EXPECT_EQ(rows("SELECT updated_at FROM sys_metadata")[0]["updated_at"], firstStamp + 300000);
}

TEST_F(MigrationManagerTest, FailingMigrationLeavesNoTraceAndIsResumedAtTheNextOpening) {
    bool broken = true;
    _migrations = {
        migration("2026_01_01_000001_one", [](sqlite::Connection& db) { db.execute("CREATE TABLE one (v)"); }),
        migration("2026_01_01_000002_two", [](sqlite::Connection& db) { db.execute("CREATE TABLE two (v)"); }),
        migration("2026_01_01_000003_three",
                  [&](sqlite::Connection& db) {
                      db.execute("CREATE TABLE three (v)");
                      db.execute("INSERT INTO three (v) VALUES (1)");
                      if (broken) throw std::runtime_error("step three broke");
                  }),
        migration("2026_01_01_000004_four", [](sqlite::Connection& db) { db.execute("CREATE TABLE four (v)"); }),
    };
    auto store = makeStore();
    EXPECT_THROW(store->init(), std::runtime_error);

    // A visible error state, not a half-working store.
    EXPECT_FALSE(store->isOpen());
    EXPECT_EQ(store->lastInitError(), "step three broke");
    ASSERT_TRUE(store->migrationFailure().has_value());
    EXPECT_EQ(store->migrationFailure()->migrationId, "2026_01_01_000003_three");
    EXPECT_EQ(store->migrationFailure()->message, "step three broke");
    EXPECT_THROW(store->executeTransaction([](sqlite::Connection&) {}), StateError);

    EXPECT_EQ(recorded(), (Strings{"2026_01_01_000001_one", "2026_01_01_000002_two"}));
    auto db = openDirect(file(), kKeyA);
    EXPECT_TRUE(db.tableExists("two"));
    EXPECT_FALSE(db.tableExists("three"));
    EXPECT_FALSE(db.tableExists("four"));
    EXPECT_TRUE(db.query("SELECT * FROM sys_metadata").empty());  // not written after a failure
    db.close();

    broken = false;
    store->init();
    EXPECT_TRUE(store->isOpen());
    EXPECT_FALSE(store->lastInitError().has_value());
    EXPECT_FALSE(store->migrationFailure().has_value());
    store->close();
    EXPECT_EQ(recorded().size(), 4u);
}

TEST_F(MigrationManagerTest, NewerDatabasesAreRefusedAndUnknownOlderIdsKept) {
    _migrations = {migration("2026_03_11_000000_baseline"), migration("2026_06_01_000001_latest")};
    makeStore()->init();
    {
        auto db = openDirect(file(), kKeyA);
        db.execute("INSERT INTO migrations (id, applied_at) VALUES ('2026_04_01_000001_retired', 1)");
    }
    // An unknown id older than this build's newest is a retired step: kept, and the open goes on.
    makeStore()->init();
    EXPECT_EQ(recorded().size(), 3u);

    struct Case {
        const char* name;
        const char* sql;
    };
    for (const Case& c : {Case{"newer migration recorded",
                               "INSERT INTO migrations (id, applied_at) VALUES ('2026_12_01_000001_future', 1)"},
                          Case{"newer schema version",
                               "UPDATE sys_metadata SET value = '2026_12_01_000001_future' WHERE key = 'schema_version'"}}) {
        SCOPED_TRACE(c.name);
        {
            auto db = openDirect(file(), kKeyA);
            db.execute(c.sql);
        }
        const auto migrationsBefore = rows("SELECT * FROM migrations ORDER BY id");
        const auto metadataBefore = rows("SELECT * FROM sys_metadata");
        auto store = makeStore();
        EXPECT_THROW(store->init(), NewerSchemaError);
        EXPECT_FALSE(store->isOpen());
        EXPECT_NE(store->lastInitError()->find("newer version of Shelvora"), std::string::npos);
        EXPECT_EQ(rows("SELECT * FROM migrations ORDER BY id"), migrationsBefore);
        EXPECT_EQ(rows("SELECT * FROM sys_metadata"), metadataBefore);  // never moved back
        auto db = openDirect(file(), kKeyA);
        db.execute("DELETE FROM migrations WHERE id LIKE '%future'");
        db.execute("UPDATE sys_metadata SET value = '2026_06_01_000001_latest'");
    }
}

TEST_F(MigrationManagerTest, OtherThreadsCannotUseTheStoreWhileMigrationsRun) {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    _migrations = {migration("2026_01_01_000001_slow", [&](sqlite::Connection&) {
        entered = true;
        while (!release) std::this_thread::yield();
    })};
    auto store = makeStore();
    std::thread opener([&] { store->init(); });
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    EXPECT_THROW(store->executeTransaction([](sqlite::Connection&) {}), StateError);
    // The connection accessor waits for the running opening instead.
    std::thread reader([&] {
        EXPECT_EQ(store->getAppliedMigrations(), Strings{"2026_01_01_000001_slow"});
    });
    ASSERT_TRUE(eventually([&] { return store->initWaiterCountForTesting() == 1; }));
    release = true;
    opener.join();
    reader.join();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
