#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_store.h"
#include "holdings_fixture.h"

// The kept store of the local report benchmarks: one large library of 250k titles with 1M copies,
// 200k members and 2M loans, all in library L1 of the local organization.
// SHELVORA_REPORT_BENCH_SCALE=N divides every count by N (a smaller store where the disk or the
// time to seed is short); the goals hold for the full store.
namespace shelvora::bench {

inline constexpr const char* kReportTenant = "local-organization";
inline constexpr const char* kReportActor = "report-admin";

inline long long reportBenchScale() {
    const char* text = std::getenv("SHELVORA_REPORT_BENCH_SCALE");
    const long long scale = text ? std::atoll(text) : 1;
    return scale >= 1 ? scale : 1;
}

// `withLoans` false leaves the loans out (a store of about half the size, for the benchmarks that
// read the collection and members only).
inline std::filesystem::path reportPristineStore(bool withLoans = true) {
    const long long scale = reportBenchScale();
    const std::string name = withLoans ? "shelvora-report-runner-v2" : "shelvora-report-collection-v1";
    return pristineBenchStore(
        scale == 1 ? name + ".sqlite" : name + "-scale-" + std::to_string(scale) + ".sqlite",
        [scale, withLoans](sqlite::Connection& db) {
            const std::string copies = std::to_string(1000000 / scale);
            const std::string titles = std::to_string(250000 / scale);
            const std::string members = std::to_string(200000 / scale);
            const std::string loans = std::to_string(2000000 / scale);
            const std::string closedLoans = std::to_string(2000000 / scale - 20000 / scale);
            seedHoldings(db, 250000 / scale, 1000000 / scale);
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
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + members + ") "
                "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
                "full_name, status, membership_expiry_date, joined_at, created_at, updated_at) SELECT 'm-' || i, ?, "
                "'u-' || i, 'C' || i, 'mt', 'mp', 'Member ' || i, 'active', date(1735689600 + (i % 900) * 86400, "
                "'unixepoch'), '2025-01-01T00:00:00.000Z', 'x', 'x' FROM n",
                {kReportTenant});
            db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml-' || rowid, "
                       "tenant_id, id, 'L1' FROM members");
            if (!withLoans) return;
            // Two million loans over two years; the newest 20,000 open (each holding its copy's key, as an
            // issue writes it), half of them past due.
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + loans + ") INSERT INTO "
                "circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
                "transaction_type, status, active_copy_lookup_key, opened_at, due_at, closed_at, created_at, updated_at) "
                "SELECT 'tx-' || i, ?1, "
                "'L1', 'cp-' || (i % " + copies + " + 1), 'lc-cat-' || ((i % " + copies + " + 1) % " + titles +
                " + 1), 'm-' || (i % " + members + " + 1), "
                "'issue', CASE WHEN i > " + closedLoans + " THEN 'issued' ELSE 'returned' END, CASE WHEN i > " +
                closedLoans + " THEN ?1 || ':L1:cp-' || (i % " + copies + " + 1) END, "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 30, 'unixepoch'), "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 30 + 1209600 - (CASE WHEN i % 2 = 0 THEN "
                "2000000 ELSE 0 END), 'unixepoch'), CASE WHEN i > " + closedLoans + " THEN NULL ELSE "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 30 + 600000, 'unixepoch') END, 'x', 'x' FROM n",
                {kReportTenant});
        },
        kReportActor);
}

// The collection store with one copy in twenty moved to a second library, L2, and analysed: a
// summary of L1 alone then finds its copies through an index searched by the library.
inline std::filesystem::path reportTwoLibraryStore() {
    const long long scale = reportBenchScale();
    const std::string name = "shelvora-report-two-libraries-v1";
    const auto file = std::filesystem::temp_directory_path() /
                      (scale == 1 ? name + ".sqlite" : name + "-scale-" + std::to_string(scale) + ".sqlite");
    if (std::filesystem::exists(file)) return file;
    const auto building = buildingPathFor(file);
    std::filesystem::remove(building);
    std::filesystem::copy_file(reportPristineStore(false), building);
    {
        auto store = openBenchStore(building, kReportActor);
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('L2', ?, 'Branch Library')", {kReportTenant});
            db.execute("UPDATE copies SET library_id = 'L2' WHERE rowid % 20 = 0");
        });
        store->close();
    }
    std::filesystem::rename(building, file);
    return file;
}

}  // namespace shelvora::bench
