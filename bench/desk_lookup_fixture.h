#pragma once

// The circulation desk's store at the size its goals name: one library of 600k copies (30k titles
// of 20 copies) and 100k members with card numbers, e-mail addresses and phone numbers, every
// member linked to the library. Members 1..10,000 each hold three open loans (the first copies of
// titles 1..30,000); 170k returned loans spread over copies 2..7 of every title. Built once and
// kept in the temporary folder ("shelvora-desk-lookup-v1.sqlite"); each run works on a copy.
#include <cstdio>
#include <string>

#include "bench_store.h"

namespace shelvora::bench::desk {

inline constexpr const char* kTenant = "org-desk";
inline constexpr const char* kLibrary = "LD";
inline constexpr const char* kActor = "bench-desk";
inline constexpr int kTitles = 30000;
inline constexpr int kCopiesPerTitle = 20;
inline constexpr int kMembers = 100000;
inline constexpr int kMembersWithLoans = 10000;

inline void seedDeskLookupStore(sqlite::Connection& db) {
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Desk Bench', 'x')",
               {kLibrary, kTenant});
    db.execute("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, extend_due_date, "
               "created_at, updated_at) VALUES (?, '[5]', 1, 'x', 'x')",
               {kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT 'dr' || i, 'dr' || i, 'Desk Title ' || i, 'x', 'x' FROM n",
        {kTitles});
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'dh' || substr(id, 3), 'dh' || substr(id, 3), ?1, ?2, id, 'book', 'x', 'x' "
        "FROM catalogs WHERE id LIKE 'dr%'",
        {kTenant, kLibrary});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1 * ?2) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
        "shelf_location, status, copy_metadata_json, created_at, updated_at) "
        "SELECT 'dk' || i, 'dku' || i, ?3, ?4, 'dh' || (i / ?2 + 1), printf('DACC%07d', i), printf('DBC%07d', i), "
        "'Stack ' || (i % 40), 'Available', '{}', '2026-01-01', '2026-01-01' FROM n",
        {kTitles, kCopiesPerTitle, kTenant, kLibrary});
    db.execute("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('desk-open', ?, 'Open', "
               "'open', 'active')",
               {kTenant});
    db.execute("INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES ('dg-open', 'desk-open', "
               "'c')");
    db.execute("INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, value_json) VALUES "
               "('dr1', 'dg-open', 'unlimited_borrowing', '{\"value\":true}'), "
               "('dr2', 'dg-open', 'fine_applicable', '{\"value\":true}'), "
               "('dr3', 'dg-open', 'late_fine_per_day', '{\"value\":\"1.50\"}')");
    db.execute("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('desk-type', ?, 'Reader', 'RD')", {kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, library_card_number, "
        "full_name, email, phone, status, joined_at, membership_start_date, membership_expiry_date, created_at, "
        "updated_at) SELECT 'dm' || i, ?2, 'du' || i, 'desk-type', 'desk-open', printf('CARD%06d', i), "
        "'Reader ' || i, 'reader' || i || '@example.org', printf('01711%06d', i), 'active', '2026-01-01', "
        "'2026-01-01', '2099-12-31', 'x', 'x' FROM n",
        {kMembers, kTenant});
    db.execute(
        "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'dml-' || rowid, tenant_id, id, ? "
        "FROM members WHERE tenant_id = ?",
        {kLibrary, kTenant});
    // Open loan i lends the first copy of title i + 1 to member (i % 10,000) + 1; the returned
    // loans lend copies 2..7 of each title to members spread over all 100k.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 200000) "
        "INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
        "copy_uuid, library_catalog_id, member_id, transaction_type, status, active_copy_lookup_key, opened_at, due_at, "
        "closed_at, created_at, updated_at) "
        "SELECT 'dt' || i, 'dt' || i, ?1, ?2, 'dk' || c, 'dku' || c, 'dh' || (c / ?3 + 1), "
        "'dm' || (CASE WHEN i < ?4 THEN i % ?5 ELSE i % ?6 END + 1), 'issue', "
        "CASE WHEN i < ?4 THEN 'issued' ELSE 'returned' END, CASE WHEN i < ?4 THEN ?1 || ':' || ?2 || ':dk' || c END, "
        "'2026-12-01T00:00:00.000Z', '2026-12-15T00:00:00.000Z', "
        "CASE WHEN i < ?4 THEN NULL ELSE '2026-12-10T00:00:00.000Z' END, 'x', 'x' "
        "FROM (SELECT i, CASE WHEN i < ?4 THEN i * ?3 ELSE ((i - ?4) % ?4) * ?3 + 1 + (i - ?4) / ?4 END AS c FROM n)",
        {kTenant, kLibrary, kCopiesPerTitle, kTitles, kMembersWithLoans, kMembers});
    db.execute("UPDATE copies SET status = 'Issued' WHERE id IN (SELECT copy_id FROM circulation_transactions WHERE "
               "tenant_id = ? AND closed_at IS NULL)",
               {kTenant});
}

// The kept store.
inline std::filesystem::path deskLookupStore() {
    return pristineBenchStore("shelvora-desk-lookup-v1.sqlite", seedDeskLookupStore, kActor);
}

// Member n's card number (1-based), as the seed writes it.
inline std::string cardNumber(int member) {
    char text[16];
    std::snprintf(text, sizeof text, "CARD%06d", member);
    return text;
}

// The barcode of copy `index` (0-based), as the seed writes it.
inline std::string copyBarcode(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "DBC%07d", index);
    return text;
}

// An available copy (never lent by the seed): one of copies 9..20 of title k % 30,000 + 1, so
// consecutive k name different titles, as a pile of books at the desk does. k < 360,000.
inline int availableCopy(int k) { return (k % kTitles) * kCopiesPerTitle + 8 + (k / kTitles) % 12; }

}  // namespace shelvora::bench::desk
