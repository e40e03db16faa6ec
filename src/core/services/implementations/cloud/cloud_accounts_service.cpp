#include "core/services/implementations/cloud/cloud_accounts_service.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_form_params.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using AccountsQuery = cloud::form_params::Params;

constexpr const char* kAccountsSource = "CloudAccountsService";

// Each operation's sentence when the server gives none.
constexpr const char* kAccountsLoad = "Unable to load account data.";
constexpr const char* kAccountsSave = "Unable to save account data.";
constexpr const char* kAccountsUpdateInvoice = "Unable to update invoice.";
constexpr const char* kAccountsSaveSettings = "Unable to save document settings.";

// An object holding only "tenant_id".
Json accountsTenantBody(const std::string& organizationId) { return cloud::withTenant(Json::object(), organizationId); }

// "tenant_id" and "reason", the body of the reversal and cancellation commands.
Json reasonBody(const std::string& organizationId, const std::string& reason) {
    Json body = accountsTenantBody(organizationId);
    body["reason"] = reason;
    return body;
}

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
        case Verb::Get:
            result = _cloudApi->get<Json>(target, cloud::wholeAnswer);
            break;
        case Verb::Post:
            result = _cloudApi->post<Json>(target, {.body = body}, cloud::wholeAnswer);
            break;
        case Verb::Put:
            result = _cloudApi->put<Json>(target, body.value_or(Json::object()), cloud::wholeAnswer);
            break;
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
    return send(Verb::Get, kindsPath(kind) + query.str(), std::nullopt, kAccountsLoad);
}

AccountsService::Map CloudAccountsService::getRecord(const std::string& organizationId, AccountRecordKind kind,
                                                     const std::string& recordId) {
    const auto path = CloudPath(kindsPath(kind)).segment(recordId).str();
    return send(Verb::Get, path + AccountsQuery().add("tenant_id", organizationId).str(), std::nullopt, kAccountsLoad);
}

AccountsService::Map CloudAccountsService::createRecord(const std::string& organizationId, AccountRecordKind kind,
                                                        const Map& payload) {
    return send(Verb::Post, kindsPath(kind), cloud::withTenant(payload, organizationId), kAccountsSave);
}

AccountsService::Map CloudAccountsService::updateInvoice(const std::string& organizationId,
                                                         const std::string& invoiceId, const Map& changes) {
    const auto path = CloudPath("/accounts/invoices").segment(invoiceId).str();
    return send(Verb::Put, path, cloud::withTenant(changes, organizationId), kAccountsUpdateInvoice);
}

AccountsService::Map CloudAccountsService::recordPayment(const std::string& organizationId,
                                                         const std::string& invoiceId, const Map& payment) {
    const auto path = CloudPath("/accounts/invoices").segment(invoiceId).literal("/payments").str();
    return send(Verb::Post, path, cloud::withTenant(payment, organizationId), kAccountsSave);
}

AccountsService::Map CloudAccountsService::reversePayment(const std::string& organizationId,
                                                          const std::string& paymentId, const std::string& reason,
                                                          const std::string&) {
    const auto path = CloudPath("/accounts/payments").segment(paymentId).literal("/reverse").str();
    return send(Verb::Post, path, reasonBody(organizationId, reason), kAccountsSave);
}

AccountsService::Map CloudAccountsService::cancelRecord(const std::string& organizationId, AccountRecordKind kind,
                                                        const std::string& recordId, const std::string& reason,
                                                        const std::string&) {
    const auto path = CloudPath(kindsPath(kind)).segment(recordId).literal("/cancel").str();
    return send(Verb::Post, path, reasonBody(organizationId, reason), kAccountsSave);
}

AccountsService::Map CloudAccountsService::regenerateDocument(const std::string& organizationId,
                                                              const std::string& documentId, const std::string&) {
    const auto path = CloudPath("/accounts/documents").segment(documentId).literal("/regenerate").str();
    return send(Verb::Post, path, accountsTenantBody(organizationId), kAccountsSave);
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
    return send(Verb::Get, "/accounts/transactions" + query.str(), std::nullopt, kAccountsLoad);
}

AccountsService::Map CloudAccountsService::getSummary(const std::string& organizationId,
                                                      const std::optional<std::string>& libraryId,
                                                      const std::optional<std::string>& dateFrom,
                                                      const std::optional<std::string>& dateTo) {
    SupportLogger::action(kAccountsSource, "getSummary");
    const auto query = AccountsQuery()
                           .add("tenant_id", organizationId)
                           .add("library_id", libraryId)
                           .add("date_from", dateFrom)
                           .add("date_to", dateTo);
    return send(Verb::Get, "/accounts/summary" + query.str(), std::nullopt, kAccountsLoad);
}

AccountsService::Map CloudAccountsService::getDocumentSettings(const std::string& organizationId) {
    return send(Verb::Get, "/accounts/document-settings" + AccountsQuery().add("tenant_id", organizationId).str(),
                std::nullopt, kAccountsLoad);
}

AccountsService::Map CloudAccountsService::saveDocumentSettings(const std::string& organizationId,
                                                                const Map& settings) {
    SupportLogger::action(kAccountsSource, "saveDocumentSettings");
    return send(Verb::Put, "/accounts/document-settings", cloud::withTenant(settings, organizationId),
                kAccountsSaveSettings);
}

}  // namespace shelvora
