#include "core/database/sqlite/modules/collection_items/import_hold_warm_up.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <set>
#include <string>

#include "core/database/sqlite/modules/collection_items/create_seed.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

class ImportHoldWarmUpTest : public testing::ItemCreationStoreTest {
protected:
    // Books with one copy each, made through the import as a librarian's file would be.
    void importBooks(int from, int to) {
        Json rows = Json::array();
        for (int i = from; i <= to; ++i) {
            Json copy = copyRow("ACC-" + std::to_string(i));
            Json row = payload("Title " + std::to_string(i), {"L1"}, Json::array({copy}));
            row.erase("tenant_id");
            rows.push_back(row);
        }
        auto& jobs = collectionItems().importJobs();
        const std::string id = jobs.createCollectionImportJob(kTenant, false, std::nullopt, "", "create")["job"]["id"];
        jobs.appendCollectionImportJobRows(kTenant, id, rows, std::nullopt);
        jobs.startCollectionImportJob(kTenant, id);
        while (jobs.processCollectionImportJob(kTenant, id, 500)["hasMore"] == true) {
        }
    }
};

// Without statistics, each read searches its own index for the whole key of the table's last row:
// none walks an index or a table (a warm-up that did would hold the store longer than the hold it
// spares), and the tables a hold writes most are all searched.
TEST_F(ImportHoldWarmUpTest, EachReadSearchesItsIndexForTheLastRowsWholeKey) {
    importBooks(1, 30);
    store().withConnection([](sqlite::Connection& db) { db.execute("DROP TABLE IF EXISTS sqlite_stat1"); });
    const auto reads = store().withConnection([](sqlite::Connection& db) { return collection::importHoldWarmUpReads(db); });
    std::set<std::string> tables;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& read : reads) {
            int searches = 0;
            for (const auto& step : db.query("EXPLAIN QUERY PLAN " + read)) {
                const std::string detail = step["detail"].get<std::string>();
                if (detail.rfind("SEARCH t USING", 0) == 0) ++searches;
                EXPECT_FALSE(detail == "SCAN t" || detail.rfind("SCAN t ", 0) == 0) << read << "\n" << detail;
            }
            EXPECT_EQ(searches, 1) << read;
            const auto from = read.find(" CROSS JOIN ") + 12;
            tables.insert(read.substr(from, read.find(' ', from) - from));
        }
    });
    for (const char* table : {"\"copies\"", "\"library_catalogs\"", "\"catalogs\"", "\"copy_identifiers\""}) {
        EXPECT_TRUE(tables.contains(table)) << table;
    }
}

// Run after the connection let go of its pages, the reads bring back those a new copy's insert
// goes through: the insert then reads fewer pages from the file than it did without them.
TEST_F(ImportHoldWarmUpTest, AfterTheReadsAHoldOfNewRowsReadsFewerPagesFromTheFile) {
    importBooks(1, 200);
    const auto reads = store().withConnection([](sqlite::Connection& db) { return collection::importHoldWarmUpReads(db); });
    ASSERT_FALSE(reads.empty());
    const auto missesOfNextImport = [&](bool warmed, int from) {
        store().withConnection([&](sqlite::Connection& db) {
            sqlite3_db_release_memory(db.handle());
            if (warmed) collection::runImportHoldWarmUpReads(db, reads);
            int current = 0, highest = 0;
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        });
        Json item = payload("Title " + std::to_string(from), {"L1"}, Json::array({copyRow("ACC-" + std::to_string(from))}));
        collectionItems().creation().createCollectionItemRow(item);
        return store().withConnection([](sqlite::Connection& db) {
            int current = 0, highest = 0;
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
            return current;
        });
    };
    const int cold = missesOfNextImport(false, 1001);
    const int warmed = missesOfNextImport(true, 1002);
    EXPECT_GT(cold, 10);
    EXPECT_LT(warmed * 4, cold * 3) << "cold " << cold << ", warmed " << warmed;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
