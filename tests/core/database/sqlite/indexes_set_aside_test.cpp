#include "core/database/sqlite/indexes_set_aside.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using sqlite::Connection;

Connection loans() {
    auto db = Connection::openInMemory();
    db.execute(R"(
        CREATE TABLE loans (id TEXT PRIMARY KEY, code TEXT UNIQUE, member TEXT, due TEXT, closed TEXT);
        CREATE UNIQUE INDEX loans_open_code ON loans (code) WHERE closed IS NULL;
        CREATE INDEX loans_member ON loans (member, due);
        CREATE INDEX loans_open_due ON loans (lower(due)) WHERE closed IS NULL;
        INSERT INTO loans VALUES ('l0', 'C0', 'm1', '2026-01-01', NULL);
    )");
    return db;
}

std::string indexes(Connection& db) {
    std::string text;
    for (const auto& row : db.query("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name")) {
        text += row.dump() + "\n";
    }
    return text;
}

TEST(IndexesSetAside, PlainIndexesLeaveForTheLoadAndComeBackAsTheyWereWithTheirRows) {
    auto db = loans();
    const std::string before = indexes(db);
    {
        sqlite::Transaction transaction(db);
        sqlite::IndexesSetAside aside(db, "loans");
        EXPECT_EQ(aside.count(), 2u);
        EXPECT_FALSE(db.queryValue("SELECT 1 FROM sqlite_master WHERE name = 'loans_member'").has_value());
        // The keys and unique indexes still hold every row to its constraints.
        EXPECT_THROW(db.execute("INSERT INTO loans VALUES ('l0', 'C9', 'm2', 'x', NULL)"), sqlite::SqliteError);
        EXPECT_THROW(db.execute("INSERT INTO loans VALUES ('l9', 'C0', 'm2', 'x', NULL)"), sqlite::SqliteError);
        for (int i = 1; i <= 50; ++i) {
            db.execute("INSERT INTO loans VALUES (?, ?, ?, ?, NULL)",
                       {"l" + std::to_string(i), "C" + std::to_string(i), "m" + std::to_string(i % 3), "2026-02-01"});
        }
        aside.restore();
        transaction.commit();
    }
    EXPECT_EQ(indexes(db), before);
    EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM loans INDEXED BY loans_member WHERE member = 'm1'")->toJson(), 18);
}

// An index a trigger reads during the load stays; on a store with statistics, each index made
// again is measured again (dropping it took its statistics away).
TEST(IndexesSetAside, AKeptIndexStaysAndTheIndexesMadeAgainAreMeasuredAgain) {
    auto db = loans();
    db.execute("ANALYZE");
    const auto measured = [&](const std::string& index) {
        return db.queryValue("SELECT 1 FROM sqlite_stat1 WHERE idx = ?", {index}).has_value();
    };
    ASSERT_TRUE(measured("loans_member"));
    {
        sqlite::Transaction transaction(db);
        sqlite::IndexesSetAside aside(db, "loans", {"loans_open_due"});
        EXPECT_EQ(aside.count(), 1u);
        EXPECT_TRUE(db.queryValue("SELECT 1 FROM sqlite_master WHERE name = 'loans_open_due'").has_value());
        EXPECT_FALSE(measured("loans_member"));
        db.execute("INSERT INTO loans VALUES ('l1', 'C1', 'm2', '2026-02-01', NULL)");
        aside.restore();
        transaction.commit();
    }
    EXPECT_TRUE(measured("loans_member"));
    EXPECT_TRUE(measured("loans_open_due"));
}

TEST(IndexesSetAside, NothingLeavesOutsideATransactionAndARollbackBringsThemBack) {
    auto db = loans();
    const std::string before = indexes(db);
    {
        sqlite::IndexesSetAside aside(db, "loans");
        EXPECT_EQ(aside.count(), 0u);
        EXPECT_EQ(indexes(db), before);
    }
    {
        sqlite::Transaction transaction(db);
        sqlite::IndexesSetAside aside(db, "loans");
        db.execute("INSERT INTO loans VALUES ('l1', 'C1', 'm1', 'x', NULL)");
        EXPECT_NE(indexes(db), before);
    }
    EXPECT_EQ(indexes(db), before);
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM loans")->toJson(), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
