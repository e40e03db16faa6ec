#include "core/database/sqlite/modules/collection_items/member_owed_now.h"

#include <algorithm>

#include "core/database/sqlite/migrations/account_invoice_member_sql.h"

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// Invoices that stand for a fine; the fine itself is counted from its record.
constexpr const char* kFineInvoiceSources = "('fine', 'fine_payment', 'penalty', 'circulation_fine')";

}  // namespace

long long unpostedLoanFineMinor(const DeskLoanMoney& money) {
    return std::max(money.fineDueMinor - money.openFineMinor, 0LL);
}

std::optional<long long> openFineRecordMinor(const Json& metadataJson) {
    const Json metadata = mapFromJson(metadataJson);
    if (!metadata.contains("amount")) return std::nullopt;
    const Json numeric = Json::parse(trim(scalarText(metadata["amount"])), nullptr, false);
    if (!numeric.is_number()) return std::nullopt;
    return circulationMinorUnits(numeric);
}

long long memberFinesOwedNowMinor(sqlite::Connection& db, const std::string& tenantId, const std::string& memberId,
                                  const Clock& clock) {
    if (!db.tableInLoadedSchema("circulation_transactions") || !db.tableInLoadedSchema("copies")) return 0;
    long long owed = 0;
    const std::vector<Json> loans = db.query(
        "SELECT ct.id, ct.member_id, ct.copy_id, ct.library_id, ct.due_at, ct.metadata_json AS loan_metadata_json "
        "FROM circulation_transactions ct WHERE ct.tenant_id = ? AND ct.member_id = ? AND ct.closed_at IS NULL "
        "AND lower(ct.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("ct"),
        {tenantId, memberId});
    const DeskLoanMoneyReader money(db, tenantId, loans,
                                    {"member_id", "library_id", "copy_id", "due_at", "loan_metadata_json"}, clock);
    for (const auto& loan : loans) owed += unpostedLoanFineMinor(money.money(loan));
    for (const auto& fine : db.query(
             "SELECT ct.metadata_json FROM circulation_transactions ct WHERE ct.tenant_id = ? AND ct.member_id = ? "
             "AND ct.closed_at IS NULL AND lower(ct.transaction_type) = 'fine'",
             {tenantId, memberId})) {
        owed += openFineRecordMinor(member(fine, "metadata_json")).value_or(0);
    }
    return std::max(owed, 0LL);
}

long long memberOwedNowMinor(sqlite::Connection& db, const std::string& tenantId, const std::string& memberId,
                             const std::string& currencyCode, const Clock& clock) {
    long long owed = memberFinesOwedNowMinor(db, tenantId, memberId, clock);
    if (db.tableInLoadedSchema("account_invoices")) {
        const auto sum = db.queryValue(
            std::string("SELECT SUM(balance_minor) FROM account_invoices WHERE tenant_id = ? AND member_id = ? "
                        "AND currency_code = ? AND lower(IFNULL(source_type, '')) NOT IN ") +
                kFineInvoiceSources + " AND " + account_invoice_sql::kOpenMemberCharge,
            {tenantId, memberId, currencyCode});
        if (sum && !sum->isNull()) owed += sum->toJson().get<long long>();
    }
    return std::max(owed, 0LL);
}

}  // namespace shelvora::collection
