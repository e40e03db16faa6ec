#include "core/services/implementations/cloud/cloud_accounts_service.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_form_params.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using AccountsQuery = cloud::form_params::Params;

constexpr const char* kSource = "CloudAccountsService";

// Each operation's sentence when the server gives none.
constexpr const char* kLoad = "Unable to load account data.";
constexpr const char* kSave = "Unable to save account data.";
constexpr const char* kUpdateInvoice = "Unable to update invoice.";
constexpr const char* kSaveSettings = "Unable to save document settings.";

// A copy of the caller's map (a new one when it is not a map) with "tenant_id" set.
Json withTenant(const Json& map, const std::string& organizationId) {
    Json body = map.is_object() ? map : Json::object();
    body["tenant_id"] = organizationId;
    return body;
}

Json tenantBody(const std::string& organizationId) { return withTenant(Json::object(), organizationId); }

// "tenant_id" and "reason", the body of the reversal and cancellation commands.
Json reasonBody(const std::string& organizationId, const std::string& reason) {
    Json body = tenantBody(organizationId);
    body["reason"] = reason;
    return body;
}

Json answerObject(const Json& answer) { return answer; }

std::string kindsPath(AccountRecordKind kind) {
    return CloudPath("/accounts/").literal(accountRecordKindPlural(kind)).str();
}

}  // namespace

CloudAccountsService::CloudAccountsService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudAccountsService needs the client");
}

AccountsService::Map CloudAccountsService::send(Verb verb, const std::string& target, const std::optional<Map>& body,
                                                const char* fallback) {
    ServiceResult<Json> result;
    switch (verb) {
        case Verb::Get: result = _cloudApi->get<Json>(target, answerObject); break;
        case Verb::Post: result = _cloudApi->post<Json>(target, {.body = body}, answerObject); break;
        case Verb::Put: result = _cloudApi->put<Json>(target, body.value_or(Json::object()), answerObject); break;
    }
    if (!result.success || !result.data || !result.data->is_object()) {
        throw CloudAccountsException(cloud::failureMessage(result, fallback), result.errorCode, result.statusCode);
    }
    return std::move(*result.data);
}

AccountsService::Map CloudAccountsService::getRecords(const std::string& organizationId, AccountRecordKind kind,
                                                      const std::optional<std::string>& libraryId, int limit,
                                                      int offset, const std::optional<std::string>& search,
                                                      const std::optional<std::string>& status,
                                                      const std::optional<std::string>& dateFrom,
                                                      const std::optional<std::string>& dateTo) {
    const auto query = AccountsQuery()
                           .add("tenant_id", organizationId)
                           .add("library_id", libraryId)
                           .add("search", search)
                           .add("status", status)
                           .add("date_from", dateFrom)
                           .add("date_to", dateTo)
                           .number("limit", limit)
                           .number("offset", offset);
    return send(Verb::Get, kindsPath(kind) + query.str(), std::nullopt, kLoad);
}

AccountsService::Map CloudAccountsService::getRecord(const std::string& organizationId, AccountRecordKind kind,
                                                     const std::string& recordId) {
    const auto path = CloudPath(kindsPath(kind)).segment(recordId).str();
    return send(Verb::Get, path + AccountsQuery().add("tenant_id", organizationId).str(), std::nullopt, kLoad);
}

AccountsService::Map CloudAccountsService::createRecord(const std::string& organizationId, AccountRecordKind kind,
                                                        const Map& payload) {
    return send(Verb::Post, kindsPath(kind), withTenant(payload, organizationId), kSave);
}

AccountsService::Map CloudAccountsService::updateInvoice(const std::string& organizationId,
                                                         const std::string& invoiceId, const Map& changes) {
    const auto path = CloudPath("/accounts/invoices").segment(invoiceId).str();
    return send(Verb::Put, path, withTenant(changes, organizationId), kUpdateInvoice);
}

AccountsService::Map CloudAccountsService::recordPayment(const std::string& organizationId,
                                                         const std::string& invoiceId, const Map& payment) {
    const auto path = CloudPath("/accounts/invoices").segment(invoiceId).literal("/payments").str();
    return send(Verb::Post, path, withTenant(payment, organizationId), kSave);
}

AccountsService::Map CloudAccountsService::reversePayment(const std::string& organizationId,
                                                          const std::string& paymentId, const std::string& reason,
                                                          const std::string&) {
    const auto path = CloudPath("/accounts/payments").segment(paymentId).literal("/reverse").str();
    return send(Verb::Post, path, reasonBody(organizationId, reason), kSave);
}

AccountsService::Map CloudAccountsService::cancelRecord(const std::string& organizationId, AccountRecordKind kind,
                                                        const std::string& recordId, const std::string& reason,
                                                        const std::string&) {
    const auto path = CloudPath(kindsPath(kind)).segment(recordId).literal("/cancel").str();
    return send(Verb::Post, path, reasonBody(organizationId, reason), kSave);
}

AccountsService::Map CloudAccountsService::regenerateDocument(const std::string& organizationId,
                                                              const std::string& documentId, const std::string&) {
    const auto path = CloudPath("/accounts/documents").segment(documentId).literal("/regenerate").str();
    return send(Verb::Post, path, tenantBody(organizationId), kSave);
}

AccountsService::Map CloudAccountsService::getTransactions(const std::string& organizationId,
                                                           const std::optional<std::string>& libraryId,
                                                           const std::optional<std::string>& dateFrom,
                                                           const std::optional<std::string>& dateTo, int limit,
                                                           int offset, const std::optional<std::string>& search) {
    const auto query = AccountsQuery()
                           .add("tenant_id", organizationId)
                           .add("library_id", libraryId)
                           .add("search", search)
                           .add("date_from", dateFrom)
                           .add("date_to", dateTo)
                           .number("limit", limit)
                           .number("offset", offset);
    return send(Verb::Get, "/accounts/transactions" + query.str(), std::nullopt, kLoad);
}

AccountsService::Map CloudAccountsService::getSummary(const std::string& organizationId,
                                                      const std::optional<std::string>& libraryId,
                                                      const std::optional<std::string>& dateFrom,
                                                      const std::optional<std::string>& dateTo) {
    SupportLogger::action(kSource, "getSummary");
    const auto query = AccountsQuery()
                           .add("tenant_id", organizationId)
                           .add("library_id", libraryId)
                           .add("date_from", dateFrom)
                           .add("date_to", dateTo);
    return send(Verb::Get, "/accounts/summary" + query.str(), std::nullopt, kLoad);
}

AccountsService::Map CloudAccountsService::getDocumentSettings(const std::string& organizationId) {
    return send(Verb::Get, "/accounts/document-settings" + AccountsQuery().add("tenant_id", organizationId).str(),
                std::nullopt, kLoad);
}

AccountsService::Map CloudAccountsService::saveDocumentSettings(const std::string& organizationId,
                                                                const Map& settings) {
    SupportLogger::action(kSource, "saveDocumentSettings");
    return send(Verb::Put, "/accounts/document-settings", withTenant(settings, organizationId), kSaveSettings);
}

}  // namespace shelvora
