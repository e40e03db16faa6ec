// The conversion of a legacy database into the bundle the store publishes: a generated file of 100k
// items, 20k borrowers, 200k issue rows and 20k payments in at most 60 s, and one of 1M items (200k
// borrowers, 200k issue rows, 20k payments) in at most 10 min with peak memory at most 1.5 GB, the
// bundle's long lists spooled to the working folder. Run each alone
// (--benchmark_filter=...) so the reported peak memory is its own. SHELVORA_BENCH_LEGACY_ITEMS
// sets the item count of the large run (default 1,000,000). The clock is fixed, so the printed
// digest of the bundle (every row of every list, in order) is the same for every run of one build
// and shows whether a change to the conversion changed what it gives.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/sha256_stream.h"
#include "support/fake_clock.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "legacy_library_fixture.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace {

using namespace shelvora;
using namespace shelvora::legacy_migration;
namespace fs = std::filesystem;

long peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Resident memory now, for the stage lines: the peak alone does not say which stage holds it.
long residentMiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// Every row of the bundle in order, as the store would be handed them.
std::string bundleDigest(const LegacyCanonicalBundle& bundle) {
    Sha256Stream digest;
    const auto add = [&](const Json& row) {
        digest.update(row.dump(-1, ' ', false, Json::error_handler_t::replace));
        digest.update("\n");
    };
    add(bundle.run);
    for (const auto& table : bundle.tableNames()) {
        digest.update(table);
        bundle.forEachRow(table, add);
    }
    bundle.forEachMapping(add);
    bundle.forEachSourceRecord(add);
    bundle.forEachMessage(add);
    add(bundle.report);
    return digest.hexDigest();
}

void transformLibrary(benchmark::State& state, const bench::LegacyLibrarySizes& sizes) {
    testing::TemporaryDirectory folder;
    const fs::path file = folder.path() / "library.db";
    bench::writeLegacyLibrary(file, sizes);
    LegacyMigrationSession session;
    {
        sqlite::Connection db = sqlite::Connection::open(file, sqlite::Connection::OpenMode::ReadOnly);
        session = testing::LegacyDatabaseFixture::sessionOf(db);
        for (const auto& table : session.tables) {
            session.counts[table] =
                db.query("SELECT COUNT(*) AS n FROM " + quoteIdentifier(table))[0]["n"].get<std::int64_t>();
        }
    }
    session.runId = "run-bench";
    session.family = LegacySchemaFamily::coreImageText;
    session.workingCopyPath = file.string();
    session.sourcePath = file.string();

    testing::InMemoryLegacyTargetLookup target;
    LegacyTransformRequest request;
    request.actingUserId = "staff-1";
    request.tenantId = "tenant-1";
    request.libraryId = "library-1";
    request.mediaDirectory = folder.path() / "media";
    request.selection.areas = {LegacyMigrationArea::members, LegacyMigrationArea::collection,
                               LegacyMigrationArea::circulation, LegacyMigrationArea::payments};
    request.targetState = Json{{"timezone", "Asia/Dhaka"},
                               {"material_types", Json::array({Json{{"id", "mt-book"}, {"material_key", "book"}}})}};
    request.spoolDirectory = folder.path();
    // Seconds from the start to each stage's first report, for the stage figures.
    const auto started = std::chrono::steady_clock::now();
    std::string stage;
    request.progress = [&](const LegacyMigrationProgress& progress) {
        if (progress.stage == stage) return;
        stage = progress.stage;
        const std::chrono::duration<double> at = std::chrono::steady_clock::now() - started;
        std::fprintf(stderr, "%8.1f s  %6ld MiB now, %6ld MiB peak  %s\n", at.count(), residentMiB(), peakResidentMiB(),
                     stage.c_str());
    };
    const testing::FakeClock clock;
    const LegacyCanonicalTransformer transformer(nullptr, clock);
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto bundle = transformer.transform(session, target, request);
        const std::chrono::duration<double> at = std::chrono::steady_clock::now() - started;
        std::fprintf(stderr, "%8.1f s  %6ld MiB now, %6ld MiB peak  done\n", at.count(), residentMiB(), peakResidentMiB());
        rows = 0;
        for (const auto& table : bundle.tableNames()) rows += bundle.rowCount(table);
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        std::fprintf(stderr, "bundle digest %s\n", bundleDigest(bundle).c_str());
        state.ResumeTiming();
    }
    state.counters["target_rows"] = static_cast<double>(rows);
    state.counters["source_MiB"] = static_cast<double>(fs::file_size(file)) / (1024 * 1024);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakResidentMiB());
}

void BM_LegacyTransformOfAMidSizeLibrary(benchmark::State& state) {
    transformLibrary(state, {100000, 20000, 200000, 20000});
}
BENCHMARK(BM_LegacyTransformOfAMidSizeLibrary)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LegacyTransformOfOneMillionItems(benchmark::State& state) {
    const char* items = std::getenv("SHELVORA_BENCH_LEGACY_ITEMS");
    transformLibrary(state, {items ? std::atol(items) : 1000000, 200000, 200000, 20000});
}
BENCHMARK(BM_LegacyTransformOfOneMillionItems)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
