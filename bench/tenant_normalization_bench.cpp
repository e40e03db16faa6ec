// Cost of the tenant normalisation gate that the collection repository runs before every local
// operation while the configured organization id differs from "local-organization".
#include <benchmark/benchmark.h>

#include <memory>

#include "holdings_fixture.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using namespace shelvora;

constexpr const char* kTarget = "local-organization";
constexpr const char* kSource = "org-configured";
constexpr int kHoldings = 250000;
constexpr int kCopies = 600000;

// 250k holdings with 600k copies under the local organization; with stuck > 0, that many holdings
// (with a copy each) stay under the configured organization because the local one holds the same
// record in the same library, as after an earlier move.
struct Catalogue {
    testing::IsolatedDataFolder folder;
    std::unique_ptr<SqliteDatabase> store;

    explicit Catalogue(int stuck) {
        store = std::make_unique<SqliteDatabase>(testing::storeOptions(
            folder.root() / "store" / "bench.sqlite", std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store->init();
        store->withConnection([&](sqlite::Connection& db) {
            store->collectionItems().schema().ensureTables(db);
            sqlite::Transaction transaction(db);
            bench::seedHoldings(db, kHoldings, kCopies);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                "created_at, updated_at) SELECT 'stuck-' || i, 'stuck-' || i, ?, 'L' || (i % 4), 'cat-' || i, "
                "'2026-01-01', '2026-01-01' FROM n WHERE ? > 0",
                {stuck, kSource, stuck});
            db.execute(
                "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, created_at, "
                "updated_at) SELECT 'stuck-cp-' || id, 'stuck-cp-' || id, tenant_id, library_id, id, 'available', "
                "'2026-01-01', '2026-01-01' FROM library_catalogs WHERE tenant_id = ?",
                {kSource});
            transaction.commit();
        });
    }
};

Catalogue& catalogueWith(int stuck) {
    static std::unique_ptr<Catalogue> catalogue;
    static int builtFor = -1;
    if (!catalogue || builtFor != stuck) {
        catalogue.reset();
        catalogue = std::make_unique<Catalogue>(stuck);
        builtFor = stuck;
    }
    return *catalogue;
}

// Every call after a write: the schema quick path and the move probes run.
void BM_TenantNormalizationGateAfterAWrite(benchmark::State& state) {
    Catalogue& catalogue = catalogueWith(static_cast<int>(state.range(0)));
    TenantNormalization normalization(*catalogue.store);
    for (auto _ : state) {
        state.PauseTiming();
        catalogue.store->markAsDirty();
        state.ResumeTiming();
        normalization.normalizeCollectionItemTenant(kTarget, kSource);
    }
}
// Goal: at most 5 ms per call on 250k holdings and 600k copies.
BENCHMARK(BM_TenantNormalizationGateAfterAWrite)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// Calls with no write in between: the settled pair skips the probes.
void BM_TenantNormalizationGateSettled(benchmark::State& state) {
    Catalogue& catalogue = catalogueWith(static_cast<int>(state.range(0)));
    TenantNormalization normalization(*catalogue.store);
    for (auto _ : state) normalization.normalizeCollectionItemTenant(kTarget, kSource);
}
BENCHMARK(BM_TenantNormalizationGateSettled)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
