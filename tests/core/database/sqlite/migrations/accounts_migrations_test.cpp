#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/utils/clock.h"
#include "core//database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;
using sqlite::Connection;

constexpr const char* kStationary = "2026_05_13_000001_stationary_settings";
constexpr const char* kAccountsManager = "2026_08_11_000001_accounts_manager";
constexpr const char* kDocumentSettings = "2026_09_07_000002_financial_document_settings";
constexpr const char* kItemDonations = "2026_09_23_000001_account_item_donations";
constexpr const char* kDonationTitle = "2026_10_29_080000_account_donation_title";

const std::vector<std::string> kOwnIds = {
    kStationary,
    kAccountsManager,
    kDocumentSettings,
    "2026_09_10_000001_financial_document_primary_color",
    "2026_09_10_000002_financial_document_established_year",
    "2026_09_11_000001_financial_document_stamp",
    kItemDonations,
    kDonationTitle,
};

TEST(AccountsMigrations, FreshDatabaseGetsEveryLedgerTableInColumnOrder) {
    auto db = migratedThrough(kDonationTitle);
    const std::vector<std::string> entryHead = {
        "id",          "tenant_id",    "library_id",   "transaction_date", "category_id", "category_name_snapshot",
        "party_name",  "party_contact", "description", "amount_minor",     "currency_code"};
    const std::vector<std::string> entryTail = {
        "method",     "reference",  "notes",        "source_type",  "source_id",           "idempotency_key",
        "status",     "version",    "created_by",   "updated_by",   "cancelled_by",        "cancelled_at",
        "cancellation_reason",      "created_at",   "updated_at"};
    auto donations = entryHead;
    donations.insert(donations.end(), {"donation_kind", "item_type", "quantity"});
    donations.insert(donations.end(), entryTail.begin(), entryTail.end());
    donations.push_back("item_title");
    auto expenses = entryHead;
    expenses.insert(expenses.end(), entryTail.begin(), entryTail.end());

    const std::map<std::string, std::vector<std::string>> expected = {
        {"account_categories",
         {"id", "tenant_id", "library_id", "kind", "name", "description", "is_system", "is_active", "sort_order",
          "created_by", "updated_by", "created_at", "updated_at"}},
        {"account_invoices",
         {"id", "tenant_id", "library_id", "invoice_number", "member_id", "party_name", "party_contact",
          "invoice_date", "due_date", "currency_code", "subtotal_minor", "charge_minor", "discount_minor",
          "total_minor", "paid_minor", "balance_minor", "status", "source_type", "source_id", "description",
          "notes", "reference", "idempotency_key", "version", "created_by", "updated_by", "cancelled_by",
          "cancelled_at", "cancellation_reason", "created_at", "updated_at"}},
        {"account_invoice_items",
         {"id", "tenant_id", "library_id", "invoice_id", "category_id", "category_name_snapshot", "description",
          "quantity", "unit_amount_minor", "total_minor", "sort_order", "created_at", "updated_at"}},
        {"account_payments",
         {"id", "tenant_id", "library_id", "invoice_id", "payment_date", "amount_minor", "currency_code",
          "method", "reference", "notes", "status", "idempotency_key", "received_by", "reversed_by",
          "reversed_at", "reversal_reason", "created_at", "updated_at"}},
        {"account_donations", donations},
        {"account_expenses", expenses},
        {"account_transactions",
         {"id", "tenant_id", "library_id", "transaction_type", "direction", "amount_minor", "currency_code",
          "transaction_date", "category_id", "category_name_snapshot", "party_type", "party_id",
          "party_name_snapshot", "source_type", "source_id", "description", "reference", "status",
          "responsible_by", "occurred_at", "reversal_of_id", "cancelled_by", "cancelled_at", "created_at",
          "updated_at"}},
        {"account_documents",
         {"id", "tenant_id", "library_id", "document_type", "document_number", "source_type", "source_id",
          "template_key", "template_version", "snapshot_json", "generated_by", "generated_at",
          "last_regenerated_by", "last_regenerated_at", "created_at", "updated_at"}},
        {"account_events",
         {"id", "tenant_id", "library_id", "event_type", "source_type", "source_id", "responsible_by", "reason",
          "before_json", "after_json", "correlation_key", "occurred_at", "created_at", "updated_at"}},
        {"financial_document_settings",
         {"id", "tenant_id", "library_id", "scope_key", "template_key", "template_version", "page_format",
          "organization_address", "tax_identifier", "registration_number", "payment_terms", "signatory_name",
          "signatory_title", "signature_image_reference", "footer_text", "collection_number_prefix",
          "refund_number_prefix", "reversal_document_mode", "updated_by", "created_at", "updated_at",
          "primary_color", "established_year", "stamp_image_reference"}},
    };
    for (const auto& [table, columns] : expected) {
        EXPECT_EQ(db.columnNames(table), columns) << table;
    }
    const auto tenantColumns = db.columnNames("tenants");
    EXPECT_EQ(std::count(tenantColumns.begin(), tenantColumns.end(), "stationary_settings"), 1);

    // Declared defaults and NOT NULL where the stores rely on them.
    struct Declared {
        const char* table;
        const char* column;
        const char* type;
        int notNull;
        const char* defaultValue;
    };
    for (const auto& c : std::vector<Declared>{
             {"account_invoices", "status", "TEXT", 1, "'unpaid'"},
             {"account_invoices", "version", "INTEGER", 1, "1"},
             {"account_payments", "status", "TEXT", 1, "'recorded'"},
             {"account_donations", "donation_kind", "TEXT", 1, "'monetary'"},
             {"account_donations", "quantity", "INTEGER", 0, "<null>"},
             {"account_expenses", "status", "TEXT", 1, "'recorded'"},
             {"account_transactions", "status", "TEXT", 1, "'posted'"},
             {"account_documents", "template_version", "INTEGER", 1, "1"},
             {"financial_document_settings", "template_version", "INTEGER", 1, "2"},
             {"financial_document_settings", "reversal_document_mode", "TEXT", 1, "'credit_note'"},
             {"financial_document_settings", "primary_color", "TEXT", 1, "'#087f72'"},
             {"financial_document_settings", "established_year", "INTEGER", 0, "<null>"},
         }) {
        const auto row = db.queryOne("SELECT type, \"notnull\", dflt_value FROM pragma_table_info(?) WHERE name = ?",
                                     {c.table, c.column});
        ASSERT_TRUE(row) << c.table << "." << c.column;
        EXPECT_EQ((*row)["type"], c.type) << c.table << "." << c.column;
        EXPECT_EQ((*row)["notnull"], c.notNull) << c.table << "." << c.column;
        EXPECT_EQ((*row)["dflt_value"].is_null() ? "<null>" : (*row)["dflt_value"].get<std::string>(), c.defaultValue)
            << c.table << "." << c.column;
    }
}

TEST(AccountsMigrations, FreshDatabaseGetsEveryIndexWithItsUniquenessAndColumns) {
    auto db = migratedThrough(kDonationTitle);
    struct Index {
        const char* name;
        const char* table;
        int unique;
        int partial;
        std::vector<std::string> columns;
    };
    const std::vector<Index> expected = {
        {"account_category_scope_name_unique", "account_categories", 1, 0, {"tenant_id", "library_id", "kind", "name"}},
        {"account_category_scope_kind_active", "account_categories", 0, 0,
         {"tenant_id", "library_id", "kind", "is_active"}},
        {"account_invoice_scope_number_unique", "account_invoices", 1, 0, {"tenant_id", "library_id", "invoice_number"}},
        {"account_invoice_idempotency_unique", "account_invoices", 1, 1, {"tenant_id", "idempotency_key"}},
        {"account_invoice_scope_date", "account_invoices", 0, 0, {"tenant_id", "library_id", "invoice_date", "id"}},
        {"account_invoice_scope_status_due", "account_invoices", 0, 0, {"tenant_id", "library_id", "status", "due_date"}},
        {"account_invoice_item_invoice_order", "account_invoice_items", 0, 0, {"invoice_id", "sort_order"}},
        {"account_payment_idempotency_unique", "account_payments", 1, 1, {"tenant_id", "idempotency_key"}},
        {"account_payment_invoice_status_date", "account_payments", 0, 0, {"invoice_id", "status", "payment_date"}},
        {"account_donations_scope_date", "account_donations", 0, 0,
         {"tenant_id", "library_id", "transaction_date", "id"}},
        {"account_donations_idempotency_unique", "account_donations", 1, 1, {"tenant_id", "idempotency_key"}},
        {"account_expenses_scope_date", "account_expenses", 0, 0, {"tenant_id", "library_id", "transaction_date", "id"}},
        {"account_expenses_idempotency_unique", "account_expenses", 1, 1, {"tenant_id", "idempotency_key"}},
        {"account_transaction_scope_date", "account_transactions", 0, 0,
         {"tenant_id", "library_id", "transaction_date", "occurred_at", "id"}},
        {"account_transaction_scope_source", "account_transactions", 0, 0, {"tenant_id", "source_type", "source_id"}},
        {"account_document_scope_number_unique", "account_documents", 1, 0,
         {"tenant_id", "library_id", "document_type", "document_number"}},
        {"account_document_source_unique", "account_documents", 1, 0,
         {"tenant_id", "library_id", "document_type", "source_type", "source_id"}},
        {"account_event_source_time", "account_events", 0, 0,
         {"tenant_id", "library_id", "source_type", "source_id", "occurred_at"}},
        {"financial_document_settings_scope_unique", "financial_document_settings", 1, 0, {"tenant_id", "scope_key"}},
    };
    for (const auto& index : expected) {
        const auto row = db.queryOne("SELECT \"unique\", partial FROM pragma_index_list(?) WHERE name = ?",
                                     {index.table, index.name});
        ASSERT_TRUE(row) << index.name;
        EXPECT_EQ((*row)["unique"], index.unique) << index.name;
        EXPECT_EQ((*row)["partial"], index.partial) << index.name;
        EXPECT_EQ(indexColumns(db, index.name), index.columns) << index.name;
    }
    // The newest-first listing indexes keep their descending order.
    EXPECT_NE(textOf(db, "SELECT sql FROM sqlite_master WHERE name = 'account_transaction_scope_date'")
                  .find("transaction_date DESC, occurred_at DESC, id"),
              std::string::npos);
}

TEST(AccountsMigrations, UniqueIndexesRefuseOnlyRealDuplicates) {
    auto db = migratedThrough(kDonationTitle);
    const std::string invoice =
        "INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, party_name, invoice_date, "
        "currency_code, subtotal_minor, total_minor, balance_minor, description, idempotency_key, created_by, "
        "updated_by, created_at, updated_at) VALUES (?, ?, ?, ?, 'Reader', '2026-01-01', 'USD', 100, 100, 100, "
        "'Fine', ?, 'u', 'u', 'now', 'now')";
    const std::string payment =
        "INSERT INTO account_payments (id, tenant_id, library_id, invoice_id, payment_date, amount_minor, "
        "currency_code, method, idempotency_key, received_by, created_at, updated_at) "
        "VALUES (?, ?, 'lib-1', 'inv-1', '2026-01-02', 50, 'USD', 'cash', ?, 'u', 'now', 'now')";
    const std::string entry =  // donations and expenses share the columns used here
        "INSERT INTO %T (id, tenant_id, library_id, transaction_date, category_name_snapshot, party_name, "
        "description, amount_minor, currency_code, method, idempotency_key, created_by, updated_by, created_at, "
        "updated_at) VALUES (?, ?, 'lib-1', '2026-01-01', 'Gift', 'Friend', 'Gift', 10, 'USD', 'cash', ?, 'u', "
        "'u', 'now', 'now')";
    const std::string document =
        "INSERT INTO account_documents (id, tenant_id, library_id, document_type, document_number, source_type, "
        "source_id, template_key, snapshot_json, generated_by, generated_at, created_at, updated_at) "
        "VALUES (?, 't1', 'lib-1', ?, ?, 'invoice', ?, 'financial_standard', '{}', 'u', 'now', 'now', 'now')";
    auto forTable = [&](const char* table) {
        std::string sql = entry;
        sql.replace(sql.find("%T"), 2, table);
        return sql;
    };

    struct Case {
        std::string what;
        std::string sql;
        sqlite::Params params;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"first invoice", invoice, {"inv-1", "t1", "lib-1", "INV-1", nullptr}, false},
        {"same number, same library", invoice, {"inv-2", "t1", "lib-1", "INV-1", nullptr}, true},
        {"same number, other library", invoice, {"inv-3", "t1", "lib-2", "INV-1", nullptr}, false},
        {"same number, other organization", invoice, {"inv-4", "t2", "lib-1", "INV-1", nullptr}, false},
        {"invoice with a key", invoice, {"inv-5", "t1", "lib-1", "INV-5", "key-1"}, false},
        {"invoice key again in another library", invoice, {"inv-6", "t1", "lib-2", "INV-6", "key-1"}, true},
        {"invoice key in another organization", invoice, {"inv-7", "t2", "lib-1", "INV-7", "key-1"}, false},
        {"payment without key", payment, {"pay-1", "t1", nullptr}, false},
        {"second payment without key", payment, {"pay-2", "t1", nullptr}, false},
        {"payment with key", payment, {"pay-3", "t1", "key-1"}, false},
        {"payment key again", payment, {"pay-4", "t1", "key-1"}, true},
        {"donation without key", forTable("account_donations"), {"don-1", "t1", nullptr}, false},
        {"second donation without key", forTable("account_donations"), {"don-2", "t1", nullptr}, false},
        {"donation with key", forTable("account_donations"), {"don-3", "t1", "key-1"}, false},
        {"donation key again", forTable("account_donations"), {"don-4", "t1", "key-1"}, true},
        {"expense with the donation's key", forTable("account_expenses"), {"exp-1", "t1", "key-1"}, false},
        {"expense key again", forTable("account_expenses"), {"exp-2", "t1", "key-1"}, true},
        {"receipt for an invoice", document, {"doc-1", "receipt", "R-1", "inv-1"}, false},
        {"receipt number again", document, {"doc-2", "receipt", "R-1", "inv-3"}, true},
        {"second receipt for the same invoice", document, {"doc-3", "receipt", "R-2", "inv-1"}, true},
        {"invoice document for the same source", document, {"doc-4", "invoice", "R-1", "inv-1"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusedAsDuplicate(db, c.sql, c.params), c.refused) << c.what;
    }
    EXPECT_EQ(textOf(db, "SELECT donation_kind FROM account_donations WHERE id = 'don-1'"), "monetary");
}

TEST(AccountsMigrations, OlderTablesGainTheLaterColumnsAndKeepTheirRows) {
    auto db = Connection::openInMemory();
    // An organization table from before the stationery settings, and a donations table from before
    // donated items were described.
    db.execute("CREATE TABLE tenants (id TEXT PRIMARY KEY, name TEXT)");
    db.execute("INSERT INTO tenants (id, name) VALUES ('local-organization', 'City Library')");
    db.execute(
        "CREATE TABLE account_donations (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "transaction_date TEXT NOT NULL, description TEXT NOT NULL, amount_minor INTEGER NOT NULL, "
        "currency_code TEXT NOT NULL, idempotency_key TEXT)");
    db.execute(
        "INSERT INTO account_donations VALUES ('don-1', 'local-organization', 'lib-1', '2026-02-01', 'Gift', 2500, "
        "'USD', NULL)");
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    runMigrationsBetween(db, "", kDocumentSettings);
    db.execute(
        "INSERT INTO financial_document_settings (id, tenant_id, updated_by, created_at, updated_at) "
        "VALUES ('fds-1', 'local-organization', 'u', 'now', 'now')");
    runMigrationsBetween(db, kDocumentSettings, kDonationTitle);

    EXPECT_EQ(db.columnNames("tenants"), (std::vector<std::string>{"id", "name", "stationary_settings"}));
    EXPECT_EQ(textOf(db, "SELECT name || '|' || IFNULL(stationary_settings, 'none') FROM tenants"),
              "City Library|none");

    EXPECT_EQ(db.columnNames("account_donations"),
              (std::vector<std::string>{"id", "tenant_id", "library_id", "transaction_date", "description",
                                        "amount_minor", "currency_code", "idempotency_key", "donation_kind",
                                        "item_type", "quantity", "item_title"}));
    EXPECT_EQ(textOf(db,
                     "SELECT donation_kind || '|' || amount_minor || '|' || IFNULL(item_type, '-') || '|' || "
                     "IFNULL(quantity, '-') || '|' || IFNULL(item_title, '-') FROM account_donations"),
              "monetary|2500|-|-|-");

    EXPECT_EQ(textOf(db,
                     "SELECT primary_color || '|' || IFNULL(established_year, '-') || '|' || "
                     "IFNULL(stamp_image_reference, '-') || '|' || template_key || '|' || template_version "
                     "FROM financial_document_settings"),
              "#087f72|-|-|financial_standard|2");
}

TEST(AccountsMigrations, RunningTheStepsAgainChangesNothing) {
    auto fresh = migratedThrough(kDonationTitle);
    fresh.execute(
        "INSERT INTO financial_document_settings (id, tenant_id, primary_color, updated_by, created_at, updated_at) "
        "VALUES ('fds-1', 't1', '#112233', 'u', 'now', 'now')");
    const auto schemaBefore = schemaDump(fresh);
    for (const auto& id : kOwnIds) runMigrationOutsideTransaction(fresh, id);
    EXPECT_EQ(schemaDump(fresh), schemaBefore);
    EXPECT_EQ(textOf(fresh, "SELECT primary_color FROM financial_document_settings"), "#112233");
}

TEST(AccountsMigrations, ColumnStepsSkipTablesThatDoNotExistYet) {
    auto db = Connection::openInMemory();
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() == kAccountsManager || migration->id() == kDocumentSettings) continue;
        if (std::find(kOwnIds.begin(), kOwnIds.end(), migration->id()) == kOwnIds.end()) continue;
        EXPECT_NO_THROW(migration->up(db, systemClockInstance())) << migration->id();
    }
    EXPECT_EQ(textOf(db, "SELECT count(*) FROM sqlite_master"), "0");
}

// A store of an older build has the ledger's (organization, library, date) index beside the
// listing index that begins with the same columns: the migration drops the first and keeps the
// listing index and the rows; run again, or on a store without the ledger, it changes nothing.
TEST(AccountsMigrations, TheLedgerDateIndexTheListingIndexRepeatsIsDroppedAndTheRowsStay) {
    constexpr const char* kDeskIndexes = "2026_12_19_000210_account_ledger_desk_indexes";
    constexpr const char* kCountIndex = "2026_12_31_001000_account_ledger_count_index";
    EXPECT_EQ(registered(kCountIndex)->description(), "Drop the ledger's date index the listing index repeats");
    auto db = migratedThrough(kDonationTitle);
    runMigration(db, kDeskIndexes);
    db.execute(
        "INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
        "currency_code, transaction_date, source_type, source_id, description, responsible_by, occurred_at, created_at, "
        "updated_at) VALUES ('tx-1', 't1', 'l1', 'donation', 'income', 500, 'INR', '2026-01-05', 'donation', 'd1', "
        "'Gift', 'u', 'z', 'z', 'z')");
    ASSERT_TRUE(indexExists(db, "idx_account_transactions_desk_count"));
    runMigration(db, kCountIndex);
    EXPECT_FALSE(indexExists(db, "idx_account_transactions_desk_count"));
    for (const char* kept : {"account_transaction_scope_date", "idx_account_transactions_desk_sums"}) {
        EXPECT_TRUE(indexExists(db, kept)) << kept;
    }
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM account_transactions"), "1");
    const auto schema = schemaDump(db);
    runMigration(db, kCountIndex);
    EXPECT_EQ(schemaDump(db), schema);
    auto empty = Connection::openInMemory();
    EXPECT_NO_THROW(runMigration(empty, kCountIndex));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations
