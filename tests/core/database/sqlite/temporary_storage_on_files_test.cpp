#include "core/database/sqlite/temporary_storage_on_files.h"

#include <exception>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store_test_support.h"
#include "support/test_environment.h"
#include "temp_file_probe.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using sqlite::TemporaryStorageOnFiles;

long long number(sqlite::Connection& db, const std::string& pragma) {
    return db.queryValue("PRAGMA " + pragma)->toJson().get<long long>();
}

const std::string kMarker = "plaintext-marker-of-a-member-record";

sqlite::Connection openStore(const TemporaryDirectory& folder) {
    auto db = sqlite::Connection::open(folder.path() / "store.db");
    db.key(kKeyA);
    return db;
}

// Files for the scope's life with the temporary database's cache bounded, and the place back
// after. Outside a transaction a connection holding temporary objects is left as it is; inside one
// the move is made only while the temporary database is not open yet (the engine refuses it then).
TEST(TemporaryStorageOnFilesTest, MovesTheStorageOnlyWhenNothingIsLostAndSetsItBack) {
    struct Case {
        const char* name;
        long long before;
        bool temporaryTrigger;
        bool temporaryOpened;
        bool inTransaction;
        bool moved;
    };
    for (const auto& c : std::vector<Case>{{"default", 0, false, false, false, true},
                                           {"memory", 2, false, true, false, true},
                                           {"files already", 1, false, true, false, true},
                                           {"temporary trigger", 2, true, true, false, false},
                                           {"transaction begun first", 2, false, false, true, true},
                                           {"transaction with the temporary database open", 2, false, true, true,
                                            false}}) {
        auto db = sqlite::Connection::openInMemory();
        db.execute("PRAGMA temp_store = " + std::to_string(c.before));
        if (c.temporaryOpened) db.execute("PRAGMA temp.cache_size = -3000");
        db.execute("CREATE TABLE t (x INTEGER)");
        if (c.temporaryTrigger) db.execute("CREATE TEMP TRIGGER t_seen AFTER INSERT ON t BEGIN SELECT 1; END");
        if (c.inTransaction) db.execute("BEGIN IMMEDIATE");
        {
            TemporaryStorageOnFiles storage(db, 4096);
            EXPECT_EQ(storage.active(), c.moved) << c.name;
            EXPECT_EQ(number(db, "temp_store"), c.moved ? 1 : c.before) << c.name;
            if (c.moved) EXPECT_EQ(number(db, "temp.cache_size"), -4096) << c.name;
            if (c.inTransaction) db.execute("COMMIT");
        }
        EXPECT_EQ(number(db, "temp_store"), c.before) << c.name;
        if (c.temporaryTrigger) {
            EXPECT_TRUE(db.queryValue("SELECT 1 FROM temp.sqlite_master WHERE name = 't_seen'").has_value()) << c.name;
        }
    }
}

// A temporary table several times its cache lives on its file, encrypted, and reads back whole.
TEST(TemporaryStorageOnFilesTest, KeepsATemporaryTableLargerThanItsCacheOnAnEncryptedFile) {
    const TemporaryDirectory folder;
    auto db = openStore(folder);
    TemporaryStorageOnFiles storage(db, 256);
    ASSERT_TRUE(storage.active());
    db.execute("BEGIN");
    db.execute("CREATE TEMP TABLE scratch (n INTEGER PRIMARY KEY, body TEXT)");
    db.execute(
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20000) "
        "INSERT INTO scratch SELECT n, ? || n || printf('%.100c', 'x') FROM k",
        {kMarker});
    const auto scan = scanTemporaryFiles(kMarker);
    EXPECT_GT(scan.bytes, 2u * 1024 * 1024);
    EXPECT_FALSE(scan.holdsText);
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM scratch WHERE body = ? || n || printf('%.100c', 'x')", {kMarker})
                  ->toJson(),
              20000);
    EXPECT_EQ(db.queryValue("SELECT group_concat(n) FROM (SELECT n FROM scratch ORDER BY body DESC LIMIT 3)")->toJson(),
              "9,99,999");
    db.execute("COMMIT");
    db.execute("DROP TABLE scratch");
    storage.restore();
    EXPECT_EQ(number(db, "temp_store"), 0);
}

// A statement that fails after changing far more pages than the caches hold is undone whole,
// with the temporary storage on files.
TEST(TemporaryStorageOnFilesTest, UndoesAFailedStatementLargerThanTheCaches) {
    const TemporaryDirectory folder;
    auto db = openStore(folder);
    db.execute("PRAGMA cache_size = -256");
    db.execute("CREATE TABLE rows (id INTEGER PRIMARY KEY, n INTEGER UNIQUE, body TEXT)");
    db.execute(
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20000) "
        "INSERT INTO rows SELECT n, n, ? || n || printf('%.150c', 'y') FROM k",
        {kMarker});
    // A trigger makes the statement write more than one table, so a failure part-way must undo it.
    db.execute("CREATE TABLE changes (id INTEGER)");
    db.execute("CREATE TRIGGER rows_changed AFTER UPDATE ON rows BEGIN INSERT INTO changes VALUES (NEW.id); END");
    TemporaryStorageOnFiles storage(db, 256);
    ASSERT_TRUE(storage.active());
    db.execute("BEGIN");
    db.execute("INSERT INTO rows VALUES (0, 0, 'kept')");
    // The last row collides with the one kept.
    EXPECT_THROW(db.execute("UPDATE rows SET body = 'changed', n = CASE WHEN id = 20000 THEN 0 ELSE n + 100000 END "
                            "WHERE id > 0"),
                 std::exception);
    db.execute("COMMIT");
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM rows WHERE n = id AND body = ? || n || printf('%.150c', 'y')",
                            {kMarker})
                  ->toJson(),
              20000);
    EXPECT_EQ(db.queryValue("SELECT body FROM rows WHERE id = 0")->toJson(), "kept");
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM changes")->toJson(), 0);
    EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
