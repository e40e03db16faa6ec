#include "core/database/sqlite/sqlite_connection.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "store_test_support.h"
#include "support/test_environment.h"

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

using shelvora::testing::TemporaryDirectory;

TEST(SqliteConnection, KeyedFileIsUnreadableWithoutTheKey) {
    TemporaryDirectory dir;
    const auto file = dir.path() / "keyed.sqlite";
    {
        auto db = Connection::open(file);
        db.key("correct horse");
        db.execute("CREATE TABLE t (v TEXT)");
        db.execute("INSERT INTO t (v) VALUES (?)", {"secret row"});
    }
    {
        auto db = Connection::open(file);
        EXPECT_FALSE(db.isReadable());
    }
    {
        auto db = Connection::open(file);
        db.key("wrong");
        EXPECT_FALSE(db.isReadable());
    }
    auto db = Connection::open(file);
    db.key("correct horse");
    ASSERT_TRUE(db.isReadable());
    EXPECT_EQ(db.queryValue("SELECT v FROM t")->toJson(), "secret row");
}

TEST(SqliteConnection, EngineHasFts5JsonAndCipher) {
    auto db = Connection::openInMemory();
    EXPECT_FALSE(db.queryValue("PRAGMA cipher_version")->toJson().get<std::string>().empty());
    db.execute("CREATE VIRTUAL TABLE f USING fts5(body)");
    EXPECT_EQ(db.queryValue("SELECT json_extract('{\"a\":3}', '$.a')")->toJson(), 3);
}

TEST(SqliteConnection, ParametersAreBoundNotSpliced) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (v TEXT, n INTEGER, r REAL, b BLOB)");
    const std::string hostile = "x'); DROP TABLE t; --";
    db.execute("INSERT INTO t VALUES (?, ?, ?, ?)", {hostile, 42, 1.5, Blob{std::string("\0\1", 2)}});
    db.execute("INSERT INTO t VALUES (?, ?, ?, ?)", {std::optional<std::string>(), nullptr, nullptr, nullptr});
    auto rows = db.query("SELECT v, n, r FROM t ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["v"], hostile);
    EXPECT_EQ(rows[0]["n"], 42);
    EXPECT_EQ(rows[0]["r"], 1.5);
    EXPECT_TRUE(rows[1]["v"].is_null());
    EXPECT_THROW(db.execute("INSERT INTO t (v) VALUES (?)", {}), SqliteError);  // missing parameter
}

TEST(SqliteConnection, InjectedFailureRollsBackTheWholeTransaction) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (v INTEGER)");
    db.failureInjection().failStatementAfter = 3;  // BEGIN, first insert, then the second insert fails
    EXPECT_THROW(
        {
            Transaction tx(db);
            db.execute("INSERT INTO t VALUES (1)");
            db.execute("INSERT INTO t VALUES (2)");
            tx.commit();
        },
        SqliteError);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM t")->toJson(), 0);

    db.failureInjection().failNextCommit = true;
    EXPECT_THROW(
        {
            Transaction tx(db);
            db.execute("INSERT INTO t VALUES (1)");
            tx.commit();
        },
        SqliteError);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM t")->toJson(), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST(SqliteConnection, SavepointRollsBackOnlyItsOwnWork) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (v INTEGER UNIQUE)");
    Transaction tx(db);
    db.execute("INSERT INTO t VALUES (1)");
    try {
        Savepoint sp(db, "nested_write");
        db.execute("INSERT INTO t VALUES (2)");
        db.execute("INSERT INTO t VALUES (1)");  // unique violation
        sp.release();
    } catch (const SqliteError& error) {
        EXPECT_TRUE(error.isUniqueViolation());
    }
    tx.commit();
    EXPECT_EQ(db.queryValue("SELECT group_concat(v) FROM t")->toJson(), "1");
}

TEST(SqliteConnection, AfterTheEngineRollsBackNothingMoreRunsInTheTransaction) {
    struct Case {
        const char* name;
        bool transaction;
        bool savepoint;
    };
    const std::vector<Case> cases = {
        {"transaction", true, false},
        {"savepoint that began the transaction", false, true},
        {"savepoint inside a transaction", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory folder;
        auto db = Connection::open(folder.path() / "full.sqlite");
        db.execute("CREATE TABLE t (v TEXT)");
        bool raised = false;
        try {
            std::optional<Transaction> tx;
            if (c.transaction) tx.emplace(db);
            std::optional<Savepoint> sp;
            if (c.savepoint) sp.emplace(db, "step");
            db.execute("INSERT INTO t VALUES ('before')");
            {
                shelvora::testing::FileGrowthLimit full(db, 0);
                try {
                    db.execute("INSERT INTO t VALUES (?)", {std::string(1 << 20, 'x')});
                    ADD_FAILURE() << "the disk did not fill";
                } catch (const TransactionAbortedError& error) {
                    EXPECT_EQ(error.code(), SQLITE_FULL);
                }
            }
            // As after a step that absorbed the failure: the next statement must not commit alone.
            EXPECT_THROW(db.execute("INSERT INTO t VALUES ('after')"), TransactionAbortedError);
            EXPECT_THROW(db.query("SELECT * FROM t"), TransactionAbortedError);
            if (sp) sp->release();
            if (tx) tx->commit();
        } catch (const TransactionAbortedError&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.queryValue("SELECT count(*) FROM t")->toJson(), 0);
        // Once the transaction's scopes are closed, the connection works as before.
        Transaction again(db);
        db.execute("INSERT INTO t VALUES ('later')");
        again.commit();
        EXPECT_EQ(db.queryValue("SELECT count(*) FROM t")->toJson(), 1);
    }
}

// The statements prepared on the connection, and how many of them are mid-run.
struct PreparedStatementCount {
    int prepared = 0;
    int running = 0;
};
PreparedStatementCount preparedStatementsOf(const Connection& db) {
    PreparedStatementCount count;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s != nullptr; s = sqlite3_next_stmt(db.handle(), s)) {
        ++count.prepared;
        if (sqlite3_stmt_busy(s) != 0) ++count.running;
    }
    return count;
}

TEST(SqliteConnection, StatementCacheScopeReusesStatementsWithoutChangingResults) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (k INTEGER, v TEXT)");
    db.execute("INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    {
        const StatementCacheScope kept(db);
        const StatementCacheScope nested(db);  // an inner scope keeps the outer one's statements
        Transaction tx(db);
        for (int k : {1, 2, 3, 1}) {
            Savepoint item(db, "kept_item");
            const auto row = db.queryOne("SELECT v FROM t WHERE k >= ? ORDER BY k", {k});  // stops after one row
            ASSERT_TRUE(row);
            db.execute("INSERT INTO t VALUES (?, ?)", {10 + k, (*row)["v"].get<std::string>()});
            item.release();
        }
        // One statement per text (BEGIN, SAVEPOINT, select, insert, RELEASE), none left mid-run:
        // a kept read holds no snapshot once it has answered.
        const auto count = preparedStatementsOf(db);
        EXPECT_EQ(count.prepared, 5);
        EXPECT_EQ(count.running, 0);
        EXPECT_EQ(db.queryValue("SELECT group_concat(v, ',') FROM t WHERE k > 10")->toJson(), "one,two,three,one");

        // A schema change reaches the kept statements; a failed run leaves the statement usable.
        db.execute("ALTER TABLE t ADD COLUMN extra TEXT DEFAULT 'x'");
        EXPECT_EQ(db.queryOne("SELECT * FROM t WHERE k = ?", {1})->size(), 3u);
        EXPECT_THROW(db.execute("INSERT INTO t (k) VALUES (?)"), SqliteError);  // missing parameter
        db.failureInjection().failStatementAfter = 1;
        EXPECT_THROW(db.queryOne("SELECT v FROM t WHERE k >= ? ORDER BY k", {1}), SqliteError);
        EXPECT_EQ(db.queryOne("SELECT v FROM t WHERE k >= ? ORDER BY k", {2})->at("v"), "two");
        tx.commit();
    }
    // The outermost scope finalizes what it kept.
    EXPECT_EQ(preparedStatementsOf(db).prepared, 0);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM t")->toJson(), 7);
}

// A scope that lives as long as the connection meets more texts than it keeps: once full, it lets
// go of the statements not in use and fills again, a statement still stepping is never dropped,
// and every run answers as an uncached one does.
TEST(SqliteConnection, AFullStatementCacheLetsGoOfTheStatementsNotInUseAndKeepsReadsInUse) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (k INTEGER)");
    db.execute("INSERT INTO t VALUES (1), (2), (3)");
    const StatementCacheScope kept(db);
    Statement open = db.prepare("SELECT k FROM t ORDER BY k");  // kept, and stepping throughout
    open.bind({});
    ASSERT_TRUE(open.step());
    const std::string hot = "SELECT count(*) FROM t WHERE k > ?";
    for (int i = 0; i < 600; ++i) {
        // 600 texts of one use each, with one text run again between them.
        EXPECT_EQ(db.queryValue("SELECT " + std::to_string(i) + " + k FROM t WHERE k = ?", {1})->toJson(), i + 1);
        EXPECT_EQ(db.queryValue(hot, {i % 3})->toJson(), 3 - i % 3);
    }
    const auto count = preparedStatementsOf(db);
    EXPECT_LE(count.prepared, 256);
    EXPECT_EQ(count.running, 1);
    // The read open before all of them goes on where it was.
    ASSERT_TRUE(open.step());
    EXPECT_EQ(open.columnInt(0), 2);
    // The text run last is kept: running it again prepares nothing new.
    db.queryValue(hot, {0});
    EXPECT_EQ(preparedStatementsOf(db).prepared, count.prepared);
}

// How often the engine prepared the text again since its statement was first prepared (0 when no
// statement of the text is prepared).
int repreparesOf(const Connection& db, const std::string& sql) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s != nullptr; s = sqlite3_next_stmt(db.handle(), s)) {
        if (sqlite3_sql(s) == sql) return sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
    }
    return 0;
}

// A kept read stays prepared between calls, outside any cache scope and past the end of one, and
// answers as a plain read does. A LIKE pattern bound to a bare "?" has the engine plan the
// statement again at every new value; bound behind a unary plus it is planned once and finds the
// same rows. After a schema change the kept statement reads the new schema.
TEST(SqliteConnection, AKeptReadIsPreparedOnceAcrossCallsAndAnswersAsAPlainRead) {
    const auto filled = [] {
        auto db = Connection::openInMemory();
        db.execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)");
        db.execute("CREATE INDEX t_v ON t (v COLLATE NOCASE)");
        db.execute("INSERT INTO t (v) VALUES ('Alpha'), ('beta'), ('al_pha'), ('GAMMA'), ('50% off')");
        return db;
    };
    auto db = filled();
    struct Case {
        const char* mark;
        bool plannedAgain;
    };
    for (const Case& c : {Case{"?", true}, Case{"+?", false}}) {
        const std::string sql = std::string("SELECT k FROM t WHERE v LIKE ") + c.mark + " ESCAPE '\\' ORDER BY k";
        for (const char* text : {"al", "AL", "a", "al\\_", "\\%", "zz"}) {
            const Params params{std::string("%") + text + "%"};
            {
                const StatementCacheScope scope(db);  // its end lets go of its own statements only
                const auto plain = db.query("SELECT k FROM t WHERE v LIKE ? ESCAPE '\\' ORDER BY k", params);
                EXPECT_EQ(db.queryKept(sql, params), plain) << c.mark << " " << text;
            }
            EXPECT_EQ(preparedStatementsOf(db).prepared, 1) << c.mark;
            EXPECT_EQ(preparedStatementsOf(db).running, 0) << c.mark;
        }
        EXPECT_EQ(repreparesOf(db, sql) > 0, c.plannedAgain) << c.mark;
        db = filled();
    }
    const std::string star = "SELECT * FROM t WHERE k = ?";
    EXPECT_EQ(db.queryKept(star, {1}).at(0).size(), 2u);
    db.execute("ALTER TABLE t ADD COLUMN extra TEXT DEFAULT 'x'");
    EXPECT_EQ(db.queryKept(star, {1}).at(0).at("extra"), "x");
}

// Texts that change from call to call (an IN list sized by the rows) never keep more than the
// bound of statements; the hot text is kept again at its next call, and every answer is right.
TEST(SqliteConnection, KeptReadsStayWithinTheirBoundAndKeepTheHotText) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (k INTEGER PRIMARY KEY)");
    db.execute("INSERT INTO t VALUES (1), (2), (3)");
    const std::string hot = "SELECT count(*) AS n FROM t WHERE k > ?";
    for (int i = 0; i < 100; ++i) {
        std::string marks = "?";
        Params params{1};
        for (int j = 0; j < i; ++j) {
            marks += ", ?";
            params.emplace_back(j + 2);
        }
        EXPECT_EQ(db.queryKept("SELECT count(*) AS n FROM t WHERE k IN (" + marks + ")", params).at(0).at("n"),
                  std::min(i + 1, 3));
        EXPECT_EQ(db.queryKept(hot, {i % 3}).at(0).at("n"), 3 - i % 3);
        EXPECT_LE(preparedStatementsOf(db).prepared, static_cast<int>(Connection::kMostLastingStatements));
    }
    const int prepared = preparedStatementsOf(db).prepared;
    db.queryKept(hot, {0});
    EXPECT_EQ(preparedStatementsOf(db).prepared, prepared);
}

// The connection's own runs bind texts and blobs in place, without a copy: what they store and
// answer is the caller's value, and no kept statement still holds it once the run is over (the
// caller's params may be gone by then), also after a failed run. The params are kept alive here
// so that a statement still holding them shows them, instead of reading freed memory.
TEST(SqliteConnection, RunsBoundInPlaceStoreTheValuesAndKeepNoneOfThemAfterwards) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT, b BLOB)");
    const StatementCacheScope kept(db);
    // Longer than the engine's small allocation slots.
    const auto longText = [](char c) { return std::string(3000, c) + "|end"; };
    const std::string insert = "INSERT INTO t (k, v, b) VALUES (?, ?, ?)";
    for (int k = 1; k <= 3; ++k) {
        const Blob bytes{std::string(1, static_cast<char>(k)) + std::string("\0z", 2)};
        db.execute(insert, {k, longText(static_cast<char>('a' + k)), bytes});
    }
    // A failed run (the key is taken) leaves the statement usable for the next values.
    const Params refused{1, longText('x'), nullptr};
    EXPECT_THROW(db.execute(insert, refused), SqliteError);
    const Params last{4, std::string("last-row"), Blob{"kept-blob"}};
    db.execute(insert, last);

    EXPECT_EQ(db.queryValue("SELECT group_concat(x, ',') FROM (SELECT substr(v, 1, 1) || length(v) AS x FROM t "
                            "ORDER BY k)")
                  ->toJson(),
              "b3004,c3004,d3004,l8");
    EXPECT_EQ(db.queryValue("SELECT hex(b) FROM t WHERE k = ?", {2})->toJson(), "02007A");
    // An answer that is the bound text itself outlives the params it came from.
    EXPECT_EQ(db.queryValue("SELECT ?", {longText('q')})->toJson(), longText('q'));
    const Params echoed{std::string("echoed-one"), std::string("echoed-two")};
    EXPECT_EQ(db.queryOne("SELECT ? AS v", {echoed[0]})->at("v"), "echoed-one");
    EXPECT_EQ(db.query("SELECT ? AS v UNION ALL SELECT ?", echoed).size(), 2u);

    int statements = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s != nullptr; s = sqlite3_next_stmt(db.handle(), s)) {
        ++statements;
        char* expanded = sqlite3_expanded_sql(s);
        ASSERT_NE(expanded, nullptr);
        const std::string text(expanded);
        sqlite3_free(expanded);
        for (const char* value : {"|end", "last-row", "echoed", "6b6570742d626c6f62"}) {
            EXPECT_EQ(text.find(value), std::string::npos) << text.substr(0, 200);
        }
    }
    EXPECT_GE(statements, 4);  // the kept insert and reads
}

// The loaded-schema check answers as the stored-schema read does: tables (also virtual ones) of
// the main schema only, and a table another connection adds once a statement of a transaction ran.
TEST(SqliteConnection, TableInLoadedSchemaAnswersAsTheStoredSchemaRead) {
    TemporaryDirectory dir;
    const auto file = dir.path() / "schema.sqlite";
    auto db = Connection::open(file);
    db.execute("CREATE TABLE t (v TEXT)");
    db.execute("CREATE VIEW v AS SELECT v FROM t");
    db.execute("CREATE VIRTUAL TABLE f USING fts5(v)");
    db.execute("CREATE TEMP TABLE scratch (v TEXT)");
    for (const auto& [name, present] : std::vector<std::pair<std::string, bool>>{
             {"t", true}, {"f", true}, {"v", false}, {"scratch", false}, {"missing", false}}) {
        EXPECT_EQ(db.tableInLoadedSchema(name), present) << name;
        EXPECT_EQ(db.tableExists(name), present) << name;
    }

    auto other = Connection::open(file);
    other.execute("CREATE TABLE added (v TEXT)");
    Transaction tx(db);
    db.queryValue("SELECT count(*) FROM t");
    EXPECT_TRUE(db.tableInLoadedSchema("added"));
    db.execute("DROP TABLE added");
    EXPECT_FALSE(db.tableInLoadedSchema("added"));
    tx.commit();
}

// tableExists remembers the table names it read; every way the stored schema changes must show:
// another connection's change, a rolled-back creation (also when a later change brings the
// schema back to the same version number), a savepoint undone, and names that only differ in case.
TEST(SqliteConnection, TableExistsFollowsEveryChangeOfTheStoredSchema) {
    TemporaryDirectory dir;
    const auto file = dir.path() / "tables.sqlite";
    auto db = Connection::open(file);
    db.execute("PRAGMA journal_mode = WAL");
    db.execute("CREATE TABLE books (v TEXT)");
    db.execute("CREATE TABLE counted (id INTEGER PRIMARY KEY AUTOINCREMENT)");
    db.execute("INSERT INTO counted DEFAULT VALUES");
    db.execute("CREATE VIEW shelf AS SELECT v FROM books");
    for (const auto& [name, present] : std::vector<std::pair<std::string, bool>>{
             {"books", true}, {"Books", false}, {"BOOKS", false}, {"shelf", false}, {"sqlite_sequence", true},
             {"sqlite_master", false}, {"sqlite_schema", false}, {"", false}}) {
        EXPECT_EQ(db.tableExists(name), present) << name;
    }

    auto other = Connection::open(file);
    other.execute("CREATE TABLE added (v TEXT)");
    EXPECT_TRUE(db.tableExists("added"));
    other.execute("DROP TABLE added");
    EXPECT_FALSE(db.tableExists("added"));
    {
        Transaction tx(db);
        EXPECT_FALSE(db.tableExists("added"));
    }

    {
        Transaction tx(db);
        db.execute("CREATE TABLE undone (v TEXT)");
        EXPECT_TRUE(db.tableExists("undone"));
    }  // rolled back: the schema version returns to what it was
    EXPECT_FALSE(db.tableExists("undone"));
    db.execute("CREATE TABLE kept (v TEXT)");  // the version number the undone table had
    EXPECT_TRUE(db.tableExists("kept"));
    EXPECT_FALSE(db.tableExists("undone"));

    {
        Transaction tx(db);
        EXPECT_TRUE(db.tableExists("books"));
        {
            Savepoint savepoint(db, "inner");
            db.execute("DROP TABLE books");
            EXPECT_FALSE(db.tableExists("books"));
            db.execute("CREATE TABLE inner_only (v TEXT)");
            EXPECT_TRUE(db.tableExists("inner_only"));
        }  // rolled back to the savepoint
        EXPECT_TRUE(db.tableExists("books"));
        EXPECT_FALSE(db.tableExists("inner_only"));
        db.execute("CREATE TABLE after_savepoint (v TEXT)");
        EXPECT_TRUE(db.tableExists("after_savepoint"));
        EXPECT_FALSE(db.tableExists("inner_only"));
        tx.commit();
    }
    EXPECT_TRUE(db.tableExists("after_savepoint"));
    EXPECT_FALSE(db.tableExists("inner_only"));
    EXPECT_TRUE(other.tableExists("after_savepoint"));

    // A closed connection and a wrong key fail as the read of sqlite_master does.
    {
        auto keyed = Connection::open(dir.path() / "keyed.sqlite");
        keyed.key(shelvora::testing::kKeyA);
        keyed.execute("CREATE TABLE secret (v TEXT)");
    }
    auto wrongKey = Connection::open(dir.path() / "keyed.sqlite");
    wrongKey.key(shelvora::testing::kKeyB);
    EXPECT_THROW(wrongKey.tableExists("secret"), SqliteError);
    db.close();
    EXPECT_THROW(db.tableExists("books"), SqliteError);
}

// Create-if-missing upkeep runs again only when the schema it found complete may have moved.
TEST(SqliteConnection, SchemaUpkeepRunsAgainOnlyWhenTheSchemaMayHaveMoved) {
    TemporaryDirectory dir;
    const auto file = dir.path() / "upkeep.sqlite";
    auto db = Connection::open(file);
    int runs = 0;
    const auto upkeep = [&] {
        db.runSchemaUpkeepOncePerVersion("shelf", [&] {
            ++runs;
            db.execute("CREATE TABLE IF NOT EXISTS shelf (v TEXT)");
        });
    };
    const auto runsOf = [&](const std::function<void()>& step) {
        const int before = runs;
        step();
        return runs - before;
    };

    EXPECT_EQ(runsOf(upkeep), 1);  // made the table: the version moved
    EXPECT_EQ(runsOf(upkeep), 1);  // found it complete at this version
    EXPECT_EQ(runsOf(upkeep), 0);
    EXPECT_EQ(runsOf([&] {
                  Transaction tx(db);
                  upkeep();
                  tx.commit();
              }),
              0);

    // Another connection drops what the upkeep makes.
    auto other = Connection::open(file);
    other.execute("DROP TABLE shelf");
    EXPECT_EQ(runsOf(upkeep), 1);
    EXPECT_TRUE(db.tableExists("shelf"));

    // Inside a transaction that changed the schema first, the version may be one its rollback
    // takes back: nothing is kept, even where the upkeep found its table.
    for (int round = 0; round < 2; ++round) {
        Transaction tx(db);
        db.execute("CREATE TABLE undone (v TEXT)");
        EXPECT_EQ(runsOf(upkeep), 1) << round;
    }
    EXPECT_EQ(runsOf(upkeep), 1);  // the version the table made again after the drop left
    EXPECT_EQ(runsOf(upkeep), 0);

    // An upkeep that fails keeps nothing.
    other.execute("CREATE TABLE moved (v TEXT)");
    db.failureInjection().failStatementAfter = 1;
    EXPECT_THROW(upkeep(), SqliteError);
    EXPECT_EQ(runsOf(upkeep), 1);
    EXPECT_EQ(runsOf(upkeep), 0);

    // Closing forgets what was found.
    db.close();
    db = Connection::open(file);
    EXPECT_EQ(runsOf(upkeep), 1);
}

// A schema change committed without a read of the version is learned by the next transaction
// that checks before it writes: its checks, and later ones, are answered from the names read
// once, not by a read of the stored schema each.
TEST(SqliteConnection, TransactionsLearnASchemaChangeCommittedWithoutAVersionRead) {
    TemporaryDirectory dir;
    const auto file = dir.path() / "learned.sqlite";
    auto db = Connection::open(file);
    db.execute("PRAGMA journal_mode = WAL");
    db.execute("CREATE TABLE books (v TEXT)");
    EXPECT_TRUE(db.tableExists("books"));
    int storedReads = 0;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (sql != nullptr && std::string_view(sql).starts_with("SELECT 1 FROM sqlite_master")) {
                ++*static_cast<int*>(context);
            }
            return 0;
        },
        &storedReads);

    auto other = Connection::open(file);
    for (const auto& change : {std::function<void()>([&] { db.execute("CREATE TABLE shelves (v TEXT)"); }),
                               std::function<void()>([&] { other.execute("CREATE TABLE rooms (v TEXT)"); })}) {
        change();
        storedReads = 0;
        for (int round = 0; round < 3; ++round) {
            Transaction tx(db);
            EXPECT_TRUE(db.tableExists("books"));
            db.execute("INSERT INTO books VALUES ('a')");
            EXPECT_TRUE(db.tableExists("shelves"));
            EXPECT_FALSE(db.tableExists("missing"));
            tx.commit();
        }
        EXPECT_EQ(storedReads, 0);
    }
    EXPECT_TRUE(db.tableExists("rooms"));

    // A transaction whose first check follows its own schema change keeps reading the stored
    // schema: its version is one a rollback takes back.
    storedReads = 0;
    {
        Transaction tx(db);
        db.execute("CREATE TABLE undone (v TEXT)");
        EXPECT_TRUE(db.tableExists("undone"));
        EXPECT_TRUE(db.tableExists("books"));
    }
    EXPECT_GT(storedReads, 0);
    EXPECT_FALSE(db.tableExists("undone"));
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
}

// The failure seam counts a tableExists as one statement run, however the answer is found.
TEST(SqliteConnection, TableExistsIsOneStatementRunForTheFailureSeam) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (v TEXT)");
    for (int round = 0; round < 2; ++round) {  // names not read yet, then remembered
        db.failureInjection().failStatementAfter = 2;
        EXPECT_TRUE(db.tableExists("t"));
        EXPECT_THROW(db.queryValue("SELECT count(*) FROM t"), SqliteError);
        db.failureInjection().failStatementAfter = 1;
        EXPECT_THROW(db.tableExists("t"), SqliteError);
        EXPECT_EQ(db.failureInjection().failStatementAfter, 0);
    }
}

TEST(SqliteConnection, LikeEscapingAndIdentifierQuoting) {
    EXPECT_EQ(escapeLike("legacy_%\\"), "legacy\\_\\%\\\\");
    EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE t (v TEXT)");
    db.execute("INSERT INTO t VALUES ('legacy_a'), ('legacyXa')");
    auto count = db.queryValue("SELECT count(*) FROM t WHERE v LIKE ? ESCAPE '\\'",
                               {escapeLike("legacy_") + "%"});
    EXPECT_EQ(count->toJson(), 1);
}

namespace {

// The statements the connection starts while `work` runs.
std::vector<std::string> connectionStatements(Connection& db, const std::function<void()>& work) {
    std::vector<std::string> statements;
    const auto record = [](unsigned, void* sink, void*, void* text) {
        const char* sql = static_cast<const char*>(text);
        if (sql && std::string(sql).rfind("--", 0) != 0) static_cast<std::vector<std::string>*>(sink)->push_back(sql);
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, record, &statements);
    work();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return statements;
}

std::string keptSetting(Connection& db) {
    const auto row = db.queryOneUntilWrite("SELECT v FROM settings WHERE k = ?", {"zone"});
    return row ? (*row)["v"].get<std::string>() : "";
}

}  // namespace

// A read kept until a write answers again without a statement, and never outlives a write of
// this connection, a rollback or another connection's commit.
TEST(SqliteConnection, AReadKeptUntilAWriteFollowsEveryWrite) {
    TemporaryDirectory dir;
    const auto file = dir.path() / "kept.sqlite";
    auto db = Connection::open(file);
    db.execute("PRAGMA journal_mode = WAL");
    db.execute("CREATE TABLE settings (k TEXT PRIMARY KEY, v TEXT)");
    db.execute("INSERT INTO settings VALUES ('zone', 'Asia/Dhaka')");
    EXPECT_EQ(keptSetting(db), "Asia/Dhaka");
    EXPECT_TRUE(connectionStatements(db, [&] { EXPECT_EQ(keptSetting(db), "Asia/Dhaka"); }).empty());

    db.execute("UPDATE settings SET v = 'UTC'");
    EXPECT_EQ(keptSetting(db), "UTC");
    {
        Transaction tx(db);
        db.execute("UPDATE settings SET v = 'Europe/Paris'");
        EXPECT_EQ(keptSetting(db), "Europe/Paris");
    }  // rolled back
    EXPECT_EQ(keptSetting(db), "UTC");

    auto other = Connection::open(file);
    other.execute("UPDATE settings SET v = 'Asia/Riyadh'");
    db.queryValue("SELECT count(*) FROM settings");  // any read of the file sees the other commit
    EXPECT_EQ(keptSetting(db), "Asia/Riyadh");

    // An update that changes no row is still a write: nothing kept survives it.
    EXPECT_EQ(connectionStatements(db, [&] {
                  db.execute("UPDATE settings SET v = v WHERE 0");
                  keptSetting(db);
              }).size(),
              2u);
}

// Inside a schema version scope the schema checks read the version once, and a schema change
// of this connection is still seen at once.
TEST(SqliteConnection, ASchemaVersionScopeReadsTheVersionOnceUntilAWrite) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE books (v TEXT)");
    db.tableExists("books");
    const auto versionReads = [](const std::vector<std::string>& statements) {
        return std::count(statements.begin(), statements.end(), std::string("PRAGMA schema_version"));
    };
    const auto statements = connectionStatements(db, [&] {
        const SchemaVersionScope once(db);
        EXPECT_TRUE(db.tableExists("books"));
        EXPECT_FALSE(db.tableExists("shelves"));
        EXPECT_FALSE(db.schemaObjectExists("trigger", "books_insert"));
        db.execute("CREATE TABLE shelves (v TEXT)");
        EXPECT_TRUE(db.tableExists("shelves"));
        EXPECT_TRUE(db.tableExists("books"));
    });
    EXPECT_EQ(versionReads(statements), 2);
    EXPECT_EQ(versionReads(connectionStatements(db, [&] {
                  db.tableExists("books");
                  db.tableExists("shelves");
              })),
              2)
        << "outside a scope each check reads the version";
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
