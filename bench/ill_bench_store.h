#pragma once

// The interlibrary-loan store at library scale that the benchmarks share: one library with 100k
// requests (half of each direction, two fifths of them out on loan), 300k shipments, 100k
// renewals, 100k fees, 300k history events (three per request, each with the record before and
// after as the store writes them) and 500 active partners.
#include <filesystem>

#include "bench_store.h"
#include "core/database/sqlite/migrations/interlibrary_loans_step.h"

namespace shelvora::bench {

constexpr const char* kIllBenchTenant = "local-organization";

inline std::filesystem::path pristineIllStore() {
    return bench::pristineBenchStore("shelvora-interlibrary-loans-v5.sqlite", [](sqlite::Connection& db) {
        migrations::ensureInterlibraryLoanTables(db);
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('L1', ?, 'Main')", {kIllBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO ill_partners (id, tenant_id, library_id, name, code, created_by, updated_by, created_at, updated_at) "
            "SELECT 'p-' || i, ?, 'L1', 'Partner ' || i, 'P' || i, 'a', 'a', 'x', 'x' FROM n",
            {kIllBenchTenant});
        // Creation times spread over 2025. Every request past approval has its due date (completed
        // ones keep theirs); a fifth of them are out on loan and every tenth has none yet.
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO ill_requests (id, tenant_id, library_id, request_number, direction, partner_id, item_title, "
            "status, due_date, created_by, updated_by, created_at, updated_at) "
            "SELECT 'r-' || printf('%06d', i), ?, 'L1', 'ILL-' || CASE i % 2 WHEN 0 THEN 'B' ELSE 'L' END || '-' || "
            "(1735689600000 + i * 300000), CASE i % 2 WHEN 0 THEN 'borrowing' ELSE 'lending' END, 'p-' || (i % 500 + 1), "
            "'Title ' || i, CASE WHEN i % 5 = 0 THEN 'issued_to_member' WHEN i % 5 = 1 THEN 'received' ELSE 'completed' END, "
            "CASE WHEN i % 10 <> 9 THEN date('2025-01-01', '+' || (i % 700) || ' days') END, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 300, 'unixepoch'), 'x' FROM n",
            {kIllBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "INSERT INTO ill_shipments (id, tenant_id, library_id, request_id, shipment_type, direction, status, "
            "tracking_number, created_by, updated_by, created_at, updated_at) "
            "SELECT 's-' || i, ?, 'L1', 'r-' || printf('%06d', i % 100000 + 1), 'outbound', 'out', "
            "CASE i % 3 WHEN 0 THEN 'delivered' WHEN 1 THEN 'shipped' ELSE 'pending' END, 'TR' || i, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 100, 'unixepoch'), 'x' FROM n",
            {kIllBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO ill_renewals (id, tenant_id, library_id, request_id, requested_due_date, status, created_by, "
            "updated_by, created_at, updated_at) "
            "SELECT 'rn-' || i, ?, 'L1', 'r-' || printf('%06d', i), '2026-03-01', "
            "CASE WHEN i % 10 = 0 THEN 'requested' ELSE 'approved' END, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 300, 'unixepoch'), 'x' FROM n",
            {kIllBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO ill_fees (id, tenant_id, library_id, request_id, fee_type, amount_minor, currency_code, status, "
            "created_by, updated_by, created_at, updated_at) "
            "SELECT 'f-' || i, ?, 'L1', 'r-' || printf('%06d', i), 'lending', 500, 'USD', "
            "CASE WHEN i % 2 = 0 THEN 'paid' ELSE 'unpaid' END, 'a', 'a', "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 300, 'unixepoch'), 'x' FROM n",
            {kIllBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
            "INSERT INTO ill_events (tenant_id, library_id, request_id, entity_type, entity_id, action, actor_id, "
            "previous_json, current_json, notes, created_at) "
            "SELECT ?, 'L1', 'r-' || printf('%06d', i / 3 + 1), 'borrowing', 'r-' || printf('%06d', i / 3 + 1), "
            "CASE i % 3 WHEN 0 THEN 'create' WHEN 1 THEN 'submit' ELSE 'approve' END, 'a', "
            "CASE WHEN i % 3 = 0 THEN NULL ELSE json_object('id', 'r-' || printf('%06d', i / 3 + 1), 'status', "
            "'draft', 'item_title', 'Title ' || (i / 3 + 1), 'partner_id', 'p-' || (i % 500 + 1), 'version', i % 3) END, "
            "json_object('id', 'r-' || printf('%06d', i / 3 + 1), 'status', CASE i % 3 WHEN 0 THEN 'draft' WHEN 1 "
            "THEN 'submitted' ELSE 'approved' END, 'item_title', 'Title ' || (i / 3 + 1), 'partner_id', 'p-' || "
            "(i % 500 + 1), 'version', i % 3 + 1), CASE WHEN i % 7 = 0 THEN 'Checked by the desk' END, "
            "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 100, 'unixepoch') FROM n",
            {kIllBenchTenant});
    });
}

}  // namespace shelvora::bench
