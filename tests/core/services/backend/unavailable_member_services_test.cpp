#include "core/services/backend/unavailable_member_services.h"

#include <functional>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Until the local member service exists, every operation refuses with the one sentence the
// screens show, the preference reads included.
TEST(UnavailableMemberServiceTest, EveryLocalOperationRefusesWithThePlainSentence) {
    UnavailableMemberService members;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"applyMemberBatch", [&] { members.applyMemberBatch({}); }},
        {"applyPromotion", [&] { members.applyPromotion({}); }},
        {"createMember", [&] { members.createMember({}, std::nullopt, std::nullopt); }},
        {"deleteMember", [&] { members.deleteMember("m1"); }},
        {"deleteMemberBatch", [&] { members.deleteMemberBatch({}); }},
        {"getMember", [&] { members.getMember("o", "m1"); }},
        {"getMemberIdSettings", [&] { members.getMemberIdSettings("o", std::nullopt); }},
        {"getMemberTableColumnOrder", [&] { members.getMemberTableColumnOrder({"a"}, "o", "u"); }},
        {"getMemberViewMode", [&] { members.getMemberViewMode("o", "u"); }},
        {"getMembers", [&] { members.getMembers("o", {}); }},
        {"importMembers", [&] { members.importMembers({}); }},
        {"previewPromotion", [&] { members.previewPromotion({}); }},
        {"renewMember", [&] { members.renewMember("m1", std::nullopt); }},
        {"resetMemberPasswordToDefault", [&] { members.resetMemberPasswordToDefault("m1"); }},
        {"saveMemberEmailSettings", [&] { members.saveMemberEmailSettings("", {}, "o"); }},
        {"saveMemberIdSettings", [&] { members.saveMemberIdSettings("", {}, "o"); }},
        {"saveMemberTableColumnOrder", [&] { members.saveMemberTableColumnOrder({}, "o", "u"); }},
        {"saveMemberViewMode", [&] { members.saveMemberViewMode("o", "u", "grid"); }},
        {"updateMember", [&] { members.updateMember({}, std::nullopt); }},
        {"updateMemberProfileImage", [&] { members.updateMemberProfileImage("m1", "x.png"); }},
        {"updateMemberStatus", [&] { members.updateMemberStatus("m1", "active"); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "the call did not refuse";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "This action is not available in local mode yet.");
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
