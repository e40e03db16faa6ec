#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"
#include "features/member_types/domain/membership_plan_editor_state.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// A plan saved from the editor in local mode is the plan the circulation desk applies.
class PlanEditorLocalFlowTest : public testing::CirculationStoreTest {};

TEST_F(PlanEditorLocalFlowTest, ABorrowLimitOfTwoFromTheEditorRefusesAThirdIssue) {
    exec("INSERT OR IGNORE INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x')", {kTenant});
    Library main;
    main.id = "L1";
    main.name = "Main";
    MembershipPlanEditorState editor(std::nullopt, kTenant, {main}, std::nullopt);
    editor.name = "Two at a time";
    editor.code = "two";
    editor.rules.texts["borrow_limit"] = "2";
    ASSERT_EQ(editor.check(), MembershipPlanSubmitError::None);
    SqliteMembershipPlanService plans(store());
    const MembershipPlan saved = plans.createMembershipPlan(editor.draft());
    EXPECT_EQ(saved.ruleValue("borrow_limit"), nlohmann::ordered_json(2));

    addMember("m-1", {.plan = saved.id, .libraries = {"L1"}});
    for (const char* copy : {"c-1", "c-2", "c-3"}) {
        const std::string holding = std::string("h-") + copy;
        addTitle(std::string("r-") + copy, holding);
        addCopy(copy, holding);
    }
    issue("c-1", "m-1");
    issue("c-2", "m-1");
    const std::string refusal = refusalOf([&] { issue("c-3", "m-1"); });
    EXPECT_NE(refusal, "(no error)");
    EXPECT_NE(refusal.find("limit"), std::string::npos) << refusal;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
