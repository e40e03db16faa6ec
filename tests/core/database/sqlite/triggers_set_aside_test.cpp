#include "core/database/sqlite/triggers_set_aside.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using sqlite::Connection;

// Two triggers on the same insert, one more elsewhere; `log` shows which ran.
Connection shelves() {
    auto db = Connection::openInMemory();
    db.execute(R"(
        CREATE TABLE shelves (id TEXT PRIMARY KEY);
        CREATE TABLE log (what TEXT);
        CREATE TRIGGER shelves_first AFTER INSERT ON shelves BEGIN INSERT INTO log VALUES ('first ' || NEW.id); END;
        CREATE TRIGGER shelves_second AFTER INSERT ON shelves BEGIN INSERT INTO log VALUES ('second ' || NEW.id); END;
        CREATE TRIGGER log_kept AFTER INSERT ON log WHEN NEW.what LIKE 'first%' BEGIN INSERT INTO log VALUES ('kept'); END;
    )");
    return db;
}

std::string triggers(Connection& db, const std::string& order = "name") {
    std::string text;
    for (const auto& row :
         db.query("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY " + order)) {
        text += row.dump() + "\n";
    }
    return text;
}

long long logged(Connection& db, const std::string& what) {
    return std::get<std::int64_t>(db.queryValue("SELECT COUNT(*) FROM log WHERE what = ?", {what})->storage());
}

TEST(TriggersSetAside, NamedTriggersLeaveForTheWriteAndComeBackInTheirStoredOrder) {
    auto db = shelves();
    const std::string before = triggers(db);
    {
        sqlite::Transaction transaction(db);
        // Named out of order, and one that is not there.
        sqlite::TriggersSetAside aside(db, {"shelves_second", "missing", "shelves_first"});
        EXPECT_TRUE(aside.aside("shelves_first"));
        EXPECT_TRUE(aside.aside("shelves_second"));
        EXPECT_FALSE(aside.aside("missing"));
        db.execute("INSERT INTO shelves VALUES ('a')");
        EXPECT_EQ(logged(db, "first a"), 0);
        EXPECT_EQ(logged(db, "second a"), 0);
        // A trigger it was not told of still runs.
        db.execute("INSERT INTO log VALUES ('first by hand')");
        EXPECT_EQ(logged(db, "kept"), 1);
        aside.restore();
        db.execute("INSERT INTO shelves VALUES ('b')");
        EXPECT_EQ(logged(db, "first b"), 1);
        EXPECT_EQ(logged(db, "second b"), 1);
        transaction.commit();
    }
    // Each is back with its stored text; the two made again keep their order between them.
    EXPECT_EQ(triggers(db), before);
    const std::string stored = triggers(db, "rowid");
    EXPECT_LT(stored.find("shelves_first"), stored.find("shelves_second"));
}

TEST(TriggersSetAside, OutsideATransactionNothingLeavesAndAFailureBringsThemBack) {
    auto db = shelves();
    const std::string before = triggers(db);
    {
        sqlite::TriggersSetAside aside(db, {"shelves_first"});
        EXPECT_FALSE(aside.aside("shelves_first"));
    }
    EXPECT_EQ(triggers(db), before);
    // Left without restore(): the end of its scope makes them again while the transaction is open.
    {
        sqlite::Transaction transaction(db);
        { sqlite::TriggersSetAside aside(db, {"shelves_first"}); }
        db.execute("INSERT INTO shelves VALUES ('c')");
        EXPECT_EQ(logged(db, "first c"), 1);
        transaction.commit();
    }
    // A write that fails makes them again on its way out, before its transaction rolls back.
    EXPECT_THROW(
        {
            sqlite::Transaction transaction(db);
            sqlite::TriggersSetAside aside(db, {"shelves_second"});
            db.execute("INSERT INTO shelves VALUES ('c')");
        },
        sqlite::SqliteError);
    EXPECT_EQ(triggers(db), before);
    db.execute("INSERT INTO shelves VALUES ('d')");
    EXPECT_EQ(logged(db, "second d"), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
