#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/accounts_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud accounts request; its text is the message alone.
class CloudAccountsException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// The accounts ledger through the cloud's "/accounts" resources. The actor id is not sent: the
// server knows the user from the session.
class CloudAccountsService final : public AccountsService {
public:
    explicit CloudAccountsService(std::shared_ptr<SecureApiClient> cloudApi);

    Map getRecords(const std::string& organizationId, AccountRecordKind kind,
                   const std::optional<std::string>& libraryId, int limit, int offset,
                   const std::optional<std::string>& search, const std::optional<std::string>& status,
                   const std::optional<std::string>& dateFrom, const std::optional<std::string>& dateTo) override;
    Map getRecord(const std::string& organizationId, AccountRecordKind kind, const std::string& recordId) override;
    Map createRecord(const std::string& organizationId, AccountRecordKind kind, const Map& payload) override;
    Map updateInvoice(const std::string& organizationId, const std::string& invoiceId, const Map& changes) override;
    Map recordPayment(const std::string& organizationId, const std::string& invoiceId, const Map& payment) override;
    Map reversePayment(const std::string& organizationId, const std::string& paymentId, const std::string& reason,
                       const std::string& actorId) override;
    Map cancelRecord(const std::string& organizationId, AccountRecordKind kind, const std::string& recordId,
                     const std::string& reason, const std::string& actorId) override;
    Map regenerateDocument(const std::string& organizationId, const std::string& documentId,
                           const std::string& actorId) override;
    Map getTransactions(const std::string& organizationId, const std::optional<std::string>& libraryId,
                        const std::optional<std::string>& dateFrom, const std::optional<std::string>& dateTo,
                        int limit, int offset, const std::optional<std::string>& search) override;
    Map getSummary(const std::string& organizationId, const std::optional<std::string>& libraryId,
                   const std::optional<std::string>& dateFrom, const std::optional<std::string>& dateTo) override;
    Map getDocumentSettings(const std::string& organizationId) override;
    Map saveDocumentSettings(const std::string& organizationId, const Map& settings) override;

private:
    enum class Verb { Get, Post, Put };
    // Sends one request and returns the answer object, or throws with the server's message or
    // `fallback`.
    Map send(Verb verb, const std::string& target, const std::optional<Map>& body, const char* fallback);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
