// A data transfer of about 100,000 records of members and collection (25,000 accounts and members,
// 1,000 catalogue records with their organization and library rows, 48,000 copies) through the
// coordinator and the fake transfer cloud on loopback, in both directions.
// Goals: local to cloud at most 60 s, cloud to local at most 120 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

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

constexpr int kAccounts = 25000;
constexpr int kCatalogs = 1000;
constexpr int kCopies = 48000;
const std::vector<std::string> kCategories = {"members", "collection"};

std::unique_ptr<SqliteDatabase> openStore(const fs::path& file, const std::string& organization) {
    auto store = std::make_unique<SqliteDatabase>(
        testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    store->init();
    store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, organization);
    store->dataMigration().getDataMigrationHistory(organization);
    return store;
}

// Inserts `count` rows into the table in one statement: the given expressions (over the row
// number n) for their columns, the organization and the two libraries, and a made-up value for
// every other column that must have one.
void fill(sqlite::Connection& db, const std::string& table, int count, std::map<std::string, std::string> given) {
    std::string names;
    std::string values;
    for (const auto& column : db.query("PRAGMA table_info(" + sqlite::quoteIdentifier(table) + ")")) {
        const std::string name = column["name"];
        const std::string type = column["type"];
        std::string value;
        if (given.contains(name)) {
            value = given[name];
        } else if (name == "id" && type != "INTEGER") {
            value = "'" + table + "-' || n";
        } else if (name == "tenant_id") {
            value = "'org-a'";
        } else if (name == "library_id") {
            value = "CASE n % 2 WHEN 0 THEN 'lib-2' ELSE 'lib-1' END";
        } else if (column["notnull"] == 1 && column["dflt_value"].is_null() && column["pk"] == 0) {
            value = type == "INTEGER" || type == "REAL" ? "n" : "'" + table + " " + name + " ' || n";
        }
        if (value.empty()) continue;
        names += (names.empty() ? "" : ", ") + sqlite::quoteIdentifier(name);
        values += (values.empty() ? "" : ", ") + value;
    }
    db.execute("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + names + ") SELECT " + values +
               " FROM (WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
               std::to_string(count) + ") SELECT n FROM seq)");
}

void seedOrganization(sqlite::Connection& db) {
    sqlite::Transaction transaction(db);
    db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES ('org-a', 'Bench Library')");
    db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'org-a', 'Main'), ('lib-2', 'org-a', "
               "'North')");
    const long long firstAccount = db.queryValue("SELECT COALESCE(MAX(id), 0) + 1 FROM users")->toJson().get<long long>();
    fill(db, "users", kAccounts,
         {{"uuid", "'bench-u-' || n"}, {"name", "'Reader ' || n"}, {"email", "'reader' || n || '@bench.example'"},
          {"password", "'x'"}, {"role", "'member'"}, {"is_system_admin", "0"}});
    fill(db, "member_types", 10, {{"name", "'Type ' || n"}});
    fill(db, "membership_plans", 10, {{"name", "'Plan ' || n"}});
    fill(db, "members", kAccounts,
         {{"user_id", "CAST(" + std::to_string(firstAccount) + " + n - 1 AS TEXT)"},
          {"member_type_id", "'member_types-' || (n % 10 + 1)"},
          {"membership_plan_id", "'membership_plans-' || (n % 10 + 1)"},
          {"full_name", "'Reader ' || n"},
          {"status", "'active'"}});
    fill(db, "catalogs", kCatalogs, {{"title", "'Title ' || n"}});
    fill(db, "tenant_catalogs", kCatalogs, {{"catalog_id", "'catalogs-' || n"}});
    fill(db, "library_catalogs", kCatalogs, {{"catalog_id", "'catalogs-' || n"}, {"tenant_catalog_id", "'tenant_catalogs-' || n"}});
    fill(db, "copies", kCopies,
         {{"catalog_id", "'catalogs-' || (n % " + std::to_string(kCatalogs) + " + 1)"},
          {"library_catalog_id", "'library_catalogs-' || (n % " + std::to_string(kCatalogs) + " + 1)"},
          {"tenant_catalog_id", "'tenant_catalogs-' || (n % " + std::to_string(kCatalogs) + " + 1)"},
          {"library_id", "CASE (n % " + std::to_string(kCatalogs) + " + 1) % 2 WHEN 0 THEN 'lib-2' ELSE 'lib-1' END"}});
    transaction.commit();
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
            store->withConnection([](sqlite::Connection& db) { seedOrganization(db); });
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
