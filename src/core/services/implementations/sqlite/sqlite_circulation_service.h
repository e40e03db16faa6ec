#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The local circulation service (sqlite_circulation_service*, sqlite_circulation_records.cpp,
// circulation_permissions, circulation_batch_runner) checks each operation's permission keys and
// the library it names, then makes one circulation store call per item (at most 100 a batch) and
// starts the notification sending pass on the background executor after writes that queue.

#include <memory>
#include <string>
#include <string_view>

#include "core/services/implementations/sqlite/circulation_permissions.h"
#include "core/services/interfaces/circulation_service.h"

namespace shelvora {

namespace collection {
class CirculationStore;
}
namespace dashboard {
class DashboardTallyWalker;
}

class BackgroundExecutor;
class Clock;
class NotificationManagementService;
class SqliteDatabase;

// The circulation desk of local mode over the local store. Permissions come from the signed-in
// staff member (the store's actor context). After an operation that queues notifications it
// starts the shared notification service's sending pass on the background executor; a failure
// of that pass is logged and never reaches the caller.
//
// Every operation checks the permission keys it needs (and the actor's access to a library it
// names) before the store is asked, then hands its work to the circulation store. A desk batch
// issue is one store call (one commit, each copy on its own). The copy and member lookups check
// their keys and then refuse with "This action is not available in local mode yet.": the store
// has no operation for them yet.
class SqliteCirculationService final : public CirculationService {
public:
    static constexpr const char* kLogSource = "SqliteCirculationService";

    SqliteCirculationService(SqliteDatabase& database, std::shared_ptr<NotificationManagementService> notifications,
                             std::shared_ptr<BackgroundExecutor> executor, std::shared_ptr<const Clock> clock);
    ~SqliteCirculationService() override;

    Json batchIssue(const std::string& tenantId, const std::vector<std::string>& copyIds,
                    const std::optional<std::string>& libraryId, const std::string& memberId,
                    const Json& metadata) override;
    Json batchRenew(const std::string& tenantId, const std::vector<std::string>& transactionIds,
                    const std::vector<Json>& fineResolutions = {}, const Json& metadata = Json::object()) override;
    Json batchReserve(const std::string& tenantId, const std::vector<std::string>& copyIds,
                      const std::optional<std::string>& libraryId, const std::string& memberId,
                      const Json& metadata) override;
    Json cancelReservation(const std::string& tenantId, const std::string& transactionId) override;
    void deleteBorrowingRule(const std::string& tenantId, const std::string& ruleId) override;
    Json getBorrowingRules(const std::string& tenantId, const std::string& libraryId) override;
    std::optional<Json> getDeskPreferences(const std::string& tenantId, const std::string& userKey) override;
    Json getEvents(const std::string& tenantId, const std::optional<std::string>& eventType,
                   const std::string& libraryId, int limit, int offset, const std::string& search) override;
    Json getSummary(const std::string& tenantId, const std::string& libraryId) override;
    Json getTransactions(const std::string& tenantId, const std::string& libraryId, const std::string& view,
                         const std::string& search, const std::string& searchField, const std::string& searchMatch,
                         const std::string& smartList, const std::optional<std::string>& status,
                         const std::optional<std::string>& materialType, int limit, int offset) override;
    std::vector<Json> lookupCopies(const std::string& tenantId, const std::string& query,
                                   const std::string& libraryId, const std::string& action = "issue") override;
    std::vector<Json> lookupMembers(const std::string& tenantId, const std::string& query,
                                    const std::string& libraryId, int limit = 10) override;
    Json previewPolicy(const std::string& tenantId, const std::vector<std::string>& copyIds,
                       const std::string& libraryId, const std::string& memberId,
                       const std::string& action = "issue") override;
    Json recoverLostItem(const std::string& tenantId, const std::string& transactionId) override;
    Json reportLibraryCondition(const std::string& tenantId, const std::string& condition,
                                const std::string& copyId) override;
    Json resolveLostItem(const std::string& tenantId, const std::string& transactionId,
                         const std::string& resolution, double replacementCost, double overdueFine,
                         const std::string& currency, const std::optional<std::string>& paymentMethod,
                         const std::optional<std::string>& reference, const std::optional<std::string>& reason,
                         const std::string& resolvedAt, const std::string& idempotencyKey) override;
    Json resolveReturn(const std::string& tenantId, const ReturnResolutionRequest& request) override;
    Json saveBorrowingRule(const std::string& tenantId, const Json& rule) override;
    void saveDeskPreferences(const Json& preferences, const std::string& tenantId,
                             const std::string& userKey) override;
    // Queues one notification per member and kind ("overdue_reminder" for open loans past their
    // due time, "circulation_exception_notice" for anything else) over the channels; WhatsApp
    // only after the staff member confirmed the members' consent, which is then recorded.
    // Needs "circulation.view".
    Json sendOverdueReminders(const std::string& tenantId, const std::vector<std::string>& channels,
                              const std::vector<std::string>& transactionIds, bool whatsappConsentConfirmed) override;
    Json updateChargeDecision(const std::string& tenantId, const std::string& transactionId, double amount,
                              const std::string& chargeType, const std::string& decision,
                              const std::optional<std::string>& reason = std::nullopt) override;
    void validateReturn(const std::string& tenantId, const ReturnResolutionRequest& request) override;

private:
    // StateError "The current staff role cannot perform this action." without the key.
    void require(std::string_view permissionKey) const;
    circulation_permissions::Holds holdsKey() const;
    // Refuses a named library the signed-in staff member may not use; a blank id names none.
    void requireLibrary(const std::string& libraryId) const;
    // Refuses an open transaction of a library the staff member may not use.
    void requireOpenTransactionLibrary(const std::string& tenantId, const std::string& transactionId) const;
    collection::CirculationStore& circulationStore() const;
    // Starts the sending pass for the organization without waiting for it.
    void dispatchPending(const std::string& tenantId);

    SqliteDatabase& _database;
    std::shared_ptr<NotificationManagementService> _notifications;
    std::shared_ptr<BackgroundExecutor> _executor;
    std::shared_ptr<const Clock> _clock;
    // Counts a summary's missing tallies on the executor, range by range; stopped on destruction.
    std::shared_ptr<dashboard::DashboardTallyWalker> _tallyWalker;
};

}  // namespace shelvora
