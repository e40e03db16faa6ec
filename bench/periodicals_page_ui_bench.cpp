// The periodicals page over 250k holdings (one copy each, which keeps the store and its build
// journal under 2 GB) of which 20,000 are periodical titles, all libraries in force, offscreen.
// Goals:
// - a page of 100 titles, from the page change to the painted table with their schedule and
//   monthly cost worked out, <= 250 ms (the table shows the rows when the load, count included,
//   ends);
// - the count of the page's query <= 200 ms;
// - scrolling the 100 rows computes cells of the visible rows only;
// - over a library of 1,000 titles, each added as the page's Add Title saves it (its issue copies
//   and stored issue summary from the same payload), under the application's theme at
//   1,440 x 900: a page change to the painted table with the visible rows' cells (arrival
//   buttons, actions) built and their columns sized to them <= 50 ms.
#include <QApplication>
#include <QScrollBar>
#include <QThreadPool>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_store.h"
#include "periodicals_bench_store.h"
#include "catalogue_queries_fixture.h"
#include "local_collection_backend.h"
#include "ui_bench_wait.h"
#include "core/theme/app_theme.h"
#include "core/utils/background_executor.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/domain/periodical_titles.h"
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

    explicit PeriodicalsBenchPage(std::shared_ptr<CollectionItemRepository> items = PeriodicalsBenchStore::instance().items,
                                  QSize size = QSize(1400, 900), CalendarDate today = CalendarDate{2026, 3, 5}) {
        CollectionsPageServices services;
        services.items = std::move(items);
        services.loadMaterialTypes = [] { return CollectionMaterialTypeLoadResult{}; };
        services.hasPermission = [](std::string_view) { return true; };
        page = std::make_unique<PeriodicalsPage>(std::move(services), [today] { return today; }, "");
        page->resize(size);
        page->show();
        settle();
    }
    ~PeriodicalsBenchPage() {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    void settle() {
        bench::waitUntil([&] { return !page->items().loading() && QThreadPool::globalInstance()->activeThreadCount() == 0; });
        QCoreApplication::processEvents();
    }

    // Forward and back between the first two pages, a step a run, to the painted table.
    void timePageChanges(benchmark::State& state) {
        bool forward = true;
        for (auto _ : state) {
            const auto revision = page->items().rowsRevision();
            auto* step = forward ? page->pagination()->nextButton() : page->pagination()->previousButton();
            forward = !forward;
            step->click();
            // The table shows the rows once the load ends, with its count.
            bench::waitUntil([&] { return page->items().rowsRevision() != revision && !page->items().loading(); });
            QCoreApplication::processEvents();
            page->table()->repaint();
        }
        state.counters["rows"] = static_cast<double>(page->items().rows().size());
        state.counters["total"] = static_cast<double>(page->items().totalCount());
        state.counters["builtRows"] = page->builtRowWidgetCount();
    }
};

void BM_PeriodicalsPageOfHundredShown(benchmark::State& state) {
    PeriodicalsBenchPage bench;
    bench.page->setPageSize(100);
    bench.settle();
    bench.timePageChanges(state);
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

// Daily titles whose last issue came yesterday are due (their row offers the arrival buttons);
// weekly and monthly ones show their next expected date.
Json thousandTitlesPayload(int index) {
    static const char* const frequencies[] = {"Daily", "Weekly", "Monthly"};
    static const char* const latest[] = {"2026-03-04", "2026-03-01", "2026-02-10"};
    const int kind = index % 3;
    Json rows = Json::array();
    for (int issue = 0; issue < 3; ++issue) {
        rows.push_back(Json{{"issueDate", latest[kind]}, {"shelfLocation", "NEWS"}, {"status", "available"},
                            {"pricePerCopy", "12.50"}});
    }
    return Json{{"libraryIds", {"L1"}},
                {"materialTypeKey", "newspaper"},
                {"materialTypeName", "Newspaper"},
                {"copyCount", 3},
                {"dataFields",
                 {{"basic", {{"title", "The Riverside Chronicle " + std::to_string(index + 1)}}},
                  {"periodical", {{"frequency", frequencies[kind]}}}}},
                {"copyRows", rows}};
}

constexpr CalendarDate kThousandTitlesToday{2026, 3, 5};

// The thousand titles, added once a run outside the timing.
bench::LocalPeriodicalsStore& thousandTitlesStore() {
    static bench::LocalPeriodicalsStore titles;
    static const bool added = [] {
        for (int i = 0; i < 1000; ++i) {
            titles.items->create(periodicals::periodicalPayloadWithIssueSummary(
                thousandTitlesPayload(i), kThousandTitlesToday, {"2026-03-05T08:00:00.000Z", i + 1}));
        }
        return true;
    }();
    (void)added;
    return titles;
}

void BM_PeriodicalsThousandTitlesPageChange(benchmark::State& state) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    AppTheme::apply(*application, ThemeMode::Light, "en");
    LocalizationScope::setLanguage("en");
    PeriodicalsBenchPage bench(thousandTitlesStore().items, QSize(1440, 900), kThousandTitlesToday);
    bench.page->setPageSize(static_cast<int>(state.range(0)));
    bench.settle();
    bench.timePageChanges(state);
    qApp->setStyleSheet({});
}
BENCHMARK(BM_PeriodicalsThousandTitlesPageChange)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
}  // namespace shelvora
