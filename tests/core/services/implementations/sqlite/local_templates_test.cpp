#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/database/sqlite/modules/members/member_type_templates.h"
#include "core/database/sqlite/modules/members/membership_plan_templates.h"
#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> planKeys(const std::vector<MembershipPlanTemplate>& templates) {
    std::vector<std::string> keys;
    for (const auto& item : templates) keys.push_back(item.key);
    return keys;
}

Json planRule(const std::vector<MembershipRuleGroup>& groups, const std::string& key) {
    for (const auto& group : groups) {
        for (const auto& rule : group.rules) {
            if (rule.ruleKey == key) return rule.value;
        }
    }
    return nullptr;
}

TEST(MemberTypeTemplates, ElevenTemplatesOfCommonAndOwnFields) {
    const auto& templates = MemberTypeTemplates::all();
    ASSERT_EQ(templates.size(), 11u);
    EXPECT_EQ(templates.front().key, "student");
    EXPECT_EQ(templates.back().key, "blank");
    EXPECT_EQ(templates.back().fields, MemberTypeTemplates::commonFields());
    size_t own = 0;
    for (const auto& item : templates) {
        ASSERT_GE(item.fields.size(), 12u) << item.key;
        for (size_t i = 12; i < item.fields.size(); ++i) {
            EXPECT_EQ(item.fields[i].section, "type_specific");
            EXPECT_EQ(item.fields[i].displayOrder, static_cast<long long>(20 + i - 12));
        }
        own += item.fields.size() - 12;
    }
    EXPECT_EQ(own, 58u);

    const auto& common = MemberTypeTemplates::commonFields();
    EXPECT_EQ(common[9].fieldKey, "library_card_number");
    EXPECT_EQ(common[9].displayOrder, 8);
    EXPECT_EQ(common[4].options, (std::vector<std::string>{"Male", "Female", "Other", "Rather Not Say"}));
    const auto& faculty = templates[1].fields[12 + 3];
    EXPECT_EQ(faculty.fieldKey, "faculty_type");
    EXPECT_EQ(faculty.inputType, "single_select");
    EXPECT_EQ(faculty.validation, (Json{{"default_value", "Teacher"}}));
    EXPECT_EQ(templates[0].fields[12].validation, (Json{{"unique", true}}));
    EXPECT_EQ(templates[0].fields[12 + 9].inputType, "number");
}

TEST(MembershipPlanTemplates, TheOrganizationTypeChoosesWhichPlansComeFirst) {
    EXPECT_EQ(planKeys(MembershipPlanTemplates::forOrganizationType(std::string("school"))),
              (std::vector<std::string>{"student", "faculty", "staff", "research", "public", "child", "senior",
                                        "family", "corporate", "visitor"}));
    const auto unknown = planKeys(MembershipPlanTemplates::forOrganizationType(std::nullopt));
    EXPECT_EQ(std::vector<std::string>(unknown.begin(), unknown.begin() + 3),
              (std::vector<std::string>{"public", "staff", "visitor"}));
    EXPECT_EQ(planKeys(MembershipPlanTemplates::forOrganizationType(std::string("  Home_Library "))).front(), "family");
    EXPECT_EQ(MembershipPlanTemplates::all()[3].membershipType, "corporate");

    const auto visitor = MembershipPlanTemplates::presetRuleGroups("visitor");
    EXPECT_EQ(planRule(visitor, "borrow_duration_days"), 1);
    EXPECT_EQ(planRule(visitor, "renewal_limit"), 0);
    EXPECT_EQ(planRule(visitor, "reference_only_access"), true);
    const auto research = MembershipPlanTemplates::presetRuleGroups("research");
    EXPECT_EQ(planRule(research, "borrow_duration_days"), 45);
    EXPECT_EQ(planRule(research, "renewal_limit"), 3);
    EXPECT_EQ(planRule(research, "research_collection_access"), true);
    EXPECT_EQ(planRule(research, "journal_access"), true);
    EXPECT_EQ(planRule(MembershipPlanTemplates::presetRuleGroups("student"), "journal_access"), false);
}

class SqliteMembershipPlanServiceTest : public testing::StaffStoreTest {};

TEST_F(SqliteMembershipPlanServiceTest, TemplatesFollowTheStoredOrganizationType) {
    exec("INSERT INTO library_info (name, organization_type_id) VALUES ('Org', ' University ')");
    SqliteMembershipPlanService service(store());
    EXPECT_EQ(planKeys(service.getTemplates("local-organization")).front(), "student");
    EXPECT_EQ(planKeys(service.getTemplates("local-organization"))[2], "research");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
