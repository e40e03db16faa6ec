#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/models/account_record_kind.h"

namespace shelvora {

// Invoices, payments, donations and expenses, the ledger and the financial-document settings.
// Maps go both ways in the accounts store's own keys (snake_case, money in minor units); every
// operation returns the answer object as it came. Failures are thrown: the local store's errors,
// or the cloud service's CloudAccountsException.
class AccountsService {
public:
    using Map = nlohmann::ordered_json;

    virtual ~AccountsService() = default;

    // One page of records of a kind. Dates are "YYYY-MM-DD" texts.
    virtual Map getRecords(const std::string& organizationId, AccountRecordKind kind,
                           const std::optional<std::string>& libraryId, int limit, int offset,
                           const std::optional<std::string>& search, const std::optional<std::string>& status,
                           const std::optional<std::string>& dateFrom = std::nullopt,
                           const std::optional<std::string>& dateTo = std::nullopt) = 0;
    virtual Map getRecord(const std::string& organizationId, AccountRecordKind kind, const std::string& recordId) = 0;
    virtual Map createRecord(const std::string& organizationId, AccountRecordKind kind, const Map& payload) = 0;
    // Changes to an open invoice.
    virtual Map updateInvoice(const std::string& organizationId, const std::string& invoiceId,
                              const Map& changes) = 0;
    virtual Map recordPayment(const std::string& organizationId, const std::string& invoiceId,
                              const Map& payment) = 0;
    // `actorId` is the signed-in staff member's user key.
    virtual Map reversePayment(const std::string& organizationId, const std::string& paymentId,
                               const std::string& reason, const std::string& actorId) = 0;
    virtual Map cancelRecord(const std::string& organizationId, AccountRecordKind kind, const std::string& recordId,
                             const std::string& reason, const std::string& actorId) = 0;
    // Issues the financial document again.
    virtual Map regenerateDocument(const std::string& organizationId, const std::string& documentId,
                                   const std::string& actorId) = 0;
    // One page of ledger transactions.
    virtual Map getTransactions(const std::string& organizationId, const std::optional<std::string>& libraryId,
                                const std::optional<std::string>& dateFrom, const std::optional<std::string>& dateTo,
                                int limit, int offset, const std::optional<std::string>& search) = 0;
    virtual Map getSummary(const std::string& organizationId, const std::optional<std::string>& libraryId,
                           const std::optional<std::string>& dateFrom, const std::optional<std::string>& dateTo) = 0;
    virtual Map getDocumentSettings(const std::string& organizationId) = 0;
    virtual Map saveDocumentSettings(const std::string& organizationId, const Map& settings) = 0;
};

}  // namespace shelvora
