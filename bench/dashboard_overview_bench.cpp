#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "holdings_fixture.h"

// The dashboard overview of one library at scale: 250k holdings with 600k copies, 100k members,
// 1M circulation events over two years, 20k open loans and 20k ledger lines, all in library L1.
namespace shelvora {
namespace {

constexpr const char* kOverviewTenant = "local-organization";

std::filesystem::path overviewPristineStore() {
    return bench::pristineBenchStore("shelvora-dashboard-overview-v1.sqlite", [](sqlite::Connection& db) {
        bench::seedHoldings(db, 250000, 600000);
        db.execute("UPDATE library_catalogs SET library_id = 'L1', material_type_key = CASE rowid % 8 WHEN 0 THEN "
                   "'book' WHEN 1 THEN 'journal' WHEN 2 THEN 'magazine' WHEN 3 THEN 'thesis' WHEN 4 THEN 'dvd' WHEN 5 "
                   "THEN 'map' WHEN 6 THEN 'ebook' ELSE NULL END");
        // Copies added over the last two years; one in a hundred a periodical issue that never came.
        db.execute("UPDATE copies SET library_id = 'L1', created_at = strftime('%Y-%m-%dT%H:%M:%S.000Z', "
                   "1735689600 + rowid * 105, 'unixepoch'), copy_metadata_json = CASE WHEN rowid % 100 = 0 THEN "
                   "'{\"periodicalArrivalState\":\"no_arrival\"}' ELSE '{\"remarks\":\"ok\"}' END");
        db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('mt', ?, 'Student', 'ST')", {kOverviewTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8) INSERT INTO membership_plans "
            "(id, tenant_id, name, code) SELECT 'mp' || i, ?, 'Plan ' || i, 'MP' || i FROM n",
            {kOverviewTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
            "membership_expiry_date, created_at, updated_at) SELECT 'm-' || i, ?, 'u-' || i, 'mt', 'mp' || (i % 9), "
            "'Member ' || i, CASE i % 10 WHEN 0 THEN 'inactive' ELSE 'active' END, date(1767225600 + (i % 730) * "
            "86400, 'unixepoch'), strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 630, 'unixepoch'), 'x' FROM n",
            {kOverviewTenant});
        db.execute(
            "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml-' || rowid, tenant_id, id, "
            "'L1' FROM members");
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) INSERT INTO "
            "circulation_events (id, event_uuid, tenant_id, library_id, event_type, occurred_at) SELECT 'ev-' || i, "
            "'ev-' || i, ?, 'L1', CASE i % 4 WHEN 0 THEN 'issue' WHEN 1 THEN 'return' WHEN 2 THEN 'renew' ELSE "
            "'reserve' END, strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 63, 'unixepoch') FROM n",
            {kOverviewTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO "
            "circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, member_id, "
            "transaction_type, status, due_at, created_at, updated_at) SELECT 'tx-' || i, 'tx-' || i, ?, 'L1', "
            "'cp-' || i, 'm-' || i, CASE i % 5 WHEN 0 THEN 'reservation' ELSE 'issue' END, 'active', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1764547200 + i * 300, 'unixepoch'), 'x', 'x' FROM n",
            {kOverviewTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO "
            "account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, currency_code, "
            "transaction_date, source_type, source_id, description, status, responsible_by, occurred_at, created_at, "
            "updated_at) SELECT 'at-' || i, ?, 'L1', 'payment', CASE i % 3 WHEN 0 THEN 'expense' ELSE 'income' END, "
            "100 + i, 'USD', date(1735689600 + i * 3150, 'unixepoch'), 'manual', 'at-' || i, 'd', 'posted', 'admin', "
            "'x', 'x', 'x' FROM n",
            {kOverviewTenant});
    });
}

struct OverviewStore : bench::BenchStoreCopy {
    OverviewStore() : BenchStoreCopy(overviewPristineStore()) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kOverviewTenant));
        // The one-time index step runs outside the timing.
        store->dashboard().getDashboardOverviewData(std::nullopt, "L1", "daily");
    }
    static OverviewStore& instance() {
        static OverviewStore overview;
        return overview;
    }
};

// Goal: at most 400 ms for any period.
void BM_DashboardOverview(benchmark::State& state) {
    static constexpr std::array<const char*, 4> kPeriods{"daily", "weekly", "monthly", "yearly"};
    auto& overview = OverviewStore::instance();
    const char* period = kPeriods[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(period);
    for (auto _ : state) {
        benchmark::DoNotOptimize(overview.store->dashboard().getDashboardOverviewData(std::nullopt, "L1", period));
    }
}
BENCHMARK(BM_DashboardOverview)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
