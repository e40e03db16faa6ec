#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/member.h"

namespace shelvora {

// Called with processed, success, failed and skipped of the step just finished.
using MemberBatchProgress = std::function<void(long long, long long, long long, long long)>;
// Called with processed, success and failed of an import step.
using MemberImportProgress = std::function<void(long long, long long, long long)>;
using MemberImportPhaseProgress = std::function<void(const MemberImportProgressUpdate&)>;

// One page of the members list. "all" means no filter.
struct MemberListQuery {
    bool includeSupport = false;  // also the types, plans, libraries and numbering settings
    std::string libraryId = "all";
    std::string memberTypeId = "all";
    std::string membershipPlanId = "all";
    long long page = 1;  // from 1
    long long perPage = 20;
    std::string search;
    std::string searchField = "all";
    std::string searchMatch = "contains";  // "contains", "starts_with", "ends_with" or "exact"
    std::string smartList = "all";
    bool sortAsc = false;
    std::string sortKey;  // empty: the default order
    std::string status = "all";
};

// A batch edit: "selected" members (memberIds) or every "filtered" member less excludeMemberIds.
struct MemberBatchUpdate {
    nlohmann::ordered_json changes = nlohmann::ordered_json::object();
    std::vector<std::string> excludeMemberIds;
    nlohmann::ordered_json filters = nlohmann::ordered_json::object();
    std::vector<std::string> memberIds;
    MemberBatchProgress onProgress;
    std::string operation;
    std::string sourceMode;
    std::string tenantId;
};

struct MemberBatchDelete {
    std::string confirmText;  // "confirm", typed by the user
    std::vector<std::string> excludeMemberIds;
    nlohmann::ordered_json filters = nlohmann::ordered_json::object();
    std::optional<long long> limit;  // members per step
    std::vector<std::string> memberIds;
    MemberBatchProgress onProgress;
    std::string sourceMode;
    std::string tenantId;
};

struct MemberImport {
    std::string errorReasonHeader;  // heading of the failure-reason column
    std::string mode;               // "create" or "update"
    MemberImportPhaseProgress onPhaseProgress;
    MemberImportProgress onProgress;
    std::vector<std::string> reportHeaders;
    std::vector<MemberImportPayload> rows;
    std::string tenantId;
};

struct MemberPromotionPreview {
    std::string programCourse;  // counts only for "semester"
    std::string promotionType;  // "class" or "semester"
    std::string sourceClass;
    std::string sourceSection;
    std::string sourceSession;
    std::string targetClass;
    std::string targetSession;
    std::string tenantId;
};

struct MemberPromotion {
    std::vector<std::string> memberIds;
    std::string promotionType;
    std::string targetClass;
    std::string targetSection;
    std::string targetSession;
    std::string tenantId;
};

// Members, their batches and imports. Failures are thrown with a message the screens show as it
// is; only the two preference reads never fail (they fall back to their defaults).
class MemberService {
public:
    virtual ~MemberService() = default;

    virtual MemberBatchResult applyMemberBatch(const MemberBatchUpdate& batch) = 0;
    virtual MemberBatchResult applyPromotion(const MemberPromotion& promotion) = 0;
    // No image is uploaded when the path is missing or blank.
    virtual Member createMember(const Member& member,
                                const std::optional<nlohmann::ordered_json>& financialCollection = std::nullopt,
                                const std::optional<std::string>& profileImagePath = std::nullopt) = 0;
    virtual void deleteMember(const std::string& memberId) = 0;
    virtual MemberBatchResult deleteMemberBatch(const MemberBatchDelete& batch) = 0;
    virtual Member getMember(const std::string& tenantId, const std::string& memberId) = 0;
    virtual MemberIdSettingsPreview getMemberIdSettings(const std::string& tenantId,
                                                        const std::optional<std::string>& memberTypeId) = 0;
    virtual std::vector<std::string> getMemberTableColumnOrder(const std::vector<std::string>& availableColumns,
                                                               const std::string& tenantId,
                                                               const std::string& userKey) = 0;
    // "grid" or "table".
    virtual std::string getMemberViewMode(const std::string& tenantId, const std::string& userKey) = 0;
    virtual MemberListResult getMembers(const std::string& tenantId, const MemberListQuery& query) = 0;
    virtual MemberImportBatchResult importMembers(const MemberImport& import) = 0;
    // The organization's members whose Member ID or e-mail (any letter case) is among the values,
    // each once, carrying their id, Member ID and e-mail. None when the mode offers no such
    // look-up; an import then checks against the members it was given.
    virtual std::optional<std::vector<MemberImportMatch>> findImportMatches(const std::string& tenantId,
                                                                            const std::vector<std::string>& memberIds,
                                                                            const std::vector<std::string>& emails) {
        (void)tenantId;
        (void)memberIds;
        (void)emails;
        return std::nullopt;
    }
    virtual MemberBatchResult previewPromotion(const MemberPromotionPreview& preview) = 0;
    virtual Member renewMember(const std::string& memberId,
                               const std::optional<nlohmann::ordered_json>& financialCollection = std::nullopt) = 0;
    virtual Member resetMemberPasswordToDefault(const std::string& memberId) = 0;
    virtual MemberEmailSettingsPreview saveMemberEmailSettings(const std::string& memberTypeId,
                                                               const MemberEmailSettings& settings,
                                                               const std::string& tenantId) = 0;
    virtual MemberIdSettingsPreview saveMemberIdSettings(const std::string& memberTypeId,
                                                         const MemberIdSettings& settings,
                                                         const std::string& tenantId) = 0;
    virtual std::vector<std::string> saveMemberTableColumnOrder(const std::vector<std::string>& columnOrder,
                                                                const std::string& tenantId,
                                                                const std::string& userKey) = 0;
    virtual std::string saveMemberViewMode(const std::string& tenantId, const std::string& userKey,
                                           const std::string& viewMode) = 0;
    virtual Member updateMember(const Member& member,
                                const std::optional<std::string>& profileImagePath = std::nullopt) = 0;
    virtual Member updateMemberProfileImage(const std::string& memberId, const std::string& imagePath) = 0;
    virtual Member updateMemberStatus(const std::string& memberId, const std::string& status) = 0;
};

}  // namespace shelvora
