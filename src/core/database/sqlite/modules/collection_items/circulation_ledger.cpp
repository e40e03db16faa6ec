#include "core/database/sqlite/modules/collection_items/circulation_ledger.h"

#include "core/database/sqlite/modules/accounts/ledger_rows.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora::collection {

namespace {

struct CirculationAdjustmentKind {
    const char* transactionType;
    const char* sourceType;
    const char* categoryName;
};

CirculationAdjustmentKind circulationAdjustmentKind(const std::string& action) {
    if (action == "adjust_deposit") {
        return {"deposit_adjustment", "security_deposit_adjustment", "Security deposit adjustment"};
    }
    if (action == "adjust_repair_cost_deposit") {
        return {"deposit_adjustment", "security_deposit_adjustment", "Repair cost deposit adjustment"};
    }
    if (action == "settled_externally") {
        return {"fine_external_settlement", "circulation_return_external_settlement", "Return resolution"};
    }
    if (action == "waive") return {"fine_waiver", "circulation_return_waiver", "Return charge waiver"};
    return {"fine_waiver", "circulation_return_waiver", "Return resolution"};
}

long long circulationLedgerSum(sqlite::Connection& transaction, const std::string& sql, const sqlite::Params& params) {
    const auto value = transaction.queryValue(sql, params);
    if (!value || value->isNull()) return 0;
    return value->toJson().get<long long>();
}

}  // namespace

Json recordReturnAdjustmentAccountTransaction(sqlite::Connection& transaction, const CirculationAdjustment& entry) {
    const auto kind = circulationAdjustmentKind(entry.action);
    if (auto existing = transaction.queryOne(
            "SELECT * FROM account_transactions WHERE tenant_id = ? AND source_type = ? AND source_id = ? LIMIT 1",
            {entry.tenantId, kind.sourceType, entry.sourceId})) {
        return Json{{"transaction", *existing}, {"transaction_id", (*existing)["id"]}};
    }
    const std::string id = newId();
    const std::string& now = entry.recordedAt.empty() ? entry.occurredAt : entry.recordedAt;
    transaction.execute(
        "INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
        "currency_code, transaction_date, category_name_snapshot, party_type, party_id, source_type, source_id, "
        "description, reference, status, responsible_by, occurred_at, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, 'adjustment', ?, ?, ?, ?, 'member', ?, ?, ?, ?, ?, 'posted', ?, ?, ?, ?)",
        {id, entry.tenantId, entry.libraryId, kind.transactionType, entry.amountMinor, entry.currencyCode,
         organizationDateOf(transaction, entry.occurredAt), kind.categoryName, entry.memberId, kind.sourceType, entry.sourceId,
         entry.description, entry.reference, entry.responsibleBy.empty() ? std::string("system") : entry.responsibleBy,
         entry.occurredAt, now, now});
    const auto row = transaction.queryOne("SELECT * FROM account_transactions WHERE id = ?", {id});
    return Json{{"transaction", *row}, {"transaction_id", id}};
}

long long securityDepositBalanceMinor(sqlite::Connection& transaction, const std::string& tenantId,
                                      const std::string& libraryId, const std::string& memberId,
                                      const std::string& currencyCode) {
    if (memberId.empty()) return 0;
    const long long paid = circulationLedgerSum(
        transaction,
        "SELECT SUM(paid_minor) FROM account_invoices WHERE tenant_id = ? AND library_id = ? AND member_id = ? "
        "AND currency_code = ? AND status = 'paid' AND source_type = 'circulation_deposit'",
        {tenantId, libraryId, memberId, currencyCode});
    // Deposit adjustments are few; the library's posted ledger is every fee it ever took. The unary
    // plus keeps the engine from walking the library's ledger index when the store has no statistics
    // and reads the organization's adjustments by their source type instead.
    const long long adjusted = circulationLedgerSum(
        transaction,
        "SELECT SUM(amount_minor) FROM account_transactions WHERE tenant_id = ? AND +library_id = ? "
        "AND party_type = 'member' AND party_id = ? AND currency_code = ? "
        "AND source_type = 'security_deposit_adjustment' AND status = 'posted'",
        {tenantId, libraryId, memberId, currencyCode});
    return paid - adjusted;
}

std::string insertCirculationReceivableInvoice(SqliteDatabase& database, sqlite::Connection& transaction,
                                               const CirculationReceivable& receivable) {
    accounts::LedgerScope scope{database,          transaction,
                                receivable.tenantId, receivable.actorId,
                                receivable.now,      toEpochMilliseconds(database.clock().now())};
    const std::string id = newId();
    transaction.execute(
        "INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, "
        "party_contact, invoice_date, due_date, currency_code, subtotal_minor, charge_minor, discount_minor, "
        "total_minor, paid_minor, balance_minor, status, source_type, source_id, description, reference, "
        "idempotency_key, version, created_by, updated_by, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, 'unpaid', ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)",
        {id, receivable.tenantId, receivable.libraryId, accounts::nextInvoiceNumber(scope), receivable.memberId,
         receivable.partyName, receivable.partyContact, organizationDateOf(transaction, receivable.now), receivable.dueDate,
         receivable.currencyCode, receivable.amountMinor, receivable.amountMinor, receivable.amountMinor,
         receivable.sourceType, receivable.sourceId, receivable.description, receivable.reference,
         receivable.idempotencyKey, receivable.actorId, receivable.actorId, receivable.now, receivable.now});
    transaction.execute(
        "INSERT INTO account_invoice_items (id, tenant_id, library_id, invoice_id, category_name_snapshot, "
        "description, quantity, unit_amount_minor, total_minor, sort_order, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, 'Overdue fine', ?, 1, ?, ?, 0, ?, ?)",
        {newId(), receivable.tenantId, receivable.libraryId, id, receivable.lineDescription, receivable.amountMinor,
         receivable.amountMinor, receivable.now, receivable.now});
    return id;
}

}  // namespace shelvora::collection
