#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/return_resolution.h"

namespace shelvora {

// Every circulation operation of the desk and the records views: issue, renew, reserve, return
// with its resolution, lost items, charges, reminders, borrowing rules and desk preferences.
// Maps are the answers as the store or the server gives them (callers read the keys named
// below). Failures are thrown: a state error with a sentence, or, for return validation and
// resolution in cloud mode, ReturnResolutionServiceException.
class CirculationService {
public:
    using Json = nlohmann::ordered_json;

    virtual ~CirculationService() = default;

    // The batch answer: "message", "success", "failed" and "items" (one entry per id).
    virtual Json batchIssue(const std::string& tenantId, const std::vector<std::string>& copyIds,
                            const std::optional<std::string>& libraryId, const std::string& memberId,
                            const Json& metadata) = 0;
    // Each fine resolution names the "transactionId" it settles and its "action".
    virtual Json batchRenew(const std::string& tenantId, const std::vector<std::string>& transactionIds,
                            const std::vector<Json>& fineResolutions = {},
                            const Json& metadata = Json::object()) = 0;
    virtual Json batchReserve(const std::string& tenantId, const std::vector<std::string>& copyIds,
                              const std::optional<std::string>& libraryId, const std::string& memberId,
                              const Json& metadata) = 0;
    virtual Json cancelReservation(const std::string& tenantId, const std::string& transactionId) = 0;
    virtual void deleteBorrowingRule(const std::string& tenantId, const std::string& ruleId) = 0;
    virtual Json getBorrowingRules(const std::string& tenantId, const std::string& libraryId) = 0;
    // Nothing when no preferences are stored for the user.
    virtual std::optional<Json> getDeskPreferences(const std::string& tenantId, const std::string& userKey) = 0;
    virtual Json getEvents(const std::string& tenantId, const std::optional<std::string>& eventType,
                           const std::string& libraryId, int limit, int offset, const std::string& search) = 0;
    virtual Json getSummary(const std::string& tenantId, const std::string& libraryId) = 0;
    // `view` is "active_loans", "reservations" or "exceptions".
    virtual Json getTransactions(const std::string& tenantId, const std::string& libraryId, const std::string& view,
                                 const std::string& search, const std::string& searchField,
                                 const std::string& searchMatch, const std::string& smartList,
                                 const std::optional<std::string>& status,
                                 const std::optional<std::string>& materialType, int limit, int offset) = 0;
    // Up to 10 copies that match the query for the desk action.
    virtual std::vector<Json> lookupCopies(const std::string& tenantId, const std::string& query,
                                           const std::string& libraryId, const std::string& action = "issue") = 0;
    virtual std::vector<Json> lookupMembers(const std::string& tenantId, const std::string& query,
                                            const std::string& libraryId, int limit = 10) = 0;
    // Callers read "items".
    virtual Json previewPolicy(const std::string& tenantId, const std::vector<std::string>& copyIds,
                               const std::string& libraryId, const std::string& memberId,
                               const std::string& action = "issue") = 0;
    virtual Json recoverLostItem(const std::string& tenantId, const std::string& transactionId) = 0;
    // `condition` is "lost" or "damaged".
    virtual Json reportLibraryCondition(const std::string& tenantId, const std::string& condition,
                                        const std::string& copyId) = 0;
    // `resolvedAt` is ISO-8601 UTC text.
    virtual Json resolveLostItem(const std::string& tenantId, const std::string& transactionId,
                                 const std::string& resolution, double replacementCost, double overdueFine,
                                 const std::string& currency, const std::optional<std::string>& paymentMethod,
                                 const std::optional<std::string>& reference,
                                 const std::optional<std::string>& reason, const std::string& resolvedAt,
                                 const std::string& idempotencyKey) = 0;
    // Callers read "item".
    virtual Json resolveReturn(const std::string& tenantId, const ReturnResolutionRequest& request) = 0;
    // A rule with a non-empty "id" is updated; any other is created.
    virtual Json saveBorrowingRule(const std::string& tenantId, const Json& rule) = 0;
    virtual void saveDeskPreferences(const Json& preferences, const std::string& tenantId,
                                     const std::string& userKey) = 0;
    // `channels` from "app", "email", "sms", "whatsapp". Callers read "members" and "queued".
    virtual Json sendOverdueReminders(const std::string& tenantId, const std::vector<std::string>& channels,
                                      const std::vector<std::string>& transactionIds,
                                      bool whatsappConsentConfirmed) = 0;
    // `decision` is "waived" or "collected".
    virtual Json updateChargeDecision(const std::string& tenantId, const std::string& transactionId, double amount,
                                      const std::string& chargeType, const std::string& decision,
                                      const std::optional<std::string>& reason = std::nullopt) = 0;
    virtual void validateReturn(const std::string& tenantId, const ReturnResolutionRequest& request) = 0;

    // "circulation.desk.preferences." followed by the organization id.
    static std::string deskPreferencesKey(const std::string& tenantId) {
        return "circulation.desk.preferences." + tenantId;
    }
};

}  // namespace shelvora
