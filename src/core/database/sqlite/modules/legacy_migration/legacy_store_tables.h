#pragma once

#include <array>
#include <string_view>

// The fixed table lists of a legacy publication. Every table or column name that goes into SQL
// text comes from these lists or from the table's own "PRAGMA table_info", quoted.
namespace shelvora::legacy_store {

// Parents before children; a bundle table outside this list is never written.
inline constexpr std::array<std::string_view, 29> kPublicationOrder = {
    "collection_material_types", "member_types", "member_type_fields", "membership_plans",
    "membership_plan_libraries", "membership_rule_groups", "membership_rules", "catalogs",
    "catalog_publications", "catalog_contributors", "catalog_classifications", "tenant_catalogs",
    "library_catalogs", "copies", "copy_identifiers", "copy_events", "users", "members", "member_libraries",
    "member_field_values", "member_membership_periods", "circulation_transactions", "circulation_events",
    "account_categories", "account_invoices", "account_invoice_items", "account_payments",
    "account_transactions", "account_events"};

// Tables loaded with their plain indexes set aside when the bundle brings at least as many rows
// as they hold: no step of the load reads them by those indexes. A record's triggers read its
// holdings, which come later and keep their indexes meanwhile; a holding's triggers read it by its
// rowid or key, its record and organization record by key, and the rest wait for the holdings'
// upkeep, which runs after the copies; an organization record's only trigger writes it by key; the
// copies' own triggers write the new row by its rowid. No trigger but the periodical register's,
// which works a received copy's issue out again through its index, reads a loaded table. A
// member's triggers write its card's search row and read its libraries by their unique key; a
// member library's reads its member by key; the other member tables have none.
inline constexpr std::array<std::string_view, 11> kIndexesAsideTables = {
    "catalogs", "tenant_catalogs", "library_catalogs", "copies", "copy_identifiers", "members", "member_libraries",
    "member_field_values", "member_membership_periods", "circulation_transactions", "circulation_events"};
// The plain indexes that stay while their table loads: the periodical register's, which a copy's
// trigger reads, and the loans' open-loan and reservation indexes (the dashboard's among them,
// where the store has it). Those hold only the open loans and reservations, few of a library's
// history: kept, each costs a test of its condition per loan, where building it again afterwards
// would read the whole table once more.
inline constexpr std::array<std::string_view, 9> kIndexesKeptDuringLoad = {
    "idx_copies_periodical_register", "idx_circulation_open_loans_due", "idx_circulation_open_loans_opened",
    "idx_circulation_open_reference_loans", "idx_circulation_scheduled_loans_due",
    "idx_circulation_scheduled_loans_opened", "idx_circulation_open_reservations", "idx_circulation_ready_pickups",
    "idx_circulation_transactions_dashboard_open"};

// Shared configuration a merge reuses when the library already holds it.
inline constexpr std::array<std::string_view, 7> kReferenceTables = {
    "collection_material_types", "member_types", "member_type_fields", "membership_plans",
    "membership_plan_libraries", "membership_rule_groups", "membership_rules"};

// Financial documents a migration never writes.
inline constexpr std::array<std::string_view, 3> kProtectedTables = {"account_documents", "account_donations",
                                                                     "account_expenses"};

// The fields that name a row in conflict details, in order of preference.
inline constexpr std::array<std::string_view, 6> kConflictKeyFields = {"id", "uuid", "library_card_number",
                                                                       "accession_number", "email", "code"};

// The parent rows a published row names by id. The local schema declares few foreign keys, so a
// merge checks these as well as the declared ones before it lets a row point at its parent.
struct ParentKey {
    std::string_view table;
    std::string_view column;
    std::string_view parent;
};
inline constexpr std::array<ParentKey, 27> kParentKeys = {{
    {"member_type_fields", "member_type_id", "member_types"},
    {"membership_plan_libraries", "membership_plan_id", "membership_plans"},
    {"membership_rule_groups", "membership_plan_id", "membership_plans"},
    {"membership_rules", "membership_rule_group_id", "membership_rule_groups"},
    {"catalog_publications", "catalog_id", "catalogs"},
    {"catalog_contributors", "catalog_id", "catalogs"},
    {"catalog_classifications", "catalog_id", "catalogs"},
    {"tenant_catalogs", "catalog_id", "catalogs"},
    {"library_catalogs", "tenant_catalog_id", "tenant_catalogs"},
    {"library_catalogs", "catalog_id", "catalogs"},
    {"copies", "library_catalog_id", "library_catalogs"},
    {"copy_identifiers", "copy_id", "copies"},
    {"copy_events", "copy_id", "copies"},
    {"members", "user_id", "users"},
    {"members", "member_type_id", "member_types"},
    {"members", "membership_plan_id", "membership_plans"},
    {"member_libraries", "member_id", "members"},
    {"member_field_values", "member_id", "members"},
    {"member_membership_periods", "member_id", "members"},
    {"member_membership_periods", "membership_plan_id", "membership_plans"},
    {"circulation_transactions", "member_id", "members"},
    {"circulation_transactions", "copy_id", "copies"},
    {"circulation_events", "transaction_id", "circulation_transactions"},
    {"account_invoices", "member_id", "members"},
    {"account_invoice_items", "invoice_id", "account_invoices"},
    {"account_payments", "invoice_id", "account_invoices"},
    {"account_events", "invoice_id", "account_invoices"},
}};

template <std::size_t N>
constexpr bool listed(const std::array<std::string_view, N>& list, std::string_view table) {
    for (const auto name : list) {
        if (name == table) return true;
    }
    return false;
}

inline bool isReferenceTable(std::string_view table) { return listed(kReferenceTables, table); }

}  // namespace shelvora::legacy_store
