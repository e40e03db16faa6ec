#pragma once

#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "member_search_fill.h"

// One library at full size, seeded with set-based inserts: 1M copies ("k<n>", barcodes
// "BC<7 digits>") of 50k titles ("h<n>"), 200k members ("m<n>", cards "C<7 digits>") with their
// sign-ins and search text, all in the library.
namespace shelvora::bench::startup {

inline constexpr const char* kTenant = "org-start";
inline constexpr const char* kLibrary = "LS";
inline constexpr int kTitles = 50000;
inline constexpr int kCopiesPerTitle = 20;
inline constexpr int kMembers = 200000;

inline void seedStartupLibrary(sqlite::Connection& db) {
    // The member columns the search text lives in, as the member store makes them on first use.
    members::ensureMemberTables(db);
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Start', 'x')", {kLibrary, kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT 'r' || i, 'r' || i, 'Title ' || i, 'x', 'x' FROM n",
        {kTitles});
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'h' || substr(id, 2), 'h' || substr(id, 2), ?1, ?2, id, 'book', 'x', 'x' "
        "FROM catalogs WHERE id LIKE 'r%'",
        {kTenant, kLibrary});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1 * ?2) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
        "status, copy_metadata_json, created_at, updated_at) "
        "SELECT 'k' || i, 'ku' || i, ?3, ?4, 'h' || (i / ?2 + 1), printf('ACC%07d', i), printf('BC%07d', i), "
        "'Available', '{}', '2026-01-01', '2026-01-01' FROM n",
        {kTitles, kCopiesPerTitle, kTenant, kLibrary});
    db.execute("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('open', ?, 'Open', 'open', "
               "'active')",
               {kTenant});
    // Sign-ins first, so that each member can name its own.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO users (uuid, name, email, phone, dialing_code, role, is_system_admin, global_prefs) "
        "SELECT 'u' || i, 'Member ' || i, 'member' || i || '@example.org', printf('20255%05d', i), '+1', 'member', 0, "
        "'{\"members.columns\":[\"name\",\"phone\"]}' FROM n",
        {kMembers});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, library_card_number, "
        "full_name, email, phone, dialing_code, status, created_at, updated_at) "
        "SELECT 'm' || i, ?2, i, 'type', 'open', printf('C%07d', i), "
        "CASE i % 8 WHEN 0 THEN 'Amina' WHEN 1 THEN 'Rahim' WHEN 2 THEN 'John' WHEN 3 THEN 'Karim' WHEN 4 THEN "
        "'Nadia' WHEN 5 THEN 'Omar' WHEN 6 THEN 'Sara' ELSE 'Tariq' END || ' Member ' || i, "
        "'member' || i || '@example.org', printf('20255%05d', i), '+1', 'active', "
        "printf('2025-%02d-%02dT10:00:00.000Z', i % 12 + 1, i % 28 + 1), 'x' FROM n",
        {kMembers, kTenant});
    db.execute(
        "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT id || '-ls', ?1, id, ?2 FROM members",
        {kTenant, kLibrary});
    members::backfillMissingMemberSearchIndex(db, kTenant);
    fillWholeMemberSearchFts(db, kTenant);
}

}  // namespace shelvora::bench::startup
