// A data transfer of about 100,000 records of members and collection (25,000 accounts and members,
// 1,000 catalogue records with their organization and library rows, 48,000 copies) through the
// coordinator and the fake transfer cloud on loopback, in both directions.
// Goals: local to cloud at most 60 s, cloud to local at most 120 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "data_transfer_seed.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/data_migration_cloud_service.h"
#include "core/services/data_migration_coordinator.h"
#include "core/services/data_migration_transfer_client.h"
#include "core/services/security_service.h"
#include "support/fake_data_transfer_cloud.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;
using namespace shelvora;
using Json = nlohmann::ordered_json;
using Cloud = testing::FakeDataTransferCloud;

const std::vector<std::string> kCategories = {"members", "collection"};
const bench::transfer::Organization kOrganizationA{"org-a", "Bench Library", {"lib-1", "Main"}, {"lib-2", "North"}};

std::unique_ptr<SqliteDatabase> openStore(const fs::path& file, const std::string& organization) {
    auto store = std::make_unique<SqliteDatabase>(
        testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    store->init();
    store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, organization);
    store->dataMigration().getDataMigrationHistory(organization);
    return store;
}

// Store A seeded once per process, and store B (another organization with two libraries) kept
// pristine and copied for every import.
struct Stores {
    testing::IsolatedDataFolder data;
    fs::path a = data.root() / "a" / "a.sqlite";
    fs::path pristineB = data.root() / "b-pristine" / "b.sqlite";
    fs::path b = data.root() / "b" / "b.sqlite";
    long long records = 0;
    // A cloud that holds store A's records, once one was sent.
    std::unique_ptr<Cloud> filled;

    Stores() {
        SecurityService::configureKeys({[] { return std::string("bench-transfer-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        {
            auto store = openStore(a, "org-a");
            store->withConnection([](sqlite::Connection& db) { bench::transfer::seedOrganization(db, kOrganizationA); });
            const Json summary = store->dataMigration().buildDataMigrationSourceSummary(kCategories, "org-a");
            for (const auto& table : summary["tables"]) records += table["records"].get<long long>();
        }
        auto store = openStore(pristineB, "org-b");
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES ('org-b', 'Other Library')");
            db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-b1', 'org-b', 'One'), "
                       "('lib-b2', 'org-b', 'Two')");
        });
    }
    static Stores& instance() {
        static Stores stores;
        return stores;
    }

    Json send(Cloud& cloud) {
        auto client = testing::signedInTransferClient(cloud);
        auto store = openStore(a, "org-a");
        return DataMigrationCoordinator(*client, *store)
            .standaloneToCloud(kCategories, Cloud::kTenantId, {{"lib-1", "lib-1"}, {"lib-2", "lib-2"}}, "org-a",
                               nullptr, "bench-a");
    }
    Cloud& filledCloud() {
        if (!filled) {
            filled = std::make_unique<Cloud>();
            filled->server().keepRequestBodies(false);
            send(*filled);
        }
        return *filled;
    }
};

void BM_TransferToCloud(benchmark::State& state) {
    auto& stores = Stores::instance();
    for (auto _ : state) {
        state.PauseTiming();
        auto cloud = std::make_unique<Cloud>();
        cloud->server().keepRequestBodies(false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stores.send(*cloud));
        state.PauseTiming();
        if (!stores.filled) stores.filled = std::move(cloud);
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(stores.records);
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(stores.records * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransferToCloud)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_TransferFromCloud(benchmark::State& state) {
    auto& stores = Stores::instance();
    Cloud& cloud = stores.filledCloud();
    auto client = testing::signedInTransferClient(cloud);
    long long created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::create_directories(stores.b.parent_path());
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(stores.b.string() + suffix);
        fs::copy_file(stores.pristineB, stores.b);
        auto store = openStore(stores.b, "org-b");
        state.ResumeTiming();
        benchmark::DoNotOptimize(DataMigrationCoordinator(*client, *store)
                                     .cloudToStandalone(kCategories, Cloud::kTenantId, "bench-b",
                                                        {{"lib-1", "lib-b1"}, {"lib-2", "lib-b2"}}, "org-b", nullptr));
        state.PauseTiming();
        created = store->dataMigration().getDataMigrationHistory("org-b").at(0)["created_records"].get<long long>();
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(stores.records);
    state.counters["created"] = static_cast<double>(created);
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(stores.records * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransferFromCloud)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
