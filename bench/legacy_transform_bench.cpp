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

struct Sizes {
    long items;
    long borrowers;
    long issues;
    long payments;
};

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

// A legacy file of the given size: a third of the items are further copies of an earlier title,
// issues cycle over members and accessions (a tenth of them still out), payments over members.
void writeLibrary(const fs::path& file, const Sizes& sizes) {
    testing::LegacyDatabaseFixture db(file);
    db.coreTables();
    db.table("itemDetails", {"itemTitle", "itemAccession", "itemCat", "itemAuthor", "itemPublisher", "itemIsbn",
                             "itemClassification", "entryDate", "addInfo1"});
    db.table("itemSettings", {"catId", "catName", "capInfo"});
    db.table("paymentDetails", {"memberId", "brrName", "amount", "isPaid", "payDate", "feesDesc"});
    db.table("reservationList", {"brrId", "itemAccn", "reserveDate", "status"});
    db.table("userActivity", {"userName", "activity", "entryDate"});
    db.row("itemSettings", {{"catId", "1"}, {"catName", "Book"}, {"capInfo", "1:Donor"}});
    db.row("borrowerSettings", {{"catId", "1"}, {"catName", "Student"}, {"capInfo", "1:Roll number"}});
    const auto series = [](long count) {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") ";
    };
    db.execute("BEGIN");
    db.execute(series(sizes.items) +
               "INSERT INTO itemDetails (itemTitle, itemAccession, itemCat, itemAuthor, itemPublisher, itemClassification, "
               "entryDate, addInfo1) SELECT 'Title ' || (CASE WHEN i % 3 = 0 THEN i - 1 ELSE i END), 'ACC ' || i, "
               "CASE WHEN i % 7 = 0 THEN 'Journal' ELSE 'Book' END, 'Author ' || (i % 5000), 'Publisher ' || (i % 300), "
               "'8' || (i % 1000), '12/03/2019', 'Donor ' || (i % 50) FROM n");
    db.execute(series(sizes.borrowers) +
               "INSERT INTO borrowerDetails (brrId, brrName, brrCategory, brrEmail) SELECT 'B' || i, 'Member ' || i, "
               "'Student', 'member' || i || '@example.org' FROM n");
    db.execute(series(sizes.issues) +
               "INSERT INTO issuedItem (brrId, itemAccn, issueDate, dueDate, itemReturned) SELECT 'B' || (i % " +
               std::to_string(sizes.borrowers) + " + 1), 'ACC ' || (i % " + std::to_string(sizes.items) +
               " + 1), '01/02/2026', '15/02/2026', CASE WHEN i % 10 = 0 THEN 'No' ELSE 'Yes' END FROM n");
    db.execute(series(sizes.payments) +
               "INSERT INTO paymentDetails (memberId, brrName, amount, isPaid, payDate, feesDesc) SELECT 'B' || (i % " +
               std::to_string(sizes.borrowers) + " + 1), 'Member', 'Rs. ' || (i % 900) || '.50', "
               "CASE WHEN i % 2 = 0 THEN 'Yes' ELSE 'No' END, '2026-01-' || printf('%02d', i % 28 + 1), 'Late fee' FROM n");
    db.execute(series(sizes.payments / 10) +
               "INSERT INTO reservationList (brrId, itemAccn, reserveDate, status) SELECT 'B' || i, 'ACC ' || i, "
               "'2026-02-01', 'Active' FROM n");
    db.execute(series(sizes.payments) +
               "INSERT INTO userActivity (userName, activity, entryDate) SELECT 'admin', 'Issued ' || i, '2026-01-01' FROM n");
    db.execute("COMMIT");
}

void transformLibrary(benchmark::State& state, const Sizes& sizes) {
    testing::TemporaryDirectory folder;
    const fs::path file = folder.path() / "library.db";
    writeLibrary(file, sizes);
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
