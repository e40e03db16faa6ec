// The collections page over the catalogue store of 250k holdings and 600k copies (built once and
// kept in the temporary folder; each run works on a copy), offscreen:
// - a page of 100 rows from the request to the shown table (goal 200 ms; the query alone is
//   BM_ListFirstPageWithCount, goal 120 ms);
// - select-all of a search matching 11,111 records, 5,000 ids a request (goal 2 s for 12,000 in three);
// - one page of the category chooser (goal 150 ms).
// Every figure is wall time: the page's work runs on worker threads.
#include <QApplication>
#include <QLineEdit>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_store.h"
#include "catalogue_queries_fixture.h"
#include "core/utils/background_executor.h"
#include "core/widgets/operational_table_viewport.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/collections/collections_table.h"
#include "local_collection_backend.h"

namespace shelvora {
namespace {

// The store copy and its repository live for the whole run (no Qt in them, so they may end after
// the application); each benchmark opens its own page.
struct CollectionsBenchStore {
    bench::BenchStoreCopy copy{bench::catalogueQueryStore()};
    std::shared_ptr<CollectionItemRepository> items;

    CollectionsBenchStore() {
        CollectionRepositoryBackend backend =
            bench::localCollectionBackend([this]() -> SqliteDatabase& { return *copy.store; }, bench::kCatalogueQueryTenant);
        items = std::make_shared<CollectionItemRepository>(std::move(backend));
    }

    static CollectionsBenchStore& instance() {
        static CollectionsBenchStore store;
        return store;
    }
};

// The page over the whole organization, 100 rows a page, loaded.
struct CollectionsBenchPage {
    std::unique_ptr<CollectionsPage> page;

    CollectionsBenchPage() {
        CollectionsPageServices services;
        services.items = CollectionsBenchStore::instance().items;
        services.loadMaterialTypes = [] {
            CollectionMaterialTypeLoadResult loaded;
            loaded.settings.defaultKey = "book";
            loaded.settings.visibleKeys = {"book"};
            return loaded;
        };
        services.loadLibraries = [] {
            std::vector<Library> libraries;
            for (int i = 0; i < 4; ++i) {
                Library library;
                library.id = "L" + std::to_string(i);
                library.name = "Library " + std::to_string(i);
                libraries.push_back(library);
            }
            return libraries;
        };
        services.preferenceOrganization = [] { return std::string(bench::kCatalogueQueryTenant); };
        services.activeLibraryId = [] { return std::string(); };
        services.hasPermission = [](std::string_view) { return true; };
        page = std::make_unique<CollectionsPage>(std::move(services));
        page->resize(1400, 900);
        page->show();
        settle();
        page->setPerPage(100);
        settle();
    }

    // Until every load and select-all has answered and the screen has been brought up to date.
    void settle() {
        while (page->items().loading() || page->items().loadIndicator() || page->selectingAll() ||
               QThreadPool::globalInstance()->activeThreadCount() > 0) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
};

void BM_CollectionsPageOfHundredShown(benchmark::State& state) {
    CollectionsBenchPage bench;
    int page = 0;
    for (auto _ : state) {
        page = (page + 7) % 50;  // pages not yet in any cache of the store
        bench.page->goToPage(page);
        bench.settle();
        bench.page->table()->repaint();
    }
    state.counters["rows"] = static_cast<double>(bench.page->items().rows().size());
    state.counters["paintedRowsHeight"] = static_cast<double>(bench.page->table()->viewport()->bodyHeight());
}
BENCHMARK(BM_CollectionsPageOfHundredShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_CollectionsSelectAllOfASearch(benchmark::State& state) {
    CollectionsBenchPage bench;
    bench.page->setSearchField("title");
    bench.page->setSearchMatch("starts");
    int search = 12;
    for (auto _ : state) {
        // A new search each time ("title 12", "title 13", ...: 11,111 records each), so no run
        // reuses the ids an earlier one read.
        state.PauseTiming();
        bench.page->searchBox()->setText(QStringLiteral("title %1").arg(search++));
        bench.page->submitSearch();
        bench.settle();
        state.ResumeTiming();
        bench.page->selectAllMatching();
        bench.settle();
        state.counters["ids"] = static_cast<double>(bench.page->selectedIds().size());
        state.PauseTiming();
        bench.page->clearSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CollectionsSelectAllOfASearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CollectionsCategoryChooserPage(benchmark::State& state) {
    auto& store = CollectionsBenchStore::instance();
    for (auto _ : state) benchmark::DoNotOptimize(store.items->fetchCategoryOptions("", 25, "book", 0, ""));
}
BENCHMARK(BM_CollectionsCategoryChooserPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace shelvora
