#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Local member services (core/services/implementations/sqlite): SqliteMemberService shapes the
// members page over the member store, queues member notifications and starts the store's automatic
// renewal pass on the background executor; its batches (sqlite_member_batches.cpp) select members
// with the list's own filters and change them one by one through the single-member operations. The
// plan and member type services seed the built-in templates through local_template_seeding, which
// remembers each template given to an organization (template_seed_marks), so a deleted seeded
// record stays deleted.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/implementations/sqlite/local_notification_dispatch.h"
#include "core/services/interfaces/member_service.h"

namespace shelvora {

class BackgroundExecutor;
class NotificationManagementService;
class SqliteDatabase;

// The stored member pictures: saving one (the member id as file stem, a new versioned name each
// time, earlier pictures kept) answers its path, or nothing when it could not be written;
// removing one deletes only files inside the profile pictures folder.
struct MemberProfileImageFiles {
    std::function<std::optional<std::filesystem::path>(std::string_view bytes, std::string_view stem)> save;
    std::function<bool(const std::filesystem::path&)> remove;
};

// Members of local mode over the local member store, which checks the actor's member keys and
// library access. Adds the member notifications (queued after a change, sent in the background),
// the shaping of the members page, the previews of the member-id and e-mail settings, the
// members page's view preferences, and the batches: a batch edit ("members.batch_update") and a
// promotion ("members.promote") change one member after another through the single-member
// operations; a batch delete and an import are the store's, each in one transaction. Store
// refusals reach the caller unchanged. Starts the store's automatic membership pass on the
// given executor.
class SqliteMemberService final : public MemberService {
public:
    static constexpr const char* kBatchConfirmMessage = "Type confirm to confirm batch delete.";
    static constexpr const char* kImageNotSaved = "Unable to save member profile image.";
    // The largest picture file read for a member.
    static constexpr std::uintmax_t kMaxProfileImageBytes = 20u * 1024u * 1024u;

    SqliteMemberService(SqliteDatabase& database, std::shared_ptr<NotificationManagementService> notifications,
                        std::shared_ptr<BackgroundExecutor> executor, MemberProfileImageFiles images = {});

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

    MemberListResult getMembers(const std::string& tenantId, const MemberListQuery& query) override;
    Member getMember(const std::string& tenantId, const std::string& memberId) override;
    std::optional<std::vector<MemberImportMatch>> findImportMatches(const std::string& tenantId,
                                                                    const std::vector<std::string>& memberIds,
                                                                    const std::vector<std::string>& emails) override;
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
    // The members a batch works on: the selected ids, or every member the filters select less the
    // excluded ones.
    std::vector<Member> resolveBatchMembers(const std::string& tenantId, const std::string& scope,
                                            const std::vector<std::string>& memberIds,
                                            const std::vector<std::string>& excludeMemberIds,
                                            const nlohmann::ordered_json& filters);
    // Runs the change for each member in turn; a member that fails is reported and the batch goes on.
    MemberBatchResult runBatch(const std::vector<Member>& members, const std::string& operation,
                               const std::function<Member(const Member&)>& change);
    Member applyBatchChanges(const Member& member, const std::string& operation, const nlohmann::ordered_json& changes);

    SqliteDatabase& _database;
    LocalNotificationDispatch _notifications;
    MemberProfileImageFiles _images;
};

}  // namespace shelvora
