// Derived copy rows on a migrated encrypted store. Goals: one single refresh of a holding with
// 1,000 copies within 30 ms and with 5,000 copies within 150 ms; the bulk refresh at least 5,000
// holdings per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using shelvora::collection::Json;
using shelvora::sqlite::Connection;

class BenchStore {
public:
    BenchStore()
        : _store(shelvora::testing::storeOptions(
              _data.root() / "bench.sqlite",
              std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA))) {
        _store.init();
        _store.setCurrentActorContext(true, {}, std::string("bench-admin"));
        _store.withConnection([&](Connection& db) { _store.collectionItems().schema().ensureTables(db); });
    }

    shelvora::SqliteDatabase& store() { return _store; }

    // One holding with its record and `copies` copies of mixed status, identifiers and metadata;
    // every fifth copy on loan.
    void seedHolding(Connection& db, const std::string& id, int copies) {
        db.execute("INSERT INTO catalogs (id, catalog_uuid, primary_title, publisher_name, subjects_json) "
                   "VALUES (?, ?, ?, 'Chilton', '[\"Fiction\"]')",
                   {"C" + id, "C" + id, "Title " + id});
        db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                   "local_metadata_json, created_at, updated_at) VALUES (?, ?, 'local-organization', 'L1', ?, ?, "
                   "'2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')",
                   {id, id, "C" + id, R"({"dataFields":{"basic":{"isbn":"978-0-441-17271-9"}}})"});
        static const char* statuses[] = {"Available", "Available", "Lost", "Damaged", "Under repair"};
        shelvora::sqlite::Statement copy(db,
                                         "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, "
                                         "accession_number, barcode, shelf_location, status, copy_metadata_json, "
                                         "created_at, updated_at) VALUES (?, ?, 'local-organization', 'L1', ?, ?, ?, ?, "
                                         "?, ?, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')");
        shelvora::sqlite::Statement loan(db,
                                         "INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, "
                                         "library_catalog_id, transaction_type, status, active_copy_lookup_key) "
                                         "VALUES (?, 'local-organization', 'L1', ?, ?, 'issue', 'issued', ?)");
        for (int i = 0; i < copies; ++i) {
            const std::string copyId = id + "-" + std::to_string(i);
            const Json metadata{{"condition", "Good"},
                                {"lendingRestriction", i % 7 == 0 ? "Reference Only" : "No Restriction"},
                                {"remarks", "Copy " + std::to_string(i)}};
            copy.bind({copyId, copyId, id, "ACC-" + copyId, "BC-" + copyId, "Shelf " + std::to_string(i % 20),
                       statuses[i % 5], metadata.dump()});
            while (copy.step()) {
            }
            if (i % 5 == 0) {
                loan.bind({"loan-" + copyId, copyId, id, "local-organization:L1:" + copyId});
                while (loan.step()) {
                }
            }
        }
    }

private:
    shelvora::testing::IsolatedDataFolder _data;
    shelvora::SqliteDatabase _store;
};

void BM_SingleRefreshOfOneHolding(benchmark::State& state) {
    BenchStore bench;
    bench.store().executeTransaction([&](Connection& db) { bench.seedHolding(db, "H1", static_cast<int>(state.range(0))); });
    // The refresh runs inside its caller's transaction; the caller's commit is not its cost.
    bench.store().withConnection([&](Connection& db) {
        for (auto _ : state) {
            shelvora::sqlite::Transaction transaction(db);
            shelvora::collection::refreshLibraryCatalogDerivedData(db, "H1");
        }
    });
}
BENCHMARK(BM_SingleRefreshOfOneHolding)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BulkRefresh(benchmark::State& state) {
    BenchStore bench;
    const int holdings = static_cast<int>(state.range(0));
    std::vector<Json> entries;
    bench.store().executeTransaction([&](Connection& db) {
        for (int i = 0; i < holdings; ++i) {
            const std::string id = "H" + std::to_string(i);
            bench.seedHolding(db, id, 3);
            entries.push_back(Json{{"libraryCatalogId", id}});
        }
    });
    bench.store().withConnection([&](Connection& db) {
        for (auto _ : state) {
            shelvora::sqlite::Transaction transaction(db);
            shelvora::collection::refreshExistingImportDerivedDataBulk(db, entries);
        }
    });
    state.SetItemsProcessed(state.iterations() * holdings);
}
BENCHMARK(BM_BulkRefresh)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

