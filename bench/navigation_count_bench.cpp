#include <benchmark/benchmark.h>

#include <string>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "bench_store.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "holdings_fixture.h"

// The sidebar counts at library scale: 250k holdings, 1M copies (all with accession numbers),
// 200k members linked to one of four libraries.
namespace shelvora {
namespace {

constexpr const char* kTenant = "local-organization";

std::filesystem::path pristineStore() {
    return bench::pristineBenchStore("shelvora-navigation-counts-v2.sqlite", [](sqlite::Connection& db) {
        bench::seedHoldings(db, 250000, 1000000);
        db.execute("UPDATE copies SET accession_number = 'ACC-' || rowid");
        db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('mt', ?, 'Student', 'ST')", {kTenant});
        db.execute("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('mp', ?, 'Plan', 'MP')", {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
            "created_at, updated_at) SELECT 'm-' || i, ?, 'u-' || i, 'mt', 'mp', 'Member ' || i, 'active', 'x', 'x' "
            "FROM n",
            {kTenant});
        db.execute(
            "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml-' || rowid, tenant_id, id, "
            "'L' || (rowid % 4) FROM members");
    });
}

struct CountStore : bench::BenchStoreCopy {
    // Signed in as at the desk: an administrator of the organization.
    CountStore() : BenchStoreCopy(pristineStore()) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    }
    static CountStore& instance() {
        static CountStore counts;
        return counts;
    }
    nlohmann::ordered_json counts(const std::optional<std::string>& library) {
        return store->navigationCounts().getNavigationCounts(std::nullopt, library);
    }
    void invalidate() {
        store->withConnection([](sqlite::Connection& db) {
            db.execute(
                "INSERT INTO navigation_count_revisions (tenant_id, revision) VALUES (?, 1) "
                "ON CONFLICT(tenant_id) DO UPDATE SET revision = revision + 1",
                {kTenant});
        });
    }
};

// Goal: at most 300 ms, for the whole organization and for one library.
void BM_NavigationCountsRecomputed(benchmark::State& state) {
    auto& counts = CountStore::instance();
    const std::optional<std::string> library = state.range(0) ? std::optional<std::string>("L1") : std::nullopt;
    counts.counts(library);  // the schema step and its triggers are made outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        counts.invalidate();
        state.ResumeTiming();
        benchmark::DoNotOptimize(counts.counts(library));
    }
}
BENCHMARK(BM_NavigationCountsRecomputed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Goal: at most 5 ms.
void BM_NavigationCountsFromTheCache(benchmark::State& state) {
    auto& counts = CountStore::instance();
    counts.counts("L1");
    for (auto _ : state) benchmark::DoNotOptimize(counts.counts("L1"));
}
BENCHMARK(BM_NavigationCountsFromTheCache)->Unit(benchmark::kMillisecond);

// Goal: the revision triggers add at most 15 % to a bulk insert of 10k copies (Arg 1 with the
// triggers, Arg 0 without).
void BM_BulkCopyInsertWithRevisionTriggers(benchmark::State& state) {
    auto& counts = CountStore::instance();
    counts.counts(std::nullopt);
    // Every repetition inserts copies of its own: the ids carry a round no earlier run used.
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        counts.store->withConnection([&](sqlite::Connection& db) {
            if (!state.range(0)) {
                for (const char* op : {"insert", "update", "delete"}) db.execute(std::string("DROP TRIGGER IF EXISTS nav_count_") + op + "_copies");
            }
        });
        const std::string prefix = "bulk-" + std::to_string(state.range(0)) + "-" + std::to_string(++round) + "-";
        state.ResumeTiming();
        counts.store->withConnection([&](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
                "status, created_at, updated_at) SELECT ?1 || i, ?1 || i, 'local-organization', 'L1', 'lc-cat-' || "
                "(i * 7 % 250000 + 1), ?1 || i, 'available', 'x', 'x' FROM n",
                {prefix});
            transaction.commit();
        });
    }
}
BENCHMARK(BM_BulkCopyInsertWithRevisionTriggers)->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same bulk insert with the dashboard's copy tally triggers (Arg 1) and without them (Arg 0);
// runs after the case above, so the revision triggers are gone in both.
void BM_BulkCopyInsertWithDashboardTallies(benchmark::State& state) {
    auto& counts = CountStore::instance();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        counts.store->withConnection([&](sqlite::Connection& db) {
            if (!state.range(0)) {
                for (const char* op : {"insert", "update", "delete"}) {
                    db.execute("DROP TRIGGER IF EXISTS " + std::string(dashboard::kDashboardTallyTriggerPrefix) + "copies_" + op);
                }
            }
        });
        const std::string prefix = "tally-" + std::to_string(state.range(0)) + "-" + std::to_string(++round) + "-";
        state.ResumeTiming();
        counts.store->withConnection([&](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
                "status, created_at, updated_at) SELECT ?1 || i, ?1 || i, 'local-organization', 'L1', 'lc-cat-' || "
                "(i * 7 % 250000 + 1), ?1 || i, 'available', '2026-12-01T10:00:00.000Z', 'x' FROM n",
                {prefix});
            transaction.commit();
        });
    }
}
BENCHMARK(BM_BulkCopyInsertWithDashboardTallies)->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
