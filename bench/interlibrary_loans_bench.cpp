#include <benchmark/benchmark.h>

#include <string>

#include "bench_store.h"
#include "core/database/sqlite/migrations/interlibrary_loans_step.h"
#include "core/database/sqlite/modules/interlibrary_loans_module.h"

// The interlibrary-loan store at library scale: one library with 100k requests (half of each
// direction, two fifths of them out on loan), 300k shipments, 100k renewals and 100k fees, and
// 200 partners.
namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTenant = "local-organization";

std::filesystem::path pristineStore() {
    return bench::pristineBenchStore("shelvora-interlibrary-loans-v3.sqlite", [](sqlite::Connection& db) {
        migrations::ensureInterlibraryLoanTables(db);
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('L1', ?, 'Main')", {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO ill_partners (id, tenant_id, library_id, name, code, created_by, updated_by, created_at, updated_at) "
            "SELECT 'p-' || i, ?, 'L1', 'Partner ' || i, 'P' || i, 'a', 'a', 'x', 'x' FROM n",
            {kTenant});
        // Creation times spread over 2025. Every request past approval has its due date (completed
        // ones keep theirs); a fifth of them are out on loan and every tenth has none yet.
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO ill_requests (id, tenant_id, library_id, request_number, direction, partner_id, item_title, "
            "status, due_date, created_by, updated_by, created_at, updated_at) "
            "SELECT 'r-' || printf('%06d', i), ?, 'L1', 'ILL-' || CASE i % 2 WHEN 0 THEN 'B' ELSE 'L' END || '-' || "
            "(1735689600000 + i * 300000), CASE i % 2 WHEN 0 THEN 'borrowing' ELSE 'lending' END, 'p-' || (i % 200 + 1), "
            "'Title ' || i, CASE WHEN i % 5 = 0 THEN 'issued_to_member' WHEN i % 5 = 1 THEN 'received' ELSE 'completed' END, "
            "CASE WHEN i % 10 <> 9 THEN date('2025-01-01', '+' || (i % 700) || ' days') END, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 300, 'unixepoch'), 'x' FROM n",
            {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "INSERT INTO ill_shipments (id, tenant_id, library_id, request_id, shipment_type, direction, status, "
            "tracking_number, created_by, updated_by, created_at, updated_at) "
            "SELECT 's-' || i, ?, 'L1', 'r-' || printf('%06d', i % 100000 + 1), 'outbound', 'out', "
            "CASE i % 3 WHEN 0 THEN 'delivered' WHEN 1 THEN 'shipped' ELSE 'pending' END, 'TR' || i, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 100, 'unixepoch'), 'x' FROM n",
            {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO ill_renewals (id, tenant_id, library_id, request_id, requested_due_date, status, created_by, "
            "updated_by, created_at, updated_at) "
            "SELECT 'rn-' || i, ?, 'L1', 'r-' || printf('%06d', i), '2026-03-01', "
            "CASE WHEN i % 10 = 0 THEN 'requested' ELSE 'approved' END, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 300, 'unixepoch'), 'x' FROM n",
            {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO ill_fees (id, tenant_id, library_id, request_id, fee_type, amount_minor, currency_code, status, "
            "created_by, updated_by, created_at, updated_at) "
            "SELECT 'f-' || i, ?, 'L1', 'r-' || printf('%06d', i), 'lending', 500, 'USD', "
            "CASE WHEN i % 2 = 0 THEN 'paid' ELSE 'unpaid' END, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 300, 'unixepoch'), 'x' FROM n",
            {kTenant});
    });
}

struct IllStore : bench::BenchStoreCopy {
    IllStore() : BenchStoreCopy(pristineStore()) {}
    static IllStore& instance() {
        static IllStore ill;
        return ill;
    }
    InterlibraryLoansModule& module() { return store->interlibraryLoans(); }
    static Json payload(const Json& fields = Json::object()) {
        Json body{{"tenant_id", kTenant}, {"library_id", "L1"}, {"actor_id", "bench-admin"}, {"permissions", Json::array()}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        return body;
    }
};

// Goal: at most 50 ms a page of 25. Arg: 0 borrowing, 1 shipments, 2 fees by partner, 3 history,
// 4 borrowing with a search, 5 lending by status.
void BM_IllListPage(benchmark::State& state) {
    static const char* kResources[] = {"borrowing", "shipments", "fees", "history", "borrowing", "lending"};
    static const Json kFilters[] = {Json::object(), Json{{"page", 200}}, Json{{"partner_id", "p-7"}},
                                    Json::object(), Json{{"search", "ILL-B-17356"}}, Json{{"status", "received"}}};
    auto& ill = IllStore::instance();
    const auto index = state.range(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().queryInterlibraryLoans(kResources[index], IllStore::payload(kFilters[index])));
    }
}
BENCHMARK(BM_IllListPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Goal: at most 120 ms a page. Arg: 0 first page, 1 page 40, 2 status "overdue", 3 renewals
// waiting for a decision, 4 one partner's rows.
void BM_IllWorklistPage(benchmark::State& state) {
    static const Json kFilters[] = {Json::object(), Json{{"page", 40}}, Json{{"status", "overdue"}},
                                    Json{{"status", "requested"}}, Json{{"partner_id", "p-7"}}};
    auto& ill = IllStore::instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().queryInterlibraryLoans("renewals", IllStore::payload(kFilters[state.range(0)])));
    }
}
BENCHMARK(BM_IllWorklistPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Goal: at most 30 ms a command (a new borrowing request with its event, audit entry and
// applied-command row), and at most 10 ms a replay of one.
void BM_IllCommand(benchmark::State& state) {
    auto& ill = IllStore::instance();
    static long long key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().mutateInterlibraryLoan(
            "borrowing", "save", std::nullopt,
            IllStore::payload({{"partner_id", "p-3"}, {"item_title", "New"}, {"priority", "normal"},
                               {"idempotency_key", "bench-" + std::to_string(++key)}})));
    }
}
BENCHMARK(BM_IllCommand)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_IllReplay(benchmark::State& state) {
    auto& ill = IllStore::instance();
    const Json body = IllStore::payload(
        {{"partner_id", "p-3"}, {"item_title", "Replayed"}, {"priority", "normal"}, {"idempotency_key", "bench-replay"}});
    ill.module().mutateInterlibraryLoan("borrowing", "save", std::nullopt, body);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().mutateInterlibraryLoan("borrowing", "save", std::nullopt, body));
    }
}
BENCHMARK(BM_IllReplay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
