#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// What one chunk of an import asked of the engine: the statements it ran and the pages it read
// (from the file or the cache). Counted, not timed, so the figures hold on any machine.
struct ChunkReads {
    std::size_t statements = 0;
    long long pages = 0;
};

// An import into a large library, on a store as installations have it: every trigger in place,
// the dashboard's tallies too, and no statistics. A chunk costs what its rows cost, whatever the
// library already holds: a statement that read the library's copies per holding made each chunk
// cost the whole library again.
class ImportChunkReadsTest : public testing::ItemCreationStoreTest {
protected:
    ImportChunkReadsTest() {
        inTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        forgetStatistics();
        // Holds sized by the rows alone, whatever the machine's speed, so chunks compare.
        collectionItems().importJobs().setProcessingHoldTarget(std::chrono::hours(1));
    }

    // No figures for the planner, as on a store no one analysed (a finished import may have
    // written some). Dropping them changes the schema, so the engine plans by the schema alone again.
    void forgetStatistics() {
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }

    // `holdings` holdings of `library`, each with `perHolding` copies, written as sets with the
    // triggers counting them.
    void fillLibrary(const std::string& library, int holdings, int perHolding) {
        inTransaction([&](sqlite::Connection& db) {
            const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) ";
            const std::string key = "'" + library + "-' || i";
            db.execute(numbers + "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) SELECT " +
                           key + ", " + key + ", 'Held ' || " + key + ", '2026-01-01', '2026-01-01' FROM n",
                       {holdings});
            db.execute(numbers +
                           "INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, created_at, "
                           "updated_at) SELECT 'T' || " + key + ", 'T' || " + key + ", ?2, " + key +
                           ", '2026-01-01', '2026-01-01' FROM n",
                       {holdings, kTenant});
            db.execute(numbers +
                           "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, "
                           "tenant_catalog_id, catalog_id, material_type_key, created_at, updated_at) SELECT 'H' || " +
                           key + ", 'H' || " + key + ", ?2, ?3, 'T' || " + key + ", " + key +
                           ", 'book', '2026-01-01', '2026-01-01' FROM n",
                       {holdings, kTenant, library});
            db.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?1 - 1) "
                       "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, "
                       "created_at, updated_at) SELECT 'C' || ?3 || '-' || i, 'C' || ?3 || '-' || i, ?2, ?3, 'H' || ?3 "
                       "|| '-' || (i / ?4 + 1), 'available', '2026-01-01', '2026-01-01' FROM n",
                       {holdings * perHolding, kTenant, library, perHolding});
        });
    }

    // An import job of `count` new one-copy titles into `library`, started.
    std::string startImport(const std::string& library, int count) {
        auto& jobs = collectionItems().importJobs();
        const std::string id = jobs.createCollectionImportJob(kTenant, false, std::nullopt, "", "create")["job"]["id"];
        // Appended as the dialog appends them, a thousand at most per call.
        for (int from = 1; from <= count; from += 1'000) {
            Json rows = Json::array();
            for (int i = from; i <= std::min(count, from + 999); ++i) {
                Json copy = copyRow(library + "-IMP-" + std::to_string(i));
                copy["shelfLocation"] = "Stack A";
                Json row = payload("Imported " + library + " " + std::to_string(i), {library}, Json::array({copy}));
                row.erase("tenant_id");
                rows.push_back(std::move(row));
            }
            jobs.appendCollectionImportJobRows(kTenant, id, rows, std::nullopt);
        }
        jobs.startCollectionImportJob(kTenant, id);
        return id;
    }

    ChunkReads processChunk(const std::string& job, int limit) {
        ChunkReads reads;
        const auto pageCounters = [this](bool reset) {
            long long pages = 0;
            store().withConnection([&](sqlite::Connection& db) { pages = testing::cachePagesAsked(db, reset); });
            return pages;
        };
        pageCounters(true);
        {
            const testing::StatementTrace trace(store());
            collectionItems().importJobs().processCollectionImportJob(kTenant, job, limit);
            // The rows' statements: the transactions' bounds and settings, the log's starts anew
            // (on the store's connection when quick) and a cold hold's warm-up reads come and go
            // with the copies' timing, not with the rows.
            const auto pacingsOwn = [](const std::string& sql) {
                return sql.starts_with("PRAGMA") || sql.starts_with("BEGIN") || sql.starts_with("COMMIT") ||
                       sql.find(" AS last CROSS JOIN ") != std::string::npos;
            };
            for (const auto& sql : trace.statements()) {
                if (!pacingsOwn(sql)) ++reads.statements;
            }
        }
        reads.pages = pageCounters(false);
        return reads;
    }

    // The rest of the job, with the statistics its end may write forgotten again.
    void finishImport(const std::string& job) {
        Json answer;
        do {
            answer = collectionItems().importJobs().processCollectionImportJob(kTenant, job, 1'000);
        } while (answer["hasMore"] == true);
        forgetStatistics();
    }
};

TEST_F(ImportChunkReadsTest, EachChunkIntoALibraryOfFiftyThousandCopiesReadsWhatItsRowsNeed) {
    fillLibrary("L2", 50, 10);
    fillLibrary("L1", 5'000, 10);
    ASSERT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE library_id = 'L1'"), 50'000);

    // The same chunks into a library of 500 copies, in the same store: the tables' depths are the
    // same, only what the library holds differs. One row more than the chunks keeps the job's end
    // (and its statistics' upkeep) out of the chunks counted. A job's first chunk also starts the
    // job's own upkeep (the search indexes' merges paused), so each chunk is set against the same
    // chunk of the small job.
    const std::string small = startImport("L2", 2'001);
    std::vector<ChunkReads> baselines;
    for (int i = 0; i < 2; ++i) baselines.push_back(processChunk(small, 1'000));
    finishImport(small);

    const std::string large = startImport("L1", 3'001);
    std::vector<ChunkReads> chunks;
    for (int i = 0; i < 3; ++i) chunks.push_back(processChunk(large, 1'000));
    finishImport(large);

    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const ChunkReads& baseline = baselines[std::min<std::size_t>(i, 1)];
        SCOPED_TRACE("chunk " + std::to_string(i + 1) + " of the large library; the small one's: " +
                     std::to_string(baseline.statements) + " statements, " + std::to_string(baseline.pages) + " pages");
        // A row's statements do not depend on what the library holds (a few for its first rows'
        // numbers and lookups aside).
        EXPECT_LE(chunks[i].statements, baseline.statements + 20) << chunks[i].statements;
        EXPECT_GE(chunks[i].statements + 20, baseline.statements) << chunks[i].statements;
        // Reading one library's copies per holding costs hundreds of pages per row here.
        EXPECT_LE(chunks[i].pages, baseline.pages * 3 / 2) << chunks[i].pages;
    }
    // Nor does a chunk grow with the rows imported before it.
    EXPECT_LE(chunks.back().pages, chunks.front().pages * 5 / 4) << chunks.front().pages;
    EXPECT_LE(chunks.back().statements, chunks[1].statements + 20) << chunks[1].statements;

    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE library_id = 'L1' AND deleted_at IS NULL"), 53'001);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE library_id = 'L2' AND deleted_at IS NULL"), 2'501);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
