// The accession register's vendor and source field searches as a librarian types them (exact and
// contains, across the organization and in one library), on a private copy of the bulk import's
// store (250k holdings, 600k copies in four libraries, never analysed). Every holding's defaults
// keep one of 200 vendors and a source, as an import with those columns writes them; one copy in
// each of three libraries keeps a rare vendor in its own metadata, and one holding's defaults a
// rare source. Goal: an exact search reads on the order of the value's copies, not the
// organization's.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <string>

#include "bench_store.h"
#include "holdings_fixture.h"
#include "page_reads.h"
#include "register_search_runs.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"

namespace {

using namespace shelvora;

constexpr const char* kTenant = "local-organization";
constexpr const char* kRareVendor = "Rare Vendor Books";
constexpr const char* kRareSource = "Rare Source Gift";

struct AcquisitionSearchStore : bench::BenchStoreCopy {
    AcquisitionSearchStore()
        : BenchStoreCopy(bench::pristineBenchStore("shelvora-bulk-import-250k-v1.sqlite", [](sqlite::Connection& db) {
              bench::seedLibrariesWithHoldings(db, 250000, 600000);
          })) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, kTenant);
        store->withConnection([](sqlite::Connection& db) {
            sqlite::Transaction filling(db);
            db.execute("UPDATE copies SET accession_number = 'A-' || rowid WHERE accession_number IS NULL");
            db.execute(
                "UPDATE library_catalogs SET acquisition_defaults_json = json_object('copyFields', "
                "json_object('vendor', printf('Vendor %03d', rowid % 200), 'acquisitionSource', "
                "CASE WHEN rowid % 10 = 0 THEN 'Gift' ELSE 'Purchase' END))");
            filling.commit();
            for (const char* library : {"L1", "L2", "L3"}) {
                db.execute("UPDATE copies SET copy_metadata_json = json_object('vendor', ?1) WHERE id = (SELECT id "
                           "FROM copies WHERE tenant_id = ?2 AND library_id = ?3 AND deleted_at IS NULL ORDER BY "
                           "rowid LIMIT 1 OFFSET 1000)",
                           {kRareVendor, kTenant, library});
            }
            // A copy's save refreshes its holding's search row, as here.
            for (const auto& row : db.query("SELECT DISTINCT library_catalog_id FROM copies WHERE copy_metadata_json "
                                            "LIKE '%Rare Vendor%'")) {
                collection::refreshCopySearchIndex(db, row.at("library_catalog_id").get<std::string>());
            }
            db.execute("UPDATE library_catalogs SET acquisition_defaults_json = json_object('copyFields', "
                       "json_object('vendor', 'Vendor 007', 'acquisitionSource', ?)) WHERE id = (SELECT "
                       "library_catalog_id FROM copies WHERE library_id = 'L2' AND deleted_at IS NULL ORDER BY rowid "
                       "LIMIT 1 OFFSET 2000)",
                       {kRareSource});
        });
        flushToDisk();
    }
    static AcquisitionSearchStore& instance() {
        static AcquisitionSearchStore kept;
        return kept;
    }
};

using bench::pagesAsked;

// Mode bits: 1 the source field (else the vendor), 2 contains (else exact), 4 one library (else
// the organization). The rare value is searched, or part of it for contains.
void BM_RegisterAcquisitionFieldSearch(benchmark::State& state) {
    auto& bench = AcquisitionSearchStore::instance();
    const auto mode = state.range(0);
    collection::AccessionRegisterRequest request;
    request.tenantId = kTenant;
    request.limit = 25;
    const bool source = (mode & 1) != 0;
    const bool contains = (mode & 2) != 0;
    request.searchField = source ? "source" : "vendor";
    request.searchMatch = contains ? "contains" : "exact";
    const std::string value = source ? kRareSource : kRareVendor;
    request.search = contains ? value.substr(2, value.size() - 4) : value;
    if ((mode & 4) != 0) request.libraryId = "L2";
    auto& register_ = bench.store->collectionItems().accessionRegister();
    // The first search of the run: the connection's cache holds none of its pages.
    bench.store->withConnection([](sqlite::Connection& db) { sqlite3_db_release_memory(db.handle()); });
    pagesAsked(*bench.store);
    const auto started = std::chrono::steady_clock::now();
    register_.getAccessionRegisterRows(request);
    const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    bench::runRegisterSearch(state, *bench.store, request);
    state.counters["firstMs"] = firstMs;
}
BENCHMARK(BM_RegisterAcquisitionFieldSearch)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// A contains search of two characters, which no trigram can answer, as a librarian starts typing.
// Mode bits: 1 "12" (in many accession numbers and vendors), else "ab"; 2 the vendor field, else
// every field; 4 one library, else the organization.
void BM_RegisterShortTermSearch(benchmark::State& state) {
    auto& bench = AcquisitionSearchStore::instance();
    const auto mode = state.range(0);
    collection::AccessionRegisterRequest request;
    request.tenantId = kTenant;
    request.limit = 25;
    request.search = (mode & 1) != 0 ? "12" : "ab";
    if ((mode & 2) != 0) request.searchField = "vendor";
    request.searchMatch = "contains";
    if ((mode & 4) != 0) request.libraryId = "L2";
    bench::runRegisterSearch(state, *bench.store, request);
}
BENCHMARK(BM_RegisterShortTermSearch)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace
