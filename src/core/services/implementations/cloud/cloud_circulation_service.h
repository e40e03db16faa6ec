#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/circulation_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud circulation request; its text is the message alone.
class CloudCirculationException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Circulation through the cloud's "/circulation" resources: one request per operation, answers
// passed through unchanged.
class CloudCirculationService final : public CirculationService {
public:
    explicit CloudCirculationService(std::shared_ptr<SecureApiClient> cloudApi);

    Json batchIssue(const std::string& tenantId, const std::vector<std::string>& copyIds,
                    const std::optional<std::string>& libraryId, const std::string& memberId,
                    const Json& metadata) override;
    Json batchRenew(const std::string& tenantId, const std::vector<std::string>& transactionIds,
                    const std::vector<Json>& fineResolutions, const Json& metadata) override;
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
                                   const std::string& libraryId, const std::string& action) override;
    std::vector<Json> lookupMembers(const std::string& tenantId, const std::string& query,
                                    const std::string& libraryId, int limit) override;
    Json previewPolicy(const std::string& tenantId, const std::vector<std::string>& copyIds,
                       const std::string& libraryId, const std::string& memberId, const std::string& action) override;
    Json recoverLostItem(const std::string& tenantId, const std::string& transactionId) override;
    Json reportLibraryCondition(const std::string& tenantId, const std::string& condition,
                                const std::string& copyId) override;
    Json resolveLostItem(const std::string& tenantId, const std::string& transactionId, const std::string& resolution,
                         double replacementCost, double overdueFine, const std::string& currency,
                         const std::optional<std::string>& paymentMethod, const std::optional<std::string>& reference,
                         const std::optional<std::string>& reason, const std::string& resolvedAt,
                         const std::string& idempotencyKey) override;
    Json resolveReturn(const std::string& tenantId, const ReturnResolutionRequest& request) override;
    Json saveBorrowingRule(const std::string& tenantId, const Json& rule) override;
    void saveDeskPreferences(const Json& preferences, const std::string& tenantId,
                             const std::string& userKey) override;
    Json sendOverdueReminders(const std::string& tenantId, const std::vector<std::string>& channels,
                              const std::vector<std::string>& transactionIds, bool whatsappConsentConfirmed) override;
    Json updateChargeDecision(const std::string& tenantId, const std::string& transactionId, double amount,
                              const std::string& chargeType, const std::string& decision,
                              const std::optional<std::string>& reason) override;
    void validateReturn(const std::string& tenantId, const ReturnResolutionRequest& request) override;

private:
    Json postMap(const std::string& path, Json body, const char* fallback);
    Json getMap(const std::string& target, const char* fallback);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
