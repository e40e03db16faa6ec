// Creating one catalogue item with the largest copy table a save takes (1000 copies, numbered
// automatically) must stay within 3 seconds on a migrated encrypted store.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using shelvora::collection::Json;

void BM_CreateItemWithThousandCopies(benchmark::State& state) {
    shelvora::testing::IsolatedDataFolder data;
    shelvora::SqliteDatabase store(shelvora::testing::storeOptions(
        data.root() / "bench.sqlite", std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA)));
    store.init();
    store.setCurrentActorContext(true, {}, std::string("bench-admin"));
    store.withConnection([&](shelvora::sqlite::Connection& db) {
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', 'local-organization', "
                   "'Main', '2026-01-01T00:00:00Z')");
        db.execute("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
                   "VALUES ('AS1', 'local-organization', 'auto', 1, '2026-01-01', '2026-01-01') "
                   "ON CONFLICT(tenant_id) DO UPDATE SET mode = 'auto'");
        store.collectionItems().schema().ensureTables(db);
    });
    shelvora::collection::ItemCreation creation(store, store.collectionItems().schema());

    int item = 0;
    for (auto _ : state) {
        Json rows = Json::array();
        for (int i = 0; i < 1000; ++i) rows.push_back(Json{{"status", "Available"}, {"condition", "Good"}});
        Json payload = {{"tenant_id", "local-organization"},
                        {"libraryId", "L1"},
                        {"materialTypeKey", "book"},
                        {"materialTypeName", "Book"},
                        {"accessionSettings", {{"mode", "auto"}, {"prefix", "ACC"}}},
                        {"barcodeSettings", {{"mode", "auto"}, {"source", "sequence"}, {"prefix", "BC"}}},
                        {"dataFields", {{"basic", {{"title", "Bench item " + std::to_string(++item)}}}}},
                        {"copyRows", std::move(rows)}};
        benchmark::DoNotOptimize(creation.createCollectionItemRow(payload));
    }
}
BENCHMARK(BM_CreateItemWithThousandCopies)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
