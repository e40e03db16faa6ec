// An exact identifier searched in the accession register (and the collections list) across the
// whole organization (no library chosen), as an administrator does, on a private copy of the bulk
// import's store (250k holdings, 600k copies in four libraries, never analysed), every copy
// numbered and every record with an ISBN. Three copies in three libraries carry the searched
// accession number and barcode. Goal: the read is bounded by the value, not by the organization's
// copies or holdings: a few pages, whatever the size of the store.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_store.h"
#include "holdings_fixture.h"
#include "page_reads.h"
#include "register_search_runs.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"

namespace {

using namespace shelvora;

constexpr const char* kTenant = "local-organization";
constexpr const char* kAccession = "EXACT-ACC-1";
constexpr const char* kBarcode = "EXACT-BC-1";
constexpr const char* kShelf = "EXACT-SH-1";

struct ExactSearchStore : bench::BenchStoreCopy {
    ExactSearchStore()
        : BenchStoreCopy(bench::pristineBenchStore("shelvora-bulk-import-250k-v1.sqlite", [](sqlite::Connection& db) {
              bench::seedLibrariesWithHoldings(db, 250000, 600000);
          })) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, kTenant);
        store->withConnection([](sqlite::Connection& db) {
            // The seed's copies carry no accession number, where a library numbers every copy: an
            // index of the numbered copies would otherwise hold only the three searched for.
            sqlite::Transaction numbering(db);
            db.execute("UPDATE copies SET accession_number = 'A-' || rowid WHERE accession_number IS NULL");
            // Every record carries an ISBN-13, so that the ISBNs' common prefix is in every holding's text.
            db.execute("UPDATE catalogs SET isbn_13 = printf('978%010d', rowid) WHERE isbn_13 IS NULL");
            // Every copy on one of 500 shelves, as a library shelves its stock.
            db.execute("UPDATE copies SET shelf_location = 'S-' || (rowid % 500) WHERE shelf_location IS NULL");
            numbering.commit();
            for (const char* library : {"L1", "L2", "L3"}) {
                const auto copy = db.queryValue(
                    "SELECT id FROM copies WHERE tenant_id = ? AND library_id = ? AND deleted_at IS NULL "
                    "ORDER BY rowid LIMIT 1 OFFSET 1000",
                    {kTenant, library});
                const std::string id = copy->toJson().get<std::string>();
                db.execute("UPDATE copies SET accession_number = ?, barcode = ?, shelf_location = ? WHERE id = ?",
                           {kAccession, kBarcode, kShelf, id});
                // The identifier row the list searches, as a save writes it.
                db.execute("INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, library_catalog_id, "
                           "identifier_type, value, normalized_value, current_lookup_key, is_current) SELECT "
                           "'exact-' || id, id, tenant_id, library_id, library_catalog_id, 'accession', ?1, ?1, ?1, 1 "
                           "FROM copies WHERE id = ?2",
                           {kAccession, id});
            }
        });
        store->withConnection([&](sqlite::Connection& db) {
            isbn = db.queryValue("SELECT c.isbn_13 FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id "
                                 "ORDER BY lc.rowid LIMIT 1 OFFSET 1000")
                       ->toJson()
                       .get<std::string>();
        });
        flushToDisk();
    }
    std::string isbn;
    static ExactSearchStore& instance() {
        static ExactSearchStore kept;
        return kept;
    }
};

using bench::pagesAsked;
using bench::runRegisterSearch;

// 0: the accession number; 1: the barcode.
void BM_RegisterExactSearchAcrossTheOrganization(benchmark::State& state) {
    auto& bench = ExactSearchStore::instance();
    collection::AccessionRegisterRequest request;
    request.tenantId = kTenant;
    request.limit = 25;
    request.search = state.range(0) == 0 ? kAccession : kBarcode;
    request.searchField = state.range(0) == 0 ? "accession" : "barcode";
    request.searchMatch = "exact";
    runRegisterSearch(state, *bench.store, request);
}
BENCHMARK(BM_RegisterExactSearchAcrossTheOrganization)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The register's exact search on the shelf location (0: across the organization, 1: in one
// library; 4, 5: the shelf filter), on every field for the accession number (2, 3) and on the
// accession number in one library (7).
void BM_RegisterExactValueSearch(benchmark::State& state) {
    auto& bench = ExactSearchStore::instance();
    collection::AccessionRegisterRequest request;
    request.tenantId = kTenant;
    request.limit = 25;
    const auto mode = state.range(0);
    if (mode % 2 == 1) request.libraryId = "L2";
    if (mode >= 6) {
        request.search = kAccession;
        request.searchField = "accession";
        request.searchMatch = "exact";
    } else if (mode >= 4) {
        request.shelfLocation = kShelf;
        request.shelfLocationMatch = "exact";
    } else {
        request.search = mode < 2 ? kShelf : kAccession;
        if (mode < 2) request.searchField = "shelfLocation";
        request.searchMatch = "exact";
    }
    runRegisterSearch(state, *bench.store, request);
}
BENCHMARK(BM_RegisterExactValueSearch)->DenseRange(0, 5)->Arg(7)->Unit(benchmark::kMillisecond);

// The register's first read of one library after a write (an exact accession, so that the read of
// the holdings whose copies cannot be listed, done again after any change, is what is measured).
void BM_RegisterFirstReadAfterAWrite(benchmark::State& state) {
    auto& bench = ExactSearchStore::instance();
    collection::AccessionRegisterRequest request;
    request.tenantId = kTenant;
    request.libraryId = "L2";
    request.limit = 25;
    request.search = kAccession;
    request.searchField = "accession";
    request.searchMatch = "exact";
    auto& register_ = bench.store->collectionItems().accessionRegister();
    long long pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.store->withConnection([](sqlite::Connection& db) {
            db.execute("UPDATE sys_metadata SET value = value WHERE rowid = (SELECT MIN(rowid) FROM sys_metadata)");
        });
        pagesAsked(*bench.store);
        state.ResumeTiming();
        benchmark::DoNotOptimize(register_.getAccessionRegisterRows(request));
        pages += pagesAsked(*bench.store);
    }
    state.counters["pagesAsked"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RegisterFirstReadAfterAWrite)->Unit(benchmark::kMillisecond);

// The collections list's first page and count of one exact search across the organization.
void runListExactSearch(benchmark::State& state, const std::string& field, const std::string& value) {
    auto& bench = ExactSearchStore::instance();
    collection::CollectionItemPageRequest request;
    request.tenantId = kTenant;
    request.limit = 25;
    request.filter.search = value;
    request.filter.searchField = field;
    request.filter.searchMatch = "exact";
    auto& list = bench.store->collectionItems().itemList();
    pagesAsked(*bench.store);
    long long pages = 0;
    long long found = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.getCollectionItemRows(request));
        found = list.countCollectionItemRows(kTenant, request.filter);
        pages += pagesAsked(*bench.store);
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["pagesAsked"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}

// The collections list's first page and count of the same exact accession number.
void BM_ListExactAccessionAcrossTheOrganization(benchmark::State& state) {
    runListExactSearch(state, "accession", kAccession);
}
BENCHMARK(BM_ListExactAccessionAcrossTheOrganization)->Unit(benchmark::kMillisecond);

// The collections list's first page and count of one record's exact ISBN-13 (0) or the same value
// as an identifier (1).
void BM_ListExactIsbnAcrossTheOrganization(benchmark::State& state) {
    runListExactSearch(state, state.range(0) == 0 ? "isbn13" : "identifier", ExactSearchStore::instance().isbn);
}
BENCHMARK(BM_ListExactIsbnAcrossTheOrganization)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
