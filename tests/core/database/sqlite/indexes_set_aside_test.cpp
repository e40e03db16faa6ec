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

// A unique index over the columns of a key that stays checks nothing its twin does not: it
// leaves for the load too. One that differs from every staying key in its columns, its collation
// or its condition still checks rows of its own and stays.
TEST(IndexesSetAside, AUniqueIndexThatTwinsAStayingKeyLeavesAndOnesThatDifferStay) {
    auto db = Connection::openInMemory();
    db.execute(R"(
        CREATE TABLE events (id TEXT PRIMARY KEY, uuid TEXT NOT NULL UNIQUE, legacy_key TEXT UNIQUE, code TEXT,
                             label TEXT UNIQUE, closed TEXT);
        CREATE UNIQUE INDEX events_uuid ON events (uuid);
        CREATE UNIQUE INDEX events_legacy_key ON events (legacy_key);
        CREATE UNIQUE INDEX events_uuid_again ON events (uuid);
        CREATE UNIQUE INDEX events_label_nocase ON events (label COLLATE NOCASE);
        CREATE UNIQUE INDEX events_open_legacy_key ON events (legacy_key) WHERE closed IS NULL;
        CREATE UNIQUE INDEX events_code ON events (code);
        CREATE UNIQUE INDEX events_lower_code ON events (lower(code));
        INSERT INTO events VALUES ('e0', 'U0', 'K0', 'C0', 'L0', NULL);
    )");
    const std::string before = indexes(db);
    {
        sqlite::Transaction transaction(db);
        sqlite::IndexesSetAside aside(db, "events");
        EXPECT_EQ(aside.count(), 3u);
        for (const char* gone : {"events_uuid", "events_legacy_key", "events_uuid_again"}) {
            EXPECT_FALSE(db.queryValue("SELECT 1 FROM sqlite_master WHERE name = ?", {std::string(gone)}).has_value())
                << gone;
        }
        for (const char* stays : {"events_label_nocase", "events_open_legacy_key", "events_code", "events_lower_code"}) {
            EXPECT_TRUE(db.queryValue("SELECT 1 FROM sqlite_master WHERE name = ?", {std::string(stays)}).has_value())
                << stays;
        }
        // The columns' own keys still refuse a repeated value while their twins are away.
        EXPECT_THROW(db.execute("INSERT INTO events VALUES ('e8', 'U0', 'K8', 'C8', 'L8', NULL)"), sqlite::SqliteError);
        EXPECT_THROW(db.execute("INSERT INTO events VALUES ('e9', 'U9', 'K0', 'C9', 'L9', NULL)"), sqlite::SqliteError);
        for (int i = 1; i <= 20; ++i) {
            const std::string n = std::to_string(i);
            db.execute("INSERT INTO events VALUES (?, ?, ?, ?, ?, NULL)", {"e" + n, "U" + n, "K" + n, "C" + n, "L" + n});
        }
        aside.restore();
        transaction.commit();
    }
    EXPECT_EQ(indexes(db), before);
    EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM events INDEXED BY events_uuid WHERE uuid >= 'U'")->toJson(), 21);
}

// A unique index the caller checks afterwards leaves for the load, while the key still refuses a
// repeated id as it is written; its build takes the rows as they are or refuses a repeated key.
// Rows without a target never repeat one, as in the index.
TEST(IndexesSetAside, AUniqueIndexCheckedAfterwardsLeavesAndItsBuildRefusesARepeatedKey) {
    constexpr std::string_view afterwards[] = {"maps_key"};
    for (const bool repeated : {false, true}) {
        auto db = Connection::openInMemory();
        db.execute(R"(
            CREATE TABLE maps (id TEXT PRIMARY KEY, source TEXT NOT NULL, target TEXT, note TEXT);
            CREATE UNIQUE INDEX maps_key ON maps (source, target);
            CREATE INDEX maps_note ON maps (note);
            INSERT INTO maps VALUES ('m0', 's0', 't0', 'n');
        )");
        const std::string before = indexes(db);
        sqlite::Transaction transaction(db);
        sqlite::IndexesSetAside aside(db, "maps", {}, afterwards);
        EXPECT_EQ(aside.count(), 2u);
        EXPECT_THROW(db.execute("INSERT INTO maps VALUES ('m0', 's9', 't9', 'n')"), sqlite::SqliteError);
        db.execute("INSERT INTO maps VALUES ('m1', 's1', NULL, 'n'), ('m2', 's1', NULL, 'n'), ('m3', 's1', 't1', 'n')");
        db.execute("INSERT INTO maps VALUES ('m4', ?, 't1', 'n')", {repeated ? "s1" : "s2"});
        if (!repeated) {
            aside.restore();
            EXPECT_EQ(indexes(db), before);
            EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
            continue;
        }
        try {
            aside.restore();
            ADD_FAILURE() << "a repeated key was built into the unique index";
        } catch (const sqlite::SqliteError& error) {
            EXPECT_TRUE(error.isUniqueViolation()) << error.what();
        }
    }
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
