#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/journals_in_memory_transaction.h"
#include "core/database/sqlite/sqlite_database.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"
#include "temp_file_probe.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

long long valueOf(sqlite::Connection& db, const std::string& sql) {
    return db.queryValue(sql)->toJson().get<long long>();
}

// A statement whose journal outgrows what the engine keeps in memory: in a store transaction that
// asks for its journals on files its pages go to a temporary file, in the store's usual one and in
// the one with journals in memory they do not. Either way the transaction commits its work, rolls
// it back and passes the error on when the work fails, runs as a savepoint inside an outer
// transaction, and leaves the scratch storage on files.
TEST(JournalsInMemoryTransaction, AStoresWriteKeepsItsJournalsInMemoryAndCommitsOrRollsBackAsUsual) {
    IsolatedDataFolder data;
    const auto file = data.root() / "store.sqlite";
    seedMigratedStore(file, kKeyA);
    SqliteDatabase store(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
    store.init();
    store.withConnection([](sqlite::Connection& db) {
        db.execute("CREATE TABLE scratch_notes (n INTEGER PRIMARY KEY, body TEXT UNIQUE)");
        db.execute("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 5000) "
                   "INSERT INTO scratch_notes SELECT n, n || printf('%.500c', 'x') FROM k");
    });
    // Every row changes and each may collide with another: the statement keeps every page.
    const auto touchEveryRow = [](sqlite::Connection& db) { db.execute("UPDATE scratch_notes SET body = body || 'y'"); };
    bool journalOnFiles = false;
    store.executeTransaction(
        [&](sqlite::Connection& db) {
            touchEveryRow(db);
            journalOnFiles = !openTemporaryFileBytes().empty();
        },
        SqliteDatabase::StatementJournals::onFiles);
    EXPECT_TRUE(journalOnFiles);
    bool usualInMemory = false;
    store.executeTransaction([&](sqlite::Connection& db) {
        EXPECT_EQ(valueOf(db, "PRAGMA temp_store"), 1);
        touchEveryRow(db);
        usualInMemory = openTemporaryFileBytes().empty();
    });
    EXPECT_TRUE(usualInMemory) << "the store's usual transaction keeps its journals in memory";

    bool journalInMemory = false;
    sqlite::executeTransactionWithJournalsInMemory(store, [&](sqlite::Connection& db) {
        EXPECT_EQ(valueOf(db, "PRAGMA temp_store"), 1);
        touchEveryRow(db);
        journalInMemory = openTemporaryFileBytes().empty();
    });
    EXPECT_TRUE(journalInMemory);

    EXPECT_THROW(sqlite::executeTransactionWithJournalsInMemory(store,
                                                                [&](sqlite::Connection& db) {
                                                                    touchEveryRow(db);
                                                                    throw std::runtime_error("refused");
                                                                }),
                 std::runtime_error);
    store.executeTransaction([&](sqlite::Connection& outer) {
        outer.execute("DELETE FROM scratch_notes WHERE n = 1");
        EXPECT_THROW(sqlite::executeTransactionWithJournalsInMemory(store,
                                                                    [&](sqlite::Connection& db) {
                                                                        db.execute("DELETE FROM scratch_notes");
                                                                        throw std::runtime_error("refused");
                                                                    }),
                     std::runtime_error);
    });
    store.withConnection([&](sqlite::Connection& db) {
        EXPECT_EQ(valueOf(db, "SELECT COUNT(*) FROM scratch_notes WHERE body LIKE '%yyy'"), 5000 - 1);
        EXPECT_EQ(valueOf(db, "SELECT COUNT(*) FROM scratch_notes WHERE body LIKE '%yyyy'"), 0);
        EXPECT_EQ(valueOf(db, "PRAGMA temp_store"), 1);
    });
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
