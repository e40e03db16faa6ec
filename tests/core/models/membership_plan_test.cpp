#include "core/models/membership_plan.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The value of the one rule of a plan built from the rule's JSON.
Json ruleValueOf(const std::string& ruleJson) {
    const auto rule = MembershipRule::fromJson(Json::parse(ruleJson));
    return rule.value;
}

TEST(MembershipPlanTest, APlanWithOnlyAnIdTakesTheDefaults) {
    const auto plan = MembershipPlan::fromJson(Json::parse(R"({"id":"p1"})"));
    EXPECT_EQ(plan.id, "p1");
    EXPECT_EQ(plan.membershipType, "free");
    EXPECT_EQ(plan.status, "active");
    EXPECT_TRUE(plan.isActive());
    EXPECT_EQ(plan.setupMode, "quick");
    EXPECT_EQ(plan.displayOrder, 0);
    EXPECT_FALSE(plan.templateKey.has_value());
    EXPECT_TRUE(plan.tags.empty());
    EXPECT_TRUE(plan.libraries.empty());
    EXPECT_TRUE(plan.libraryIds.empty());
    EXPECT_TRUE(plan.ruleGroups.empty());
}

TEST(MembershipPlanTest, ListsAreReadFromListsOrStoredText) {
    const auto plan = MembershipPlan::fromJson(Json::parse(R"({"tags":"adult, , senior",
        "library_ids":"[\"lib-1\",2]","libraries":[{"id":"lib-1","name":"Main"},"x"],
        "rule_groups":"[{\"key\":\"fees\",\"rules\":[{\"key\":\"membership_fee\",\"value\":10},3]},\"x\"]"})"));
    EXPECT_EQ(plan.tags, (std::vector<std::string>{"adult", "senior"}));
    EXPECT_EQ(plan.libraryIds, (std::vector<std::string>{"lib-1", "2"}));
    ASSERT_EQ(plan.libraries.size(), 1u);
    EXPECT_EQ(plan.libraries[0].name, "Main");
    ASSERT_EQ(plan.ruleGroups.size(), 1u);
    EXPECT_EQ(plan.ruleGroups[0].groupKey, "fees");
    ASSERT_EQ(plan.ruleGroups[0].rules.size(), 1u);
    EXPECT_EQ(plan.ruleGroups[0].rules[0].ruleKey, "membership_fee");

    for (const char* groups : {R"("[{\"key\":")", R"("{\"key\":\"fees\"}")", "5", R"("  ")"}) {
        SCOPED_TRACE(groups);
        const auto malformed = MembershipPlan::fromJson(Json::parse(std::string(R"({"rule_groups":)") + groups + "}"));
        EXPECT_TRUE(malformed.ruleGroups.empty());
    }
}

TEST(MembershipPlanTest, RuleValuesAreUnwrappedAndBooleansNormalised) {
    struct Case {
        const char* rule;
        Json value;
    };
    const std::vector<Case> cases = {
        // A present "value" wins, even when null.
        {R"({"value":null,"value_json":"5"})", nullptr},
        {R"({"value_json":"5"})", 5},
        {R"({"value":"12"})", 12},
        {R"({"value":"abc"})", "abc"},
        {R"({"value":"  "})", nullptr},
        {R"({"value":" NULL "})", nullptr},
        {R"({"value":"{\"value\":5}"})", 5},
        {R"({"value":{"value":"x","unit":"days"}})", "x"},
        {R"({"value":{"unit":"days"}})", Json::parse(R"({"unit":"days"})")},
        {R"({"value_type":"boolean","value":1})", true},
        {R"({"value_type":"boolean","value":"1"})", true},
        {R"({"value_type":"boolean","value":"true"})", true},
        {R"({"value_type":"Boolean","value":" TRUE "})", true},
        {R"({"value_type":"boolean","value":0})", false},
        {R"({"value_type":"boolean","value":"0"})", false},
        {R"({"value_type":"boolean","value":"false"})", false},
        {R"({"value_type":"boolean","value":2})", true},
        {R"({"value_type":"boolean","value":"yes"})", "yes"},
        {R"({"type":"boolean","value":"0"})", false},
        {R"({"value_type":"number","value":"0"})", 0},
        {R"({"value_type":"number","value":"true"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(ruleValueOf(c.rule), c.value);
    }
}

TEST(MembershipPlanTest, RuleFlagsAndKeysAreReadLoosely) {
    const auto rule = MembershipRule::fromJson(Json::parse(R"({"id":3,"key":"borrow_limit","advanced_only":1})"));
    EXPECT_EQ(rule.id, "3");
    EXPECT_EQ(rule.ruleKey, "borrow_limit");
    EXPECT_EQ(rule.valueType, "string");
    EXPECT_TRUE(rule.enabled);
    EXPECT_TRUE(rule.advancedOnly);
    EXPECT_TRUE(rule.value.is_null());
    for (const char* off : {R"({"enabled":false})", R"({"enabled":"0"})", R"({"enabled":0})"}) {
        SCOPED_TRACE(off);
        EXPECT_FALSE(MembershipRule::fromJson(Json::parse(off)).enabled);
    }
    EXPECT_TRUE(MembershipRule::fromJson(Json::parse(R"({"enabled":"no"})")).enabled);
}

TEST(MembershipPlanTest, RuleValueFindsTheFirstRuleWithTheKey) {
    const auto plan = MembershipPlan::fromJson(Json::parse(R"({"rule_groups":[
        {"group_key":"fees","rules":[{"rule_key":"membership_fee","value":100,"enabled":false}]},
        {"group_key":"more","rules":[{"rule_key":"membership_fee","value":200},{"rule_key":"free","value":null}]}]})"));
    EXPECT_EQ(plan.ruleValue("membership_fee"), Json(100));
    EXPECT_EQ(plan.ruleValue("free"), Json(nullptr));
    EXPECT_FALSE(plan.ruleValue("borrow_limit").has_value());
}

TEST(MembershipPlanTest, ThePayloadHasItsOrderAndNoIdentity) {
    const auto plan = MembershipPlan::fromJson(Json::parse(R"({"id":"p1","tenant_id":"org-1","name":"Gold",
        "code":"G","membership_type":"paid","tags":["a"],"template_key":"std","display_order":"3",
        "libraries":[{"id":"lib-1","name":"Main"}],"library_ids":["lib-1"],
        "rule_groups":[{"id":"g1","group_key":"fees","label":"Fees","display_order":1,
          "rules":[{"id":"r1","rule_key":"membership_fee","label":"Fee","value_type":"number","value":"25",
                    "advanced_only":"1","display_order":2}]}]})"));
    EXPECT_EQ(plan.toJson().dump(),
              R"({"tenant_id":"org-1","name":"Gold","code":"G","membership_type":"paid","description":null,)"
              R"("tags":["a"],"status":"active","setup_mode":"quick","template_key":"std","display_order":3,)"
              R"("library_ids":["lib-1"],"rule_groups":[{"group_key":"fees","label":"Fees","display_order":1,)"
              R"("rules":[{"rule_key":"membership_fee","label":"Fee","value_type":"number","value":25,)"
              R"("enabled":true,"advanced_only":true,"display_order":2}]}]})");
}

TEST(MembershipPlanTest, ThePlanListKeepsOnlyObjectElements) {
    const auto list = MembershipPlanListResult::fromJson(Json::parse(R"({"plans":[{"id":"a"},"b",{"id":"c"}]})"));
    ASSERT_EQ(list.plans.size(), 2u);
    EXPECT_EQ(list.plans[1].id, "c");
    EXPECT_TRUE(MembershipPlanListResult::fromJson(Json::parse(R"({"plans":null})")).plans.empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
