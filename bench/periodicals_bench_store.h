#pragma once

// A local store of the periodicals benchmarks, in a temporary folder of the run: one library
// "L1" ("Main") of the local organization and the collection repository over it.
#include <memory>

#include "bench_store.h"
#include "local_collection_backend.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "support/test_environment.h"

namespace shelvora::bench {

struct LocalPeriodicalsStore {
    testing::TemporaryDirectory folder;
    std::unique_ptr<SqliteDatabase> store;
    std::shared_ptr<CollectionItemRepository> items;

    LocalPeriodicalsStore() {
        store = openBenchStore(folder.path() / "periodicals.sqlite");
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', "
                       "'local-organization', 'Main', '2026-01-01T00:00:00Z')");
        });
        CollectionRepositoryBackend backend =
            localCollectionBackend([this]() -> SqliteDatabase& { return *store; }, "local-organization");
        items = std::make_shared<CollectionItemRepository>(std::move(backend));
    }
};

}  // namespace shelvora::bench
