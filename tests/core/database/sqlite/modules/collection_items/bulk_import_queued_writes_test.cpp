#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::QueuedWrites;

std::vector<std::string> column(sqlite::Connection& db, const std::string& sql) {
    std::vector<std::string> values;
    for (const auto& row : db.query(sql)) values.push_back(row.begin()->is_string() ? row.begin()->get<std::string>() : row.begin()->dump());
    return values;
}

// Runs of one insert may go to the engine as multi-row inserts: every row lands in queue order,
// with its own values (numbered marks included), and each row's triggers see the rows queued
// before it, as with one statement per row. Literals that hold marks or parentheses, and
// statements of another shape, are written as given.
TEST(QueuedWritesTest, RunsOfOneInsertWriteEveryRowInOrderWithItsTriggers) {
    for (const std::size_t rows : {1, 2, 63, 64, 65, 150}) {
        auto db = sqlite::Connection::openInMemory();
        db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT, seen INTEGER)");
        db.execute("CREATE TABLE u (id INTEGER PRIMARY KEY, a TEXT, b TEXT)");
        db.execute("CREATE TRIGGER t_seen AFTER INSERT ON t BEGIN UPDATE t SET seen = (SELECT COUNT(*) FROM t) "
                   "WHERE rowid = NEW.rowid; END");
        QueuedWrites writes;
        for (std::size_t i = 1; i <= rows; ++i) {
            const auto n = static_cast<long long>(i);
            writes.add("INSERT INTO t (id, a, b) VALUES (?, ?, 'x) (?')", {n, "a" + std::to_string(i)});
            if (i % 40 == 0) writes.add("UPDATE t SET b = 'updated' WHERE id = ?", {n});
            writes.add("INSERT INTO u (id, a, b) VALUES (?2, ?1, upper(?1) || '?3')", {"u" + std::to_string(i), n});
        }
        // Interleaved inserts into two tables: each row on its own, in the queue's order.
        writes.commit(db);
        EXPECT_TRUE(writes.empty());

        std::vector<std::string> expectedA, expectedB, expectedSeen, expectedU;
        for (std::size_t i = 1; i <= rows; ++i) {
            expectedA.push_back("a" + std::to_string(i));
            expectedB.push_back(i % 40 == 0 ? "updated" : "x) (?");
            expectedSeen.push_back(std::to_string(i));
            expectedU.push_back(std::to_string(i) + ":u" + std::to_string(i) + ":U" + std::to_string(i) + "?3");
        }
        EXPECT_EQ(column(db, "SELECT a FROM t ORDER BY rowid"), expectedA) << rows;
        EXPECT_EQ(column(db, "SELECT b FROM t ORDER BY rowid"), expectedB) << rows;
        EXPECT_EQ(column(db, "SELECT seen FROM t ORDER BY rowid"), expectedSeen) << rows;
        EXPECT_EQ(column(db, "SELECT id || ':' || a || ':' || b FROM u ORDER BY rowid"), expectedU) << rows;

        // The same run, table by table: long runs of one statement each.
        db.execute("DELETE FROM t");
        db.execute("DELETE FROM u");
        QueuedWrites t, u;
        for (std::size_t i = 1; i <= rows; ++i) {
            const auto n = static_cast<long long>(i);
            t.add("INSERT INTO t (id, a, b) VALUES (?, ?, 'x) (?')", {n, "a" + std::to_string(i)});
            u.add("INSERT INTO u (id, a, b) VALUES (?2, ?1, upper(?1) || '?3')", {"u" + std::to_string(i), n});
        }
        t.append(std::move(u));
        t.commit(db);
        EXPECT_EQ(column(db, "SELECT a FROM t ORDER BY rowid"), expectedA) << rows;
        EXPECT_EQ(column(db, "SELECT seen FROM t ORDER BY rowid"), expectedSeen) << rows;
        EXPECT_EQ(column(db, "SELECT id || ':' || a || ':' || b FROM u ORDER BY rowid"), expectedU) << rows;
    }
}

// A value that reads the table sees the rows queued before it, as one statement per row would
// (a multi-row insert works out all its values first).
TEST(QueuedWritesTest, AValueThatReadsATableSeesTheRowsBeforeIt) {
    auto db = sqlite::Connection::openInMemory();
    db.execute("CREATE TABLE w (id INTEGER PRIMARY KEY, n INTEGER)");
    QueuedWrites writes;
    for (long long i = 1; i <= 5; ++i) writes.add("INSERT INTO w (id, n) VALUES (?, (select COUNT(*) FROM w))", {i});
    writes.commit(db);
    EXPECT_EQ(column(db, "SELECT n FROM w ORDER BY id"), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

// A failing row fails the commit: the caller's transaction rolls the whole step back.
TEST(QueuedWritesTest, ARowTheEngineRefusesFailsTheCommit) {
    auto db = sqlite::Connection::openInMemory();
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT NOT NULL)");
    QueuedWrites writes;
    for (long long i = 1; i <= 70; ++i) writes.add("INSERT INTO t (id, a) VALUES (?, ?)", {i, i == 50 ? sqlite::Value() : sqlite::Value("a")});
    db.execute("BEGIN");
    EXPECT_THROW(writes.commit(db), sqlite::SqliteError);
    db.execute("ROLLBACK");
    EXPECT_EQ(column(db, "SELECT COUNT(*) FROM t"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
