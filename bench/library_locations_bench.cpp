// Shelf locations and stock checks over one library of 1M copies on 5,000 shelves. Goals: a
// location page of 100 with its reference counts within 100 ms; relabelling a code carried by
// 50,000 copies within 15 s; starting a check over 20 shelves (100k expected copies) within 8 s;
// one scan within 30 ms; completing 100k items within 5 s; a detail page within 100 ms (the
// whole check's page 40, and one shelf's first page as the verification view reads it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_store.h"
#include "library_locations_seed.h"
#include "core/database/sqlite/modules/library_location_module.h"

namespace {

using shelvora::LibraryLocationModule;
using shelvora::bench::BenchStoreCopy;
using shelvora::bench::shelfLocationsStore;
using Json = nlohmann::ordered_json;

constexpr const char* kTenant = "local-organization";
constexpr const char* kLibrary = "L1";

Json twentyShelves() {
    Json codes = Json::array();
    for (int i = 0; i < 20; ++i) codes.push_back("S-" + std::to_string(i));
    return codes;
}

void BM_LocationPageWithCounts(benchmark::State& state) {
    BenchStoreCopy copy(shelfLocationsStore());
    auto& locations = copy.store->libraryLocations();
    for (auto _ : state) benchmark::DoNotOptimize(locations.getLibraryLocationPage(kTenant, kLibrary, 7, 100, ""));
}
BENCHMARK(BM_LocationPageWithCounts)->Unit(benchmark::kMillisecond);

void BM_RelabelFiftyThousandCopies(benchmark::State& state) {
    BenchStoreCopy copy(shelfLocationsStore());
    auto& locations = copy.store->libraryLocations();
    const Json big = locations.getLibraryLocationPage(kTenant, kLibrary, 1, 1, "BIG")["locations"][0];
    int round = 0;
    for (auto _ : state) {
        locations.updateLibraryLocationRow(big["id"], {{"code", "BIG-" + std::to_string(++round)}});
    }
}
BENCHMARK(BM_RelabelFiftyThousandCopies)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StockCheckOverTwentyShelves(benchmark::State& state) {
    BenchStoreCopy copy(shelfLocationsStore());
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
        // The page the verification view reloads after each scan: one shelf's first page.
        const auto shelfStart = std::chrono::steady_clock::now();
        locations.getInventorySessionDetail(kTenant, kLibrary, session["id"], "S-19", 1, 25, "all", "");
        state.counters["shelf_detail_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shelfStart).count();
        const auto completeStart = std::chrono::steady_clock::now();
        locations.completeInventorySessionRow(kTenant, kLibrary, session["id"]);
        state.counters["complete_s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - completeStart).count();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StockCheckOverTwentyShelves)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
