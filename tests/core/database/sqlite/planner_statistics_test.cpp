#include "core/database/sqlite/planner_statistics.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

// A large and a small table, each read once through its index, as a session reads them.
class PlannerStatisticsTest : public ::testing::Test {
protected:
    PlannerStatisticsTest() : db(Connection::openInMemory()) {
        for (const auto& [table, rows] : {std::pair<std::string, int>{"large_items", 12'000}, {"small_items", 500}}) {
            db.execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, shelf TEXT)");
            db.execute("CREATE INDEX " + table + "_shelf ON " + table + " (shelf)");
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO " + table +
                           " (shelf) SELECT 'S' || (i % 50) FROM n",
                       {rows});
            db.query("SELECT id FROM " + table + " WHERE shelf = 'S1'");
        }
    }

    long long figuresOf(const std::string& table) {
        if (!db.tableExists("sqlite_stat1")) return 0;
        return db.queryValue("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = ?", {table})->toJson().get<long long>();
    }

    Connection db;
};

TEST_F(PlannerStatisticsTest, OnlyTablesLargeEnoughForFiguresAreAnalysedAndTheLimitIsPutBack) {
    db.execute("PRAGMA analysis_limit = 0");
    refreshPlannerStatistics(db);
    EXPECT_GT(figuresOf("large_items"), 0);
    // Figures of a nearly empty table would steer the engine wrong once it has grown.
    EXPECT_EQ(figuresOf("small_items"), 0);
    EXPECT_EQ(db.queryValue("PRAGMA analysis_limit")->toJson().get<long long>(), 0);
}

// The shutdown's close passes its bound: a table is analysed only while time is left, and the
// limit goes back either way.
TEST_F(PlannerStatisticsTest, NoAnalysisStartsOnceTheBoundHasPassed) {
    db.execute("PRAGMA analysis_limit = 0");
    refreshPlannerStatistics(db, std::chrono::steady_clock::now() - std::chrono::milliseconds(1));
    EXPECT_EQ(figuresOf("large_items"), 0);
    EXPECT_EQ(db.queryValue("PRAGMA analysis_limit")->toJson().get<long long>(), 0);
    refreshPlannerStatistics(db, std::chrono::steady_clock::now() + std::chrono::minutes(1));
    EXPECT_GT(figuresOf("large_items"), 0);
}

// A bound that passes while a table is being analysed cuts that analysis off: nothing half
// written, no error out of the call, the limit put back and the connection usable.
TEST_F(PlannerStatisticsTest, AnAnalysisUnderWayStopsWhenTheBoundPasses) {
    // One table to analyse: the bound is first asked before it, and answers "time is up" after.
    db.execute("DROP TABLE small_items");
    db.execute("PRAGMA analysis_limit = 0");
    int asked = 0;
    const std::function<bool()> timeUp = [&asked] { return ++asked > 1; };
    refreshPlannerStatistics(db, timeUp);
    EXPECT_GT(asked, 1) << "the bound was asked only before the table";
    EXPECT_EQ(figuresOf("large_items"), 0);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.queryValue("PRAGMA analysis_limit")->toJson().get<long long>(), 0);
    // The engine no longer asks once the refresh is over.
    asked = 0;
    db.query("SELECT COUNT(*) FROM large_items WHERE shelf LIKE 'S%'");
    EXPECT_EQ(asked, 0);
    refreshPlannerStatistics(db);
    EXPECT_GT(figuresOf("large_items"), 0);
}

// A store others write through: the tables are chosen in one hold and each is analysed in a hold
// of its own, so a writer waits for one table at most; a table past the bound keeps no figures and
// is taken up again by the next refresh.
TEST_F(PlannerStatisticsTest, InHoldsEachTableIsAnalysedInAHoldOfItsOwn) {
    db.execute("CREATE TABLE other_large_items AS SELECT * FROM large_items");
    db.execute("CREATE INDEX other_large_items_shelf ON other_large_items (shelf)");
    db.query("SELECT id FROM other_large_items WHERE shelf = 'S1'");
    db.execute("PRAGMA analysis_limit = 0");

    std::vector<long long> tablesWithFiguresAfterEachHold;
    int writesBetweenHolds = 0;
    const ConnectionHold hold = [&](const std::function<void(Connection&)>& work) {
        // Another writer gets in before each hold.
        db.execute("INSERT INTO small_items (shelf) VALUES ('between')");
        ++writesBetweenHolds;
        work(db);
        tablesWithFiguresAfterEachHold.push_back(
            db.tableExists("sqlite_stat1") ? db.queryValue("SELECT COUNT(DISTINCT tbl) FROM sqlite_stat1")->toJson().get<long long>()
                                           : 0);
    };

    refreshPlannerStatisticsInHolds(hold, std::chrono::milliseconds(0));
    EXPECT_EQ(figuresOf("large_items") + figuresOf("other_large_items"), 0) << "no table past its bound is analysed";
    EXPECT_EQ(db.queryValue("PRAGMA analysis_limit")->toJson().get<long long>(), 0);

    tablesWithFiguresAfterEachHold.clear();
    writesBetweenHolds = 0;
    refreshPlannerStatisticsInHolds(hold, std::chrono::minutes(1));
    EXPECT_GT(figuresOf("large_items"), 0);
    EXPECT_GT(figuresOf("other_large_items"), 0);
    EXPECT_EQ(figuresOf("small_items"), 0);
    // The choice, then one hold per table (the small one too): never two analysed in one hold.
    ASSERT_EQ(tablesWithFiguresAfterEachHold.size(), 4u);
    EXPECT_EQ(tablesWithFiguresAfterEachHold.front(), 0);
    for (std::size_t at = 1; at < tablesWithFiguresAfterEachHold.size(); ++at) {
        EXPECT_LE(tablesWithFiguresAfterEachHold[at] - tablesWithFiguresAfterEachHold[at - 1], 1) << "hold " << at;
    }
    EXPECT_EQ(writesBetweenHolds, 4);
    EXPECT_EQ(db.queryValue("PRAGMA analysis_limit")->toJson().get<long long>(), 0);
}

// At library size a few engine steps of an analysis read and decrypt pages: the bound is looked
// at every few steps, so an analysis is cut off soon after its bound passes.
TEST_F(PlannerStatisticsTest, TheBoundIsLookedAtEveryFewStepsOfAnAnalysis) {
    db.execute("DROP TABLE small_items");
    int asked = 0;
    refreshPlannerStatistics(db, std::function<bool()>([&asked] { return ++asked < 0; }));
    ASSERT_GT(figuresOf("large_items"), 0);
    // One table of 12,000 rows read with the usual sample: a few hundred steps at most per look.
    EXPECT_GE(asked, 30);
}

// A table whose analysis its bound cut off would be cut off again at every later refresh, each
// time holding the store for its whole bound to write nothing: the later refreshes in holds on
// that connection leave it alone, and still analyse the others.
TEST_F(PlannerStatisticsTest, InHoldsATableCutOffOnceIsLeftAloneByLaterRefreshes) {
    db.execute("DROP TABLE small_items");
    db.execute("CREATE TABLE other_large_items AS SELECT * FROM large_items");
    db.execute("CREATE INDEX other_large_items_shelf ON other_large_items (shelf)");
    db.query("SELECT id FROM other_large_items WHERE shelf = 'S1'");
    const ConnectionHold hold = [&](const std::function<void(Connection&)>& work) { work(db); };
    // The first table's bound passes while it is analysed (asked first before it, then under way);
    // the first bound made is the choice's.
    int holdsBounded = 0;
    refreshPlannerStatisticsInHolds(hold, [&holdsBounded] {
        const bool first = holdsBounded++ == 1;
        return std::function<bool()>([first, asked = 0]() mutable { return first && ++asked > 1; });
    });
    const bool largeCutOff = figuresOf("large_items") == 0;
    ASSERT_NE(largeCutOff, figuresOf("other_large_items") == 0) << "exactly one table cut off";
    const std::string cutOff = largeCutOff ? "large_items" : "other_large_items";
    const auto neverPasses = [] { return std::function<bool()>([] { return false; }); };
    refreshPlannerStatisticsInHolds(hold, neverPasses);
    EXPECT_EQ(figuresOf(cutOff), 0) << cutOff << " tried again";
    // A refresh without holds (the shutdown's) still takes it up.
    refreshPlannerStatistics(db);
    EXPECT_GT(figuresOf(cutOff), 0);
}

// The engine counts a table's rows in one step of its analysis that no bound cuts off: a table
// too large for that to be short is left alone by the refreshes in holds, with or without rowids.
TEST_F(PlannerStatisticsTest, InHoldsATableTooLargeForAShortHoldIsLeftAlone) {
    db.execute("CREATE TABLE big_items (id INTEGER PRIMARY KEY, shelf TEXT)");
    db.execute("CREATE INDEX big_items_shelf ON big_items (shelf)");
    db.execute("CREATE TABLE big_keys (code TEXT PRIMARY KEY, shelf TEXT) WITHOUT ROWID");
    db.execute("CREATE INDEX big_keys_shelf ON big_keys (shelf)");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
               "INSERT INTO big_items (shelf) SELECT 'S' || (i % 50) FROM n");
    db.execute("INSERT INTO big_keys (code, shelf) SELECT 'K' || id, shelf FROM big_items");
    db.query("SELECT id FROM big_items WHERE shelf = 'S1'");
    db.query("SELECT code FROM big_keys WHERE shelf = 'S1'");
    const ConnectionHold hold = [&](const std::function<void(Connection&)>& work) { work(db); };
    refreshPlannerStatisticsInHolds(hold, std::chrono::minutes(1));
    EXPECT_GT(figuresOf("large_items"), 0);
    EXPECT_EQ(figuresOf("big_items"), 0);
    EXPECT_EQ(figuresOf("big_keys"), 0);
    refreshPlannerStatistics(db);
    EXPECT_GT(figuresOf("big_items"), 0);
    EXPECT_GT(figuresOf("big_keys"), 0);
}

// A table without rowids is counted row by row through its leaves, which hold its whole rows: the
// count stops at the hold's bound, the table is left alone like one too large, and a refresh
// without holds still takes it up.
TEST_F(PlannerStatisticsTest, InHoldsTheCountOfATableWithoutRowidsStopsAtTheBound) {
    db.execute("DROP TABLE large_items");
    db.execute("DROP TABLE small_items");
    db.execute("CREATE TABLE wide_keys (code TEXT PRIMARY KEY, shelf TEXT, payload TEXT) WITHOUT ROWID");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
               "INSERT INTO wide_keys (code, shelf, payload) SELECT 'K' || i, 'S' || (i % 50), printf('%.400c', 'x') FROM n");
    db.query("SELECT payload FROM wide_keys WHERE code = 'K5'");
    const long long pages = db.queryValue("PRAGMA page_count")->toJson().get<long long>();
    ASSERT_GT(pages, 2000);
    const auto pagesRead = [&](const std::function<void()>& work) {
        int current = 0, highest = 0;
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_HIT, &current, &highest, 1);
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        work();
        int hits = 0, misses = 0;
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 0);
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
        return static_cast<long long>(hits) + misses;
    };
    const ConnectionHold hold = [&](const std::function<void(Connection&)>& work) { work(db); };
    // The choice's bound never passes; the table's passes once asked a few times (a few hundred steps).
    int bounds = 0;
    const long long read = pagesRead([&] {
        refreshPlannerStatisticsInHolds(hold, [&bounds] {
            const bool choice = bounds++ == 0;
            return std::function<bool()>([choice, asked = 0]() mutable { return !choice && ++asked > 20; });
        });
    });
    EXPECT_EQ(bounds, 2);
    EXPECT_LT(read, pages / 10) << "the count read on past the bound";
    EXPECT_EQ(figuresOf("wide_keys"), 0);
    EXPECT_FALSE(db.inTransaction());
    refreshPlannerStatistics(db);
    EXPECT_GT(figuresOf("wide_keys"), 0);
}

// The choice of tables has a bound of its own: cut off, it chooses nothing, writes nothing and
// leaves the connection usable; the next refresh chooses and analyses as usual.
TEST_F(PlannerStatisticsTest, InHoldsAChoiceCutOffAnalysesNothing) {
    db.execute("PRAGMA analysis_limit = 0");
    int holds = 0;
    const ConnectionHold hold = [&](const std::function<void(Connection&)>& work) {
        ++holds;
        work(db);
    };
    refreshPlannerStatisticsInHolds(hold, [] { return std::function<bool()>([] { return true; }); });
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(figuresOf("large_items"), 0);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.queryValue("PRAGMA analysis_limit")->toJson().get<long long>(), 0);
    refreshPlannerStatisticsInHolds(hold, [] { return std::function<bool()>([] { return false; }); });
    EXPECT_GT(figuresOf("large_items"), 0);
}

// A hold that finds the store closed, or fails, ends the refresh quietly.
TEST_F(PlannerStatisticsTest, InHoldsAStoreClosedBetweenHoldsEndsTheRefresh) {
    int holds = 0;
    refreshPlannerStatisticsInHolds(
        [&](const std::function<void(Connection&)>& work) {
            if (++holds > 1) throw std::runtime_error("The local database is not open.");
            work(db);
        },
        std::chrono::minutes(1));
    EXPECT_EQ(holds, 2);
    EXPECT_EQ(figuresOf("large_items"), 0);
}

TEST_F(PlannerStatisticsTest, InsideATransactionNothingIsAnalysed) {
    Transaction transaction(db);
    refreshPlannerStatistics(db);
    EXPECT_EQ(figuresOf("large_items"), 0);
    transaction.commit();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
