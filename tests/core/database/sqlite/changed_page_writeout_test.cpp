#include "core/database/sqlite/changed_page_writeout.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/test_environment.h"

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using shelvora::testing::TemporaryDirectory;

constexpr const char* kKey = "page writeout key";

Connection openKeyed(const fs::path& file) {
    auto db = Connection::open(file);
    db.key(kKey);
    return db;
}

long long pagesWritten(Connection& db) {
    int current = 0, highest = 0;
    sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 0);
    return current;
}

std::string notes(Connection& db) { return db.queryValue("SELECT group_concat(body, ',') FROM notes")->toJson(); }

class ChangedPageWriteout : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = openKeyed(file());
        db.execute("PRAGMA journal_mode = DELETE");
        db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
        db.execute("INSERT INTO notes (body) VALUES ('kept')");
    }
    fs::path file() const { return _dir.path() / "store.sqlite"; }

    // Changes the committed row and adds enough rows to span many new pages.
    static void change(Connection& db) {
        db.execute("UPDATE notes SET body = 'changed'");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                   "INSERT INTO notes (body) SELECT printf('%0400d', i) FROM n");
    }

    TemporaryDirectory _dir;
};

// The changed pages reach the file before the commit; the transaction still sees them, and its
// rollback, or a crash that leaves the file and journal as they are, takes every one back.
TEST_F(ChangedPageWriteout, WritesThePagesIntoTheFileAndTheTransactionStillTakesThemBack) {
    auto db = openKeyed(file());
    const auto committedSize = fs::file_size(file());
    db.execute("BEGIN IMMEDIATE");
    change(db);
    const long long before = pagesWritten(db);
    writeOutChangedPages(db);
    EXPECT_GT(pagesWritten(db) - before, 100);
    EXPECT_GT(fs::file_size(file()), committedSize + 100 * 4096);
    EXPECT_TRUE(db.inTransaction());
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM notes")->toJson(), 2001);

    // A crash now: the copy of the file and its journal is what a restart finds.
    const fs::path crashed = _dir.path() / "crashed.sqlite";
    fs::copy_file(file(), crashed);
    fs::copy_file(file().string() + "-journal", crashed.string() + "-journal");
    {
        auto restarted = openKeyed(crashed);
        EXPECT_EQ(notes(restarted), "kept");
        EXPECT_EQ(restarted.queryValue("PRAGMA integrity_check")->toJson(), "ok");
    }

    db.execute("ROLLBACK");
    EXPECT_EQ(notes(db), "kept");
    db.close();
    auto reopened = openKeyed(file());
    EXPECT_EQ(notes(reopened), "kept");
    EXPECT_EQ(reopened.queryValue("PRAGMA integrity_check")->toJson(), "ok");
}

// Written out and changed again, the pages commit as the last change left them.
TEST_F(ChangedPageWriteout, PagesChangedAgainAfterTheWriteoutCommitAsLastChanged) {
    {
        auto db = openKeyed(file());
        db.execute("BEGIN IMMEDIATE");
        change(db);
        writeOutChangedPages(db);
        db.execute("UPDATE notes SET body = 'final' WHERE id = 1");
        db.execute("DELETE FROM notes WHERE id > 1001");
        writeOutChangedPages(db);
        db.execute("COMMIT");
    }
    auto reopened = openKeyed(file());
    EXPECT_EQ(reopened.queryValue("SELECT body FROM notes WHERE id = 1")->toJson(), "final");
    EXPECT_EQ(reopened.queryValue("SELECT COUNT(*) FROM notes")->toJson(), 1001);
    EXPECT_EQ(reopened.queryValue("PRAGMA integrity_check")->toJson(), "ok");
}

TEST_F(ChangedPageWriteout, OutsideATransactionOrWithNothingChangedItWritesNothing) {
    auto db = openKeyed(file());
    const long long before = pagesWritten(db);
    writeOutChangedPages(db);
    db.execute("BEGIN IMMEDIATE");
    writeOutChangedPages(db);
    db.execute("COMMIT");
    EXPECT_EQ(pagesWritten(db), before);
    EXPECT_EQ(notes(db), "kept");
}

// The cache's size is read in pages or KiB as the pragma gives it, against the keyed store's pages.
TEST_F(ChangedPageWriteout, StoreOutgrowsTheCacheByItsPagesAgainstTheCachesSize) {
    auto db = openKeyed(file());
    change(db);
    const auto pages = db.queryValue("PRAGMA page_count")->toJson().get<long long>();
    ASSERT_GT(pages, 200);
    struct Case {
        std::string cacheSize;
        int times;
        bool outgrows;
    };
    const std::vector<Case> cases{
        {std::to_string(pages / 5), 4, true},      {std::to_string(pages / 3), 4, false},
        {std::to_string(-(pages / 5) * 4), 4, true}, {std::to_string(-(pages / 3) * 4), 4, false},
        {std::to_string(pages - 1), 1, true},      {std::to_string(pages), 1, false},
    };
    for (const auto& [cacheSize, times, outgrows] : cases) {
        db.execute("PRAGMA cache_size = " + cacheSize);
        EXPECT_EQ(storeOutgrowsPageCache(db, times), outgrows) << cacheSize << " x" << times;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
