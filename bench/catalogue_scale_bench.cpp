// Catalogue writes on a large encrypted store: three libraries of 10k, 50k and 200k copies, each
// copy with its accession and barcode history rows. Goals: create an item with one copy within
// 15 ms and with 1,000 copies within 1 s; preview and run a batch update of 100 copies within
// 150 ms each; number 1,000 accessions within 50 ms; a single refresh of a holding with 1,000 /
// 20,000 copies within 3 / 60 ms. The library argument shows that the cost stays flat as the
// library grows. The store is built once with set-based inserts and kept in the temporary folder
// ("shelvora-catalogue-scale-*.sqlite"); each run works on a copy of it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_store.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using shelvora::collection::Json;
using shelvora::sqlite::Connection;

constexpr const char* kTenant = "local-organization";
constexpr int kCopiesPerHolding = 20;

std::string library(int thousands) { return "L" + std::to_string(thousands) + "k"; }

// One library of `count` copies in holdings of 20, numbered ACC0000001... and BC-000001... with
// their numbering series standing at `count`; every copy has its two current history rows.
void seedLibrary(Connection& db, int thousands) {
    const std::string id = library(thousands);
    const int count = thousands * 1000;
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, ?, '2026-01-01T00:00:00Z')",
               {id, kTenant, id});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?2) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT ?1 || '-c' || i, ?1 || '-c' || i, 'Title ' || ?1 || ' ' || i, '2026-01-01', '2026-01-01' FROM n",
        {id, count / kCopiesPerHolding});
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "local_metadata_json, created_at, updated_at) SELECT 'h-' || id, 'h-' || id, ?2, ?1, id, 'book', '{}', "
        "'2026-01-01', '2026-01-01' FROM catalogs WHERE id LIKE ?1 || '-c%'",
        {id, kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
        "shelf_location, status, copy_metadata_json, created_at, updated_at) "
        "SELECT ?1 || '-k' || i, ?1 || '-k' || i, ?3, ?1, 'h-' || ?1 || '-c' || ((i - 1) / ?4), "
        "printf('ACC%07d', i), printf('BC-%06d', i), 'Shelf ' || (i % 40), "
        "CASE WHEN i % 9 = 0 THEN 'Lost' ELSE 'Available' END, "
        "'{\"condition\":\"Good\",\"remarks\":\"Copy ' || i || '\"}', '2026-01-01', '2026-01-01' FROM n",
        {id, count, kTenant, kCopiesPerHolding});
    for (const char* type : {"accession", "barcode_qr"}) {
        const std::string column = std::string(type) == "accession" ? "accession_number" : "barcode";
        db.execute("INSERT INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, "
                   "identifier_type, value, normalized_value, current_lookup_key, is_current, assigned_at, created_at, "
                   "updated_at) SELECT id || ':" + std::string(type) + "', id, copy_uuid, tenant_id, library_id, "
                   "library_catalog_id, ?2, " + column + ", UPPER(" + column + "), UPPER(" + column + "), 1, "
                   "'2026-01-01', '2026-01-01', '2026-01-01' FROM copies WHERE library_id = ?1",
                   {id, type});
    }
    db.execute("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
               "series_key, last_number, created_at, updated_at) VALUES (?1 || '-acc', ?2, 'library', ?1, ?1, "
               "'accession', 'accession|ACC||||7', ?3, 'x', 'x'), (?1 || '-bc', ?2, 'library', ?1, ?1, 'barcode_qr', "
               "'barcode_qr|BC||-|6', ?3, 'x', 'x')",
               {id, kTenant, count});
}

// Two more holdings in the 200k library for the refresh: 1,000 and 20,000 copies.
void seedRefreshHoldings(Connection& db) {
    const std::string id = library(200);
    for (int size : {1000, 20000}) {
        const std::string holding = "big-" + std::to_string(size);
        db.execute("INSERT INTO catalogs (id, catalog_uuid, primary_title) VALUES (?1, ?1, ?1)", {holding});
        db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                   "material_type_key, local_metadata_json, created_at, updated_at) VALUES (?1, ?1, ?2, ?3, ?1, 'book', "
                   "'{}', '2026-01-01', '2026-01-01')",
                   {holding, kTenant, id});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
            "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
            "shelf_location, status, copy_metadata_json, created_at, updated_at) "
            "SELECT ?1 || '-k' || i, ?1 || '-k' || i, ?3, ?4, ?1, ?1 || '-A' || i, ?1 || '-B' || i, "
            "'Shelf ' || (i % 40), CASE WHEN i % 9 = 0 THEN 'Lost' ELSE 'Available' END, "
            "'{\"condition\":\"Good\",\"lendingRestriction\":\"' || CASE WHEN i % 7 = 0 THEN 'Reference Only' "
            "ELSE 'No Restriction' END || '\",\"remarks\":\"Copy ' || i || '\"}', '2026-01-01', '2026-01-01' FROM n",
            {holding, size, kTenant, id});
        db.execute("INSERT INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, "
                   "identifier_type, value, normalized_value, current_lookup_key, is_current, assigned_at, created_at, "
                   "updated_at) SELECT id || ':a', id, copy_uuid, tenant_id, library_id, library_catalog_id, "
                   "'accession', accession_number, UPPER(accession_number), UPPER(accession_number), 1, '2026-01-01', "
                   "'2026-01-01', '2026-01-01' FROM copies WHERE library_catalog_id = ?1",
                   {holding});
    }
}

std::filesystem::path pristineStore() {
    return shelvora::bench::pristineBenchStore("shelvora-catalogue-scale-v1.sqlite", [](Connection& db) {
        db.execute("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, "
                   "updated_at) VALUES ('AS1', ?, 'auto', 1, 'x', 'x') ON CONFLICT(tenant_id) DO UPDATE SET "
                   "mode = 'auto'",
                   {kTenant});
        for (int thousands : {10, 50, 200}) seedLibrary(db, thousands);
        seedRefreshHoldings(db);
    });
}

struct ScaleStore : shelvora::bench::BenchStoreCopy {
    ScaleStore() : BenchStoreCopy(pristineStore()) {}
    static ScaleStore& instance() {
        static ScaleStore scale;
        return scale;
    }
};

struct Rollback : std::runtime_error {
    Rollback() : std::runtime_error("rollback") {}
};

Json itemPayload(const std::string& libraryId, int copies) {
    static int item = 0;
    Json rows = Json::array();
    for (int i = 0; i < copies; ++i) rows.push_back(Json{{"status", "Available"}, {"condition", "Good"}});
    return Json{{"tenant_id", kTenant},
                {"libraryId", libraryId},
                {"materialTypeKey", "book"},
                {"materialTypeName", "Book"},
                {"accessionSettings", {{"mode", "auto"}, {"prefix", "ACC"}, {"totalDigits", 7}}},
                {"barcodeSettings", {{"mode", "auto"}, {"source", "sequence"}, {"prefix", "BC"}}},
                {"dataFields", {{"basic", {{"title", "Scale item " + std::to_string(++item)}}}}},
                {"copyRows", std::move(rows)}};
}

void BM_CreateItem(benchmark::State& state) {
    auto& scale = ScaleStore::instance();
    shelvora::collection::ItemCreation creation(*scale.store, scale.store->collectionItems().schema());
    const std::string libraryId = library(static_cast<int>(state.range(0)));
    const int copies = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        Json payload = itemPayload(libraryId, copies);
        state.ResumeTiming();
        benchmark::DoNotOptimize(creation.createCollectionItemRow(payload));
    }
}
BENCHMARK(BM_CreateItem)->ArgsProduct({{10, 50, 200}, {1}})->Unit(benchmark::kMillisecond);
// About a second a run: three runs give a figure without holding the machine for minutes.
BENCHMARK(BM_CreateItem)->Args({200, 1000})->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_NumberThousandAccessions(benchmark::State& state) {
    auto& scale = ScaleStore::instance();
    const std::string libraryId = library(static_cast<int>(state.range(0)));
    Json rows = Json::array();
    for (int i = 0; i < 1000; ++i) rows.push_back(Json{{"status", "available"}});
    const Json payload = {{"accessionSettings", {{"prefix", "ACC"}, {"totalDigits", 7}}}};
    for (auto _ : state) {
        try {
            scale.store->executeTransaction([&](Connection& db) {
                benchmark::DoNotOptimize(shelvora::collection::applyAutoAccessions(db, kTenant, libraryId, rows, payload));
                throw Rollback();  // every run starts from the same series
            });
        } catch (const Rollback&) {
        }
    }
}
BENCHMARK(BM_NumberThousandAccessions)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_BatchUpdateHundredCopies(benchmark::State& state) {
    auto& scale = ScaleStore::instance();
    const int thousands = static_cast<int>(state.range(0));
    const bool preview = state.range(1) != 0;
    shelvora::collection::CopyBatchActions actions(*scale.store, scale.store->collectionItems().schema());
    shelvora::collection::CopyBatchRequest request;
    request.tenantId = kTenant;
    request.action = "update";
    request.preview = preview;
    // Five holdings of the library, spread over it.
    for (int i = 0; i < 100; ++i) {
        request.copyIds.push_back(library(thousands) + "-k" + std::to_string(1 + (i / 20) * thousands * 200 + i % 20));
    }
    int round = 0;
    for (auto _ : state) {
        request.updates = Json{{"shelfLocation", "Moved " + std::to_string(++round)}};
        const Json result = actions.batchCollectionCopyRows(request);
        if (result.value("affected", 0) != 100) state.SkipWithError("the batch did not reach 100 copies");
    }
}
BENCHMARK(BM_BatchUpdateHundredCopies)
    ->ArgsProduct({{10, 50, 200}, {1, 0}})
    ->ArgNames({"library_k", "preview"})
    ->Unit(benchmark::kMillisecond);

void BM_SingleRefreshAtScale(benchmark::State& state) {
    auto& scale = ScaleStore::instance();
    const std::string holding = "big-" + std::to_string(state.range(0));
    for (auto _ : state) {
        scale.store->executeTransaction(
            [&](Connection& db) { shelvora::collection::refreshLibraryCatalogDerivedData(db, holding); });
    }
}
BENCHMARK(BM_SingleRefreshAtScale)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
