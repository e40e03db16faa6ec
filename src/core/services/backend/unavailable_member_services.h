#pragma once

#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/interfaces/member_service.h"

namespace shelvora {

// The local member service until it is built: every operation fails with a plain sentence, so a
// screen shows why instead of failing silently.
class UnavailableMemberService final : public MemberService {
public:
    static constexpr const char* kMessage = "This action is not available in local mode yet.";

    MemberBatchResult applyMemberBatch(const MemberBatchUpdate&) override { refuse(); }
    MemberBatchResult applyPromotion(const MemberPromotion&) override { refuse(); }
    Member createMember(const Member&, const std::optional<nlohmann::ordered_json>&,
                        const std::optional<std::string>&) override {
        refuse();
    }
    void deleteMember(const std::string&) override { refuse(); }
    MemberBatchResult deleteMemberBatch(const MemberBatchDelete&) override { refuse(); }
    Member getMember(const std::string&, const std::string&) override { refuse(); }
    MemberIdSettingsPreview getMemberIdSettings(const std::string&, const std::optional<std::string>&) override {
        refuse();
    }
    std::vector<std::string> getMemberTableColumnOrder(const std::vector<std::string>&, const std::string&,
                                                       const std::string&) override {
        refuse();
    }
    std::string getMemberViewMode(const std::string&, const std::string&) override { refuse(); }
    MemberListResult getMembers(const std::string&, const MemberListQuery&) override { refuse(); }
    MemberImportBatchResult importMembers(const MemberImport&) override { refuse(); }
    MemberBatchResult previewPromotion(const MemberPromotionPreview&) override { refuse(); }
    Member renewMember(const std::string&, const std::optional<nlohmann::ordered_json>&) override { refuse(); }
    Member resetMemberPasswordToDefault(const std::string&) override { refuse(); }
    MemberEmailSettingsPreview saveMemberEmailSettings(const std::string&, const MemberEmailSettings&,
                                                       const std::string&) override {
        refuse();
    }
    MemberIdSettingsPreview saveMemberIdSettings(const std::string&, const MemberIdSettings&,
                                                 const std::string&) override {
        refuse();
    }
    std::vector<std::string> saveMemberTableColumnOrder(const std::vector<std::string>&, const std::string&,
                                                        const std::string&) override {
        refuse();
    }
    std::string saveMemberViewMode(const std::string&, const std::string&, const std::string&) override { refuse(); }
    Member updateMember(const Member&, const std::optional<std::string>&) override { refuse(); }
    Member updateMemberProfileImage(const std::string&, const std::string&) override { refuse(); }
    Member updateMemberStatus(const std::string&, const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora
