// The periodicals page over 250k holdings (one copy each, which keeps the store and its build
// journal under 2 GB) of which 20,000 are periodical titles, all libraries in force, offscreen.
// Goals:
// - a page of 100 titles, from the page change to the painted table with their schedule and
//   monthly cost worked out, <= 250 ms (the table shows the rows when the load, count included,
//   ends);
// - the count of the page's query <= 200 ms;
// - scrolling the 100 rows computes cells of the visible rows only.
#include <QApplication>
#include <QScrollBar>
#include <QThreadPool>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_store.h"
#include "catalogue_queries_fixture.h"
#include "local_collection_backend.h"
#include "ui_bench_wait.h"
#include "core/utils/background_executor.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/operational_table_view.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kPeriodicalTitles = 20000;
constexpr int kPeriodicalsPageCopies = 250000;

// Every twelfth of the first 240,000 holdings is a weekly newspaper with its stored summary.
std::filesystem::path periodicalsPageStore() {
    return bench::pristineBenchStore("shelvora-periodicals-page-v2.sqlite", [](sqlite::Connection& db) {
        bench::seedHoldings(db, bench::kCatalogueQueryHoldings, kPeriodicalsPageCopies);
        bench::completeCatalogueQueryFixture(db);
        db.execute(
            "UPDATE library_catalogs SET material_type_key = 'newspaper', local_metadata_json = json_object("
            "'dataFields', json_object('basic', json_object('title', 'Title ' || substr(id, 8)), 'periodical', "
            "json_object('frequency', 'Weekly', 'latestIssueDate', '2026-03-01', 'upcomingIssueDate', '2026-03-08', "
            "'latestScheduleDate', '2026-03-01', 'monthlyCost', '50.00'))) WHERE rowid % 12 = 0 AND rowid <= ?",
            {kPeriodicalTitles * 12});
        db.execute("UPDATE copy_search_index SET material_type_key = 'newspaper' WHERE library_catalog_id IN (SELECT id "
                   "FROM library_catalogs WHERE material_type_key = 'newspaper')");
    });
}

struct PeriodicalsBenchStore {
    bench::BenchStoreCopy copy{periodicalsPageStore()};
    std::shared_ptr<CollectionItemRepository> items;

    PeriodicalsBenchStore() {
        CollectionRepositoryBackend backend =
            bench::localCollectionBackend([this]() -> SqliteDatabase& { return *copy.store; }, bench::kCatalogueQueryTenant);
        items = std::make_shared<CollectionItemRepository>(std::move(backend));
    }

    static PeriodicalsBenchStore& instance() {
        static PeriodicalsBenchStore store;
        return store;
    }
};

struct PeriodicalsBenchPage {
    std::unique_ptr<PeriodicalsPage> page;

    PeriodicalsBenchPage() {
        CollectionsPageServices services;
        services.items = PeriodicalsBenchStore::instance().items;
        services.loadMaterialTypes = [] { return CollectionMaterialTypeLoadResult{}; };
        services.hasPermission = [](std::string_view) { return true; };
        page = std::make_unique<PeriodicalsPage>(std::move(services), [] { return CalendarDate{2026, 3, 5}; }, "");
        page->resize(1400, 900);
        page->show();
        settle();
    }

    void settle() {
        bench::waitUntil([&] { return !page->items().loading() && QThreadPool::globalInstance()->activeThreadCount() == 0; });
        QCoreApplication::processEvents();
    }
};

void BM_PeriodicalsPageOfHundredShown(benchmark::State& state) {
    PeriodicalsBenchPage bench;
    bench.page->setPageSize(100);
    bench.settle();
    bool forward = true;
    for (auto _ : state) {
        const auto revision = bench.page->items().rowsRevision();
        auto* step = forward ? bench.page->pagination()->nextButton() : bench.page->pagination()->previousButton();
        forward = !forward;
        step->click();
        // The table shows the rows once the load ends, with its count.
        bench::waitUntil([&] { return bench.page->items().rowsRevision() != revision && !bench.page->items().loading(); });
        bench.page->table()->repaint();
    }
    state.counters["rows"] = static_cast<double>(bench.page->items().rows().size());
    state.counters["total"] = static_cast<double>(bench.page->items().totalCount());
}
BENCHMARK(BM_PeriodicalsPageOfHundredShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_PeriodicalsPageCount(benchmark::State& state) {
    auto items = PeriodicalsBenchStore::instance().items;
    CollectionListFilters filters;
    filters.materialTypeKeys = {"newspaper", "magazine", "journal"};
    filters.materialTypeMode = "include";
    long long total = 0;
    for (auto _ : state) benchmark::DoNotOptimize(total = items->count(filters));
    state.counters["total"] = static_cast<double>(total);
}
BENCHMARK(BM_PeriodicalsPageCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Scrolling the 100 rows through: the cells computed are those of the rows painted.
void BM_PeriodicalsPageScrollHundred(benchmark::State& state) {
    PeriodicalsBenchPage bench;
    bench.page->setPageSize(100);
    bench.settle();
    auto* bar = bench.page->table()->verticalScrollBar();
    for (auto _ : state) {
        for (int value = bar->minimum(); value <= bar->maximum(); value += bench.page->table()->viewport()->height()) {
            bar->setValue(value);
            bench.page->table()->viewport()->repaint();
        }
        bar->setValue(bar->minimum());
    }
    state.counters["rows"] = static_cast<double>(bench.page->items().rows().size());
}
BENCHMARK(BM_PeriodicalsPageScrollHundred)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace shelvora
