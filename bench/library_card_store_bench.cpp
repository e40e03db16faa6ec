// The card store at 200,000 members of one organization (two libraries, two custom field values
// each, a photo on every tenth member): the detail of a 2,000-member card list with its field
// values, for an administrator and for staff of one library; a 5,000-member list created; and the
// preview sample refresh over every member. Goals: detail <= 300 ms, creation <= 500 ms, refresh
// <= 3 s, on a migrated, encrypted store.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "member_bench_organization.h"
#include "core/database/sqlite/modules/library_card_module.h"
#include "core/database/sqlite/sqlite_database.h"

namespace {

constexpr int kCardBenchMembers = 200000;
constexpr int kCardBenchListMembers = 2000;
constexpr int kCardBenchNewListMembers = 5000;

void seedCardStoreFixture(shelvora::sqlite::Connection& db) {
    shelvora::bench::seedMemberBenchOrganization(db);
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(kCardBenchMembers) +
               ") INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
               "full_name, email, phone, profile_image, status, membership_start_date, membership_expiry_date, "
               "created_at) SELECT printf('m%07d', i), 'org-1', CAST(i AS TEXT), printf('LIB%06d', i), 'type-1', "
               "'plan-1', 'Member ' || i || substr(' Rahman Hossain Akter', 1 + (i % 3) * 7, 7), "
               "'member' || i || '@example.org', '88017' || i, CASE WHEN i % 10 = 0 THEN '/photos/' || i || '.webp' END, "
               "'active', date('2024-01-01', '+' || (i % 365) || ' days'), date('2025-01-01', '+' || (i % 730) || "
               "' days'), strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes') FROM n");
    db.execute(
        "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml' || id, 'org-1', id, "
        "CASE WHEN CAST(substr(id, 2) AS INTEGER) % 2 = 0 THEN 'lib-1' ELSE 'lib-2' END FROM members");
    db.execute(
        "INSERT INTO member_field_values (id, tenant_id, member_id, field_key, label, input_type, value_json, "
        "display_value, display_order) SELECT 'fa' || id, 'org-1', id, 'address', 'Address', 'text', "
        "json_quote('House ' || substr(id, 2) || ', Road ' || (CAST(substr(id, 2) AS INTEGER) % 40)), "
        "'House ' || substr(id, 2) || ', Road ' || (CAST(substr(id, 2) AS INTEGER) % 40), 1 FROM members");
    db.execute(
        "INSERT INTO member_field_values (id, tenant_id, member_id, field_key, label, input_type, value_json, "
        "display_value, display_order) SELECT 'fs' || id, 'org-1', id, 'shift', 'Shift', 'text', '\"Morning\"', "
        "CASE WHEN CAST(substr(id, 2) AS INTEGER) % 2 = 0 THEN 'Morning' ELSE 'Day' END, 2 FROM members");
    // The list the detail reads: 2,000 members, half of each library.
    db.execute(
        "INSERT INTO library_card_lists (id, tenant_id, name, status, members_count, created_by, created_at, updated_at) "
        "VALUES ('bench-list', 'org-1', 'Two thousand', 'active', " +
        std::to_string(kCardBenchListMembers) + ", 'bench-admin', '2025-01-01', '2025-01-01')");
    db.execute(
        "INSERT INTO library_card_list_members (id, tenant_id, list_id, member_id, created_at) SELECT 'link-' || id, "
        "'org-1', 'bench-list', id, '2025-01-01' FROM members WHERE CAST(substr(id, 2) AS INTEGER) % 200 IN (0, 101)");
}

struct CardStoreBench : shelvora::bench::BenchStoreCopy {
    shelvora::SqliteDatabase& store;

    CardStoreBench()
        : BenchStoreCopy(shelvora::bench::pristineBenchStore("shelvora-card-store-v2.sqlite", seedCardStoreFixture)),
          store(*BenchStoreCopy::store) {
        signInAdmin();
    }
    void signInAdmin() {
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
    }
};

CardStoreBench& cardStoreBench() {
    static CardStoreBench bench;
    return bench;
}

void BM_CardListDetailTwoThousandMembers(benchmark::State& state) {
    auto& bench = cardStoreBench();
    bench.signInAdmin();
    for (auto _ : state) {
        const auto detail = bench.store.libraryCards().getLibraryCardListDetailRow("bench-list");
        if (detail["members"].size() != kCardBenchListMembers) state.SkipWithError("wrong member count");
        benchmark::DoNotOptimize(detail);
    }
}
BENCHMARK(BM_CardListDetailTwoThousandMembers)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CardListDetailOneLibraryStaff(benchmark::State& state) {
    auto& bench = cardStoreBench();
    bench.store.setCurrentActorContext(false, {"lib-1"}, std::string("bench-admin"),
                                       std::vector<std::string>{"library_cards.view"}, std::string("org-1"));
    for (auto _ : state) {
        const auto detail = bench.store.libraryCards().getLibraryCardListDetailRow("bench-list");
        if (detail["members"].size() != kCardBenchListMembers / 2) state.SkipWithError("wrong member count");
        benchmark::DoNotOptimize(detail);
    }
    bench.signInAdmin();
}
BENCHMARK(BM_CardListDetailOneLibraryStaff)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CardListCreateFiveThousandMembers(benchmark::State& state) {
    auto& bench = cardStoreBench();
    bench.signInAdmin();
    std::vector<std::string> ids;
    for (int i = 1; i <= kCardBenchNewListMembers; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "m%07d", i * 37);
        ids.emplace_back(id);
    }
    int made = 0;
    for (auto _ : state) {
        const nlohmann::ordered_json payload{
            {"tenant_id", "org-1"}, {"name", "Created " + std::to_string(++made)}, {"member_ids", ids}};
        benchmark::DoNotOptimize(bench.store.libraryCards().createLibraryCardListRow(payload));
    }
}
BENCHMARK(BM_CardListCreateFiveThousandMembers)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CardPreviewSampleRefresh(benchmark::State& state) {
    auto& bench = cardStoreBench();
    bench.signInAdmin();
    for (auto _ : state) {
        const auto answer =
            bench.store.libraryCards().refreshLibraryCardPreviewSampleRows({"shift", "grade"}, "org-1");
        if (answer["member_count"] != kCardBenchMembers) state.SkipWithError("wrong member count");
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CardPreviewSampleRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
