#include "core/database/sqlite/modules/notification_pass_indexes.h"

#include <string>

#include "core/database/sqlite/migrations/account_invoice_member_sql.h"

namespace shelvora::notification_detail {

void ensureNotificationPassIndexes(sqlite::Connection& db) {
    if (db.tableExists("members")) {
        db.execute(std::string("CREATE INDEX IF NOT EXISTS ") + kMemberExpiryIndex +
                   " ON members (tenant_id, membership_expiry_date, id) WHERE membership_expiry_date IS NOT NULL");
    }
    if (db.tableExists("account_invoices")) {
        db.execute(std::string("CREATE INDEX IF NOT EXISTS ") + kOpenChargeCandidateIndex +
                   " ON account_invoices (tenant_id, id, due_date, member_id, balance_minor, status) WHERE " + account_invoice_sql::kOpenMemberCharge);
    }
}

std::string memberExpiryCandidates(bool indexed) {
    return std::string("SELECT id, membership_expiry_date FROM members") +
           (indexed ? std::string(" INDEXED BY ") + kMemberExpiryIndex : std::string()) +
           " WHERE tenant_id = ?1 AND membership_expiry_date IS NOT NULL AND membership_expiry_date < ?2";
}

std::string openChargeCandidates(bool indexed) {
    return std::string("SELECT id FROM account_invoices") +
           (indexed ? std::string(" INDEXED BY ") + kOpenChargeCandidateIndex : std::string()) +
           " WHERE tenant_id = ?1 AND " + account_invoice_sql::kOpenMemberCharge +
           " AND (due_date IS NULL OR date(due_date) <= ?2)";
}

}  // namespace shelvora::notification_detail
