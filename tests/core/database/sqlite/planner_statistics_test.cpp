#include "core/database/sqlite/planner_statistics.h"

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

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

TEST_F(PlannerStatisticsTest, InsideATransactionNothingIsAnalysed) {
    Transaction transaction(db);
    refreshPlannerStatistics(db);
    EXPECT_EQ(figuresOf("large_items"), 0);
    transaction.commit();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
