// Local reports at the scale of one large library: 250k titles with 1M copies, 200k members and
// 2M loans, all in library L1. Goals: the first page of "collection.summary" with its total,
// figures, groups and chart <= 800 ms; "circulation.overdue_items" <= 500 ms; an export read of
// 100,000 rows <= 4 s; listing the collection module's definitions <= 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "holdings_fixture.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kReportTenant = "local-organization";
constexpr const char* kReportActor = "report-admin";

std::filesystem::path reportPristineStore() {
    return bench::pristineBenchStore(
        "shelvora-report-runner-v2.sqlite",
        [](sqlite::Connection& db) {
            bench::seedHoldings(db, 250000, 1000000);
            db.execute("UPDATE library_catalogs SET library_id = 'L1', material_type_key = CASE rowid % 4 WHEN 0 THEN "
                       "'book' WHEN 1 THEN 'journal' WHEN 2 THEN 'thesis' ELSE 'dvd' END");
            // One copy in ten withdrawn (exactly 100,000), one in fifty lost, one in a hundred damaged.
            db.execute("UPDATE copies SET library_id = 'L1', accession_number = 'A' || rowid, shelf_location = 'Shelf ' "
                       "|| (rowid % 40), status = CASE WHEN rowid % 10 = 0 THEN 'withdrawn' WHEN rowid % 50 = 1 THEN "
                       "'lost' WHEN rowid % 100 = 3 THEN 'damaged' ELSE 'available' END, created_at = "
                       "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + rowid * 60, 'unixepoch')");
            db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('L1', ?, 'Central Library')",
                       {kReportTenant});
            db.execute("INSERT INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Admin', 'owner', 0)",
                       {kReportActor});
            db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('mt', ?, 'Student', 'ST')",
                       {kReportTenant});
            db.execute("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('mp', ?, 'Basic', 'B')",
                       {kReportTenant});
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
                "full_name, status, membership_expiry_date, joined_at, created_at, updated_at) SELECT 'm-' || i, ?, "
                "'u-' || i, 'C' || i, 'mt', 'mp', 'Member ' || i, 'active', date(1735689600 + (i % 900) * 86400, "
                "'unixepoch'), '2025-01-01T00:00:00.000Z', 'x', 'x' FROM n",
                {kReportTenant});
            db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml-' || rowid, "
                       "tenant_id, id, 'L1' FROM members");
            // Two million loans over two years; the newest 20,000 open (each holding its copy's key, as an
            // issue writes it), half of them past due.
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) INSERT INTO "
                "circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
                "transaction_type, status, active_copy_lookup_key, opened_at, due_at, closed_at, created_at, updated_at) "
                "SELECT 'tx-' || i, ?1, "
                "'L1', 'cp-' || (i % 1000000 + 1), 'lc-cat-' || ((i % 1000000 + 1) % 250000 + 1), 'm-' || (i % 200000 + 1), "
                "'issue', CASE WHEN i > 1980000 THEN 'issued' ELSE 'returned' END, CASE WHEN i > 1980000 THEN ?1 || "
                "':L1:cp-' || (i % 1000000 + 1) END, "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 30, 'unixepoch'), "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 30 + 1209600 - (CASE WHEN i % 2 = 0 THEN "
                "2000000 ELSE 0 END), 'unixepoch'), CASE WHEN i > 1980000 THEN NULL ELSE "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 30 + 600000, 'unixepoch') END, 'x', 'x' FROM n",
                {kReportTenant});
        },
        kReportActor);
}

struct ReportStore {
    testing::IsolatedDataFolder folder;
    std::unique_ptr<SqliteDatabase> store;

    ReportStore() {
        const auto file = folder.root() / "reports.sqlite";
        std::filesystem::copy_file(reportPristineStore(), file);
        store = bench::openBenchStore(file, kReportActor);
    }

    Json run(const std::string& module, const Json& request) {
        return store->reporting().runLocalReport(kReportTenant, kReportActor, module, request);
    }
};

void runReport(benchmark::State& state, const std::string& module, const Json& request, long long expectedRows) {
    ReportStore fixture;
    fixture.run(module, request);  // the catalogue step and the first statement preparations
    for (auto _ : state) {
        const Json result = fixture.run(module, request);
        if (expectedRows >= 0 && static_cast<long long>(result["rows"].size()) != expectedRows) {
            state.SkipWithError("unexpected row count");
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_ReportCollectionSummaryFirstPage(benchmark::State& state) {
    runReport(state, "collection", {{"report_key", "collection.summary"}, {"_defer_audit", true}}, 50);
}
BENCHMARK(BM_ReportCollectionSummaryFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportCirculationOverdueItems(benchmark::State& state) {
    runReport(state, "circulation",
              {{"report_key", "circulation.overdue_items"}, {"date_preset", "all"}, {"_defer_audit", true}}, 50);
}
BENCHMARK(BM_ReportCirculationOverdueItems)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportExportReadsOneHundredThousandRows(benchmark::State& state) {
    runReport(state, "collection",
              {{"report_key", "collection.summary"},
               {"filters", {{"copy_status", "withdrawn"}}},
               {"_action", "csv"},
               {"_defer_audit", true}},
              100000);
}
BENCHMARK(BM_ReportExportReadsOneHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportListCollectionDefinitions(benchmark::State& state) {
    ReportStore fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            fixture.store->reporting().getLocalReportDefinitions(kReportTenant, kReportActor, "collection"));
    }
}
BENCHMARK(BM_ReportListCollectionDefinitions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
