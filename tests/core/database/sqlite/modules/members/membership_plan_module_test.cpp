#include <gtest/gtest.h>

#include "core/services/caller_failure_text.h"

#include "core/database/sqlite/modules/membership_plan_module.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MembershipPlanModuleTest : public MemberStoreTest {
protected:
    MembershipPlanModule& plans() { return store().membershipPlans(); }
    Json form(const std::string& name, const std::string& code, const Json& libraries = Json::array({"lib-1"})) {
        return Json{{"name", name},
                    {"code", code},
                    {"library_ids", libraries},
                    {"rule_groups",
                     Json::array({{{"group_key", "borrowing"},
                                   {"rules", Json::array({{{"rule_key", "borrow_limit"}, {"value_type", "number"}, {"value", 6}},
                                                          {{"rule_key", "unlimited_borrowing"}, {"value", false}, {"enabled", 0}}})}}})}};
    }
};

TEST_F(MembershipPlanModuleTest, CloningFindsAFreeNameAndACodeOfAtMostSixtyCharacters) {
    const Json source = plans().createMembershipPlanRow(form("Student Standard", "student"));
    EXPECT_EQ(source["code"], "STUDENT");
    const auto& rule = source["rule_groups"][0]["rules"][0];
    EXPECT_EQ(rule["rule_key"], "borrow_limit");
    EXPECT_EQ(rule["value"], 6);
    EXPECT_FALSE(source["rule_groups"][0]["rules"][1]["enabled"].get<bool>());
    EXPECT_EQ(textOf("SELECT value_json FROM membership_rules WHERE rule_key = 'borrow_limit'"), R"({"value":6})");

    const std::string id = source["id"].get<std::string>();
    const Json first = plans().cloneMembershipPlanRow(id);
    EXPECT_EQ(first["name"], "Student Standard Copy");
    EXPECT_EQ(first["code"], "STUDENT_COPY");
    EXPECT_EQ(first["status"], "inactive");
    EXPECT_EQ(first["library_ids"], source["library_ids"]);
    EXPECT_EQ(first["rule_groups"][0]["rules"][0]["value"], 6);
    EXPECT_NE(first["rule_groups"][0]["id"], source["rule_groups"][0]["id"]);
    const Json second = plans().cloneMembershipPlanRow(id);
    EXPECT_EQ(second["name"], "Student Standard Copy 2");
    EXPECT_EQ(second["code"], "STUDENT_COPY_2");

    const std::string longCode(58, 'L');
    const std::string longId = plans().createMembershipPlanRow(form("Long", longCode))["id"].get<std::string>();
    EXPECT_EQ(plans().cloneMembershipPlanRow(longId)["code"], longCode + "_C");
    EXPECT_EQ(plans().cloneMembershipPlanRow(longId)["code"], longCode + "_2");
    EXPECT_EQ(plans().cloneMembershipPlanRow(longId)["code"], longCode + "_3");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM audit_logs WHERE auditable_type = 'membership_plan' AND event = 'CLONE'"), 5);
}

TEST_F(MembershipPlanModuleTest, RefusalsAndLibraryScope) {
    EXPECT_EQ(refusal([&] { plans().createMembershipPlanRow(form("Standard", "NEW")); }),
              "A membership plan with this name already exists.");
    EXPECT_EQ(refusal([&] { plans().createMembershipPlanRow(form("New", "std")); }),
              "A membership plan with this code already exists.");
    EXPECT_EQ(refusal([&] { plans().createMembershipPlanRow(form("New", "NEW", Json::array())); }),
              "Please select at least one library.");
    EXPECT_EQ(refusal([&] { plans().createMembershipPlanRow(form("New", "NEW", Json::array({"lib-x"}))); }),
              "One or more selected libraries are unavailable.");
    EXPECT_NO_THROW(plans().createMembershipPlanRow(form("standard", "STD2")));

    const std::string branchPlan =
        plans().createMembershipPlanRow(form("Branch only", "BRO", Json::array({"lib-2"})))["id"].get<std::string>();
    Json noRules = form("Branch only", "BRO", Json::array({"lib-2"}));
    noRules.erase("rule_groups");
    EXPECT_TRUE(plans().updateMembershipPlanRow(branchPlan, noRules)["rule_groups"].empty());

    signInRestricted({"membership_plans.view", "membership_plans.update", "membership_plans.delete",
                      "membership_plans.create", "membership_plans.activate"},
                     {"lib-1"});
    for (const auto& plan : plans().getMembershipPlanRows(std::nullopt)) EXPECT_NE(plan["id"], branchPlan);
    const std::string denied = "The current staff account cannot access this library.";
    EXPECT_EQ(refusal([&] { plans().updateMembershipPlanStatusRow(branchPlan, "inactive"); }), denied);
    EXPECT_EQ(refusal([&] { plans().cloneMembershipPlanRow(branchPlan); }), denied);
    EXPECT_EQ(refusal([&] { plans().deleteMembershipPlanRow(branchPlan); }), denied);

    signInOrgAdmin();
    create(memberPayload("Planned", "planned@example.org", "P-1"));
    EXPECT_EQ(refusal([&] { plans().deleteMembershipPlanRow("plan-1"); }),
              "This membership plan is assigned to 1 member and cannot be deleted.");
    try {
        plans().deleteMembershipPlanRow("plan-1");
        ADD_FAILURE() << "a plan in use was deleted";
    } catch (const StateError& inUse) {
        EXPECT_EQ(inUse.refusalCode(), "membership_plan_in_use");
        EXPECT_EQ(localizedFailureText(AppLanguage::Arabic, inUse, "Test"),
                  "خطة العضوية هذه مسندة إلى عضو واحد ولا يمكن حذفها.");
    }
    plans().deleteMembershipPlanRow(branchPlan);
    plans().deleteMembershipPlanRow(branchPlan);  // already gone: no error
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM membership_plans WHERE id = ?", {branchPlan}), 0);
    EXPECT_EQ(refusal([&] { plans().updateMembershipPlanStatusRow("missing", "active"); }), "Membership plan not found.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
