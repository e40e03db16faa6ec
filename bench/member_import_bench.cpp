// Importing 10,000 members (automatic Member IDs, typed e-mails, one library) in one call into an
// encrypted store: goal at least 500 rows a second (rowsPerSecond), within 20 s.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using ImportBenchJson = nlohmann::ordered_json;

void seedMemberImportReferences(shelvora::sqlite::Connection& db) {
    shelvora::members::ensureMemberTables(db);
    db.execute(
        "INSERT INTO tenants (id, name, dialing_code, created_at, stationary_settings) VALUES ('org-1', 'Org', "
        "'+880', '2025-01-01', '{\"member_id\":{\"mode\":\"auto\",\"prefix\":\"LIB\"}}');"
        "INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('lib-1', 'org-1', 'Main', '2025-01-01');"
        "INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
        "('type-1', 'org-1', 'Student', 'STU', 'bv_pwd_v1:bench', 'active');"
        "INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required) VALUES "
        "('f1', 'type-1', 'full_name', 'Full Name', 'text', 1), ('f2', 'type-1', 'email', 'Email', 'email', 1), "
        "('f3', 'type-1', 'phone', 'Phone', 'phone', 0);"
        "INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('plan-1', 'org-1', 'Std', 'STD', "
        "'active');");
}

void BM_ImportTenThousandMembers(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        shelvora::testing::IsolatedDataFolder data;
        shelvora::SqliteDatabase store(shelvora::testing::storeOptions(
            data.root() / "bench.sqlite",
            std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA)));
        store.init();
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
        store.executeTransaction([](shelvora::sqlite::Connection& db) { seedMemberImportReferences(db); });
        ImportBenchJson rows = ImportBenchJson::array();
        for (int i = 0; i < 10000; ++i) {
            rows.push_back({{"row_number", i + 2},
                            {"member_type_id", "type-1"},
                            {"membership_plan_id", "plan-1"},
                            {"library_ids", ImportBenchJson::array({"lib-1"})},
                            {"field_values", ImportBenchJson::array({
                                                 {{"field_key", "full_name"}, {"value", "Member " + std::to_string(i)}},
                                                 {{"field_key", "email"}, {"value", "m" + std::to_string(i) + "@example.org"}},
                                                 {{"field_key", "phone"}, {"value", std::to_string(1711000000 + i)}},
                                             })}});
        }
        store.withConnection([](shelvora::sqlite::Connection& db) {
            int current = 0, highest = 0;
            for (const int counter : {SQLITE_DBSTATUS_CACHE_WRITE, SQLITE_DBSTATUS_CACHE_SPILL, SQLITE_DBSTATUS_CACHE_MISS}) {
                sqlite3_db_status(db.handle(), counter, &current, &highest, 1);
            }
        });
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        const auto answer = store.members().importMemberRows(std::nullopt, "create", rows, nullptr);
        state.counters["rowsPerSecond"] =
            10000 / std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Pages per member: written to the log, spilled from the cache mid-transaction, read from
        // the file (each one decrypted).
        store.withConnection([&](shelvora::sqlite::Connection& db) {
            const auto counted = [&](int counter) {
                int current = 0, highest = 0;
                sqlite3_db_status(db.handle(), counter, &current, &highest, 0);
                return static_cast<double>(current) / 10000;
            };
            state.counters["pagesWrittenPerRow"] = counted(SQLITE_DBSTATUS_CACHE_WRITE);
            state.counters["pagesSpilledPerRow"] = counted(SQLITE_DBSTATUS_CACHE_SPILL);
            state.counters["pagesReadPerRow"] = counted(SQLITE_DBSTATUS_CACHE_MISS);
        });
        if (answer["success"] != 10000) state.SkipWithError(answer["results"][0].dump().c_str());
    }
}
BENCHMARK(BM_ImportTenThousandMembers)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
