// The remap source at the size of the 100k-item migration: about 330k records (100k catalogue
// records, 100k copies, 20k members, 110k loans) read again from the legacy file page by page and
// staged in batches in at most 10 minutes with flat memory; the review report of 100k rows written
// as CSV in at most 20 s and as XLSX in at most 60 s. The repository answers from memory, so
// these figures are the reading and writing side alone (the store's side is in
// migration_remap_bench.cpp).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "migration_remap_source_fixture.h"

namespace {

using namespace shelvora;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace shelvora::bench::remap;

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_RemapSourceOfTheHundredThousandItemMigration(benchmark::State& state) {
    const fs::path file = legacyFile();
    for (auto _ : state) {
        auto repository = std::make_shared<MemoryRemapRepository>();
        MigrationRemapCoordinator coordinator(repository, std::make_shared<BenchSourceService>());
        coordinator.prepareLegacy(file.string());
        const long before = peakResidentKiB();
        coordinator.analyze();
        const auto error = coordinator.state().error;
        if (error || repository->staged != kRecords) state.SkipWithError(error.value_or("records were lost").c_str());
        state.counters["records"] = static_cast<double>(repository->staged.load());
        state.counters["peak_growth_MiB"] = static_cast<double>(peakResidentKiB() - before) / 1024.0;
    }
}
BENCHMARK(BM_RemapSourceOfTheHundredThousandItemMigration)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RemapReportOfAHundredThousandRows(benchmark::State& state) {
    const std::string format = state.range(0) == 0 ? "csv" : "xlsx";
    const std::vector<std::string> headers = {"Record", "Field", "Before", "After", "Status"};
    for (auto _ : state) {
        testing::TemporaryDirectory folder;
        auto repository = std::make_shared<MemoryRemapRepository>();
        MigrationRemapCoordinator coordinator(repository, nullptr);
        coordinator.selectRun({{"id", "run-1"}});
        coordinator.exportReport((folder.path() / ("review." + format)).string(), format, headers,
                                 [](const Json& item) {
                                     return std::vector<std::string>{item["record"], item["field"], item["before"],
                                                                     item["after"], item["status"]};
                                 },
                                 "Remap review");
        if (const auto error = coordinator.state().error) state.SkipWithError(error->c_str());
        state.counters["bytes"] = static_cast<double>(fs::file_size(folder.path() / ("review." + format)));
    }
    state.SetLabel(format);
}
BENCHMARK(BM_RemapReportOfAHundredThousandRows)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
