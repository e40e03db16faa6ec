#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"

#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally_check.h"
#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

class HoldingUpkeepDeferralTest : public ItemCreationStoreTest {
protected:
    HoldingUpkeepDeferralTest() {
        // A record whose organization row carries a category and department of its own, for the
        // holdings without metadata, which follow it.
        for (const char* id : {"R1", "R2", "R3"}) {
            exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, "
                 "'2026-01-01', '2026-01-01')",
                 {std::string(id), std::string(id), std::string("Record ") + id});
            exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, local_metadata_json, "
                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, '2026-01-01', '2026-01-01')",
                 {std::string("T") + id, std::string("T") + id, std::string(kTenant), std::string(id),
                  std::string(R"({"dataFields":{"category":"Maps","basic":{"department":" Arts "}}})")});
        }
    }

    static void insertHolding(sqlite::Connection& db, const std::string& id, const std::string& record,
                              const std::string& library, const sqlite::Value& metadata, const std::string& defaults) {
        db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
                   "catalog_id, material_type_key, local_metadata_json, acquisition_defaults_json, created_at, "
                   "updated_at) VALUES (?, ?, ?, ?, ?, ?, 'book', ?, ?, '2026-01-01', '2026-01-01')",
                   {id, id, std::string(kTenant), library, "T" + record, record, metadata, defaults});
    }
    static void insertCopy(sqlite::Connection& db, const std::string& id, const std::string& holding,
                           const std::string& library, const std::string& metadata) {
        db.execute("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, "
                   "copy_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'available', ?, '2026-01-01', "
                   "'2026-01-01')",
                   {id, id, std::string(kTenant), library, holding, metadata});
    }

    // Holdings and copies whose kept values differ from what their rows give now.
    long long staleValues() {
        return countWhere("SELECT (SELECT COUNT(*) FROM library_catalogs WHERE recorded_category IS NOT " +
                          migrations::collectionLibraryCategoryValue("library_catalogs") +
                          " OR reporting_department IS NOT " + migrations::collectionDepartmentValue("library_catalogs") +
                          " OR list_sort_title IS NOT " +
                          migrations::collectionListSortTitleValue("library_catalogs.rowid") +
                          ") + (SELECT COUNT(*) FROM copies cp LEFT JOIN library_catalogs d ON d.id = "
                          "cp.library_catalog_id WHERE cp.acquisition_cost_minor IS NOT " +
                          collection::copyAcquisitionCostValue("cp.copy_metadata_json", "d.acquisition_defaults_json") +
                          ")");
    }
    // H1 with metadata of its own (category History, department Science) under R1, and H2 without
    // any under R2, which follows its organization row.
    void expectOwnAndInheritedValues() {
        EXPECT_EQ(row("SELECT recorded_category, reporting_department, list_sort_title FROM library_catalogs WHERE id = "
                      "'H1'")
                      .value(),
                  (Json{{"recorded_category", "History"},
                        {"reporting_department", "Science"},
                        {"list_sort_title", "Record R1"}}));
        EXPECT_EQ(row("SELECT recorded_category, reporting_department FROM library_catalogs WHERE id = 'H2'").value(),
                  (Json{{"recorded_category", "Maps"}, {"reporting_department", "Arts"}}));
    }
    void expectTallyAgrees() {
        store().withConnection([&](sqlite::Connection& db) {
            EXPECT_TRUE(collection::copyReportTallyReady(db));
            EXPECT_EQ(Json(copyReportTallyDisagreements(db)), Json::array());
        });
    }
};

// Holdings inserted, restored and given copies under the deferral end with the values and tally
// the per-row triggers give: own metadata, metadata of the organization row, a restored holding
// whose defaults now carry a price.
TEST_F(HoldingUpkeepDeferralTest, HoldingsWrittenUnderTheDeferralGetWhatTheirTriggersWouldWrite) {
    inTransaction([&](sqlite::Connection& db) {
        insertHolding(db, "H3", "R3", "L2", std::string("{}"), "{}");
        insertCopy(db, "C3", "H3", "L2", R"({"status":"available"})");
        db.execute("UPDATE library_catalogs SET deleted_at = '2026-01-02' WHERE id = 'H3'");
    });
    expectTallyAgrees();

    inTransaction([&](sqlite::Connection& db) {
        collection::HoldingUpkeepDeferral upkeep(db);
        insertHolding(db, "H1", "R1", "L1",
                      std::string(R"({"dataFields":{"category":{"category":"History"},"basic":{"department":"Science"}}})"),
                      R"({"copyFields":{"pricePerCopy":"4.50"}})");
        insertHolding(db, "H2", "R2", "L1", nullptr, "{}");
        db.execute("UPDATE library_catalogs SET deleted_at = NULL, acquisition_defaults_json = ? WHERE id = 'H3'",
                   {std::string(R"({"copyFields":{"price":"1,200.5"}})")});
        // The per-row triggers stood aside; the holdings wait for the end.
        EXPECT_EQ(db.queryValue("SELECT recorded_category FROM library_catalogs WHERE id = 'H1'")->toJson(), "");
        EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM holding_upkeep_pending")->toJson(), 3);
        upkeep.finish();
        insertCopy(db, "C1", "H1", "L1", R"({"status":"available"})");
    });
    EXPECT_EQ(staleValues(), 0);
    expectOwnAndInheritedValues();
    EXPECT_EQ(countWhere("SELECT acquisition_cost_minor FROM copies WHERE id = 'C1'"), 450);
    EXPECT_EQ(countWhere("SELECT acquisition_cost_minor FROM copies WHERE id = 'C3'"), 120050);
    expectTallyAgrees();
    EXPECT_EQ(countWhere("SELECT (SELECT COUNT(*) FROM holding_upkeep_deferral) + (SELECT COUNT(*) FROM "
                         "holding_upkeep_pending)"),
              0);

    // Outside a deferral every holding write is kept at once, as before.
    inTransaction([&](sqlite::Connection& db) { insertHolding(db, "H4", "R1", "L2", nullptr, "{}"); });
    EXPECT_EQ(staleValues(), 0);
    expectTallyAgrees();
}

// A store made by an earlier version gets the holding triggers that stand aside; a deferral left
// behind outside any transaction is finished when the store opens its catalogue.
TEST_F(HoldingUpkeepDeferralTest, EarlierTriggersAreMadeAgainAndALeftDeferralIsFinished) {
    const std::vector<std::string> guarded = {"collection_department_0", "library_catalogs_category_insert",
                                              "library_catalogs_list_sort_insert",
                                              "library_catalogs_acquisition_cost_insert"};
    for (const auto& name : guarded) {
        exec("DROP TRIGGER " + name);
        exec("CREATE TRIGGER " + name + " AFTER INSERT ON library_catalogs BEGIN SELECT 1; END");
    }
    store().withConnection([](sqlite::Connection& db) {
        migrations::collectionDepartmentStep(db);
        migrations::collectionCategoryStep(db);
        migrations::collectionListKeysStep(db);
        collection::ensureCopyReportValues(db);
    });
    for (const auto& name : guarded) {
        const auto sql = row("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name});
        ASSERT_TRUE(sql.has_value()) << name;
        EXPECT_NE(sql->at("sql").get<std::string>().find("holding_upkeep_deferral"), std::string::npos) << name;
    }
    // Those that write the holding's own values skip a value that is already right.
    for (const auto& [name, column] : std::vector<std::pair<std::string, std::string>>{
             {"collection_department_0", "reporting_department"},
             {"library_catalogs_category_insert", "recorded_category"},
             {"library_catalogs_list_sort_insert", "list_sort_title"}}) {
        const auto sql = row("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name});
        ASSERT_TRUE(sql.has_value()) << name;
        EXPECT_NE(sql->at("sql").get<std::string>().find("NEW." + column + " IS NOT "), std::string::npos) << name;
    }

    exec("INSERT INTO holding_upkeep_deferral (id) VALUES (1)");
    store().withConnection([&](sqlite::Connection& db) {
        insertHolding(db, "H1", "R1", "L1", nullptr, "{}");
    });
    EXPECT_GT(staleValues(), 0);
    store().withConnection([](sqlite::Connection& db) { collection::ensureHoldingUpkeepDeferral(db); });
    EXPECT_EQ(staleValues(), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_upkeep_deferral"), 0);
    expectTallyAgrees();
}

// A holding inserted with its own values (as one typed in is) is not written again by its insert
// triggers; one inserted without them still gets them from the triggers. Either way the values
// and the kept tally are what the rows give: own metadata, and the organization row's for a
// holding without metadata of its own.
TEST_F(HoldingUpkeepDeferralTest, AHoldingInsertedWithItsOwnValuesIsNotWrittenAgain) {
    exec("CREATE TEMP TABLE holding_updates (id TEXT)");
    exec("CREATE TEMP TRIGGER holding_updates_count AFTER UPDATE ON main.library_catalogs BEGIN "
         "INSERT INTO holding_updates VALUES (NEW.id); END");
    inTransaction([&](sqlite::Connection& db) {
        const std::string insert = collection::holdingInsertWithOwnValuesSql(db);
        for (const auto& [id, record, metadata] : std::vector<std::tuple<std::string, std::string, sqlite::Value>>{
                 {"H1", "R1",
                  std::string(R"({"dataFields":{"category":{"category":"History"},"basic":{"department":"Science"}}})")},
                 {"H2", "R2", nullptr},
                 {"H3", "R3", std::string(R"({"dataFields":{"basic":{"title":"Own title"}}})")}}) {
            db.execute(insert, {id, id, std::string(kTenant), std::string("L1"), "T" + record, record,
                                std::string("book"), metadata, std::string("{}"), std::string("2026-01-01"),
                                std::string("2026-01-01")});
        }
    });
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_updates"), 0);
    expectOwnAndInheritedValues();
    EXPECT_EQ(countWhere("SELECT list_sort_title = 'Own title' FROM library_catalogs WHERE id = 'H3'"), 1);
    EXPECT_EQ(staleValues(), 0);
    expectTallyAgrees();

    inTransaction([&](sqlite::Connection& db) { insertHolding(db, "H4", "R1", "L2", nullptr, "{}"); });
    EXPECT_GT(countWhere("SELECT COUNT(*) FROM holding_updates WHERE id = 'H4'"), 0);
    EXPECT_EQ(staleValues(), 0);
    expectTallyAgrees();
}

// The record insert triggers skip a record no holding refers to (an import's new record), and
// still set the list title and count the copies of holdings that were waiting for their record.
// A store made by an earlier version gets the list title trigger with that condition.
TEST_F(HoldingUpkeepDeferralTest, RecordInsertTriggersServeOnlyRecordsThatHoldingsAwait) {
    exec("DROP TRIGGER catalogs_list_sort_insert");
    exec("CREATE TRIGGER catalogs_list_sort_insert AFTER INSERT ON catalogs BEGIN SELECT 1; END");
    store().withConnection([](sqlite::Connection& db) { migrations::collectionListKeysStep(db); });
    for (const char* name : {"catalogs_list_sort_insert", "copy_report_tally_v3_records_insert"}) {
        const auto sql = row("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {std::string(name)});
        ASSERT_TRUE(sql.has_value()) << name;
        EXPECT_NE(sql->at("sql").get<std::string>().find(collection::recordHasHoldings("NEW.id")), std::string::npos)
            << name;
    }

    inTransaction([&](sqlite::Connection& db) {
        insertHolding(db, "H1", "R9", "L1", nullptr, "{}");
        insertCopy(db, "C1", "H1", "L1", R"({"status":"available","price":"3"})");
    });
    const auto recordOnly = [&](const char* id) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, "
             "'2026-01-01', '2026-01-01')",
             {std::string(id), std::string(id), std::string("Record ") + id});
    };
    recordOnly("R8");
    recordOnly("R9");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM library_catalogs WHERE list_sort_title = 'Record R9'"), 1);
    EXPECT_EQ(staleValues(), 0);
    EXPECT_EQ(countWhere("SELECT COALESCE(SUM(copies), 0) FROM copy_report_tally"), 1);
    expectTallyAgrees();
}

// A deferral's end taken in rowid ranges writes the same holdings and copies, once each, with the
// same values and tally as one statement for all: a holding left out of the deferral (H2) sits
// inside the first range and stays unwritten. Each range is read by its rowids, not by looking
// every pending id up again, and the copies through their holding.
TEST_F(HoldingUpkeepDeferralTest, HoldingsTakenInRowidRangesGetWhatOneStatementGives) {
    inTransaction([&](sqlite::Connection& db) {
        insertHolding(db, "H1", "R1", "L1", nullptr, "{}");
        insertHolding(db, "H2", "R2", "L1", nullptr, R"({"copyFields":{"pricePerCopy":"2"}})");
        insertCopy(db, "C1", "H1", "L1", R"({"status":"available"})");
        insertCopy(db, "C2", "H2", "L1", R"({"status":"available"})");
    });
    store().withConnection([](sqlite::Connection& db) {
        db.execute("CREATE TEMP TABLE written (what TEXT, id TEXT)");
        db.execute("CREATE TEMP TRIGGER written_holding AFTER UPDATE ON main.library_catalogs BEGIN INSERT INTO "
                   "written VALUES ('holding', NEW.id); END");
        db.execute("CREATE TEMP TRIGGER written_copy AFTER UPDATE ON main.copies BEGIN INSERT INTO written VALUES "
                   "('copy', NEW.id); END");
    });
    planAsAtScale(store(), {{"library_catalogs", 1000000, {}},
                            {"copies", 1000000, {{"library_catalog_id", 1}}},
                            {"holding_upkeep_pending", 1000000, {}}});
    const auto finishWith = [&](sqlite::Connection& db, std::size_t perStatement) {
        db.execute("SAVEPOINT upkeep");
        db.execute("INSERT INTO holding_upkeep_deferral (id) VALUES (1)");
        insertHolding(db, "H3", "R1", "L2",
                      std::string(R"({"dataFields":{"category":{"category":"History"},"basic":{"department":"Science"}}})"),
                      "{}");
        insertHolding(db, "H4", "R2", "L2", nullptr, R"({"copyFields":{"price":"1,200.5"}})");
        insertHolding(db, "H5", "R3", "L1", std::string("{}"), "{}");
        insertHolding(db, "H6", "R3", "L2", nullptr, R"({"copyFields":{"pricePerCopy":"4.50"}})");
        insertCopy(db, "C4", "H4", "L2", R"({"status":"available"})");
        insertCopy(db, "C5", "H5", "L1", R"({"status":"available","price":"3"})");
        insertCopy(db, "C6", "H6", "L2", R"({"status":"available"})");
        db.execute("UPDATE library_catalogs SET acquisition_defaults_json = ? WHERE id = 'H1'",
                   {std::string(R"({"copyFields":{"pricePerCopy":"7"}})")});
        db.execute("DELETE FROM written");
        collection::finishHoldingUpkeep(db, perStatement);
        std::vector<sqlite::Row> result;
        for (const char* sql :
             {"SELECT what, id, COUNT(*) AS times FROM written GROUP BY 1, 2 ORDER BY 1, 2",
              "SELECT id, recorded_category, reporting_department, list_sort_title FROM library_catalogs ORDER BY id",
              "SELECT id, acquisition_cost_minor FROM copies ORDER BY id",
              "SELECT * FROM copy_report_tally ORDER BY tally_key",
              "SELECT (SELECT COUNT(*) FROM holding_upkeep_deferral) + (SELECT COUNT(*) FROM holding_upkeep_pending) "
              "AS left_over"}) {
            for (auto& row : db.query(sql)) result.push_back(std::move(row));
        }
        return result;
    };
    inTransaction([&](sqlite::Connection& db) {
        const auto whole = finishWith(db, 100);
        db.execute("ROLLBACK TO upkeep");
        db.execute("RELEASE upkeep");
        // Ranges of one holding, then again in a cache smaller than the store, where each statement's
        // changed pages are written out as it ends, then of two holdings.
        struct Case {
            std::size_t perStatement;
            int cachePages;
        };
        for (const auto [perStatement, cachePages] : {Case{1, 0}, Case{1, 10}, Case{2, 0}}) {
            const auto usualCache = db.queryValue("PRAGMA cache_size")->toJson().get<long long>();
            if (cachePages > 0) db.execute("PRAGMA cache_size = " + std::to_string(cachePages));
            int written = 0;
            int highest = 0;
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 1);
            const StatementTrace trace(store());
            EXPECT_EQ(finishWith(db, perStatement), whole) << perStatement << " " << cachePages;
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 0);
            db.execute("PRAGMA cache_size = " + std::to_string(usualCache));
            // In the small cache the batches' pages reach the file before the rollback below takes
            // them back; in the usual one, which holds the store, none is written before the commit.
            if (cachePages > 0) EXPECT_GT(written, 0);
            if (cachePages == 0) EXPECT_EQ(written, 0) << perStatement;
            std::vector<std::string> ranged;
            for (const auto& sql : trace.statements()) {
                // The recount's statements come from one text and keep the space after each ";".
                if (lowerAscii(sql).find(" between ") != std::string::npos) {
                    ranged.push_back(sql.substr(sql.find_first_not_of(' ')));
                }
            }
            EXPECT_FALSE(ranged.empty());
            std::set<std::string> byRange;
            forEachPlanStep(store(), ranged, {"library_catalogs"}, "SEARCH ",
                            [&](sqlite::Connection&, const std::string& step, const std::string& sql) {
                                if (step.find("(rowid>? AND rowid<?)") != std::string::npos) byRange.insert(sql);
                            });
            EXPECT_EQ(byRange, std::set<std::string>(ranged.begin(), ranged.end())) << perStatement;
            EXPECT_EQ(wholeTableScans(store(), ranged, {"copies", "library_catalogs"}), std::vector<std::string>{});
            // The last run stays, for the checks against the triggers' values below.
            if (perStatement == 1) db.execute("ROLLBACK TO upkeep");
            db.execute("RELEASE upkeep");
        }
    });
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM written WHERE what = 'holding' AND id = 'H2'"), 0);
    // H3 to H6 only: H1's own values stood (only its defaults changed), so its row is not written.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM written WHERE what = 'holding'"), 4);
    EXPECT_EQ(countWhere("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM written GROUP BY what, id)"), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM written WHERE what = 'copy' AND id = 'C2'"), 0);
    EXPECT_EQ(staleValues(), 0);
    expectTallyAgrees();
}

// Told that the holdings are all written, the deferral's end works out the costs of the copies
// that stood by then only (a copy stored before its holding), and no copy at all when none did;
// the copies written afterwards keep the costs their own triggers gave them from their holdings.
// Either way the copies, holdings and tally come out as without it.
TEST_F(HoldingUpkeepDeferralTest, CopiesWrittenAfterTheHoldingsKeepTheCostsTheirTriggersGave) {
    for (const bool copyBeforeItsHolding : {true, false}) {
        const auto finishWith = [&](sqlite::Connection& db, bool told) {
            db.execute("SAVEPOINT upkeep");
            std::vector<std::string> costStatements;
            {
                collection::HoldingUpkeepDeferral upkeep(db);
                if (copyBeforeItsHolding) insertCopy(db, "C0", "H2", "L1", R"({"status":"available"})");
                insertHolding(db, "H1", "R1", "L1", nullptr, R"({"copyFields":{"pricePerCopy":"3"}})");
                insertHolding(db, "H2", "R2", "L1", nullptr, R"({"copyFields":{"price":"5"}})");
                if (told) upkeep.holdingsWritten();
                insertCopy(db, "C1", "H1", "L1", R"({"status":"available"})");
                insertCopy(db, "C2", "H2", "L1", R"({"status":"available","pricePerCopy":"2"})");
                const StatementTrace trace(store());
                upkeep.finish();
                for (const auto& sql : trace.statements()) {
                    if (sql.find("UPDATE copies SET acquisition_cost_minor") != std::string::npos) {
                        costStatements.push_back(sql);
                    }
                }
            }
            std::vector<sqlite::Row> result;
            for (const char* sql : {"SELECT id, acquisition_cost_minor FROM copies ORDER BY id",
                                    "SELECT id, recorded_category, list_sort_title FROM library_catalogs ORDER BY id",
                                    "SELECT * FROM copy_report_tally ORDER BY tally_key"}) {
                for (auto& row : db.query(sql)) result.push_back(std::move(row));
            }
            return std::pair(result, costStatements);
        };
        inTransaction([&](sqlite::Connection& db) {
            const auto [whole, everyCopy] = finishWith(db, false);
            db.execute("ROLLBACK TO upkeep");
            db.execute("RELEASE upkeep");
            const auto [told, copiesBefore] = finishWith(db, true);
            EXPECT_EQ(told, whole) << copyBeforeItsHolding;
            EXPECT_EQ(everyCopy.size(), 1u);
            EXPECT_EQ(copiesBefore.size(), copyBeforeItsHolding ? 1u : 0u);
            db.execute("RELEASE upkeep");
        });
        EXPECT_EQ(countWhere("SELECT acquisition_cost_minor FROM copies WHERE id = 'C1'"), 300);
        EXPECT_EQ(countWhere("SELECT acquisition_cost_minor FROM copies WHERE id = 'C2'"), 200);
        if (copyBeforeItsHolding) {
            EXPECT_EQ(countWhere("SELECT acquisition_cost_minor FROM copies WHERE id = 'C0'"), 500);
        }
        EXPECT_EQ(staleValues(), 0);
        expectTallyAgrees();
        exec("DELETE FROM copies");
        exec("DELETE FROM library_catalogs");
    }
}

// New holdings the tally does not count yet are counted at the deferral's end without first taking
// their copies out, whole or in ranges, and come to the tally the triggers keep: a deleted holding
// counts nothing, the others each copy once.
TEST_F(HoldingUpkeepDeferralTest, HoldingsTheTallyDoesNotCountYetAreCountedWithoutATakeOut) {
    inTransaction([&](sqlite::Connection& db) {
        insertHolding(db, "H1", "R1", "L1", nullptr, "{}");
        insertCopy(db, "C1", "H1", "L1", R"({"status":"available"})");
    });
    const auto finishWith = [&](sqlite::Connection& db, std::size_t perStatement) {
        db.execute("SAVEPOINT upkeep");
        db.execute("INSERT INTO holding_upkeep_deferral (id) VALUES (1)");
        insertHolding(db, "H2", "R1", "L2", nullptr, R"({"copyFields":{"pricePerCopy":"2"}})");
        insertHolding(db, "H3", "R2", "L1", std::string("{}"), "{}");
        insertHolding(db, "H4", "R3", "L1", nullptr, "{}");
        db.execute("UPDATE library_catalogs SET deleted_at = '2026-01-02' WHERE id = 'H4'");
        const std::pair<const char*, const char*> copies[] = {{"C2", "H2"}, {"C3", "H2"}, {"C4", "H3"}, {"C5", "H4"}};
        for (const auto& [copy, holding] : copies) insertCopy(db, copy, holding, "L1", R"({"status":"available"})");
        const StatementTrace trace(store());
        collection::finishHoldingUpkeep(db, perStatement);
        for (const auto& sql : trace.statements()) {
            EXPECT_EQ(sql.find("DELETE FROM copy_report_tally_holdings"), std::string::npos) << perStatement;
        }
        return db.query("SELECT * FROM copy_report_tally ORDER BY tally_key");
    };
    inTransaction([&](sqlite::Connection& db) {
        const auto whole = finishWith(db, 100);
        db.execute("ROLLBACK TO upkeep");
        db.execute("RELEASE upkeep");
        EXPECT_EQ(finishWith(db, 1), whole);
        db.execute("RELEASE upkeep");
    });
    EXPECT_EQ(countWhere("SELECT SUM(copies) FROM copy_report_tally"), 4);
    expectTallyAgrees();
}

// The reports' subject list leaves holdings a bulk write inserts or changes under the deferral
// until its end, then lists each as its own triggers would have, whether worked out in one
// statement or range by range.
TEST_F(HoldingUpkeepDeferralTest, HoldingsWrittenUnderTheDeferralAreListedUnderTheirSubjectsAtItsEnd) {
    exec(R"(UPDATE catalogs SET subjects_json = '["Maps", "Atlases"]' WHERE id = 'R1')");
    exec(R"(UPDATE catalogs SET subjects_json = '["Poetry"]' WHERE id = 'R2')");
    inTransaction([&](sqlite::Connection& db) { insertHolding(db, "H1", "R1", "L1", nullptr, "{}"); });
    const auto listed = [&](sqlite::Connection& db) {
        return db.query("SELECT library_catalog_id, library_id, subject FROM holding_subjects ORDER BY 1");
    };
    const auto finishWith = [&](sqlite::Connection& db, std::size_t perStatement) {
        db.execute("SAVEPOINT upkeep");
        db.execute("INSERT INTO holding_upkeep_deferral (id) VALUES (1)");
        insertHolding(db, "H2", "R2", "L2", nullptr, "{}");
        insertHolding(db, "H3", "R2", "L1", std::string(R"({"dataFields":{"basic":{"subject":"Sonnets"}}})"), "{}");
        insertHolding(db, "H4", "R3", "L1", nullptr, "{}");
        db.execute("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = 'H1'",
                   {std::string(R"({"dataFields":{"basic":{"subject":"Charts"}}})")});
        // Nothing moved yet: H1 is still listed as it was, the new ones not at all.
        EXPECT_EQ(Json(listed(db)).size(), 1u);
        EXPECT_EQ(listed(db).front().at("subject"), "Maps");
        collection::finishHoldingUpkeep(db, perStatement);
        return listed(db);
    };
    inTransaction([&](sqlite::Connection& db) {
        const auto whole = finishWith(db, 100);
        EXPECT_EQ(Json(whole), Json::parse(R"([{"library_catalog_id":"H1","library_id":"L1","subject":"Charts"},
            {"library_catalog_id":"H2","library_id":"L2","subject":"Poetry"},
            {"library_catalog_id":"H3","library_id":"L1","subject":"Sonnets"}])"));
        db.execute("ROLLBACK TO upkeep");
        db.execute("RELEASE upkeep");
        EXPECT_EQ(finishWith(db, 1), whole);
        db.execute("RELEASE upkeep");
    });
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
