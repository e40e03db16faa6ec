// The legacy database analysis at the size of a large library: a generated old-layout file of
// 1M items and 200k borrowers analysed (hash, copy, counts, warnings) in at most 60 s; paging
// through its 1M items with flat memory; and staging an image ZIP of 20,000 images and 2 GiB
// expanded in at most 60 s with flat memory. SHELVORA_BENCH_LEGACY_ZIP_BYTES sets the ZIP's
// expanded size (default 2 GiB; the staged copy needs as much free disk).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <zip.h>

#include "core/database/legacy_migration/legacy_media_archive.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/sqlite/sqlite_database.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"
#include "support/legacy_copy_tool_path.h"

namespace {

using namespace shelvora;
using namespace shelvora::legacy_migration;
namespace fs = std::filesystem;

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const fs::path& largeLegacyFile() {
    static testing::TemporaryDirectory folder;
    static const fs::path file = [] {
        const fs::path path = folder.path() / "large.db";
        testing::LegacyDatabaseFixture db(path);
        db.coreTables().itemTable().historyTables();
        db.execute("BEGIN");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                   "INSERT INTO itemDetails (itemTitle, itemAccession, itemCat, itemAuthor, imagePath) "
                   "SELECT 'Title ' || i, 'ACC' || (i % 999983), 'Book', 'Author ' || (i % 5000), 'img/' || i || '.jpg' "
                   "FROM n");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                   "INSERT INTO borrowerDetails (brrId, brrName, brrCategory) SELECT 'B' || i, 'Member ' || i, 'Student' "
                   "FROM n");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                   "INSERT INTO issuedItem (brrId, itemAccn, issueDate) SELECT 'B' || (i % 200003), 'ACC' || i, "
                   "'01/02/2020' FROM n");
        db.execute("COMMIT");
        return path;
    }();
    return file;
}

void BM_LegacyAnalysisOfALargeLibrary(benchmark::State& state) {
    const fs::path source = largeLegacyFile();
    testing::TemporaryDirectory work;
    LegacyMigrationServiceOptions options;
    options.workingRoot = [&] { return work.path(); };
    options.gateway = WindowsLegacyDecryptGateway(shelvora::testing::legacyCopyToolPath());
    LegacyMigrationService service(std::move(options));
    for (auto _ : state) {
        const auto session = service.analyze(source.string());
        benchmark::DoNotOptimize(session.counts.size());
        state.PauseTiming();
        fs::remove_all(session.workingDirectory);
        state.ResumeTiming();
    }
    state.counters["source_MiB"] = static_cast<double>(fs::file_size(source)) / (1024 * 1024);
}
BENCHMARK(BM_LegacyAnalysisOfALargeLibrary)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LegacyPagingOverOneMillionItems(benchmark::State& state) {
    const fs::path source = largeLegacyFile();
    auto db = SqliteDatabase::openOutsideFile(source, std::nullopt, sqlite::Connection::OpenMode::ReadOnly);
    LegacyMigrationSession session;
    session.tables = {"itemDetails"};
    session.columns["itemDetails"] = db.columnNames("itemDetails");
    long growth = 0;
    for (auto _ : state) {
        const long before = peakResidentKiB();
        LegacyPagedReader rows(db, session, "itemDetails", 2000);
        std::int64_t count = 0;
        while (auto row = rows.next()) ++count;
        growth = peakResidentKiB() - before;
        if (count != 1000000) state.SkipWithError("not every row was read");
    }
    state.counters["peak_growth_KiB"] = static_cast<double>(growth);
}
BENCHMARK(BM_LegacyPagingOverOneMillionItems)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LegacyImageZipStaging(benchmark::State& state) {
    const char* configured = std::getenv("SHELVORA_BENCH_LEGACY_ZIP_BYTES");
    const std::uint64_t total = configured ? std::strtoull(configured, nullptr, 10) : LegacyMediaArchive::kMaxExpandedBytes;
    const std::uint64_t images = 20000;
    const std::uint64_t each = total / images;
    testing::TemporaryDirectory folder;
    const fs::path zipPath = folder.path() / "covers.zip";
    {
        // Stored entries of one shared buffer: the ZIP is as large as what it expands to.
        static std::string bytes;
        bytes.assign(each, '\0');
        bytes.replace(0, 8, "\x89PNG\r\n\x1a\n", 8);
        int error = 0;
        zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (std::uint64_t i = 0; i < images; ++i) {
            zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
            const auto index = zip_file_add(archive, ("covers/" + std::to_string(i) + ".png").c_str(), source, 0);
            zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
        }
        zip_close(archive);
    }
    long growth = 0;
    for (auto _ : state) {
        testing::TemporaryDirectory work;
        const long before = peakResidentKiB();
        benchmark::DoNotOptimize(LegacyMediaArchive::stage(zipPath.string(), "covers", work.path()));
        growth = peakResidentKiB() - before;
    }
    state.counters["expanded_MiB"] = static_cast<double>(each * images) / (1024 * 1024);
    state.counters["peak_growth_KiB"] = static_cast<double>(growth);
}
BENCHMARK(BM_LegacyImageZipStaging)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
