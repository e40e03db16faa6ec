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

// Goal: at most 120 ms with its count.
void BM_ListFirstPageWithCount(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    for (auto _ : state) {
        benchmark::DoNotOptimize(page({}));
        benchmark::DoNotOptimize(QueryStore::instance().list().countCollectionItemRows(kTenant, {}));
    }
}
BENCHMARK(BM_ListFirstPageWithCount)->Unit(benchmark::kMillisecond);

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

// The item ids of an "all fields contains" search (the list's select-all), every library and one.
void BM_ItemIdsAllFieldsContains(benchmark::State& state) {
    QueryStore::instance();  // the store copy is made outside the timing
    auto filter = search("title 12345", "all", "contains");
    if (state.range(0) == 1) filter.libraryId = "L1";
    for (auto _ : state) {
        benchmark::DoNotOptimize(QueryStore::instance().list().getCollectionItemIds(kTenant, filter, 5000, 0));
    }
}
BENCHMARK(BM_ItemIdsAllFieldsContains)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
