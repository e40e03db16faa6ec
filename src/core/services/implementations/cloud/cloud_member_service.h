#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/member_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud member operation; its text is the message alone.
class CloudMemberException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
    explicit CloudMemberException(std::string message)
        : cloud::CloudServiceError(std::move(message), std::nullopt, std::nullopt) {}
};

// One upload unit of a member import: its rows and the UTF-8 size of their lines.
struct MemberImportUploadChunk {
    std::vector<MemberImportPayload> rows;
    std::size_t byteCount = 0;
    std::string body;  // the rows' JSON lines, each ended by "\n"
};

// Splits import rows into upload chunks: at most 10,000 rows each; a chunk that already holds
// 5,000 rows is closed before a line that would take it to 4 MiB.
std::vector<MemberImportUploadChunk> buildMemberImportUploadChunks(const std::vector<MemberImportPayload>& rows);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string memberImportChecksum(const std::string& bytes);

// Stored column keys that are still columns, in their stored order, then the missing columns.
std::vector<std::string> normalizeMemberColumnOrder(const nlohmann::ordered_json& stored,
                                                    const std::vector<std::string>& columns);

// Members through the cloud's "/members" resource. Holds no state between calls.
class CloudMemberService final : public MemberService {
public:
    // Process steps a batch or import job may take before the client stops asking (a job of
    // 500 rows a step would need five million rows to reach it).
    static constexpr int kMaxJobSteps = 10000;
    static constexpr int kProcessLimit = 500;

    // `nowMillis` gives the time for the import's idempotency key; unset: the system clock.
    explicit CloudMemberService(std::shared_ptr<SecureApiClient> cloudApi,
                                std::function<long long()> nowMillis = {});

    MemberBatchResult applyMemberBatch(const MemberBatchUpdate& batch) override;
    MemberBatchResult applyPromotion(const MemberPromotion& promotion) override;
    Member createMember(const Member& member, const std::optional<nlohmann::ordered_json>& financialCollection,
                        const std::optional<std::string>& profileImagePath) override;
    void deleteMember(const std::string& memberId) override;
    MemberBatchResult deleteMemberBatch(const MemberBatchDelete& batch) override;
    Member getMember(const std::string& tenantId, const std::string& memberId) override;
    MemberIdSettingsPreview getMemberIdSettings(const std::string& tenantId,
                                                const std::optional<std::string>& memberTypeId) override;
    std::vector<std::string> getMemberTableColumnOrder(const std::vector<std::string>& availableColumns,
                                                       const std::string& tenantId,
                                                       const std::string& userKey) override;
    std::string getMemberViewMode(const std::string& tenantId, const std::string& userKey) override;
    MemberListResult getMembers(const std::string& tenantId, const MemberListQuery& query) override;
    MemberImportBatchResult importMembers(const MemberImport& import) override;
    MemberBatchResult previewPromotion(const MemberPromotionPreview& preview) override;
    Member renewMember(const std::string& memberId,
                       const std::optional<nlohmann::ordered_json>& financialCollection) override;
    Member resetMemberPasswordToDefault(const std::string& memberId) override;
    MemberEmailSettingsPreview saveMemberEmailSettings(const std::string& memberTypeId,
                                                       const MemberEmailSettings& settings,
                                                       const std::string& tenantId) override;
    MemberIdSettingsPreview saveMemberIdSettings(const std::string& memberTypeId, const MemberIdSettings& settings,
                                                 const std::string& tenantId) override;
    std::vector<std::string> saveMemberTableColumnOrder(const std::vector<std::string>& columnOrder,
                                                        const std::string& tenantId,
                                                        const std::string& userKey) override;
    std::string saveMemberViewMode(const std::string& tenantId, const std::string& userKey,
                                   const std::string& viewMode) override;
    Member updateMember(const Member& member, const std::optional<std::string>& profileImagePath) override;
    Member updateMemberProfileImage(const std::string& memberId, const std::string& imagePath) override;
    Member updateMemberStatus(const std::string& memberId, const std::string& status) override;

private:
    MemberBatchResult runBatchJob(const nlohmann::ordered_json& body, const MemberBatchProgress& onProgress);
    Member saveMemberForm(const Member& member, const std::string& path, bool isUpdate,
                          const std::optional<nlohmann::ordered_json>& financialCollection,
                          const std::optional<std::string>& profileImagePath);

    std::shared_ptr<SecureApiClient> _cloudApi;
    std::function<long long()> _nowMillis;
};

}  // namespace shelvora
