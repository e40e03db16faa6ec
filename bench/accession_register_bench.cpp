// Speed of the accession register as its page asks for it, through the collection repository on
// the shared catalogue-query store (600k copies): one page of 100 rows, the gap search over 200k
// numbers, and the export of 10,000 selected rows read in 100 requests and written as XLSX.
// Goals: a page <= 400 ms; gaps <= 1 s; the export <= 15 s (on a worker, so the page stays usable).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "catalogue_queries_fixture.h"
#include "core/reports/report_export_builder.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/accession_register_reader.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "features/collection_manager/domain/accession_register_selection.h"
#include "features/collection_manager/domain/accession_register_texts.h"
#include "local_collection_backend.h"

namespace {

using namespace shelvora;

struct RegisterBenchStore : bench::BenchStoreCopy {
    RegisterBenchStore() : BenchStoreCopy(bench::catalogueQueryStore()) {
        CollectionRepositoryBackend backend =
            bench::localCollectionBackend([this]() -> SqliteDatabase& { return *store; }, bench::kCatalogueQueryTenant);
        repository = std::make_unique<CollectionItemRepository>(std::move(backend));
    }
    static RegisterBenchStore& instance() {
        static RegisterBenchStore register_;
        return register_;
    }
    std::unique_ptr<CollectionItemRepository> repository;
};

// A page of 100 rows halfway into a library, sorted by accession number.
void BM_RegisterPageOf100(benchmark::State& state) {
    auto& bench = RegisterBenchStore::instance();
    const AccessionRegisterQuery query;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAccessionRegisterPage(*bench.repository, query, "L1", 100, 75000));
    }
}
BENCHMARK(BM_RegisterPageOf100)->Unit(benchmark::kMillisecond);

// The gap search over numbers 1 to 200,000 of one library.
void BM_GapsOver200kNumbers(benchmark::State& state) {
    auto& bench = RegisterBenchStore::instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.repository->accessionRegisterGaps("L1", "ACC-", "1", "200000"));
    }
}
BENCHMARK(BM_GapsOver200kNumbers)->Unit(benchmark::kMillisecond);

// All matching rows of a 10,000-row request selected: 100 requests of 100 rows, then the XLSX.
void BM_ExportTenThousandSelectedRowsToXlsx(benchmark::State& state) {
    auto& bench = RegisterBenchStore::instance();
    const AccessionRegisterQuery query;
    AccessionRegisterSelection selection;
    selection.tickAll(true);
    const AccessionRegisterPageReader read = [&](int limit, int offset) {
        return readAccessionRegisterPage(*bench.repository, query, "L1", limit, offset);
    };
    for (auto _ : state) {
        const auto rows = collectSelectedAccessionRows(read, 10000, selection);
        const std::string bytes = ReportExportBuilder::generate(
            accessionExportPayload(rows, accessionRegisterTextsEnglish()), "xlsx");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ExportTenThousandSelectedRowsToXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
