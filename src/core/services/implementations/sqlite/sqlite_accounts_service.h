#pragma once

#include <memory>

#include "core/services/implementations/sqlite/local_notification_dispatch.h"
#include "core/services/interfaces/accounts_service.h"

namespace shelvora {

class BackgroundExecutor;
class NotificationManagementService;
class SqliteDatabase;

// The accounts ledger of local mode over the local accounts store, which checks the actor's
// permission keys and libraries. Every change is made in the name of the signed-in staff member
// of the session (never an actor a request names) and is refused without one. A recorded
// payment tells the invoice's member; that message never turns the stored payment into a failure.
class SqliteAccountsService final : public AccountsService {
public:
    static constexpr const char* kActorRequired = "A responsible staff user is required.";

    SqliteAccountsService(SqliteDatabase& database, std::shared_ptr<NotificationManagementService> notifications,
                          std::shared_ptr<BackgroundExecutor> executor);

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
    // Throws kActorRequired unless a staff member is signed in to the store.
    void requireSessionActor() const;
    void notifyPayment(const std::string& organizationId, const std::string& invoiceId, const Map& payment);

    SqliteDatabase& _database;
    LocalNotificationDispatch _notifications;
};

}  // namespace shelvora
