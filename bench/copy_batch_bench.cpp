// Copy batch choices and removal guards on a migrated encrypted store. Goals: choosing 5,000
// copies by criteria with a search text within 150 ms; both removal guards over 1,000 copy ids
// within 20 ms; a delete preview of 1,000 copies (choice, guards, serialisation) within 250 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using shelvora::collection::Json;
using shelvora::sqlite::Connection;

class BatchBenchStore {
public:
    explicit BatchBenchStore(int copies)
        : _store(shelvora::testing::storeOptions(
              _data.root() / "bench.sqlite",
              std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA))) {
        _store.init();
        _store.setCurrentActorContext(true, {}, std::string("bench-admin"));
        _store.withConnection([&](Connection& db) { _store.collectionItems().schema().ensureTables(db); });
        _store.executeTransaction([&](Connection& db) { seed(db, copies); });
    }

    shelvora::SqliteDatabase& store() { return _store; }
    const std::vector<std::string>& ids() const { return _ids; }

private:
    // Ten holdings share the copies; every tenth copy has a closed loan in its history.
    void seed(Connection& db, int copies) {
        for (int h = 0; h < 10; ++h) {
            const auto id = "LC" + std::to_string(h);
            db.execute("INSERT INTO catalogs (id, catalog_uuid, primary_title) VALUES (?, ?, ?)",
                       {"C" + id, "C" + id, "Title " + id});
            db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                       "material_type_key, created_at, updated_at) VALUES (?, ?, 'local-organization', 'L1', ?, "
                       "'book', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')",
                       {id, id, "C" + id});
        }
        shelvora::sqlite::Statement copy(db,
                                         "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, "
                                         "accession_number, barcode, shelf_location, status, created_at, updated_at) "
                                         "VALUES (?, ?, 'local-organization', 'L1', ?, ?, ?, ?, 'available', ?, ?)");
        shelvora::sqlite::Statement loan(db,
                                         "INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, "
                                         "copy_uuid, transaction_type, status, closed_at) VALUES (?, "
                                         "'local-organization', 'L1', ?, ?, 'issue', 'returned', '2026-01-02T00:00:00Z')");
        for (int i = 0; i < copies; ++i) {
            const auto id = "K" + std::to_string(i);
            const auto created = "2026-01-01T00:00:00." + std::to_string(100000 + i) + "Z";
            copy.bind({id, "U" + std::to_string(i), "LC" + std::to_string(i % 10), "ACC-" + std::to_string(i),
                       "BC-" + std::to_string(i), "Shelf " + std::to_string(i % 20), created, created});
            while (copy.step()) {
            }
            if (i % 10 == 0) {
                loan.bind({"T" + id, id, "U" + std::to_string(i)});
                while (loan.step()) {
                }
            }
            if (_ids.size() < 1000) _ids.push_back(id);
        }
    }

    shelvora::testing::IsolatedDataFolder _data;
    shelvora::SqliteDatabase _store;
    std::vector<std::string> _ids;
};

void BM_ChooseCopiesByCriteria(benchmark::State& state) {
    BatchBenchStore bench(static_cast<int>(state.range(0)));
    const Json criteria = {{"materialType", "book"}, {"search", "acc-"}, {"limit", 5000}};
    for (auto _ : state) {
        bench.store().withConnection([&](Connection& db) {
            benchmark::DoNotOptimize(
                shelvora::collection::CopyBatchActions::copyRowsForBatch(db, "local-organization", {}, true, criteria));
        });
    }
}
BENCHMARK(BM_ChooseCopiesByCriteria)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RemovalGuards(benchmark::State& state) {
    BatchBenchStore bench(5000);
    for (auto _ : state) {
        bench.store().withConnection([&](Connection& db) {
            shelvora::collection::assertCopiesCanBeRemoved(db, bench.ids());
            try {
                shelvora::collection::assertCopiesHaveNoCirculationHistory(db, bench.ids());
            } catch (const std::exception&) {
                // Every tenth copy has a history; the refusal is the expected answer.
            }
        });
    }
}
BENCHMARK(BM_RemovalGuards)->Unit(benchmark::kMillisecond);

void BM_DeletePreview(benchmark::State& state) {
    BatchBenchStore bench(5000);
    shelvora::collection::CopyBatchActions actions(bench.store(), bench.store().collectionItems().schema());
    shelvora::collection::CopyBatchRequest request;
    request.tenantId = "local-organization";
    request.action = "delete";
    request.copyIds = bench.ids();
    request.preview = true;
    for (auto _ : state) benchmark::DoNotOptimize(actions.batchCollectionCopyRows(request));
}
BENCHMARK(BM_DeletePreview)->Unit(benchmark::kMillisecond);

}  // namespace
