// The report catalogue and the local report access checks. Goals: building the catalogue <= 5 ms;
// forModule("collection") <= 0.5 ms; the permission check plus the library scope of a staff member
// with 200 assigned libraries (of 1,000 in the organization) <= 2 ms; one run-log insert <= 2 ms,
// on a migrated, encrypted store.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "core/services/reporting_definition_catalog.h"

namespace {

using shelvora::ReportingDefinitionCatalog;

void BM_ReportCatalogBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReportingDefinitionCatalog::build());
}
BENCHMARK(BM_ReportCatalogBuild)->Unit(benchmark::kMillisecond);

void BM_ReportCatalogForCollection(benchmark::State& state) {
    ReportingDefinitionCatalog::definitions();
    for (auto _ : state) benchmark::DoNotOptimize(ReportingDefinitionCatalog::forModule("collection"));
}
BENCHMARK(BM_ReportCatalogForCollection)->Unit(benchmark::kMicrosecond);

struct ReportAccessStore {
    shelvora::testing::IsolatedDataFolder folder;
    std::unique_ptr<shelvora::SqliteDatabase> store;

    ReportAccessStore() {
        store = shelvora::bench::openBenchStore(folder.root() / "reporting.sqlite");
        store->withConnection([](shelvora::sqlite::Connection& db) {
            shelvora::sqlite::Transaction transaction(db);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                "INSERT INTO libraries (id, tenant_id, name) SELECT printf('lib-%04d', i), 'org-1', 'Library ' || i "
                "FROM n");
            db.execute("INSERT INTO users (uuid, name, role, is_system_admin) VALUES ('staff-1', 'Staff', 'staff', 0)");
            db.execute(
                "INSERT INTO staff_roles (id, tenant_id, name, permissions, is_active) VALUES ('role-1', 'org-1', "
                "'Branch', '[\"menu.circulation_reports.view\",\"circulation_reports.view\","
                "\"circulation_reports.export\"]', 1)");
            db.execute(
                "INSERT INTO staff_accounts (id, tenant_id, user_id, staff_role_id, status) VALUES ('acc-1', 'org-1', "
                "'staff-1', 'role-1', 'active')");
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO library_access (id, tenant_id, user_id, library_id) SELECT 'la-' || i, 'org-1', "
                "'staff-1', printf('lib-%04d', i * 5) FROM n");
            transaction.commit();
        });
    }
};

void BM_ReportPermissionAndLibraryScope(benchmark::State& state) {
    ReportAccessStore fixture;
    auto& reporting = fixture.store->reporting();
    for (auto _ : state) {
        fixture.store->withConnection([&](shelvora::sqlite::Connection& db) {
            reporting.assertLocalReportPermission(db, "org-1", "staff-1", "circulation", "export");
            auto libraries = reporting.allowedReportLibraries(db, "org-1", "staff-1", std::nullopt);
            if (libraries.size() != 200) state.SkipWithError("wrong library scope");
            benchmark::DoNotOptimize(libraries);
        });
    }
}
BENCHMARK(BM_ReportPermissionAndLibraryScope)->Unit(benchmark::kMillisecond);

void BM_ReportRunLogInsert(benchmark::State& state) {
    ReportAccessStore fixture;
    auto& reporting = fixture.store->reporting();
    shelvora::ReportRunEntry entry;
    entry.tenantId = "org-1";
    entry.userId = "staff-1";
    entry.module = "circulation";
    entry.reportKey = "circulation.current_loans";
    entry.action = "view";
    entry.configuration = {{"library_ids", {"lib-0005"}}, {"filters", {{"status", {"issued"}}}}, {"per_page", 50}};
    entry.durationMs = 12;
    entry.rowCount = 340;
    for (auto _ : state) reporting.recordLocalReportRun(entry);
}
BENCHMARK(BM_ReportRunLogInsert)->Unit(benchmark::kMillisecond);

}  // namespace
