#pragma once

// The desk at library size: the set-based library of 1M copies and 200k members (the start-up
// fixture) with 200k returned and 20k open loans, 2,000 of them long overdue, and 50k unpaid
// fines.
#include "earlier_loans_seed.h"
#include "library_startup_fixture.h"

namespace shelvora::bench::desk_scale {

inline constexpr const char* kActor = "bench-desk-scale";
inline constexpr int kOpenLoans = 20000;
inline constexpr int kOverdueLoans = 2000;
inline constexpr int kUnpaidFines = 50000;

inline void seedDeskScaleStore(sqlite::Connection& db) {
    using namespace startup;
    seedStartupLibrary(db);
    db.execute("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, extend_due_date, "
               "created_at, updated_at) VALUES (?, '[]', 1, 'x', 'x')",
               {kTenant});
    db.execute("INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES ('g-open', 'open', 'c')");
    db.execute("INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, value_json) VALUES "
               "('r1', 'g-open', 'unlimited_borrowing', '{\"value\":true}'), "
               "('r2', 'g-open', 'fine_applicable', '{\"value\":true}'), "
               "('r3', 'g-open', 'late_fine_per_day', '{\"value\":\"1.50\"}')");
    seedEarlierLoans(db, {kTenant, kLibrary, kTitles, kCopiesPerTitle, kMembers, 200000 + kOpenLoans, kOpenLoans,
                          kOverdueLoans});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, invoice_date, "
        "due_date, currency_code, subtotal_minor, total_minor, balance_minor, status, source_type, description, "
        "created_by, updated_by, created_at, updated_at) "
        "SELECT 'inv' || i, ?2, ?3, printf('INV-%07d', i), 'm' || (i * 4 % ?4 + 1), 'Member', '2026-02-01', "
        "'2099-01-01', 'USD', 500, 500, 500, 'unpaid', 'circulation_fine', 'Overdue fine', 'x', 'x', "
        "'2026-02-01T00:00:00.000Z', '2026-02-01T00:00:00.000Z' FROM n",
        {kUnpaidFines, kTenant, kLibrary, kMembers});
}

}  // namespace shelvora::bench::desk_scale
