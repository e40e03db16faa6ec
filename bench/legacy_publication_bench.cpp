// The publication of a converted legacy library: a generated old-layout file of 100k items, 20k
// borrowers and 200k issues converted (the preview's work) and published into a fresh store in
// one transaction (goal: 90 s each), then the nine relationship counts over the result (goal:
// 10 s at 1M copies). SHELVORA_BENCH_LEGACY_SCALE scales every row count (default 1);
// SHELVORA_BENCH_LEGACY_ISSUES sets the issue count apart (a 1M-item branch with 200k issues is
// scale 10 with 200000). The
// conversion keeps its long lists in a spool, as a real migration does, and the publication reads
// them back row by row: peak_rss_mib should not grow with the scale.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_store.h"
#include "memory_trace.h"
#include "core/database/sqlite/modules/legacy_migration_module.h"
#include "support/legacy_database_fixture.h"
#include "support/legacy_fixture_conversion.h"

namespace {

using namespace shelvora;
namespace fs = std::filesystem;

double scale() {
    const char* text = std::getenv("SHELVORA_BENCH_LEGACY_SCALE");
    const double value = text != nullptr ? std::atof(text) : 1.0;
    return value > 0 ? value : 1.0;
}

// What the allocator has handed out and not taken back, in MiB.
double allocatedMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

long long scaled(long long count) { return std::max(1LL, static_cast<long long>(count * scale())); }

long long issueCount() {
    const char* text = std::getenv("SHELVORA_BENCH_LEGACY_ISSUES");
    const long long value = text != nullptr ? std::atoll(text) : 0;
    return value > 0 ? value : scaled(200000);
}

// The pages the connection's cache wrote to the file, spilled before the commit, and read from it
// since the last call: a step that writes or reads far more pages than it adds does work per row
// that a grouped statement would not.
struct PageTraffic {
    long long written = 0;
    long long spilled = 0;
    long long read = 0;
};

PageTraffic takePageTraffic(sqlite3* db) {
    const auto take = [db](int op) {
        int current = 0;
        int highwater = 0;
        sqlite3_db_status(db, op, &current, &highwater, 1);
        return static_cast<long long>(current);
    };
    return {take(SQLITE_DBSTATUS_CACHE_WRITE), take(SQLITE_DBSTATUS_CACHE_SPILL), take(SQLITE_DBSTATUS_CACHE_MISS)};
}

// What the files under `folder` hold, in MiB: the run's disk beside the store.
double folderMiB(const fs::path& folder, const fs::path& leftOut) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path() != leftOut) bytes += entry.file_size();
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void writeLegacyLibrary(const fs::path& path) {
    testing::LegacyDatabaseFixture db(path);
    db.coreTables().itemTable().historyTables();
    db.execute("BEGIN");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO itemDetails (itemTitle, itemAccession, itemCat, itemAuthor) "
               "SELECT 'Title ' || i, 'ACC' || i, 'Book', 'Author ' || (i % 5000) FROM n",
               {scaled(100000)});
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO borrowerDetails (brrId, brrName, brrCategory) SELECT 'B' || i, 'Member ' || i, 'Student' "
               "FROM n",
               {scaled(20000)});
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO issuedItem (brrId, itemAccn, issueDate, dueDate, itemReturned) "
               "SELECT 'B' || (1 + i % ?), 'ACC' || (1 + i % ?), '2026-01-01', '2026-01-15', 'Yes' FROM n",
               {issueCount(), scaled(20000), scaled(100000)});
    db.execute("COMMIT");
}

void BM_LegacyPublicationOfALargeLibrary(benchmark::State& state) {
    bench::MemoryTrace trace;
    trace.mark("generate");
    testing::TemporaryDirectory folder;
    const fs::path legacyFile = folder.path() / "large.db";
    writeLegacyLibrary(legacyFile);
    auto legacy = sqlite::Connection::open(legacyFile, sqlite::Connection::OpenMode::ReadOnly);
    auto session = testing::LegacyDatabaseFixture::sessionOf(legacy);
    session.runId = "bench-run";
    session.sourceFileName = "large.db";
    session.schemaFingerprint = "bench";
    session.family = legacy_migration::LegacySchemaFamily::coreImagePath;

    for (auto _ : state) {
        state.PauseTiming();
        const fs::path storeFile = folder.path() / "store.sqlite";
        fs::remove(storeFile);
        auto store = bench::openBenchStore(storeFile);
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT INTO tenants (id, name) VALUES ('org-1', 'Org')");
            db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', 'org-1', 'Main', 'x')");
        });
        sqlite3* handle = nullptr;
        store->withConnection([&](sqlite::Connection& db) {
            trace.followStatements(db.handle());
            handle = db.handle();
        });
        auto& module = store->legacyMigration();
        module.prepareLegacyMigrationTargetSchema();
        state.ResumeTiming();

        trace.mark("convert");
        const auto started = std::chrono::steady_clock::now();
        const auto target = module.targetLookup("org-1", "L1", module.getLegacyMigrationTargetState("org-1", "L1"));
        testing::LegacyFixtureConversion options;
        options.spoolDirectory = folder.path();
        auto bundle = testing::convertLegacyFixture(legacy, session, *target, options);
        const auto converted = std::chrono::steady_clock::now();
        const auto copies = bundle.rowCount("copies");
        // The spool at its largest, with the legacy file: the disk a run needs before the store.
        state.counters["spool_mib"] = folderMiB(folder.path(), storeFile);
        trace.mark("publish");
        state.counters["converted_heap_mib"] = allocatedMiB();
        // The time of each step of the publication, as the store reaches it.
        auto last = std::chrono::steady_clock::now();
        takePageTraffic(handle);
        module.setCrashPointForTesting([&](std::string_view moment) {
            if (moment == "row") return;
            const auto now = std::chrono::steady_clock::now();
            const std::string name(moment);
            state.counters[name + "_s"] = std::chrono::duration<double>(now - last).count();
            state.counters[name + "_heap_mib"] = allocatedMiB();
            const auto pages = takePageTraffic(handle);
            state.counters[name + "_pages_written"] = static_cast<double>(pages.written);
            state.counters[name + "_pages_spilled"] = static_cast<double>(pages.spilled);
            state.counters[name + "_pages_read"] = static_cast<double>(pages.read);
            trace.mark(std::string("after:") + std::string(moment));
            last = now;
        });
        module.applyLegacyMigrationBundle(bundle);
        const auto published = std::chrono::steady_clock::now();
        state.counters["store_mib"] = static_cast<double>(fs::file_size(storeFile)) / (1024.0 * 1024.0);
        trace.mark("validate");
        const auto validation = module.validateLegacyMigrationResult("org-1", "L1");
        const auto validated = std::chrono::steady_clock::now();
        if (!validation.value("valid", false)) state.SkipWithError("the published library has broken relationships");

        const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        state.counters["convert_s"] = seconds(started, converted);
        state.counters["publish_s"] = seconds(converted, published);
        state.counters["validate_s"] = seconds(published, validated);
        state.counters["copies"] = static_cast<double>(copies);
        state.counters["peak_rss_mib"] = static_cast<double>(peakResidentKiB()) / 1024.0;
        trace.mark("close");
        state.PauseTiming();
        store->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LegacyPublicationOfALargeLibrary)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
