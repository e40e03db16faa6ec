#include "core/database/sqlite/modules/legacy_migration/legacy_result_validation.h"

#include <initializer_list>

#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"

namespace shelvora::legacy_store {

namespace {

struct Check {
    const char* key;
    std::initializer_list<const char*> tables;
    const char* sql;
    bool libraryScoped;
};

// Every table a count reads must exist; a count over a missing table is 0.
const Check kChecks[] = {
    {"copies_without_catalogue", {"copies", "library_catalogs"},
     "SELECT COUNT(*) FROM copies c WHERE c.tenant_id = ? AND c.library_id = ? "
     "AND NOT EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.id = c.library_catalog_id)",
     true},
    {"identifiers_without_copy", {"copy_identifiers", "copies"},
     "SELECT COUNT(*) FROM copy_identifiers i WHERE i.tenant_id = ? "
     "AND NOT EXISTS (SELECT 1 FROM copies c WHERE c.id = i.copy_id)",
     false},
    {"circulation_without_member", {"circulation_transactions", "members"},
     "SELECT COUNT(*) FROM circulation_transactions t WHERE t.tenant_id = ? AND t.library_id = ? "
     "AND NOT EXISTS (SELECT 1 FROM members m WHERE m.id = t.member_id)",
     true},
    {"circulation_without_copy", {"circulation_transactions", "copies"},
     "SELECT COUNT(*) FROM circulation_transactions t WHERE t.tenant_id = ? AND t.library_id = ? "
     "AND t.copy_id IS NOT NULL AND t.copy_id <> '' "
     "AND NOT EXISTS (SELECT 1 FROM copies c WHERE c.id = t.copy_id)",
     true},
    {"duplicate_active_copy_loans", {"circulation_transactions"},
     "SELECT COUNT(*) FROM (SELECT copy_id FROM circulation_transactions WHERE tenant_id = ? AND library_id = ? "
     "AND status IN ('issued', 'renewed') AND copy_id IS NOT NULL GROUP BY copy_id HAVING COUNT(*) > 1)",
     true},
    {"circulation_events_without_transaction", {"circulation_events", "circulation_transactions"},
     "SELECT COUNT(*) FROM circulation_events e WHERE e.tenant_id = ? AND e.library_id = ? "
     "AND NOT EXISTS (SELECT 1 FROM circulation_transactions t WHERE t.id = e.transaction_id)",
     true},
    {"invoice_items_without_invoice", {"account_invoice_items", "account_invoices"},
     "SELECT COUNT(*) FROM account_invoice_items i WHERE i.tenant_id = ? AND i.library_id = ? "
     "AND NOT EXISTS (SELECT 1 FROM account_invoices v WHERE v.id = i.invoice_id)",
     true},
    {"payments_without_invoice", {"account_payments", "account_invoices"},
     "SELECT COUNT(*) FROM account_payments p WHERE p.tenant_id = ? AND p.library_id = ? "
     "AND NOT EXISTS (SELECT 1 FROM account_invoices v WHERE v.id = p.invoice_id)",
     true},
    {"payment_transactions_without_payment", {"account_transactions", "account_payments"},
     "SELECT COUNT(*) FROM account_transactions t WHERE t.tenant_id = ? AND t.library_id = ? "
     "AND t.source_type = 'payment' AND NOT EXISTS (SELECT 1 FROM account_payments p WHERE p.id = t.source_id)",
     true},
};

}  // namespace

nlohmann::ordered_json validateLegacyResult(sqlite::Connection& db, const std::string& tenantId,
                                            const std::string& libraryId) {
    nlohmann::ordered_json failures = nlohmann::ordered_json::object();
    bool valid = true;
    for (const auto& check : kChecks) {
        bool present = true;
        for (const char* table : check.tables) present = present && db.tableExists(table);
        long long count = 0;
        if (present) {
            count = countOf(db, check.sql,
                            check.libraryScoped ? sqlite::Params{tenantId, libraryId} : sqlite::Params{tenantId});
        }
        failures[check.key] = count;
        valid = valid && count == 0;
    }
    return {{"valid", valid}, {"failures", std::move(failures)}};
}

}  // namespace shelvora::legacy_store
