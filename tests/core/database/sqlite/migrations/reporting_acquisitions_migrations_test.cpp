#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/migrations/acquisitions_step.h"
#include "core/database/sqlite/migrations/interlibrary_loans_step.h"
#include "core/database/sqlite/migrations/scheduled_reports_step.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;

constexpr const char* kReporting = "2026_08_11_000002_modular_reporting";
constexpr const char* kAcquisitions = "2026_09_05_000020_acquisitions";
constexpr const char* kScheduledReports = "2026_09_05_000021_scheduled_reports";
constexpr const char* kInterlibraryLoans = "2026_09_06_000001_interlibrary_loans";

// Expands "a, b TEXT NN; c INTEGER" (names sharing one declaration) into columnsOf's form.
std::string expandColumns(const std::string& compact) {
    std::string text;
    std::size_t start = 0;
    while (start < compact.size()) {
        auto end = compact.find("; ", start);
        if (end == std::string::npos) end = compact.size();
        const auto group = compact.substr(start, end - start);
        const auto lastComma = group.rfind(", ");
        const auto split = group.find(' ', lastComma == std::string::npos ? 0 : lastComma + 2);
        const auto declaration = group.substr(split);
        std::size_t nameStart = 0;
        const auto names = group.substr(0, split);
        while (nameStart <= names.size()) {
            auto nameEnd = names.find(", ", nameStart);
            if (nameEnd == std::string::npos) nameEnd = names.size();
            if (!text.empty()) text += " | ";
            text += names.substr(nameStart, nameEnd - nameStart) + declaration;
            nameStart = nameEnd + 2;
        }
        start = end + 2;
    }
    return text;
}

const std::vector<std::pair<std::string, std::string>> kTables = {
    {"report_saved_views",
     "id TEXT PK; tenant_id TEXT NN; library_id TEXT; user_id, module, report_key, name, configuration_json TEXT NN; "
     "version INTEGER NN DEFAULT 1; created_at, updated_at TEXT NN"},
    {"report_user_preferences",
     "id TEXT PK; tenant_id, user_id, report_key TEXT NN; is_favorite INTEGER NN DEFAULT 0; last_used_at TEXT; "
     "usage_count INTEGER NN DEFAULT 0; preferred_configuration_json TEXT; created_at, updated_at TEXT NN"},
    {"report_runs",
     "id TEXT PK; tenant_id TEXT NN; library_id TEXT; user_id, module, report_key, action, configuration_json TEXT NN; "
     "row_count, duration_ms INTEGER NN DEFAULT 0; outcome TEXT NN DEFAULT 'succeeded'; "
     "generated_at, created_at, updated_at TEXT NN"},
    {"acquisition_settings",
     "tenant_id, library_id TEXT PK NN; allow_self_approval INTEGER NN DEFAULT 0; "
     "budget_policy TEXT NN DEFAULT 'hard'; version INTEGER NN DEFAULT 1; created_at, updated_at TEXT"},
    {"acquisition_vendors",
     "id TEXT PK; tenant_id, library_id, name TEXT NN; email, phone, address, notes TEXT; "
     "active, version INTEGER NN DEFAULT 1; created_by, created_at, updated_at TEXT NN"},
    {"acquisition_budgets",
     "id TEXT PK; tenant_id, library_id, name, currency_code, period_start, period_end TEXT NN; "
     "allocated_minor INTEGER NN; committed_minor, received_minor INTEGER NN DEFAULT 0; "
     "active, version INTEGER NN DEFAULT 1; created_by, created_at, updated_at TEXT NN"},
    {"acquisition_documents",
     "id TEXT PK; tenant_id, library_id, kind, number, title, status, currency_code TEXT NN; total_minor INTEGER NN; "
     "vendor_id, budget_id, source_request_id, order_id, expense_id, document_date, due_date, notes, "
     "vendor_snapshot_json TEXT; version INTEGER NN DEFAULT 1; created_by, created_at, updated_at TEXT NN"},
    {"acquisition_lines",
     "id TEXT PK; document_id, title TEXT NN; isbn TEXT; material_type_key TEXT NN; "
     "quantity, unit_amount_minor INTEGER NN; received_quantity INTEGER NN DEFAULT 0"},
    {"acquisition_receipts",
     "id TEXT PK; tenant_id, library_id, order_id, received_date TEXT NN; reference, notes TEXT; "
     "version INTEGER NN DEFAULT 1; created_by, created_at, updated_at TEXT NN"},
    {"acquisition_receipt_lines",
     "id TEXT PK; receipt_id, order_line_id, title TEXT NN; accepted_quantity, rejected_quantity INTEGER NN; "
     "handed_off_quantity INTEGER NN DEFAULT 0; unit_amount_minor INTEGER NN"},
    {"acquisition_handoffs",
     "id TEXT PK; tenant_id, library_id, receipt_line_id, library_catalog_id TEXT NN; quantity INTEGER NN; "
     "created_by, created_at TEXT NN"},
    {"acquisition_events",
     "id INTEGER PK; tenant_id, library_id, entity_type, entity_id, action, actor_id TEXT NN; "
     "reason, snapshot_json TEXT; created_at TEXT NN"},
    {"acquisition_operations",
     "id TEXT PK; tenant_id, library_id, actor_id, idempotency_key, payload_hash, response_json, created_at TEXT NN"},
    {"scheduled_reports",
     "id TEXT PK; tenant_id, owner_id, name, saved_view_id TEXT NN; saved_view_version INTEGER NN; "
     "module, report_key, configuration_json, library_ids_json, recipient_ids_json, recurrence_json, "
     "period_policy_json, timezone, format, delivery TEXT NN; locale TEXT NN DEFAULT 'en'; export_options_json TEXT; "
     "retention_days INTEGER NN DEFAULT 30; enabled INTEGER NN DEFAULT 1; next_run_at TEXT; "
     "version INTEGER NN DEFAULT 1; creation_key TEXT NN; last_run_at, last_status TEXT; created_at, updated_at TEXT NN"},
    {"scheduled_report_runs",
     "id TEXT PK; tenant_id, schedule_id TEXT NN; scheduled_for TEXT; trigger TEXT NN; request_key TEXT; "
     "snapshot_json, status TEXT NN; attempts, missed_windows INTEGER NN DEFAULT 0; "
     "lease_until, started_at, completed_at, error_code TEXT; created_at, updated_at TEXT NN"},
    {"scheduled_report_deliveries",
     "id TEXT PK; tenant_id, run_id, recipient_id, library_ids_json, status, email_status TEXT NN; "
     "artifact_path, filename, mime TEXT; format TEXT NN; size_bytes INTEGER; sha256 TEXT; row_count INTEGER; "
     "generated_at, expires_at, error_code, email_claimed_at, email_sent_at TEXT; created_at, updated_at TEXT NN"},
    {"scheduled_report_events",
     "id TEXT PK; tenant_id, schedule_id TEXT NN; run_id, delivery_id, actor_id TEXT; action TEXT NN; "
     "error_code TEXT; created_at TEXT NN"},
    {"ill_settings",
     "tenant_id, library_id TEXT PK NN; enabled INTEGER NN DEFAULT 1; request_validity_days INTEGER NN DEFAULT 30; "
     "default_due_days INTEGER NN DEFAULT 21; allow_renewals, maximum_renewals, renewal_approval_required INTEGER NN "
     "DEFAULT 1; default_borrowing_fee_minor, default_lending_fee_minor, default_shipping_fee_minor INTEGER NN "
     "DEFAULT 0; currency_code TEXT NN DEFAULT 'USD'; default_carrier TEXT; tracking_number_required INTEGER NN "
     "DEFAULT 0; notification_events_json TEXT; version INTEGER NN DEFAULT 1; created_at, updated_at TEXT"},
    {"ill_partners",
     "id TEXT PK; tenant_id, library_id, name, code TEXT NN; contact_person, email, phone, address, website, notes "
     "TEXT; active, version INTEGER NN DEFAULT 1; created_by, updated_by, created_at, updated_at TEXT NN"},
    {"ill_requests",
     "id TEXT PK; tenant_id, library_id, request_number, direction, partner_id TEXT NN; "
     "catalog_id, copy_id, member_id, circulation_transaction_id TEXT; item_title TEXT NN; item_identifier TEXT; "
     "quantity INTEGER NN DEFAULT 1; required_by, due_date TEXT; priority TEXT NN DEFAULT 'normal'; "
     "status TEXT NN DEFAULT 'draft'; renewal_count INTEGER NN DEFAULT 0; "
     "lending_conditions, notes, completed_at, cancelled_at TEXT; version INTEGER NN DEFAULT 1; "
     "created_by, updated_by, created_at, updated_at TEXT NN"},
    {"ill_shipments",
     "id TEXT PK; tenant_id, library_id, request_id, shipment_type, direction TEXT NN; "
     "status TEXT NN DEFAULT 'pending'; carrier, tracking_number, shipment_date, expected_arrival_date, "
     "actual_arrival_date, notes TEXT; version INTEGER NN DEFAULT 1; created_by, updated_by, created_at, updated_at "
     "TEXT NN"},
    {"ill_renewals",
     "id TEXT PK; tenant_id, library_id, request_id, requested_due_date TEXT NN; approved_due_date TEXT; "
     "status TEXT NN DEFAULT 'requested'; reason, decided_by, decided_at TEXT; version INTEGER NN DEFAULT 1; "
     "created_by, updated_by, created_at, updated_at TEXT NN"},
    {"ill_fees",
     "id TEXT PK; tenant_id, library_id, request_id, fee_type TEXT NN; amount_minor INTEGER NN; "
     "currency_code TEXT NN; status TEXT NN DEFAULT 'unpaid'; payment_reference, account_record_id, paid_date, "
     "notes TEXT; version INTEGER NN DEFAULT 1; created_by, updated_by, created_at, updated_at TEXT NN"},
    {"ill_events",
     "id INTEGER PK; tenant_id, library_id TEXT NN; request_id TEXT; entity_type, entity_id, action, actor_id TEXT "
     "NN; previous_json, current_json, notes TEXT; created_at TEXT NN"},
    {"ill_operations",
     "id TEXT PK; tenant_id, library_id, actor_id, idempotency_key, payload_hash, response_json, created_at TEXT NN"},
};

const std::vector<std::pair<std::string, std::string>> kIndexes = {
    {"report_saved_view_user_module", "report_saved_views(tenant_id, user_id, module, updated_at DESC)"},
    {"report_saved_view_scope_report", "report_saved_views(tenant_id, library_id, report_key)"},
    {"report_saved_view_user_name", "UNIQUE report_saved_views(tenant_id, user_id, report_key, name)"},
    {"report_preference_user_report", "UNIQUE report_user_preferences(tenant_id, user_id, report_key)"},
    {"report_preference_discovery", "report_user_preferences(tenant_id, user_id, is_favorite, last_used_at DESC)"},
    {"report_run_scope_time", "report_runs(tenant_id, library_id, generated_at DESC)"},
    {"report_run_user_report", "report_runs(tenant_id, user_id, report_key, generated_at DESC)"},
    {"acquisition_vendor_name", "acquisition_vendors(tenant_id, library_id, name, id)"},
    {"acquisition_vendor_created", "acquisition_vendors(tenant_id, library_id, created_at, id)"},
    {"acquisition_budget_period",
     "acquisition_budgets(tenant_id, library_id, currency_code, period_start, period_end, id)"},
    {"acquisition_document_scope", "acquisition_documents(tenant_id, library_id, kind, status, id)"},
    {"acquisition_document_title", "acquisition_documents(tenant_id, library_id, kind, title, id)"},
    {"acquisition_document_created", "acquisition_documents(tenant_id, library_id, kind, created_at, id)"},
    {"acquisition_line_document", "acquisition_lines(document_id, id)"},
    {"acquisition_receipt_scope", "acquisition_receipts(tenant_id, library_id, order_id, id)"},
    {"acquisition_receipt_created", "acquisition_receipts(tenant_id, library_id, created_at, id)"},
    {"acquisition_handoff_line", "acquisition_handoffs(receipt_line_id, id)"},
    {"acquisition_event_scope", "acquisition_events(tenant_id, library_id, entity_type, entity_id, id)"},
    {"acquisition_event_created", "acquisition_events(tenant_id, library_id, created_at, id)"},
    {"scheduled_reports_due", "scheduled_reports(enabled, next_run_at)"},
    {"scheduled_reports_owner", "scheduled_reports(tenant_id, owner_id, updated_at)"},
    {"scheduled_runs_scope", "scheduled_report_runs(tenant_id, schedule_id, created_at)"},
    {"scheduled_runs_status", "scheduled_report_runs(status, created_at)"},
    {"scheduled_deliveries_recipient", "scheduled_report_deliveries(tenant_id, recipient_id, created_at)"},
    {"scheduled_deliveries_expiry", "scheduled_report_deliveries(status, expires_at)"},
    {"scheduled_events_scope", "scheduled_report_events(tenant_id, schedule_id, created_at)"},
    {"ill_partner_search", "ill_partners(tenant_id, library_id, active, name, id)"},
    {"ill_request_worklist", "ill_requests(tenant_id, library_id, direction, status, created_at, id)"},
    {"ill_request_due", "ill_requests(tenant_id, library_id, due_date, status, id)"},
    {"ill_shipment_worklist", "ill_shipments(tenant_id, library_id, status, expected_arrival_date, id)"},
    {"ill_renewal_worklist", "ill_renewals(tenant_id, library_id, status, created_at, id)"},
    {"ill_fee_worklist", "ill_fees(tenant_id, library_id, status, created_at, id)"},
    {"ill_event_request", "ill_events(tenant_id, library_id, request_id, id)"},
    {"ill_event_scope", "ill_events(tenant_id, library_id, id)"},
};

TEST(ReportingAcquisitionsMigrations, AreRegisteredWithTheirIdsAndDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kReporting, "Add user-scoped reporting preferences, saved views, and run metadata"},
        {kAcquisitions, "Scoped procurement documents, budgets, receiving and catalog handoffs"},
        {kScheduledReports, "Private scheduled report snapshots, occurrences and deliveries"},
        {kInterlibraryLoans, "Interlibrary loan requests, partners, shipments, renewals, fees and history"},
    };
    for (const auto& [id, description] : expected) {
        EXPECT_EQ(registered(id)->description(), description) << id;
    }
}

TEST(ReportingAcquisitionsMigrations, NewDatabaseGetsEveryTableAndIndex) {
    auto db = migratedThrough(kInterlibraryLoans);
    for (const auto& [table, columns] : kTables) {
        EXPECT_EQ(columnsOf(db, table), expandColumns(columns)) << table;
    }
    for (const auto& [index, shape] : kIndexes) {
        EXPECT_EQ(indexOf(db, index), shape) << index;
    }
}

// The stores run these steps again on each newly opened database, outside any transaction: a
// second run must change nothing and keep the rows an earlier run (or an earlier build) left.
TEST(ReportingAcquisitionsMigrations, StoreStepsRerunWithoutATransactionChangeNothing) {
    auto db = migratedThrough(kInterlibraryLoans);
    ASSERT_TRUE(tryInsert(db, "acquisition_vendors", {{"name", "Old Vendor"}}));
    ASSERT_TRUE(tryInsert(db, "scheduled_reports", {{"name", "Weekly"}}));
    ASSERT_TRUE(tryInsert(db, "ill_partners", {{"code", "P1"}}));
    const auto before = schemaSnapshot(db);

    ASSERT_FALSE(db.inTransaction());
    ensureAcquisitionTables(db);
    ensureScheduledReportTables(db);
    ensureInterlibraryLoanTables(db);

    EXPECT_EQ(schemaSnapshot(db), before);
    EXPECT_EQ(db.queryValue("SELECT name FROM acquisition_vendors")->toJson(), "Old Vendor");
    EXPECT_EQ(db.queryValue("SELECT name FROM scheduled_reports")->toJson(), "Weekly");
    EXPECT_EQ(db.queryValue("SELECT code FROM ill_partners")->toJson(), "P1");
}

TEST(ReportingAcquisitionsMigrations, StoreStepsCreateTheirTablesOnAnOlderDatabase) {
    // A database of an older build that never ran these migrations, opened by the stores directly.
    auto db = baseline();
    ensureAcquisitionTables(db);
    ensureScheduledReportTables(db);
    ensureInterlibraryLoanTables(db);
    for (const auto& [table, columns] : kTables) {
        if (table.rfind("report_", 0) == 0) continue;
        EXPECT_EQ(columnsOf(db, table), expandColumns(columns)) << table;
    }
}

TEST(ReportingAcquisitionsMigrations, UniqueConstraintsTreatNullsAsDistinct) {
    const std::vector<ConstraintCase> cases = {
        {"documents without vendor", "acquisition_documents",
         {{"kind", "order"}, {"number", "PO-1"}, {"vendor_id", nullptr}},
         {{"kind", "order"}, {"number", "PO-1"}, {"vendor_id", nullptr}}, true},
        {"documents of one vendor", "acquisition_documents",
         {{"kind", "order"}, {"number", "PO-2"}, {"vendor_id", "v1"}},
         {{"kind", "order"}, {"number", "PO-2"}, {"vendor_id", "v1"}}, false},
        {"documents of two kinds", "acquisition_documents",
         {{"kind", "order"}, {"number", "PO-3"}, {"vendor_id", "v1"}},
         {{"kind", "invoice"}, {"number", "PO-3"}, {"vendor_id", "v1"}}, true},
        {"shared source request", "acquisition_documents",
         {{"number", "A"}, {"source_request_id", "req-1"}}, {{"number", "B"}, {"source_request_id", "req-1"}}, false},
        {"shared expense", "acquisition_documents",
         {{"number", "C"}, {"expense_id", "exp-1"}}, {{"number", "D"}, {"expense_id", "exp-1"}}, false},
        {"receipt line twice", "acquisition_receipt_lines",
         {{"receipt_id", "r1"}, {"order_line_id", "l1"}}, {{"receipt_id", "r1"}, {"order_line_id", "l1"}}, false},
        {"acquisition settings twice", "acquisition_settings",
         {{"tenant_id", "t1"}, {"library_id", "lib1"}}, {{"tenant_id", "t1"}, {"library_id", "lib1"}}, false},
        {"acquisition replay key", "acquisition_operations",
         {{"idempotency_key", "k1"}}, {{"idempotency_key", "k1"}}, false},
        {"runs not tied to a slot", "scheduled_report_runs",
         {{"schedule_id", "s1"}, {"scheduled_for", nullptr}, {"request_key", "a"}},
         {{"schedule_id", "s1"}, {"scheduled_for", nullptr}, {"request_key", "b"}}, true},
        {"runs without request key", "scheduled_report_runs",
         {{"schedule_id", "s2"}, {"scheduled_for", "2026-01-01"}, {"request_key", nullptr}},
         {{"schedule_id", "s2"}, {"scheduled_for", "2026-01-02"}, {"request_key", nullptr}}, true},
        {"second run for one slot", "scheduled_report_runs",
         {{"schedule_id", "s3"}, {"scheduled_for", "2026-01-01"}},
         {{"schedule_id", "s3"}, {"scheduled_for", "2026-01-01"}}, false},
        {"second run for one request", "scheduled_report_runs",
         {{"schedule_id", "s4"}, {"request_key", "manual-1"}}, {{"schedule_id", "s4"}, {"request_key", "manual-1"}},
         false},
        {"schedule created twice", "scheduled_reports",
         {{"owner_id", "u1"}, {"creation_key", "c1"}}, {{"owner_id", "u1"}, {"creation_key", "c1"}}, false},
        {"delivery twice to one recipient", "scheduled_report_deliveries",
         {{"run_id", "run1"}, {"recipient_id", "u1"}}, {{"run_id", "run1"}, {"recipient_id", "u1"}}, false},
        {"delivery to a second recipient", "scheduled_report_deliveries",
         {{"run_id", "run2"}, {"recipient_id", "u1"}}, {{"run_id", "run2"}, {"recipient_id", "u2"}}, true},
        {"loan settings twice", "ill_settings",
         {{"tenant_id", "t1"}, {"library_id", "lib1"}}, {{"tenant_id", "t1"}, {"library_id", "lib1"}}, false},
        {"loan settings of another library", "ill_settings",
         {{"tenant_id", "t1"}, {"library_id", "lib1"}}, {{"tenant_id", "t1"}, {"library_id", "lib2"}}, true},
        {"partner code twice", "ill_partners", {{"code", "P"}}, {{"code", "P"}}, false},
        {"request number twice", "ill_requests", {{"request_number", "ILL-1"}}, {{"request_number", "ILL-1"}}, false},
        {"loan replay key", "ill_operations", {{"idempotency_key", "k1"}}, {{"idempotency_key", "k1"}}, false},
        {"saved view name twice", "report_saved_views",
         {{"user_id", "u1"}, {"report_key", "loans"}, {"name", "Mine"}},
         {{"user_id", "u1"}, {"report_key", "loans"}, {"name", "Mine"}}, false},
        {"preference twice", "report_user_preferences",
         {{"user_id", "u1"}, {"report_key", "loans"}}, {{"user_id", "u1"}, {"report_key", "loans"}}, false},
    };
    for (const auto& c : cases) {
        auto db = migratedThrough(kInterlibraryLoans);
        ASSERT_TRUE(tryInsert(db, c.table, c.first)) << c.name;
        EXPECT_EQ(tryInsert(db, c.table, c.second), c.secondAccepted) << c.name;
    }
}

TEST(ReportingAcquisitionsMigrations, ScheduledReportReferencesHoldWhenForeignKeysAreEnforced) {
    auto db = migratedThrough(kInterlibraryLoans);
    db.execute("PRAGMA foreign_keys = ON");
    EXPECT_FALSE(tryInsert(db, "scheduled_report_runs", {{"schedule_id", "missing"}}));
    ASSERT_TRUE(tryInsert(db, "scheduled_reports", {{"id", "s1"}}));
    ASSERT_TRUE(tryInsert(db, "scheduled_report_runs", {{"id", "run1"}, {"schedule_id", "s1"}}));
    EXPECT_FALSE(tryInsert(db, "scheduled_report_deliveries", {{"run_id", "missing"}}));
    ASSERT_TRUE(tryInsert(db, "scheduled_report_deliveries", {{"run_id", "run1"}}));

    // No cascade: parents with dependent rows stay.
    EXPECT_THROW(db.execute("DELETE FROM scheduled_reports WHERE id = 's1'"), sqlite::SqliteError);
    EXPECT_THROW(db.execute("DELETE FROM scheduled_report_runs WHERE id = 'run1'"), sqlite::SqliteError);
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM scheduled_report_deliveries")->toJson(), 1);
}

TEST(ReportingAcquisitionsMigrations, EventIdsAreNeverReused) {
    auto db = migratedThrough(kInterlibraryLoans);
    for (const char* table : {"acquisition_events", "ill_events"}) {
        ASSERT_TRUE(tryInsert(db, table, {}));
        ASSERT_TRUE(tryInsert(db, table, {}));
        db.execute(std::string("DELETE FROM ") + table + " WHERE id = 2");
        ASSERT_TRUE(tryInsert(db, table, {}));
        EXPECT_EQ(db.queryValue(std::string("SELECT MAX(id) FROM ") + table)->toJson(), 3) << table;
    }
}

// --- Report permission grant --------------------------------------------------------------------

struct GrantCase {
    const char* stored;  // nullptr for NULL
    const char* expected;
};

TEST(ReportingAcquisitionsMigrations, GrantsReportKeysToRolesThatOpenTheManagers) {
    const std::vector<GrantCase> cases = {
        // Keys already held stay where they are; the missing ones follow in grant order.
        {R"(["menu.member_manager.view","member_reports.view"])",
         R"(["menu.member_manager.view","member_reports.view","menu.member_reports.view","member_reports.export",)"
         R"("member_reports.save"])"},
        {R"(["menu.collection_manager.view"])",
         R"(["menu.collection_manager.view","menu.collection_reports.view","collection_reports.view",)"
         R"("collection_reports.export","collection_reports.save"])"},
        {R"(["menu.circulation_manager.view","books.view"])",
         R"(["menu.circulation_manager.view","books.view","menu.circulation_reports.view",)"
         R"("circulation_reports.view","circulation_reports.export","circulation_reports.save"])"},
        // Grants follow the table order (collection before accounts), not the order of held keys.
        {R"(["menu.accounts_manager.view","menu.collection_manager.view"])",
         R"(["menu.accounts_manager.view","menu.collection_manager.view","menu.collection_reports.view",)"
         R"("collection_reports.view","collection_reports.export","collection_reports.save",)"
         R"("menu.accounts_reports.view","accounts_reports.view","accounts_reports.export","accounts_reports.save"])"},
        // Every role is rewritten compactly and without repeats, also one that gains nothing.
        {R"([ "books.view", "books.view" ])", R"(["books.view"])"},
        {"[]", "[]"},
        {nullptr, "[]"},
        {R"({"menu.member_manager.view":true})", "[]"},
        // Unreadable text counts as no keys rather than stopping start-up.
        {"not json", "[]"},
        {"", "[]"},
    };

    auto db = baseline();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        insertNumberedRole(db, i, i % 2 ? "tenant-a" : "tenant-b",
                           cases[i].stored ? sqlite::Value(cases[i].stored) : sqlite::Value());
    }

    runMigration(db, kReporting);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(permissionsOf(db, roleId(i)), cases[i].expected)
            << (cases[i].stored ? cases[i].stored : "NULL");
    }

    // Running the step again (same tables, same grants) changes nothing.
    const auto before = db.query("SELECT id, permissions FROM staff_roles ORDER BY id");
    const auto schemaBefore = schemaSnapshot(db);
    runMigration(db, kReporting);
    EXPECT_EQ(db.query("SELECT id, permissions FROM staff_roles ORDER BY id"), before);
    EXPECT_EQ(schemaSnapshot(db), schemaBefore);
}

TEST(ReportingAcquisitionsMigrations, ReportingKeepsSavedViewsOfAnEarlierBuild) {
    auto db = baseline();
    db.execute(
        "CREATE TABLE report_saved_views (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, library_id TEXT, "
        "user_id TEXT NOT NULL, module TEXT NOT NULL, report_key TEXT NOT NULL, name TEXT NOT NULL, "
        "configuration_json TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, "
        "updated_at TEXT NOT NULL)");
    ASSERT_TRUE(tryInsert(db, "report_saved_views", {{"id", "v1"}, {"name", "Overdue this week"}}));

    runMigration(db, kReporting);
    EXPECT_EQ(db.queryValue("SELECT name FROM report_saved_views WHERE id = 'v1'")->toJson(), "Overdue this week");
    EXPECT_EQ(indexOf(db, "report_saved_view_user_name"),
              "UNIQUE report_saved_views(tenant_id, user_id, report_key, name)");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations
