#include "core/services/backend/unavailable_membership_services.h"

#include <functional>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Until the local services exist, every operation refuses with the one sentence the screens show.
TEST(UnavailableMembershipServicesTest, EveryLocalOperationRefusesWithThePlainSentence) {
    UnavailableMemberTypeService types;
    UnavailableMembershipPlanService plans;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"getMemberTypes", [&] { types.getMemberTypes("org-1"); }},
        {"getTemplates", [&] { types.getTemplates("org-1"); }},
        {"createMemberType", [&] { types.createMemberType({}); }},
        {"updateMemberType", [&] { types.updateMemberType({}); }},
        {"updateMemberTypeStatus", [&] { types.updateMemberTypeStatus("active", "t1"); }},
        {"deleteMemberType", [&] { types.deleteMemberType("t1"); }},
        {"getMembershipPlans", [&] { plans.getMembershipPlans("org-1"); }},
        {"createMembershipPlan", [&] { plans.createMembershipPlan({}); }},
        {"updateMembershipPlan", [&] { plans.updateMembershipPlan({}); }},
        {"updateMembershipPlanStatus", [&] { plans.updateMembershipPlanStatus("p1", "active"); }},
        {"cloneMembershipPlan", [&] { plans.cloneMembershipPlan("p1"); }},
        {"deleteMembershipPlan", [&] { plans.deleteMembershipPlan("p1"); }},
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
