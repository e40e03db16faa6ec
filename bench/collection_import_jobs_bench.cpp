// Import jobs on a catalogue of 250k holdings and 600k copies in four libraries, row by row.
// Goals: appending 1000 rows within 300 ms; processing at least 150 rows a second in calls of
// 1000 rows, the call's own work (stale release, claim, results, counts, closing) within 40 ms;
// an errors-only page of 25 with its count on a job of 100k rows within 20 ms. The store is built
// once and kept in the temporary folder ("shelvora-import-jobs-v1.sqlite"); each run works on a copy.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "holdings_fixture.h"

namespace shelvora {
namespace {

using collection::Json;

constexpr const char* kTenant = "local-organization";

struct ImportStore : bench::BenchStoreCopy {
    ImportStore()
        : BenchStoreCopy(bench::pristineBenchStore("shelvora-import-jobs-v1.sqlite", [](sqlite::Connection& db) {
              for (int i = 0; i < 4; ++i) {
                  db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, ?, 'x')",
                             {"L" + std::to_string(i), kTenant, "Library " + std::to_string(i)});
              }
              bench::seedHoldings(db, 250000, 600000);
              db.execute("UPDATE copies SET accession_number = 'ACC-' || rowid");
          })) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    }
    static ImportStore& instance() {
        static ImportStore imports;
        return imports;
    }
    collection::CollectionImportJobs& jobs() { return store->collectionItems().importJobs(); }
};

// Rows of new titles with one copy each; every `errorEvery`th row carries an import error.
Json importRows(int first, int count, int errorEvery = 0) {
    Json rows = Json::array();
    for (int i = first; i < first + count; ++i) {
        Json row{{"libraryIds", Json::array({"L1"})},
                 {"materialTypeKey", "book"},
                 {"materialTypeName", "Book"},
                 {"dataFields", {{"basic", {{"title", "Imported " + std::to_string(i)}, {"author", "Bench"}}}}},
                 {"copyRows", Json::array({Json{{"accessionNumber", "IMP-" + std::to_string(i)},
                                                {"status", "Available"},
                                                {"shelfLocation", "Shelf A"}}})}};
        if (errorEvery > 0 && i % errorEvery == 0) row["importErrors"] = Json::array({"Unreadable publisher."});
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string newJob(collection::CollectionImportJobs& jobs) {
    return jobs.createCollectionImportJob(kTenant, false, std::nullopt, "", "create")["job"]["id"];
}

void BM_ImportAppendThousandRows(benchmark::State& state) {
    auto& jobs = ImportStore::instance().jobs();
    const std::string id = newJob(jobs);
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const Json rows = importRows(next, 1000);
        next += 1000;
        state.ResumeTiming();
        benchmark::DoNotOptimize(jobs.appendCollectionImportJobRows(kTenant, id, rows, std::nullopt));
    }
}
BENCHMARK(BM_ImportAppendThousandRows)->Iterations(10)->Unit(benchmark::kMillisecond);

// One call of 1000 rows; "rowsPerSecond" is the rate of the whole call.
void BM_ImportProcessThousandRows(benchmark::State& state) {
    static int next = 1000000;
    auto& jobs = ImportStore::instance().jobs();
    double rate = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = newJob(jobs);
        jobs.appendCollectionImportJobRows(kTenant, id, importRows(next, 1000), std::nullopt);
        next += 1000;
        jobs.startCollectionImportJob(kTenant, id);
        state.ResumeTiming();
        const Json answer = jobs.processCollectionImportJob(kTenant, id, 1000);
        state.PauseTiming();
        if (answer["summary"]["imported"] != 1000) {
            // The timer stays paused: a skipped run may not resume it.
            state.SkipWithError(("not every row was imported: " + answer["summary"].dump() + " first row: " +
                                 jobs.getCollectionImportJobItem(kTenant, id, 1)["errors"].dump()).c_str());
            break;
        }
        rate = answer["rowsPerSecond"].get<double>();
        state.ResumeTiming();
    }
    state.counters["rowsPerSecond"] = rate;
}
BENCHMARK(BM_ImportProcessThousandRows)->Iterations(3)->Unit(benchmark::kMillisecond);

// A call's own work, told apart from the rows': a call of one row on a job of 1000 pending rows
// (stale release, claim, one row, its result, counts and the pending check).
void BM_ImportCallOverhead(benchmark::State& state) {
    auto& jobs = ImportStore::instance().jobs();
    const std::string id = newJob(jobs);
    jobs.appendCollectionImportJobRows(kTenant, id, importRows(3000000, 1000), std::nullopt);
    jobs.startCollectionImportJob(kTenant, id);
    for (auto _ : state) benchmark::DoNotOptimize(jobs.processCollectionImportJob(kTenant, id, 1));
}
BENCHMARK(BM_ImportCallOverhead)->Iterations(50)->Unit(benchmark::kMillisecond);

// The errors-only page of 25 with its count, on a job of 100k staged rows of which 1 in 50
// carries an import error, read from the middle of the job.
void BM_ImportErrorsPageOfHundredThousandRowJob(benchmark::State& state) {
    auto& jobs = ImportStore::instance().jobs();
    const std::string id = newJob(jobs);
    for (int first = 1; first <= 100000; first += 1000) {
        jobs.appendCollectionImportJobRows(kTenant, id, importRows(2000000 + first, 1000, 50), std::nullopt);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(jobs.getCollectionImportJobItems(kTenant, id, true, 25, 0, 50000));
    }
}
BENCHMARK(BM_ImportErrorsPageOfHundredThousandRowJob)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
