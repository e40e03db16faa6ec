#pragma once

#include <filesystem>
#include <string>

#include "bench_store.h"

// The kept store of the scheduled-reporting benchmarks: 1,000 schedules of 200 owners (owner-000
// is the signed-in one), 100,000 runs and 1,000,000 deliveries of the local organization (the
// repository's organization in local mode).
namespace shelvora::bench {

inline constexpr const char* kScheduledActor = "owner-000";

inline void seedSchedules(sqlite::Connection& db) {
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
        "INSERT INTO users (uuid, name, role, is_system_admin, email) "
        "SELECT printf('owner-%03d', i), 'Owner ' || i, 'admin', 0, printf('owner%03d@example.org', i) FROM n");
    db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
    // Ten recipients per schedule; the 25 "due-" schedules of the signed-in owner have 100.
    const std::string recipients10 =
        "(SELECT json_group_array(printf('owner-%03d', (s.i + 20 * m.k) % 200)) FROM "
        "(WITH RECURSIVE k(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM k WHERE k < 9) SELECT k FROM k) m)";
    const std::string columns =
        "id, tenant_id, owner_id, name, saved_view_id, saved_view_version, module, report_key, configuration_json, "
        "library_ids_json, recipient_ids_json, recurrence_json, period_policy_json, timezone, format, delivery, "
        "export_options_json, next_run_at, creation_key, created_at, updated_at";
    db.execute(
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 999) "
        "INSERT INTO scheduled_reports (" + columns + ") "
        "SELECT printf('s-%04d', i), 'local-organization', printf('owner-%03d', i % 200), 'Schedule ' || i, 'view', 1, 'circulation', "
        "'circulation.current_loans', '{}', '[\"lib-1\"]', " + recipients10 + ", "
        "'{\"frequency\":\"daily\",\"time\":\"09:00\"}', '{\"mode\":\"rolling\",\"preset\":\"yesterday\"}', 'UTC', "
        "'xlsx', 'download', '{}', '2027-01-01T09:00:00.000Z', 'key-' || i, '2026-01-01T00:00:00.000Z', "
        "'2026-01-01T00:00:00.000Z' FROM s");
    db.execute(
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 24) "
        "INSERT INTO scheduled_reports (" + columns + ") "
        "SELECT printf('due-%02d', i), 'local-organization', 'owner-000', 'Due ' || i, 'view', 1, 'circulation', "
        "'circulation.current_loans', '{}', '[\"lib-1\"]', "
        "(SELECT json_group_array(uuid) FROM (SELECT uuid FROM users WHERE uuid LIKE 'owner-%' ORDER BY uuid LIMIT 100)), "
        "'{\"frequency\":\"daily\",\"time\":\"09:00\"}', '{\"mode\":\"rolling\",\"preset\":\"yesterday\"}', 'UTC', "
        "'xlsx', 'download', '{}', NULL, 'due-key-' || i, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM s");
    db.execute("UPDATE scheduled_reports SET enabled = 0 WHERE id LIKE 'due-%'");
    db.execute(
        "WITH RECURSIVE r(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM r WHERE j < 99999) "
        "INSERT INTO scheduled_report_runs (id, tenant_id, schedule_id, scheduled_for, \"trigger\", snapshot_json, "
        "status, attempts, created_at, updated_at) "
        "SELECT printf('r-%06d', j), 'local-organization', printf('s-%04d', j % 1000), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || j || ' minutes'), 'scheduled', "
        "json_object('id', printf('s-%04d', j % 1000), 'tenant_id', 'local-organization', 'name', 'Schedule ' || (j % 1000), "
        "'owner_id', printf('owner-%03d', (j % 1000) % 200), 'module', 'circulation', "
        "'library_ids_json', '[\"lib-1\"]'), 'completed', 1, "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || j || ' minutes'), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || j || ' minutes') FROM r");
    db.execute(
        "WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 999999) "
        "INSERT INTO scheduled_report_deliveries (id, tenant_id, run_id, recipient_id, library_ids_json, status, "
        "email_status, artifact_path, filename, mime, format, size_bytes, sha256, row_count, generated_at, expires_at, "
        "created_at, updated_at) "
        "SELECT printf('d-%07d', k), 'local-organization', printf('r-%06d', k / 10), "
        "printf('owner-%03d', (((k / 10) % 1000) + 20 * (k % 10)) % 200), '[\"lib-1\"]', 'ready', 'not_requested', "
        "'/files/r-' || (k / 10) || '/report.xlsx', 'report.xlsx', 'application/xlsx', 'xlsx', 1000, "
        "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 10, "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || (k / 10) || ' minutes'), '2027-06-01T00:00:00.000Z', "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || (k / 10) || ' minutes'), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || (k / 10) || ' minutes') FROM d");
}

inline std::filesystem::path scheduledPristineStore() {
    return pristineBenchStore("scheduled_reporting_v2.sqlite", seedSchedules, kScheduledActor);
}

}  // namespace shelvora::bench
