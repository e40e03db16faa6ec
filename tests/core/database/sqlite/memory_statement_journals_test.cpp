#include <gtest/gtest.h>

#include <optional>

#include "core/database/sqlite/memory_statement_journals.h"
#include "support/test_environment.h"
#include "temp_file_probe.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using sqlite::MemoryStatementJournals;

long long tempStore(sqlite::Connection& db) { return db.queryValue("PRAGMA temp_store")->toJson().get<long long>(); }

MemoryStatementJournals::WithConnection on(sqlite::Connection& db) {
    return [&db](const std::function<void(sqlite::Connection&)>& work) { work(db); };
}

// The journals go to memory for the scope's life and back to where they were; a connection that
// holds temporary objects, or is inside a transaction, is left as it is (the change would drop
// the objects, and the engine refuses it inside a transaction).
TEST(MemoryStatementJournalsTest, MovesTheJournalsOnlyWhenNothingIsLostAndSetsThemBack) {
    struct Case {
        const char* name;
        long long before;
        bool temporaryTrigger;
        bool inTransaction;
        long long during;
    };
    for (const auto& c : std::vector<Case>{{"default", 0, false, false, 2},
                                           {"files", 1, false, false, 2},
                                           {"memory already", 2, false, false, 2},
                                           {"temporary trigger", 1, true, false, 1},
                                           {"inside a transaction", 1, false, true, 1}}) {
        auto db = sqlite::Connection::openInMemory();
        db.execute("PRAGMA temp_store = " + std::to_string(c.before));
        db.execute("CREATE TABLE t (x INTEGER)");
        if (c.temporaryTrigger) db.execute("CREATE TEMP TRIGGER t_seen AFTER INSERT ON t BEGIN SELECT 1; END");
        if (c.inTransaction) db.execute("BEGIN");
        {
            const MemoryStatementJournals journals(on(db));
            EXPECT_EQ(tempStore(db), c.during) << c.name;
        }
        if (c.inTransaction) db.execute("COMMIT");
        EXPECT_EQ(tempStore(db), c.before) << c.name;
        if (c.temporaryTrigger) {
            EXPECT_TRUE(db.queryValue("SELECT 1 FROM temp.sqlite_master WHERE name = 't_seen'").has_value()) << c.name;
        }
    }
}

// A temporary table made while the scope lives keeps the journals in memory at its end rather
// than being dropped; an owner that goes with the store sets nothing back.
TEST(MemoryStatementJournalsTest, KeepsTemporaryTablesMadeMeanwhileAndCanLeaveTheSettingAsItIs) {
    auto db = sqlite::Connection::openInMemory();
    db.execute("PRAGMA temp_store = 1");
    {
        const MemoryStatementJournals journals(on(db));
        db.execute("CREATE TEMP TABLE kept (x INTEGER)");
    }
    EXPECT_EQ(tempStore(db), 2);
    EXPECT_TRUE(db.queryValue("SELECT 1 FROM temp.sqlite_master WHERE name = 'kept'").has_value());

    auto other = sqlite::Connection::openInMemory();
    other.execute("PRAGMA temp_store = 1");
    {
        MemoryStatementJournals journals(on(other));
        journals.leaveAsIs();
    }
    EXPECT_EQ(tempStore(other), 2);
}

// A statement inside a transaction whose journal outgrows what the engine keeps in memory: its
// pages then go to a temporary file, which the transaction holds open until it ends. With the
// transaction begun under TransactionJournalsInMemory the journal stays in memory, and inside the
// transaction the temporary storage is back on files. With the temporary database open (here a
// temporary table) the setting is left alone: changing it would drop the table.
TEST(MemoryStatementJournalsTest, AShortTransactionsJournalsStayInMemoryOnlyWhileNothingTemporaryIsOpen) {
    struct Case {
        const char* name;
        bool underScope;
        bool temporaryTable;
        bool journalInMemory;
    };
    for (const auto& c : std::vector<Case>{{"journals on files", false, false, false},
                                           {"under the scope", true, false, true},
                                           {"temporary table open", true, true, false}}) {
        const TemporaryDirectory folder;
        auto db = sqlite::Connection::open(folder.path() / "journals.db");
        db.execute("PRAGMA journal_mode = WAL");
        db.execute("PRAGMA synchronous = OFF");
        db.execute("PRAGMA temp_store = 1");
        db.execute("CREATE TABLE notes (n INTEGER PRIMARY KEY, body TEXT UNIQUE)");
        db.execute(
            "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 5000) "
            "INSERT INTO notes SELECT n, n || printf('%.500c', 'x') FROM k");
        if (c.temporaryTable) db.execute("CREATE TEMP TABLE kept (x INTEGER)");
        std::optional<sqlite::TransactionJournalsInMemory> journals;
        if (c.underScope) journals.emplace(db);
        EXPECT_EQ(journals && journals->active(), c.journalInMemory) << c.name;
        db.execute("BEGIN IMMEDIATE");
        if (journals) journals->began();
        EXPECT_EQ(tempStore(db), 1) << c.name;
        // Every row changes and each may collide with another: the statement keeps every page.
        db.execute("UPDATE notes SET body = body || 'y'");
        EXPECT_EQ(openTemporaryFileBytes().empty(), c.journalInMemory) << c.name;
        db.execute("COMMIT");
        journals.reset();
        EXPECT_EQ(tempStore(db), 1) << c.name;
        EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM notes WHERE body LIKE '%y'")->toJson().get<long long>(), 5000)
            << c.name;
        if (c.temporaryTable) {
            EXPECT_TRUE(db.queryValue("SELECT 1 FROM temp.sqlite_master WHERE name = 'kept'").has_value()) << c.name;
        }
    }
}

// A transaction that never began (its BEGIN failed) leaves the setting as it found it.
TEST(MemoryStatementJournalsTest, AScopeWhoseTransactionNeverBeganSetsTheStorageBack) {
    auto db = sqlite::Connection::openInMemory();
    db.execute("PRAGMA temp_store = 1");
    {
        const sqlite::TransactionJournalsInMemory journals(db);
        EXPECT_TRUE(journals.active());
        EXPECT_EQ(tempStore(db), 2);
    }
    EXPECT_EQ(tempStore(db), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
