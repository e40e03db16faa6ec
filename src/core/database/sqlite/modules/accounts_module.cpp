#include "core/database/sqlite/modules/accounts_module.h"

#include "core/database/sqlite/modules/accounts/account_access.h"
#include "core/database/sqlite/modules/accounts/account_records.h"
#include "core/database/sqlite/modules/accounts/financial_document_settings.h"
#include "core/database/sqlite/modules/accounts/invoice_payments.h"
#include "core/database/sqlite/modules/accounts/ledger_queries.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/clock.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace accounts;

namespace {

std::string permissionFor(std::string_view recordType, std::string_view action) {
    recordTable(recordType);  // refuses an unknown kind before the key is asked for
    return "accounts." + std::string(recordType) + "." + std::string(action);
}

// The audit entry of a ledger change, written on the change's own transaction.
void audit(LedgerScope& scope, std::string_view type, const Json& row, std::string_view event,
           const std::optional<Json>& before = std::nullopt) {
    AuditRecord record;
    record.auditableId = textOr(row, "id", "");
    record.auditableType = std::string(type);
    record.event = std::string(event);
    record.tenantId = scope.tenant;
    record.userId = scope.actor;
    record.oldValues = before;
    record.newValues = row;
    scope.database.audit().recordAudit(scope.db, record);
}

}  // namespace

AccountsModule::AccountsModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database),
      _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      _postings(std::make_unique<AccountPostings>(database, _clock)) {}

AccountsModule::~AccountsModule() = default;

// --- Records -----------------------------------------------------------------------------------

Json AccountsModule::createAccountRecord(std::string_view tenantId, std::string_view recordType,
                                         const Json& payload) {
    sessionActor(_database);
    _database.requireCurrentActorPermission(permissionFor(recordType, "create"));
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId);
        auto [record, written] = accounts::createAccountRecord(scope, recordType, payload);
        if (written) audit(scope, "account_" + std::string(recordType), record["item"], "CREATE");
        result = std::move(record);
    });
    return result;
}

Json AccountsModule::getAccountRecord(std::string_view tenantId, std::string_view recordType, std::string_view id) {
    recordTable(recordType);
    _database.requireCurrentActorPermission(kViewPermission);
    return _database.withConnection([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId, false);
        return accounts::getAccountRecord(scope, recordType, id);
    });
}

Json AccountsModule::listAccountRecords(std::string_view tenantId, std::string_view recordType,
                                        const LedgerListQuery& query) {
    recordTable(recordType);
    _database.requireCurrentActorPermission(kViewPermission);
    return _database.withConnection([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId, false);
        return accounts::listAccountRecords(scope, recordType, query);
    });
}

Json AccountsModule::updateAccountInvoice(std::string_view tenantId, std::string_view invoiceId, const Json& payload) {
    sessionActor(_database);
    _database.requireCurrentActorPermission(kInvoiceUpdatePermission);
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId);
        const auto before = rowById(db, "account_invoices", scope.tenant, invoiceId);
        result = accounts::updateAccountInvoice(scope, invoiceId, payload);
        audit(scope, "account_invoice", result["item"], "UPDATE", before);
    });
    return result;
}

Json AccountsModule::cancelAccountRecord(std::string_view tenantId, std::string_view recordType, std::string_view id,
                                         const std::optional<std::string>& reason) {
    sessionActor(_database);
    _database.requireCurrentActorPermission(permissionFor(recordType, "cancel"));
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId);
        const auto before = rowById(db, recordTable(recordType), scope.tenant, id);
        result = accounts::cancelAccountRecord(scope, recordType, id, reason);
        audit(scope, "account_" + std::string(recordType), result["item"], "UPDATE", before);
    });
    return result;
}

// --- Payments ----------------------------------------------------------------------------------

Json AccountsModule::createAccountPayment(std::string_view tenantId, std::string_view invoiceId, const Json& payload) {
    sessionActor(_database);
    _database.requireCurrentActorPermission(kPaymentRecordPermission);
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId);
        auto [payment, written] = accounts::createAccountPayment(scope, invoiceId, payload);
        if (written) audit(scope, "account_payment", payment["item"], "CREATE");
        result = std::move(payment);
    });
    return result;
}

Json AccountsModule::reverseAccountPayment(std::string_view tenantId, std::string_view paymentId,
                                           const std::string& reason) {
    sessionActor(_database);
    _database.requireCurrentActorPermission(kPaymentReversePermission);
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId);
        const auto before = rowById(db, "account_payments", scope.tenant, paymentId);
        result = accounts::reverseAccountPayment(scope, paymentId, reason);
        audit(scope, "account_payment", *rowById(db, "account_payments", scope.tenant, paymentId), "UPDATE", before);
    });
    return result;
}

// --- Ledger views ------------------------------------------------------------------------------

Json AccountsModule::listAccountTransactions(std::string_view tenantId, const LedgerListQuery& query) {
    _database.requireCurrentActorPermission(kViewPermission);
    return _database.withConnection([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId, false);
        return accounts::listAccountTransactions(scope, query);
    });
}

Json AccountsModule::getAccountsSummary(std::string_view tenantId, const std::optional<std::string>& dateFrom,
                                        const std::optional<std::string>& dateTo,
                                        const std::optional<std::string>& libraryId) {
    _database.requireCurrentActorPermission(kViewPermission);
    return _database.withConnection([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId, false);
        return accounts::getAccountsSummary(scope, dateFrom, dateTo, libraryId);
    });
}

// --- Settings and regeneration -----------------------------------------------------------------

Json AccountsModule::getFinancialDocumentSettings(std::string_view tenantId,
                                                  const std::optional<std::string>& libraryId) {
    _database.requireCurrentActorPermission(kViewPermission);
    std::optional<std::string> library;
    if (libraryId) {
        requireAccountLibrary(_database, libraryId);
        if (!isBlank(*libraryId)) library = trim(*libraryId);
    }
    return _database.withConnection([&](sqlite::Connection& db) {
        return readFinancialDocumentSettings(db, organizationOf(_database, db, tenantId), library);
    });
}

Json AccountsModule::saveFinancialDocumentSettings(std::string_view tenantId, const Json& values) {
    sessionActor(_database);
    _database.requireCurrentActorPermission(kSettingsSavePermission);
    if (const auto library = nonBlank(values, "library_id")) requireAccountLibrary(_database, library);
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId);
        result = accounts::saveFinancialDocumentSettings(scope, values);
        audit(scope, "financial_document_settings", result, "UPDATE");
    });
    return result;
}

Json AccountsModule::regenerateAccountDocument(std::string_view tenantId, std::string_view documentId) {
    sessionActor(_database);
    _database.requireCurrentActorPermission(kViewPermission);
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        LedgerScope scope = openScope(_database, db, *_clock, tenantId);
        result = Json{{"document", accounts::regenerateAccountDocument(scope, documentId)}};
    });
    return result;
}

}  // namespace shelvora
