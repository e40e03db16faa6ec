// Every catalogue operation first calls the schema step. Once a full run has completed, a call
// must take the quick path (the read-table check) within 2 ms on a migrated encrypted store; the
// full run on the bare database is measured as well, since it fronts the first catalogue call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using shelvora::CollectionSchema;
using shelvora::SqliteDatabase;
using shelvora::sqlite::Connection;

std::unique_ptr<SqliteDatabase> openStore(const shelvora::testing::IsolatedDataFolder& data) {
    auto store = std::make_unique<SqliteDatabase>(shelvora::testing::storeOptions(
        data.root() / "bench.sqlite", std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA)));
    store->init();
    return store;
}

void BM_SchemaQuickPath(benchmark::State& state) {
    shelvora::testing::IsolatedDataFolder data;
    auto store = openStore(data);
    CollectionSchema schema(*store);
    store->withConnection([&](Connection& db) { schema.ensureTables(db); });
    for (auto _ : state) {
        store->withConnection([&](Connection& db) { schema.ensureTables(db); });
    }
}
BENCHMARK(BM_SchemaQuickPath)->Unit(benchmark::kMicrosecond);

void BM_SchemaFullRunOnTheDatabase(benchmark::State& state) {
    shelvora::testing::IsolatedDataFolder data;
    auto store = openStore(data);
    for (auto _ : state) {
        // A new schema object is a new process: the whole run again, on tables that exist.
        CollectionSchema schema(*store);
        store->withConnection([&](Connection& db) { schema.ensureTables(db); });
    }
}
BENCHMARK(BM_SchemaFullRunOnTheDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
