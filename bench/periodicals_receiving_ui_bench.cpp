// Receiving periodicals over the local encrypted store. Goals: an arrival on a title of 999
// copies (load, build, save, reload of the list page) within 1.5 s; select all of 12,345
// titles within 2 s in three id requests; an import of 10,000 title rows within 60 s.
#include <benchmark/benchmark.h>

#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

#include "periodicals_bench_store.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/domain/periodical_import_run.h"
#include "features/collection_manager/domain/periodical_receiving.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page_copies.h"
#include "local_collection_backend.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr CalendarDate kToday{2026, 3, 5};

struct PeriodicalsBenchStore : bench::LocalPeriodicalsStore {
    static Json title(const std::string& name, int copies) {
        Json rows = Json::array();
        for (int i = 0; i < copies; ++i) {
            rows.push_back(Json{{"accessionNumber", name + "-" + std::to_string(i)}, {"issueDate", "2026-03-04"}, {"shelfLocation", "NEWS"},
                                {"status", "available"}});
        }
        return Json{{"libraryIds", {"L1"}},
                    {"materialTypeKey", "newspaper"},
                    {"materialTypeName", "Newspaper"},
                    {"copyCount", copies},
                    {"dataFields", {{"basic", {{"title", name}}}, {"periodical", {{"frequency", "Daily"}}}}},
                    {"copyRows", rows}};
    }
};

void BM_ArrivalOnATitleOf999Copies(benchmark::State& state) {
    PeriodicalsBenchStore bench;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto row = sessionRowFromPersisted(bench.items->create(PeriodicalsBenchStore::title("Daily " + std::to_string(n++), 999)));
        state.ResumeTiming();
        Json rows = loadPeriodicalCopyRows(bench.items, row);
        const Json request{{"libraryId", "L1"}, {"libraryName", "Main"}, {"copyCount", 1}, {"shelfLocation", "NEWS"},
                           {"issueDate", "2026-03-05"}, {"publicationDate", "2026-03-05"}, {"title", row.title}};
        for (const auto& copy : periodicals::periodicalArrivalCopyRows(request, 1, {"2026-03-05T08:00:00.000", 1})) {
            rows.push_back(copy);
        }
        const auto saved = savePeriodicalCopyRows(bench.items, row, rows, row.copyFields, kToday, nullptr);
        CollectionListOptions options;
        options.materialTypeKeys = {"newspaper"};
        options.materialTypeMode = "include";
        options.deferTotal = true;
        benchmark::DoNotOptimize(bench.items->list("L1", 25, 0, "", options));
        if (saved.copies != 1000) state.SkipWithError("the arrival did not land");
    }
}
BENCHMARK(BM_ArrivalOnATitleOf999Copies)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectAllOf12345Titles(benchmark::State& state) {
    PeriodicalsBenchStore bench;
    bench.store->withConnection([](sqlite::Connection& db) {
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12345) "
                   "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
                   "SELECT 'cat-' || i, 'cat-' || i, 'Paper ' || i, '2026-01-01', '2026-01-01' FROM n");
        db.execute("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
                   "created_at, updated_at) SELECT 'tc-' || id, 'tc-' || id, 'local-organization', id, 'newspaper', "
                   "'2026-01-01', '2026-01-01' FROM catalogs");
        db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
                   "catalog_id, material_type_key, created_at, updated_at) SELECT 'lc-' || id, 'lc-' || id, "
                   "'local-organization', 'L1', 'tc-' || id, id, 'newspaper', '2026-01-01', '2026-01-01' FROM catalogs");
    });
    CollectionListFilters filters;
    filters.libraryId = "L1";
    filters.materialTypeKeys = {"newspaper", "magazine", "journal"};
    filters.materialTypeMode = "include";
    for (auto _ : state) {
        std::size_t ids = 0;
        int requests = 0;
        for (int offset = 0; offset < 12345; offset += 5000, ++requests) {
            ids += bench.items->listIds(filters, offset, "title", true).items.size();
        }
        if (ids != 12345 || requests != 3) state.SkipWithError("select all missed titles");
    }
}
BENCHMARK(BM_SelectAllOf12345Titles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportOf10000TitleRows(benchmark::State& state) {
    PeriodicalsBenchStore bench;
    std::vector<CollectionImportRow> rows;
    for (int i = 0; i < 10000; ++i) {
        rows.push_back(std::make_shared<const Json>(PeriodicalsBenchStore::title("Imported " + std::to_string(i), 1)));
    }
    CollectionImportJobCalls calls;
    auto items = bench.items;
    calls.createJob = [items](long long total, const std::string& key) { return items->createImportJob(total, key); };
    calls.appendRows = [items](const std::string& id, const Json& chunk, long long start) {
        return items->appendImportJobRows(id, chunk, start);
    };
    calls.startJob = [items](const std::string& id) { return items->startImportJob(id); };
    calls.processJob = [items](const std::string& id, int limit) { return items->processImportJob(id, limit); };
    periodicals::PeriodicalImportRunHooks hooks;
    hooks.failureMessage = [items](long long failed, const std::string& job) {
        const Json stored = items->fetchImportJobRows(job);
        return std::to_string(failed) + " rows could not be imported: " + stored.dump().substr(0, 600);
    };
    int run = 0;
    for (auto _ : state) {
        const auto outcome = periodicals::runPeriodicalImportRows("bench.xlsx", 1, rows, kToday,
                                                                  {"2026-03-05T08:00:00.000", ++run}, calls, hooks);
        if (outcome.failureMessage) state.SkipWithError(outcome.failureMessage->c_str());
    }
}
BENCHMARK(BM_ImportOf10000TitleRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace shelvora
