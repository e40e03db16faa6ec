#pragma once

#include <memory>
#include <string>

#include "core/services/implementations/sqlite/local_notification_dispatch.h"
#include "core/services/interfaces/member_service.h"

namespace shelvora {

class BackgroundExecutor;
class NotificationManagementService;
class SqliteDatabase;

// Members of local mode over the local member store, which checks the actor's permission keys
// and library access. Adds the member notifications (queued after a change, sent in the
// background), the previews of the member-id and e-mail settings and the members page's view
// preferences. Operations whose store step does not exist yet refuse with
// kNotAvailableMessage. Store refusals reach the caller unchanged.
class SqliteMemberService final : public MemberService {
public:
    static constexpr const char* kNotAvailableMessage = "This action is not available in local mode yet.";

    SqliteMemberService(SqliteDatabase& database, std::shared_ptr<NotificationManagementService> notifications,
                        std::shared_ptr<BackgroundExecutor> executor);

    Member createMember(const Member& member, const std::optional<nlohmann::ordered_json>& financialCollection,
                        const std::optional<std::string>& profileImagePath) override;
    Member updateMember(const Member& member, const std::optional<std::string>& profileImagePath) override;
    Member renewMember(const std::string& memberId,
                       const std::optional<nlohmann::ordered_json>& financialCollection) override;

    MemberIdSettingsPreview getMemberIdSettings(const std::string& tenantId,
                                                const std::optional<std::string>& memberTypeId) override;
    MemberIdSettingsPreview saveMemberIdSettings(const std::string& memberTypeId, const MemberIdSettings& settings,
                                                 const std::string& tenantId) override;
    // The e-mail settings with the preview drawn for the first member type.
    MemberEmailSettingsPreview getMemberEmailSettings(const std::string& tenantId);
    MemberEmailSettingsPreview saveMemberEmailSettings(const std::string& memberTypeId,
                                                       const MemberEmailSettings& settings,
                                                       const std::string& tenantId) override;

    std::vector<std::string> getMemberTableColumnOrder(const std::vector<std::string>& availableColumns,
                                                       const std::string& tenantId,
                                                       const std::string& userKey) override;
    std::vector<std::string> saveMemberTableColumnOrder(const std::vector<std::string>& columnOrder,
                                                        const std::string& tenantId,
                                                        const std::string& userKey) override;
    std::string getMemberViewMode(const std::string& tenantId, const std::string& userKey) override;
    std::string saveMemberViewMode(const std::string& tenantId, const std::string& userKey,
                                   const std::string& viewMode) override;

    // Not built yet: the member store has no listing, status, deletion, picture or password
    // reset step for them to call.
    MemberListResult getMembers(const std::string& tenantId, const MemberListQuery& query) override;
    Member getMember(const std::string& tenantId, const std::string& memberId) override;
    Member updateMemberStatus(const std::string& memberId, const std::string& status) override;
    void deleteMember(const std::string& memberId) override;
    Member updateMemberProfileImage(const std::string& memberId, const std::string& imagePath) override;
    Member resetMemberPasswordToDefault(const std::string& memberId) override;
    MemberBatchResult applyMemberBatch(const MemberBatchUpdate& batch) override;
    MemberBatchResult deleteMemberBatch(const MemberBatchDelete& batch) override;
    MemberBatchResult previewPromotion(const MemberPromotionPreview& preview) override;
    MemberBatchResult applyPromotion(const MemberPromotion& promotion) override;
    MemberImportBatchResult importMembers(const MemberImport& import) override;

private:
    // Queues the member's event for the row as stored; a row without tenant or id queues nothing.
    void notifyMember(const nlohmann::ordered_json& row, const std::string& eventKey);
    MemberIdSettingsPreview memberIdPreview(const std::string& tenantId, const MemberIdSettings& settings,
                                            const std::optional<std::string>& memberTypeId);

    SqliteDatabase& _database;
    LocalNotificationDispatch _notifications;
};

}  // namespace shelvora
