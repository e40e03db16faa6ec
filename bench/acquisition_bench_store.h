#pragma once

// The acquisition documents the benchmarks share: one library with 100,000 documents (40,000
// requests, 40,000 orders, 20,000 bills), 300,000 lines, 2,000 vendors and 200 budgets, and the
// repository in local mode over them.
#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/config/app_config.h"
#include "features/acquisition_manager/data/acquisition_repository.h"
#include "support/app_config_fakes.h"

namespace shelvora::bench {

// The same documents for any organization (a tenant id without quotes).
inline void seedAcquisitions(sqlite::Connection& db, const std::string& tenant) {
    const std::string t = "'" + tenant + "'";
    db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', " + t + ", 'Main')");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
        "INSERT INTO acquisition_vendors (id, tenant_id, library_id, name, email, active, version, created_by, "
        "created_at, updated_at) SELECT printf('v-%04d', i), " + t + ", 'lib-1', 'Vendor ' || i, '', 1, 1, 'bench-admin', "
        "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
        "INSERT INTO acquisition_budgets (id, tenant_id, library_id, name, currency_code, period_start, period_end, "
        "allocated_minor, active, version, created_by, created_at, updated_at) SELECT printf('b-%03d', i), " + t + ", "
        "'lib-1', 'Budget ' || i, 'USD', '2026-01-01', '2026-12-31', 100000000, 1, 1, 'bench-admin', "
        "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n");
    const std::string columns =
        "id, tenant_id, library_id, kind, number, title, status, currency_code, total_minor, vendor_id, budget_id, "
        "source_request_id, order_id, document_date, version, created_by, created_at, updated_at";
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
        "INSERT INTO acquisition_documents (" + columns + ") SELECT printf('r-%05d', i), " + t + ", 'lib-1', 'request', "
        "printf('REQ-20260101-%08d', i), 'Request ' || i, 'ordered', 'USD', 4500, NULL, NULL, NULL, NULL, "
        "'2026-01-01', 1, 'bench-admin', printf('2026-01-01T00:%02d:%02d.000Z', (i / 60) % 60, i % 60), "
        "'2026-01-01T00:00:00.000Z' FROM n");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
        "INSERT INTO acquisition_documents (" + columns + ") SELECT printf('o-%05d', i), " + t + ", 'lib-1', 'order', "
        "printf('PO-20260101-%08d', i), 'Request ' || i, 'issued', 'USD', 4500, printf('v-%04d', i % 2000), "
        "printf('b-%03d', i % 200), printf('r-%05d', i), NULL, '2026-01-01', 1, 'bench-admin', "
        "printf('2026-02-%02dT%02d:%02d:00.000Z', 1 + i % 28, (i / 28) % 24, (i / 672) % 60), "
        "'2026-01-01T00:00:00.000Z' FROM n");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
        "INSERT INTO acquisition_documents (" + columns + ") SELECT printf('bill-%05d', i), " + t + ", 'lib-1', 'bill', "
        "printf('INV-%06d', i), printf('INV-%06d', i), 'draft', 'USD', 4600, printf('v-%04d', i % 2000), NULL, NULL, "
        "printf('o-%05d', i), '2026-03-01', 1, 'bench-admin', '2026-03-01T00:00:00.000Z', "
        "'2026-03-01T00:00:00.000Z' FROM n");
    // Three lines for each request and order made of one: 300,000 in all with the bills' share.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
        "INSERT INTO acquisition_lines (id, document_id, title, isbn, material_type_key, quantity, unit_amount_minor) "
        "SELECT printf('l-%06d', i), CASE WHEN i < 120000 THEN printf('r-%05d', i / 3) WHEN i < 240000 THEN "
        "printf('o-%05d', (i - 120000) / 3) ELSE printf('r-%05d', (i - 240000) / 3) END, 'Line ' || i, '', 'book', 1, "
        "1500 FROM n");
}

// The repository in local mode over the documents kept under the local organization, for a staff
// member holding every acquisition key, and the store call it makes for a page of orders.
struct AcquisitionRepositoryBench {
    BenchStoreCopy copy{pristineBenchStore(
        "acquisition_store_local_v1.sqlite", [](sqlite::Connection& db) { seedAcquisitions(db, "local-organization"); })};
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};

    AcquisitionRepositoryBench() {
        config.initialize();
        config.setActiveLibraryId(std::string("lib-1"));
        SessionUserUpdate user;
        user.userId = "bench-admin";
        user.role = "librarian";
        user.permissions = AcquisitionRepository::permissionKeys();
        user.libraryIds = {"lib-1"};
        config.setSessionUser(user);
    }
    AcquisitionRepository repository() {
        AcquisitionRepositoryBackends backends;
        backends.localDatabase = [this]() -> SqliteDatabase& { return *copy.store; };
        return AcquisitionRepository(config, std::move(backends));
    }
    // The query the repository sends for page 3 of 100 orders.
    static nlohmann::ordered_json pageQuery() {
        return nlohmann::ordered_json{{"tenant_id", "local-organization"}, {"library_id", "lib-1"},
                                      {"actor_id", "bench-admin"}, {"permissions", AcquisitionRepository::permissionKeys()},
                                      {"page", 3}, {"per_page", 100}, {"search", ""}, {"status", ""}};
    }
};

}  // namespace shelvora::bench
