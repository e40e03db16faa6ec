// Speed of the catalogue reads a librarian waits for while typing: the collection list page (with
// and without its count), searches, exact identifier probes, the accession register page and the
// gap search. The store (250k holdings, 600k copies, the tenant normalisation generator with
// libraries, identifiers, titles and derived rows added) is built once and kept in the temporary
// folder; each run works on a copy.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_store.h"
#include "holdings_fixture.h"
#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/accession_register_analysis.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"

namespace {

using namespace shelvora;
using collection::CollectionListFilter;

constexpr int kHoldings = 250000;
constexpr int kCopies = 600000;
constexpr const char* kTenant = "local-organization";

// Libraries, per-library accession numbers ACC-0000001..., barcodes, current identifier rows and
// the derived summary and search rows, all set-based.
void completeFixture(sqlite::Connection& db) {
    for (int i = 0; i < 4; ++i) {
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, ?, '2026-01-01T00:00:00Z')",
                   {"L" + std::to_string(i), kTenant, "Library " + std::to_string(i)});
    }
    db.execute("CREATE TEMP TABLE numbering (id TEXT PRIMARY KEY, rn INTEGER)");
    db.execute("INSERT INTO numbering SELECT id, ROW_NUMBER() OVER (PARTITION BY library_id ORDER BY rowid) FROM copies");
    db.execute("UPDATE copies SET accession_number = 'ACC-' || printf('%07d', (SELECT rn FROM numbering WHERE "
               "numbering.id = copies.id)), barcode = 'BC-' || substr(id, 4), shelf_location = 'Shelf ' || (rowid % 40)");
    db.execute("DROP TABLE numbering");
    db.execute(
        "INSERT INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, "
        "identifier_type, value, normalized_value, current_lookup_key, is_current, assigned_at, created_at, "
        "updated_at) SELECT id || ':a', id, copy_uuid, tenant_id, library_id, library_catalog_id, 'accession', "
        "accession_number, UPPER(accession_number), UPPER(accession_number), 1, '2026-01-01', '2026-01-01', "
        "'2026-01-01' FROM copies UNION ALL SELECT id || ':b', id, copy_uuid, tenant_id, library_id, "
        "library_catalog_id, 'barcode_qr', barcode, UPPER(barcode), UPPER(barcode), 1, '2026-01-01', '2026-01-01', "
        "'2026-01-01' FROM copies");
    db.execute(
        "INSERT INTO library_catalog_copy_summary (library_catalog_id, tenant_id, library_id, total_copies, "
        "available_count, current_identifier_count, status_summary, status_text) SELECT library_catalog_id, "
        "tenant_id, library_id, COUNT(*), COUNT(*), COUNT(*), 'available', '|available|' FROM copies GROUP BY "
        "library_catalog_id");
    db.execute(
        "INSERT INTO copy_search_index (library_catalog_id, tenant_id, library_id, catalog_id, material_type_key, "
        "title_text, copy_identifier_text, search_text) SELECT lc.id, lc.tenant_id, lc.library_id, lc.catalog_id, "
        "'book', c.primary_title, (SELECT group_concat(accession_number || ' ' || barcode, ' ') FROM copies cp WHERE "
        "cp.library_catalog_id = lc.id), c.primary_title FROM library_catalogs lc JOIN catalogs c ON c.id = "
        "lc.catalog_id");
}

std::filesystem::path pristineStore() {
    return bench::pristineBenchStore("shelvora-catalogue-queries-v1.sqlite", [](sqlite::Connection& db) {
        bench::seedHoldings(db, kHoldings, kCopies);
        completeFixture(db);
    });
}

struct QueryStore : bench::BenchStoreCopy {
    QueryStore() : BenchStoreCopy(pristineStore()) {}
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
