#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_member_type_service.h"
#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"
#include "core/services/security_service.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class SqliteMemberCatalogueServicesTest : public testing::MemberStoreTest {
protected:
    SqliteMemberCatalogueServicesTest() {
        SecurityService::configureKeys({[] { return std::string("catalogue-service-test-salt"); },
                                        [] { return std::string(64, 'c'); }});
    }
    ~SqliteMemberCatalogueServicesTest() override { SecurityService::configureKeys({}); }

    SqliteMembershipPlanService plans{store()};
    SqliteMemberTypeService types{store()};

    std::vector<std::string> planCodes() {
        std::vector<std::string> codes;
        for (const auto& plan : plans.getMembershipPlans("org-1").plans) codes.push_back(plan.code);
        return codes;
    }
    std::optional<MembershipPlan> planCoded(const std::string& code) {
        for (const auto& plan : plans.getMembershipPlans("org-1").plans) {
            if (plan.code == code) return plan;
        }
        return std::nullopt;
    }
    std::optional<MemberType> typeCoded(const std::string& code) {
        for (const auto& type : types.getMemberTypes("org-1").memberTypes) {
            if (type.code == code) return type;
        }
        return std::nullopt;
    }
};

TEST_F(SqliteMemberCatalogueServicesTest, PlansAreSeededOnceAndADeletedOneStaysDeleted) {
    const auto codes = planCodes();
    // The fixture's two plans plus the ten templates; STD and PRM take no template's place.
    ASSERT_EQ(codes.size(), 12u);
    const auto student = planCoded("STUDENT");
    ASSERT_TRUE(student);
    // An organization of no known type is offered the public plans first.
    EXPECT_EQ(planCoded("PUBLIC")->displayOrder, 0);
    EXPECT_EQ(student->libraryIds, (std::vector<std::string>{"lib-1", "lib-2"}));
    EXPECT_EQ(planCoded("VISITOR")->ruleValue("borrow_duration_days"), Json(1));
    EXPECT_EQ(planCodes(), codes);

    plans.deleteMembershipPlan(student->id);
    EXPECT_FALSE(planCoded("STUDENT"));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM membership_plans WHERE tenant_id = 'org-1'"), 11);
}

TEST_F(SqliteMemberCatalogueServicesTest, ATypeOrPlanMembersUseIsNotDeletedAndTheRefusalCountsThem) {
    create(memberPayload("First", "first@example.org", "U-1"));
    create(memberPayload("Second", "second@example.org", "U-2"));
    EXPECT_EQ(refusal([&] { types.deleteMemberType("type-stu"); }),
              "This member type is assigned to 2 members and cannot be deleted.");
    EXPECT_EQ(refusal([&] { plans.deleteMembershipPlan("plan-1"); }),
              "This membership plan is assigned to 2 members and cannot be deleted.");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_types WHERE id = 'type-stu'"), 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM membership_plans WHERE id = 'plan-1'"), 1);
}

TEST_F(SqliteMemberCatalogueServicesTest, ATakenNameBlocksItsTemplateAndOnlyPlanMakersSeed) {
    signInRestricted({"membership_plans.view"}, {"lib-1", "lib-2"});
    EXPECT_TRUE(planCodes().empty());
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM membership_plans WHERE tenant_id = 'org-1'"), 2);

    exec("UPDATE membership_plans SET name = ' student standard ' WHERE id = 'plan-2'");
    signInOrgAdmin();
    EXPECT_EQ(planCodes().size(), 11u);
    EXPECT_FALSE(planCoded("STUDENT"));

    // Writes need their own keys.
    MembershipPlan changed = *planCoded("PUBLIC");
    changed.name = "Public Plus";
    signInRestricted({"membership_plans.view"}, {"lib-1", "lib-2"});
    EXPECT_EQ(refusal([&] { plans.updateMembershipPlan(changed); }), "The current staff role cannot perform this action.");
    signInRestricted({"membership_plans.view", "membership_plans.update"}, {"lib-1", "lib-2"});
    EXPECT_EQ(plans.updateMembershipPlan(changed).name, "Public Plus");
}

TEST_F(SqliteMemberCatalogueServicesTest, MemberTypesAreSeededOnceWithHashedRandomPasswords) {
    exec("UPDATE member_types SET name = ' student ' WHERE id = 'type-stu'");
    const auto listed = types.getMemberTypes("org-1").memberTypes;
    // The fixture's type takes the Student template's place; "blank" is never seeded.
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_FALSE(typeCoded("STUDENT"));
    EXPECT_FALSE(typeCoded("BLANK"));
    const auto senior = typeCoded("SENIOR_MEMBER");
    ASSERT_TRUE(senior);
    EXPECT_EQ(senior->displayOrder, 7);
    EXPECT_EQ(senior->fields.size(), 14u);
    EXPECT_TRUE(senior->defaultPasswordConfigured);
    const std::string hash = textOf("SELECT default_password_hash FROM member_types WHERE id = ?", {senior->id});
    EXPECT_EQ(hash.rfind("bv_pwd_v1:", 0), 0u);
    EXPECT_NE(hash, textOf("SELECT default_password_hash FROM member_types WHERE code = 'RESEARCHER'"));

    // An update without a password keeps the stored hash.
    MemberType renamed = *senior;
    renamed.name = "Senior Reader";
    renamed.defaultPassword = "";
    EXPECT_EQ(types.updateMemberType(renamed).name, "Senior Reader");
    EXPECT_EQ(textOf("SELECT default_password_hash FROM member_types WHERE id = ?", {senior->id}), hash);

    types.deleteMemberType(senior->id);
    EXPECT_EQ(types.getMemberTypes("org-1").memberTypes.size(), 9u);
    EXPECT_FALSE(typeCoded("SENIOR_MEMBER"));

    signInRestricted({"member_types.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { types.updateMemberTypeStatus("inactive", typeCoded("RESEARCHER")->id); }),
              "The current staff role cannot perform this action.");
    signInRestricted({"member_types.view", "member_types.activate"}, {"lib-1"});
    EXPECT_EQ(types.updateMemberTypeStatus("inactive", typeCoded("RESEARCHER")->id).status, "inactive");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
