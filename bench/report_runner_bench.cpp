// Local reports at the scale of one large library: 250k titles with 1M copies, 200k members and
// 2M loans, all in library L1. Goals: the first page of "collection.summary" with its total,
// figures, groups and chart <= 800 ms; "circulation.overdue_items" <= 500 ms; an export read of
// 100,000 rows <= 4 s; listing the collection module's definitions <= 50 ms; another page of a
// shown run (rows alone) <= 100 ms, the workspace's page-change goal. The export benchmarks also
// report how long another caller waited for the store's lock at most while they ran
// (longestLockWaitMs) and the longest single statement (longestStatementMs), against about 100 ms.
// SHELVORA_REPORT_BENCH_SCALE=N divides every count by N (a smaller store where the disk or the
// time to seed is short); the goals hold for the full store. The collection benchmarks read the
// store without its loans (1.4 GB at full scale, against 3.8 GB with them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "report_bench_store.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

using bench::kReportActor;
using bench::kReportTenant;
using bench::reportPristineStore;

struct ReportStore {
    testing::IsolatedDataFolder folder;
    std::unique_ptr<SqliteDatabase> store;

    explicit ReportStore(bool withLoans) : ReportStore(reportPristineStore(withLoans)) {}

    explicit ReportStore(const std::filesystem::path& pristine) {
        const auto file = folder.root() / "reports.sqlite";
        std::filesystem::copy_file(pristine, file);
        store = bench::openBenchStore(file, kReportActor);
    }

    Json run(const std::string& module, const Json& request) {
        return store->reporting().runLocalReport(kReportTenant, kReportActor, module, request);
    }
};

void runReport(benchmark::State& state, const std::string& module, const Json& request, long long expectedRows) {
    ReportStore fixture(module != "collection");
    fixture.run(module, request);  // the catalogue step and the first statement preparations
    for (auto _ : state) {
        const Json result = fixture.run(module, request);
        if (expectedRows >= 0 && static_cast<long long>(result["rows"].size()) != expectedRows) {
            state.SkipWithError("unexpected row count");
        }
        benchmark::DoNotOptimize(result);
    }
}

// The longest statement: its time in nanoseconds and its text, kept by the connection's profile
// callback.
struct LongestStatement {
    long long nanoseconds = 0;
    std::string sql;
    // The longest time of each statement text over 50 ms, by its opening.
    std::map<std::string, long long> slow;
};

int keepLongestStatement(unsigned, void* longest, void* statement, void* nanoseconds) {
    auto& kept = *static_cast<LongestStatement*>(longest);
    const auto took = static_cast<long long>(*static_cast<sqlite3_uint64*>(nanoseconds));
    if (took > 50'000'000) {
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        auto& slowest = kept.slow[std::string(text ? text : "").substr(0, 400)];
        slowest = std::max(slowest, took);
    }
    if (took > kept.nanoseconds) {
        kept.nanoseconds = took;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        kept.sql = sql ? sql : "";
    }
    return 0;
}

// Runs the report while a second thread takes the store's lock for nothing about every
// millisecond, as the screens do between the reads: the longest it waited is the longest the
// report kept others out. A negative `expectedRows` checks no row count.
void runExport(benchmark::State& state, const Json& request, long long expectedRows,
               const std::filesystem::path& pristine = reportPristineStore(false)) {
    ReportStore fixture(pristine);
    fixture.run("collection", request);
    LongestStatement longestStatement;
    fixture.store->withConnection([&](sqlite::Connection& db) {
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, keepLongestStatement, &longestStatement);
    });
    std::atomic<bool> running = true;
    std::atomic<long long> longestWait = 0;
    std::thread probe([&] {
        while (running) {
            const auto asked = std::chrono::steady_clock::now();
            fixture.store->withConnection([](sqlite::Connection&) {});
            const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked);
            if (waited.count() > longestWait) longestWait = waited.count();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (auto _ : state) {
        const Json result = fixture.run("collection", request);
        if (expectedRows >= 0 && static_cast<long long>(result["rows"].size()) != expectedRows) {
            state.SkipWithError("unexpected row count");
        }
        benchmark::DoNotOptimize(result);
    }
    running = false;
    probe.join();
    fixture.store->withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    state.counters["longestLockWaitMs"] = static_cast<double>(longestWait) / 1000.0;
    state.counters["longestStatementMs"] = static_cast<double>(longestStatement.nanoseconds) / 1e6;
    // Which statement it was, for the reader of the figures.
    std::fprintf(stderr, "longest statement: %.300s\n", longestStatement.sql.c_str());
    for (const auto& [sql, nanoseconds] : longestStatement.slow) {
        std::fprintf(stderr, "over 50 ms: %lld ms: %s\n", nanoseconds / 1000000, sql.c_str());
    }
}

void BM_ReportCollectionSummaryFirstPage(benchmark::State& state) {
    runReport(state, "collection", {{"report_key", "collection.summary"}, {"_defer_audit", true}}, 50);
}
BENCHMARK(BM_ReportCollectionSummaryFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// Another page of a shown run: its rows alone.
void BM_ReportCollectionSummaryNextPage(benchmark::State& state) {
    runReport(state, "collection",
              {{"report_key", "collection.summary"}, {"page", 3}, {"rows_only", true}, {"_defer_audit", true}}, 50);
}
BENCHMARK(BM_ReportCollectionSummaryNextPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportCirculationOverdueItems(benchmark::State& state) {
    runReport(state, "circulation",
              {{"report_key", "circulation.overdue_items"}, {"date_preset", "all"}, {"_defer_audit", true}}, 50);
}
BENCHMARK(BM_ReportCirculationOverdueItems)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportExportReadsOneHundredThousandRows(benchmark::State& state) {
    runExport(state,
              {{"report_key", "collection.summary"},
               {"filters", {{"copy_status", "withdrawn"}}},
               {"_action", "csv"},
               {"_defer_audit", true}},
              100000 / bench::reportBenchScale());
}
BENCHMARK(BM_ReportExportReadsOneHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// An export of the copies added in a period: the 99,359 copies of the first 69 days.
void BM_ReportExportReadsAPeriod(benchmark::State& state) {
    runExport(state,
              {{"report_key", "collection.acquisitions_by_period"},
               {"date_preset", "custom"},
               {"date_from", "2025-01-01"},
               {"date_to", "2025-03-10"},
               {"_action", "csv"},
               {"_defer_audit", true}},
              std::min<long long>(99359, 1000000 / bench::reportBenchScale()));
}
BENCHMARK(BM_ReportExportReadsAPeriod)->Unit(benchmark::kMillisecond)->Iterations(3);

// An export of few of the table's rows: the 20,000 lost copies, one in fifty.
void BM_ReportExportReadsASparseScope(benchmark::State& state) {
    runExport(state,
              {{"report_key", "collection.lost_copies"},
               {"date_preset", "all"},
               {"_action", "csv"},
               {"_defer_audit", true}},
              20000 / bench::reportBenchScale());
}
BENCHMARK(BM_ReportExportReadsASparseScope)->Unit(benchmark::kMillisecond)->Iterations(3);

// A shown summary that the per-holding tally serves (copies grouped by title): the copies' tally
// index is read whole, library by library.
void BM_ReportSummaryByTitle(benchmark::State& state) {
    runExport(state, {{"report_key", "collection.copies_by_title"}, {"date_preset", "all"}, {"_defer_audit", true}}, 50);
}
BENCHMARK(BM_ReportSummaryByTitle)->Unit(benchmark::kMillisecond)->Iterations(3);

// A shown summary of one library that no tally serves (copies grouped by shelf location).
void BM_ReportSummaryOfOneLibrary(benchmark::State& state) {
    runExport(state,
              {{"report_key", "collection.by_location"}, {"date_preset", "all"}, {"library_id", "L1"}, {"_defer_audit", true}},
              50);
}
BENCHMARK(BM_ReportSummaryOfOneLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same summary where a second library holds one copy in twenty: the plan finds L1's copies
// through an index searched by the library.
void BM_ReportSummaryOfOneOfTwoLibraries(benchmark::State& state) {
    runExport(state,
              {{"report_key", "collection.by_location"}, {"date_preset", "all"}, {"library_id", "L1"}, {"_defer_audit", true}},
              50, bench::reportTwoLibraryStore());
}
BENCHMARK(BM_ReportSummaryOfOneOfTwoLibraries)->Unit(benchmark::kMillisecond)->Iterations(3);

// The shown runs of the collection module whose statements read many rows at once: grouped
// datasets (distinct title counts per group), the holdings' datasets, a periodical tally, and page
// reads of runs whose copies an index searched by the library finds (the second store: L2 holds
// one copy in twenty).
void BM_ReportLongestHold(benchmark::State& state, const char* key, bool twoLibraries, bool bothLibraries) {
    Json request = {{"report_key", key}, {"date_preset", "all"}, {"_defer_audit", true}};
    if (bothLibraries) request["library_ids"] = Json::array({"L1", "L2"});
    runExport(state, request, -1, twoLibraries ? bench::reportTwoLibraryStore() : reportPristineStore(false));
}

struct LongestHoldRun {
    const char* name;
    const char* key;
    bool twoLibraries;
    bool bothLibraries;
};

[[maybe_unused]] const bool kLongestHoldRegistered = [] {
    for (const LongestHoldRun& run : {
             LongestHoldRun{"category_summary", "collection.category_summary", false, false},
             LongestHoldRun{"department_summary", "collection.department_summary", false, false},
             LongestHoldRun{"title_register", "collection.title_register", false, false},
             LongestHoldRun{"catalog_summary", "collection.catalog_summary", false, false},
             LongestHoldRun{"catalog_by_material_type", "collection.catalog_by_material_type", false, false},
             LongestHoldRun{"catalogue_register", "collection.catalogue_register", false, false},
             LongestHoldRun{"issues_by_publication", "collection.issues_by_publication", false, false},
             LongestHoldRun{"by_location_of_two_libraries", "collection.by_location", true, true},
             LongestHoldRun{"missing_copies_of_two_libraries", "collection.missing_copies", true, true},
         }) {
        benchmark::RegisterBenchmark((std::string("BM_ReportLongestHold/") + run.name).c_str(),
                                     [run](benchmark::State& state) {
                                         BM_ReportLongestHold(state, run.key, run.twoLibraries, run.bothLibraries);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

void BM_ReportListCollectionDefinitions(benchmark::State& state) {
    ReportStore fixture(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            fixture.store->reporting().getLocalReportDefinitions(kReportTenant, kReportActor, "collection"));
    }
}
BENCHMARK(BM_ReportListCollectionDefinitions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
