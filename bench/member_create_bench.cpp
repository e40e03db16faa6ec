// Creating one member (automatic member ID, generated e-mail, registration fee) in an organization
// that already has 100,000 members: goal within 5 ms on a migrated encrypted store; reports the
// pages each member writes.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

namespace {

using Json = nlohmann::ordered_json;

// 100,000 members of org-1, each with its login, library link, Member ID value and period.
void seedMembers(shelvora::sqlite::Connection& db) {
    shelvora::members::ensureMemberTables(db);
    db.execute(
        "INSERT INTO tenants (id, name, dialing_code, created_at, stationary_settings) VALUES ('org-1', 'Org', "
        "'+880', '2025-01-01', '{\"member_id\":{\"mode\":\"auto\",\"prefix\":\"LIB\",\"current_number\":100000},"
        "\"member_email\":{\"mode\":\"auto\"}}');"
        "INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('lib-1', 'org-1', 'Main', '2025-01-01');"
        "INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
        "('type-1', 'org-1', 'Student', 'STU', 'bv_pwd_v1:bench', 'active');"
        "INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required) VALUES "
        "('f1', 'type-1', 'full_name', 'Full Name', 'text', 1), ('f2', 'type-1', 'email', 'Email', 'email', 1);"
        "INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('plan-1', 'org-1', 'Std', 'STD', "
        "'active');"
        "INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES ('g1', 'plan-1', 'fees');"
        "INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, value_json) VALUES "
        "('r1', 'g1', 'registration_fee', '{\"value\":100}');");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO users (uuid, name, email, role, phone_identity) SELECT 'u' || i, 'Member ' || i, "
        "'member' || i || '@example.org', 'member', '88017' || i FROM n");
    db.execute(
        "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
        "full_name, email, status, created_at) SELECT 'm' || id, 'org-1', CAST(id AS TEXT), printf('LIB%05d', id), "
        "'type-1', 'plan-1', name, email, 'active', '2025-06-01' FROM users WHERE role = 'member'");
    db.execute(
        "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml' || id, 'org-1', id, 'lib-1' "
        "FROM members");
    db.execute(
        "INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value, unique_value) "
        "SELECT 'fv' || id, 'org-1', id, 'library_card_number', library_card_number, LOWER(library_card_number) "
        "FROM members");
    db.execute(
        "INSERT INTO member_membership_periods (id, tenant_id, member_id, membership_plan_id, start_date, status) "
        "SELECT 'p' || id, 'org-1', id, 'plan-1', '2025-06-01', 'active' FROM members");
}

void BM_CreateMemberAtHundredThousand(benchmark::State& state) {
    shelvora::testing::IsolatedDataFolder data;
    shelvora::SqliteDatabase store(shelvora::testing::storeOptions(
        data.root() / "bench.sqlite", std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA)));
    store.init();
    store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
    store.executeTransaction([](shelvora::sqlite::Connection& db) { seedMembers(db); });

    // Pages each member writes to the log (each one encrypted at the commit).
    const auto pagesWritten = [&](bool reset) {
        int current = 0;
        int highest = 0;
        store.withConnection([&](shelvora::sqlite::Connection& db) {
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, reset ? 1 : 0);
        });
        return current;
    };
    pagesWritten(true);
    for (auto _ : state) {
        // A name without Latin letters: the generated address is "member.<n>", every lower one taken.
        const Json payload = {{"tenant_id", "org-1"},
                              {"member_type_id", "type-1"},
                              {"membership_plan_id", "plan-1"},
                              {"library_ids", Json::array({"lib-1"})},
                              {"field_values", Json::array({{{"field_key", "full_name"}, {"value", "রহিম উদ্দিন"}}})},
                              {"financial_collection", {{"library_id", "lib-1"}}}};
        benchmark::DoNotOptimize(store.members().createMemberRow(payload));
    }
    state.counters["pagesWrittenPerMember"] = static_cast<double>(pagesWritten(false)) / state.iterations();
}
BENCHMARK(BM_CreateMemberAtHundredThousand)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
