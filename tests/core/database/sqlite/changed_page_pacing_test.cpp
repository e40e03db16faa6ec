#include "core/database/sqlite/changed_page_pacing.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/test_environment.h"

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using shelvora::testing::TemporaryDirectory;

constexpr const char* kKey = "page pacing key";
// Pages of the cache in every case: small enough that a few hundred rows fill it.
constexpr int kCachePages = 100;

Connection openKeyed(const fs::path& file) {
    auto db = Connection::open(file);
    db.key(kKey);
    db.execute("PRAGMA journal_mode = DELETE");
    db.execute("PRAGMA cache_size = " + std::to_string(kCachePages));
    return db;
}

long long status(Connection& db, int op) {
    int current = 0, highest = 0;
    sqlite3_db_status(db.handle(), op, &current, &highest, 0);
    return current;
}

// Rows keyed at random, so that both the table and its index change pages all over.
void addRows(Connection& db, int count) {
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO notes (key, body) SELECT hex(randomblob(16)), printf('%0300d', i) FROM n",
               {count});
}

class ChangedPagePacing : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = openKeyed(file());
        db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, key TEXT UNIQUE, body TEXT)");
        db.execute("INSERT INTO notes (key, body) VALUES ('kept', 'kept')");
    }
    fs::path file() const { return _dir.path() / "store.sqlite"; }

    TemporaryDirectory _dir;
};

// Once the cache has spilled on its own and the store has grown by the share, every changed page
// is written out; the transaction still takes them all back.
TEST_F(ChangedPagePacing, WritesOutOnceTheCacheSpillsAndTheStoreHasGrown) {
    auto db = openKeyed(file());
    db.execute("BEGIN IMMEDIATE");
    ChangedPagePacer pacer(db);
    int writeouts = 0;
    for (int step = 0; step < 20; ++step) {
        addRows(db, 200);
        const long long written = status(db, SQLITE_DBSTATUS_CACHE_WRITE);
        const long long spilled = status(db, SQLITE_DBSTATUS_CACHE_SPILL);
        pacer.check();
        if (pacer.writeouts() > writeouts) {
            // Far more than the one page a spill writes: the whole changed part of the cache.
            EXPECT_GT(status(db, SQLITE_DBSTATUS_CACHE_WRITE) - written, kCachePages / 2) << step;
            writeouts = pacer.writeouts();
        } else {
            EXPECT_EQ(status(db, SQLITE_DBSTATUS_CACHE_SPILL), spilled) << step;
        }
    }
    EXPECT_GE(pacer.writeouts(), 5);
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM notes")->toJson(), 4001);
    db.execute("ROLLBACK");
    EXPECT_EQ(db.queryValue("SELECT group_concat(body) FROM notes")->toJson(), "kept");
    EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
}

// A step that fits the cache, one that changes the same pages without growing the store (unless
// the pacer asks for no growth), and a check outside a transaction write nothing out.
TEST_F(ChangedPagePacing, LeavesTheCacheAloneWhileItFitsOrTheStoreDoesNotGrow) {
    auto db = openKeyed(file());
    db.execute("PRAGMA cache_size = 10000");
    db.execute("BEGIN IMMEDIATE");
    {
        ChangedPagePacer pacer(db);
        addRows(db, 2000);
        pacer.check();
        EXPECT_EQ(pacer.writeouts(), 0);
        EXPECT_EQ(status(db, SQLITE_DBSTATUS_CACHE_WRITE), 0);
    }
    db.execute("COMMIT");

    db.execute("PRAGMA cache_size = " + std::to_string(kCachePages));
    db.execute("BEGIN IMMEDIATE");
    ChangedPagePacer pacer(db);
    const long long spilled = status(db, SQLITE_DBSTATUS_CACHE_SPILL);
    for (int step = 0; step < 5; ++step) {
        db.execute("UPDATE notes SET body = printf('%0300d', id + ?)", {step});
        pacer.check();
    }
    EXPECT_GT(status(db, SQLITE_DBSTATUS_CACHE_SPILL), spilled);
    EXPECT_EQ(pacer.writeouts(), 0);
    // Without a share to grow by, the same changes are written out once the cache has spilled.
    ChangedPagePacer anyGrowth(db, 0);
    for (int step = 0; step < 3; ++step) {
        db.execute("UPDATE notes SET body = printf('%0300d', id - ?)", {step});
        anyGrowth.check();
    }
    EXPECT_GE(anyGrowth.writeouts(), 2);
    db.execute("COMMIT");

    ChangedPagePacer outside(db);
    addRows(db, 2000);
    outside.check();
    EXPECT_EQ(outside.writeouts(), 0);
    EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
