#include <gtest/gtest.h>

#include "core/database/sqlite/memory_statement_journals.h"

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

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
