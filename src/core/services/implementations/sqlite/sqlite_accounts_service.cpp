#include "core/services/implementations/sqlite/sqlite_accounts_service.h"

#include <cstdio>

#include "core/models/ordered_json_text.h"
#include "core/database/sqlite/modules/accounts/ledger_list_query.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The request's own actor is never taken: the store acts for the session's staff member.
Json withoutRequestActor(const Json& payload) {
    Json copy = payload.is_object() ? payload : Json::object();
    copy.erase("actor_id");
    return copy;
}

// An answer's "item" (or the named key), else the answer itself.
const Json& accountsItemOf(const Json& answer, const char* alternative = nullptr) {
    if (answer.is_object()) {
        if (const auto item = answer.find("item"); item != answer.end() && item->is_object()) return *item;
        if (alternative) {
            if (const auto other = answer.find(alternative); other != answer.end() && other->is_object()) return *other;
        }
    }
    return answer;
}

// Minor units as major units with exactly two decimals ("" when absent).
std::string accountsMajorText(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || !found->is_number()) return {};
    const long long minor = found->is_number_integer() ? found->get<long long>()
                                                       : static_cast<long long>(found->get<double>());
    const long long magnitude = minor < 0 ? -minor : minor;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", minor < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return text;
}

LedgerListQuery accountsQuery(const std::optional<std::string>& libraryId, const std::optional<std::string>& dateFrom,
                              const std::optional<std::string>& dateTo, int limit, int offset,
                              const std::optional<std::string>& search) {
    LedgerListQuery query;
    query.libraryId = libraryId;
    query.dateFrom = dateFrom;
    query.dateTo = dateTo;
    query.limit = limit;
    query.offset = offset;
    query.search = search.value_or("");
    return query;
}

}  // namespace

SqliteAccountsService::SqliteAccountsService(SqliteDatabase& database,
                                             std::shared_ptr<NotificationManagementService> notifications,
                                             std::shared_ptr<BackgroundExecutor> executor)
    : _database(database),
      _notifications(database, std::move(notifications), std::move(executor), "SqliteAccountsService") {}

void SqliteAccountsService::requireSessionActor() const {
    if (isBlank(_database.currentActorId().value_or(""))) throw refusalError(RefusalCode::responsible_staff_required);
}

Json SqliteAccountsService::getRecords(const std::string& organizationId, AccountRecordKind kind,
                                       const std::optional<std::string>& libraryId, int limit, int offset,
                                       const std::optional<std::string>& search,
                                       const std::optional<std::string>& status,
                                       const std::optional<std::string>& dateFrom,
                                       const std::optional<std::string>& dateTo) {
    LedgerListQuery query = accountsQuery(libraryId, dateFrom, dateTo, limit, offset, search);
    query.status = status;
    return _database.accounts().listAccountRecords(organizationId, accountRecordKindName(kind), query);
}

Json SqliteAccountsService::getRecord(const std::string& organizationId, AccountRecordKind kind,
                                      const std::string& recordId) {
    return _database.accounts().getAccountRecord(organizationId, accountRecordKindName(kind), recordId);
}

Json SqliteAccountsService::createRecord(const std::string& organizationId, AccountRecordKind kind,
                                         const Json& payload) {
    SupportLogger::action("SqliteAccountsService", "createRecord");
    requireSessionActor();
    return _database.accounts().createAccountRecord(organizationId, accountRecordKindName(kind),
                                                    withoutRequestActor(payload));
}

Json SqliteAccountsService::updateInvoice(const std::string& organizationId, const std::string& invoiceId,
                                          const Json& changes) {
    requireSessionActor();
    return _database.accounts().updateAccountInvoice(organizationId, invoiceId, withoutRequestActor(changes));
}

Json SqliteAccountsService::recordPayment(const std::string& organizationId, const std::string& invoiceId,
                                          const Json& payment) {
    requireSessionActor();
    const Json recorded = _database.accounts().createAccountPayment(organizationId, invoiceId, withoutRequestActor(payment));
    // The payment is stored: from here on nothing may report it as failed.
    try {
        notifyPayment(organizationId, invoiceId, recorded);
    } catch (const std::exception& error) {
        SupportLogger::error("SqliteAccountsService", "notify payment", error.what());
    }
    return recorded;
}

void SqliteAccountsService::notifyPayment(const std::string& organizationId, const std::string& invoiceId,
                                          const Json& recorded) {
    const Json answer = _database.accounts().getAccountRecord(organizationId, "invoice", invoiceId);
    const Json& invoice = accountsItemOf(answer, "invoice");
    const std::string memberId = orderedJsonText(invoice, "member_id").value_or("");
    if (memberId.empty()) return;
    const Json& payment = accountsItemOf(recorded);
    Json row = payment.is_object() ? payment : Json::object();
    row["id"] = orderedJsonText(payment, "id").value_or("");
    row["member_id"] = memberId;
    row["library_id"] = invoice.contains("library_id") ? invoice["library_id"] : Json(nullptr);
    row["metadata_json"] = Json{{"paid_amount", accountsMajorText(payment, "amount_minor")},
                                {"fine_balance", accountsMajorText(invoice, "balance_minor")}};
    _notifications.queueAndProcess(organizationId, "payment_received", row);
}

Json SqliteAccountsService::reversePayment(const std::string& organizationId, const std::string& paymentId,
                                           const std::string& reason, const std::string&) {
    requireSessionActor();
    return _database.accounts().reverseAccountPayment(organizationId, paymentId, reason);
}

Json SqliteAccountsService::cancelRecord(const std::string& organizationId, AccountRecordKind kind,
                                         const std::string& recordId, const std::string& reason, const std::string&) {
    requireSessionActor();
    return _database.accounts().cancelAccountRecord(organizationId, accountRecordKindName(kind), recordId, reason);
}

Json SqliteAccountsService::regenerateDocument(const std::string& organizationId, const std::string& documentId,
                                               const std::string&) {
    requireSessionActor();
    return _database.accounts().regenerateAccountDocument(organizationId, documentId);
}

Json SqliteAccountsService::getTransactions(const std::string& organizationId,
                                            const std::optional<std::string>& libraryId,
                                            const std::optional<std::string>& dateFrom,
                                            const std::optional<std::string>& dateTo, int limit, int offset,
                                            const std::optional<std::string>& search) {
    return _database.accounts().listAccountTransactions(
        organizationId, accountsQuery(libraryId, dateFrom, dateTo, limit, offset, search));
}

Json SqliteAccountsService::getSummary(const std::string& organizationId, const std::optional<std::string>& libraryId,
                                       const std::optional<std::string>& dateFrom,
                                       const std::optional<std::string>& dateTo) {
    return _database.accounts().getAccountsSummary(organizationId, dateFrom, dateTo, libraryId);
}

Json SqliteAccountsService::getDocumentSettings(const std::string& organizationId) {
    return _database.accounts().getFinancialDocumentSettings(organizationId, std::nullopt);
}

Json SqliteAccountsService::saveDocumentSettings(const std::string& organizationId, const Json& settings) {
    SupportLogger::action("SqliteAccountsService", "saveDocumentSettings");
    requireSessionActor();
    return _database.accounts().saveFinancialDocumentSettings(organizationId, withoutRequestActor(settings));
}

}  // namespace shelvora
