// Shelf locations and stock checks over one library of 1M copies on 5,000 shelves. Goals: a
// location page of 100 with its reference counts within 100 ms; relabelling a code carried by
// 50,000 copies within 15 s; starting a check over 20 shelves (100k expected copies) within 8 s;
// one scan within 30 ms; completing 100k items within 5 s; a detail page within 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_store.h"
#include "core/database/sqlite/modules/library_location_module.h"

namespace {

using shelvora::LibraryLocationModule;
using shelvora::bench::BenchStoreCopy;
using Json = nlohmann::ordered_json;

constexpr const char* kTenant = "local-organization";
constexpr const char* kLibrary = "L1";

// 200k records and holdings of five copies each. Copies 0..49,999 stand on "BIG", the next
// 100,000 on "S-0".."S-19" (5,000 each), the rest spread over 4,979 more shelves; every tenth
// copy of the checked shelves is on loan. The copy triggers register the 5,000 locations.
void seedShelves(shelvora::sqlite::Connection& db) {
    db.execute("CREATE TEMP TABLE n (i INTEGER PRIMARY KEY)");
    db.execute("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 999999) INSERT INTO n SELECT i FROM c");
    db.execute("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) SELECT 'C' || i, 'C' || i, "
               "'Title ' || i, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n WHERE i < 200000");
    db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
               "material_type_key, created_at, updated_at) SELECT printf('H%06d', i), 'H' || i, 'local-organization', "
               "'L1', 'C' || i, 'book', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n WHERE i < 200000");
    db.execute("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
               "shelf_location, status, copy_metadata_json, created_at, updated_at) SELECT printf('K%07d', i), "
               "'K' || i, 'local-organization', 'L1', printf('H%06d', i / 5), printf('ACC-%07d', i), 'BC-' || i, "
               "CASE WHEN i < 50000 THEN 'BIG' WHEN i < 150000 THEN 'S-' || ((i - 50000) / 5000) "
               "ELSE 'R-' || (i % 4979) END, 'Available', '{\"shelfLocation\":\"x\"}', '2026-01-01T00:00:00Z', "
               "'2026-01-01T00:00:00Z' FROM n");
    db.execute("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, "
               "transaction_type, status, active_copy_lookup_key, created_at, updated_at) SELECT 'T' || i, "
               "'local-organization', 'L1', printf('K%07d', i), printf('H%06d', i / 5), 'issue', 'issued', "
               "'local-organization:L1:' || printf('K%07d', i), '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' "
               "FROM n WHERE i >= 50000 AND i < 150000 AND i % 10 = 0");
    db.execute("DROP TABLE n");
}

const std::filesystem::path& pristine() {
    static const auto file = shelvora::bench::pristineBenchStore("library_locations_1m_v1.sqlite", seedShelves);
    return file;
}

Json twentyShelves() {
    Json codes = Json::array();
    for (int i = 0; i < 20; ++i) codes.push_back("S-" + std::to_string(i));
    return codes;
}

void BM_LocationPageWithCounts(benchmark::State& state) {
    BenchStoreCopy copy(pristine());
    auto& locations = copy.store->libraryLocations();
    for (auto _ : state) benchmark::DoNotOptimize(locations.getLibraryLocationPage(kTenant, kLibrary, 7, 100, ""));
}
BENCHMARK(BM_LocationPageWithCounts)->Unit(benchmark::kMillisecond);

void BM_RelabelFiftyThousandCopies(benchmark::State& state) {
    BenchStoreCopy copy(pristine());
    auto& locations = copy.store->libraryLocations();
    const Json big = locations.getLibraryLocationPage(kTenant, kLibrary, 1, 1, "BIG")["locations"][0];
    int round = 0;
    for (auto _ : state) {
        locations.updateLibraryLocationRow(big["id"], {{"code", "BIG-" + std::to_string(++round)}});
    }
}
BENCHMARK(BM_RelabelFiftyThousandCopies)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StockCheckOverTwentyShelves(benchmark::State& state) {
    BenchStoreCopy copy(pristine());
    auto& locations = copy.store->libraryLocations();
    for (auto _ : state) {
        const Json session = locations.createInventorySessionRow(
            {{"tenant_id", kTenant}, {"library_id", kLibrary}, {"name", "Bench"}, {"location_codes", twentyShelves()}});
        state.PauseTiming();
        int scanned = 0;
        const auto started = std::chrono::steady_clock::now();
        for (int i = 50001; i < 50201; ++i, ++scanned) {
            char accession[32];
            std::snprintf(accession, sizeof accession, "ACC-%07d", i);
            locations.scanInventorySessionItem(kTenant, kLibrary, session["id"], accession, "scan", "S-0");
        }
        const double scanMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        state.counters["scan_ms"] = scanMs / scanned;
        const auto detailStart = std::chrono::steady_clock::now();
        locations.getInventorySessionDetail(kTenant, kLibrary, session["id"], "", 40, 25, "all", "");
        state.counters["detail_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - detailStart).count();
        const auto completeStart = std::chrono::steady_clock::now();
        locations.completeInventorySessionRow(kTenant, kLibrary, session["id"]);
        state.counters["complete_s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - completeStart).count();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StockCheckOverTwentyShelves)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
