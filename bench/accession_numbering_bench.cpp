// Cost of automatic accession numbering in a library whose numbers were partly typed by hand.
// Goal: 1,000 accessions past 1,000 hand-typed numbers within 200 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using shelvora::collection::Json;

constexpr const char* kTenant = "org-bench";
constexpr const char* kLibrary = "L1";

// A migrated store whose library holds 1,000 copies numbered ACC00001 to ACC01000 by hand (some
// in another letter case or with a blank), with the organization in automatic mode.
struct NumberingFixture {
    shelvora::testing::IsolatedDataFolder data;
    std::unique_ptr<shelvora::SqliteDatabase> store;

    NumberingFixture() {
        store = std::make_unique<shelvora::SqliteDatabase>(shelvora::testing::storeOptions(
            data.root() / "store" / "bench.sqlite",
            std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, std::string("bench-admin"));
        store->withConnection([&](shelvora::sqlite::Connection& db) {
            store->collectionItems().schema().ensureTables(db);
        });
        store->executeTransaction([](shelvora::sqlite::Connection& db) {
            db.execute("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
                       "VALUES ('s', ?, 'auto', 1, 'x', 'x')",
                       {kTenant});
            shelvora::sqlite::Statement insert(
                db,
                "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
                "status, created_at, updated_at) VALUES (?, ?, ?, ?, 'LC1', ?, 'available', 'x', 'x')");
            for (int i = 1; i <= 1000; ++i) {
                std::string number = std::to_string(i);
                number.insert(0, 5 - number.size(), '0');
                const std::string accession = (i % 3 == 0 ? "acc " : "ACC") + number;
                const std::string id = "copy-" + std::to_string(i);
                insert.reset();
                insert.bind({id, id, kTenant, kLibrary, accession});
                insert.step();
            }
            insert.reset();
        });
    }
};

struct Rollback : std::runtime_error {
    Rollback() : std::runtime_error("rollback") {}
};

void BM_ApplyAutoAccessionsPastTypedNumbers(benchmark::State& state) {
    static NumberingFixture fixture;
    Json rows = Json::array();
    for (int i = 0; i < 1000; ++i) rows.push_back(Json{{"status", "available"}});
    const Json payload = {{"accessionSettings", {{"prefix", "ACC"}, {"totalDigits", 5}}}};

    for (auto _ : state) {
        try {
            fixture.store->executeTransaction([&](shelvora::sqlite::Connection& db) {
                const Json numbered = shelvora::collection::applyAutoAccessions(db, kTenant, kLibrary, rows, payload);
                if (numbered.back().value("accessionNumber", "") != "ACC02000") {
                    state.SkipWithError("numbering did not skip the typed numbers");
                }
                throw Rollback();  // every run starts from the same series
            });
        } catch (const Rollback&) {
        }
    }
}
BENCHMARK(BM_ApplyAutoAccessionsPastTypedNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
