// Speed of the catalogue reads a librarian waits for while typing: the collection list page (with
// and without its count), searches, exact identifier probes, the accession register page and the
// gap search. The store (250k holdings, 600k copies, the tenant normalisation generator with
// libraries, identifiers, titles and derived rows added) is built once and kept in the temporary
// folder; each run works on a copy.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_store.h"
#include "catalogue_queries_fixture.h"
#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/accession_register_analysis.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"

namespace {

using namespace shelvora;
using collection::CollectionListFilter;

constexpr const char* kTenant = "local-organization";

struct QueryStore : bench::BenchStoreCopy {
    QueryStore() : BenchStoreCopy(bench::catalogueQueryStore()) {}
    static QueryStore& instance() {
        static QueryStore queries;
        return queries;
    }
    collection::CollectionListQuery& list() { return store->collectionItems().itemList(); }
};

collection::Json page(const CollectionListFilter& filter) {
    collection::CollectionItemPageRequest request;
    request.tenantId = kTenant;
    request.limit = 100;
    request.filter = filter;
    return QueryStore::instance().list().getCollectionItemRows(request);
}

CollectionListFilter search(const std::string& term, const std::string& field, const std::string& match) {
    CollectionListFilter filter;
    filter.search = term;
    filter.searchField = field;
    filter.searchMatch = match;
    return filter;
}

// Goal: at most 40 ms.
void BM_ListFirstPageDefaultSort(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(page({}));
}
BENCHMARK(BM_ListFirstPageDefaultSort)->Unit(benchmark::kMillisecond);

// What happens before each timed read, outside the timing: nothing (the engine's page cache holds
// what the last read used), an edit of one holding as a librarian's save makes, or the engine's
// page cache released (the pages come again from the file system's cache and are decrypted anew).
enum class BeforeRead { Nothing = 0, Edit = 1, ReleasedCache = 2 };

void prepareRead(benchmark::State& state, BeforeRead before) {
    if (before == BeforeRead::Nothing) return;
    state.PauseTiming();
    auto& store = *QueryStore::instance().store;
    if (before == BeforeRead::Edit) {
        static int edit = 0;
        store.executeTransaction([](sqlite::Connection& db) {
            db.execute("UPDATE library_catalogs SET updated_at = ? WHERE id = (SELECT id FROM library_catalogs "
                       "WHERE tenant_id = ? ORDER BY id LIMIT 1)",
                       {"2026-02-01T00:00:" + std::to_string(10 + ++edit % 50) + ".000Z", std::string(kTenant)});
        });
        store.markAsDirty();
    } else {
        store.withConnection([](sqlite::Connection& db) { db.execute("PRAGMA shrink_memory"); });
    }
    state.ResumeTiming();
}

// Goal: at most 120 ms with its count (Arg: what comes before each read, see BeforeRead).
void BM_ListFirstPageWithCount(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    const auto before = static_cast<BeforeRead>(state.range(0));
    for (auto _ : state) {
        prepareRead(state, before);
        benchmark::DoNotOptimize(page({}));
        benchmark::DoNotOptimize(QueryStore::instance().list().countCollectionItemRows(kTenant, {}));
    }
}
BENCHMARK(BM_ListFirstPageWithCount)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Goal: at most 80 ms for the first page of "all fields contains".
void BM_ListAllFieldsContains(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    const auto filter = search("title 12345", "all", "contains");
    for (auto _ : state) benchmark::DoNotOptimize(page(filter));
}
BENCHMARK(BM_ListAllFieldsContains)->Unit(benchmark::kMillisecond);

// One library's list holds its own holdings and, as virtual rows, every organization record it does
// not hold (here 62.5k holdings and 187.5k virtual rows): the first page of "all fields contains".
void BM_LibraryListAllFieldsContains(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    auto filter = search("title 12345", "all", "contains");
    filter.libraryId = "L1";
    for (auto _ : state) benchmark::DoNotOptimize(page(filter));
}
BENCHMARK(BM_LibraryListAllFieldsContains)->Unit(benchmark::kMillisecond);

void BM_LibraryListAllFieldsContainsWithCount(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    auto filter = search("title 12345", "all", "contains");
    filter.libraryId = "L1";
    for (auto _ : state) {
        benchmark::DoNotOptimize(page(filter));
        benchmark::DoNotOptimize(QueryStore::instance().list().countCollectionItemRows(kTenant, filter));
    }
}
BENCHMARK(BM_LibraryListAllFieldsContainsWithCount)->Unit(benchmark::kMillisecond);

// The item ids of an "all fields contains" search (the list's select-all), every library and one
// (first Arg), with what comes before each read (second Arg, see BeforeRead).
void BM_ItemIdsAllFieldsContains(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    auto filter = search("title 12345", "all", "contains");
    if (state.range(0) == 1) filter.libraryId = "L1";
    const auto before = static_cast<BeforeRead>(state.range(1));
    for (auto _ : state) {
        prepareRead(state, before);
        benchmark::DoNotOptimize(QueryStore::instance().list().getCollectionItemIds(kTenant, filter, 5000, 0));
    }
}
BENCHMARK(BM_ItemIdsAllFieldsContains)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Goal: at most 3 ms.
void BM_ListExactBarcode(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    const auto filter = search("BC-123456", "barcode", "exact");
    for (auto _ : state) benchmark::DoNotOptimize(page(filter));
}
BENCHMARK(BM_ListExactBarcode)->Unit(benchmark::kMillisecond);

void BM_ListExactAccession(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    const auto filter = search("ACC-0012345", "accession", "exact");
    for (auto _ : state) benchmark::DoNotOptimize(page(filter));
}
BENCHMARK(BM_ListExactAccession)->Unit(benchmark::kMillisecond);

// Goal: at most 80 ms.
void BM_RegisterFirstPage(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    collection::AccessionRegisterRequest request;
    request.tenantId = kTenant;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QueryStore::instance().store->collectionItems().accessionRegister().getAccessionRegisterRows(request));
    }
}
BENCHMARK(BM_RegisterFirstPage)->Unit(benchmark::kMillisecond);

// The same after a write: the holdings the register cannot list are looked for again.
void BM_RegisterFirstPageAfterWrite(benchmark::State& state) {
    auto& store = *QueryStore::instance().store;
    collection::AccessionRegisterRequest request;
    request.tenantId = kTenant;
    for (auto _ : state) {
        state.PauseTiming();
        store.withConnection([](sqlite::Connection& db) {
            db.execute("UPDATE libraries SET updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = 'L0'");
        });
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.collectionItems().accessionRegister().getAccessionRegisterRows(request));
    }
}
BENCHMARK(BM_RegisterFirstPageAfterWrite)->Unit(benchmark::kMillisecond);

// The raw engine on the same rows: the register's copies counted through their index.
void BM_RawRegisterCount(benchmark::State& state) {
    auto& store = *QueryStore::instance().store;
    for (auto _ : state) {
        store.withConnection([](sqlite::Connection& db) {
            benchmark::DoNotOptimize(db.queryValue("SELECT COUNT(*) FROM copies WHERE tenant_id = ? AND deleted_at IS "
                                                   "NULL AND COALESCE(accession_number, '') != ''",
                                                   {kTenant}));
        });
    }
}
BENCHMARK(BM_RawRegisterCount)->Unit(benchmark::kMillisecond);

// Goal: at most 300 ms over a library of 150k numbers.
void BM_GapsWholeLibrary(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    collection::AccessionGapsRequest request;
    request.tenantId = kTenant;
    request.libraryId = "L1";
    for (auto _ : state) {
        benchmark::DoNotOptimize(QueryStore::instance().store->collectionItems().accessionAnalysis().getAccessionRegisterGaps(request));
    }
}
BENCHMARK(BM_GapsWholeLibrary)->Unit(benchmark::kMillisecond);

// The raw engine on the same rows: one barcode probe through its index.
void BM_RawBarcodeProbe(benchmark::State& state) {
    auto& store = *QueryStore::instance().store;
    for (auto _ : state) {
        store.withConnection([](sqlite::Connection& db) {
            benchmark::DoNotOptimize(db.query("SELECT library_catalog_id FROM copies WHERE tenant_id = ? AND "
                                              "library_id = ? AND barcode = ?",
                                              {kTenant, "L1", "BC-123456"}));
        });
    }
}
BENCHMARK(BM_RawBarcodeProbe)->Unit(benchmark::kMicrosecond);

}  // namespace
