#include "features/circulation_manager/domain/desk_receipt_plan.h"

#include <gtest/gtest.h>

#include "features/circulation_manager/domain/desk_preferences.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {

using Json = nlohmann::ordered_json;

TEST(DeskReceiptPlanTest, TheSwitchesTheKindAndTheSuccessesDecideTheMemo) {
    struct Case {
        bool memo;
        bool automatic;
        std::string target;
        std::string kind;
        long long success;
        std::optional<std::string> layout;  // none: no memo
        bool direct;
    };
    const std::vector<Case> cases{
        {false, false, "system_default", "issue", 2, std::nullopt, false},
        {true, false, "system_default", "issue", 0, std::nullopt, false},  // every item failed
        {true, false, "system_default", "issue", 1, "thermal_80", false},  // the dialog, always
        {false, true, "system_default", "return", 1, "a4", true},
        {false, true, "system_dialog", "renew", 3, "custom", false},
        {true, true, "system_default", "reserve", 1, "thermal_60", true},
    };
    for (const Case& c : cases) {
        DeskPreferences preferences;
        preferences.set("printTransactionMemo", c.memo);
        preferences.set("autoPrintReceipt", c.automatic);
        preferences.setText("printerTarget", c.target);
        preferences.setText("issueSlipTemplate", "thermal_80");
        preferences.setText("returnSlipTemplate", "a4");
        preferences.setText("renewSlipTemplate", "custom");
        const auto plan = desk_receipt::planFor(preferences, c.kind, c.success);
        const std::string label = c.kind + " success " + std::to_string(c.success);
        ASSERT_EQ(plan.has_value(), c.layout.has_value()) << label;
        if (!plan) continue;
        EXPECT_EQ(plan->layout, *c.layout) << label;
        EXPECT_EQ(plan->direct, c.direct) << label;
    }
}

TEST(DeskReceiptPlanTest, NamesFallBackInTheirOrder) {
    const std::vector<Json> rows{Json{{"libraryName", "  "}}, Json{{"libraryName", 7}},
                                 Json{{"libraryName", " North Branch "}}};
    EXPECT_EQ(desk_receipt::libraryName(rows, "City Library"), "North Branch");
    EXPECT_EQ(desk_receipt::libraryName({Json{{"title", "Dune"}}}, "City Library"), "City Library");
    EXPECT_EQ(desk_receipt::libraryName({}, std::nullopt), "-");
    EXPECT_EQ(desk_receipt::organizationName(" "), "Brevant Shelvora");
    EXPECT_EQ(desk_receipt::organizationName("City Library"), "City Library");
    EXPECT_EQ(desk_receipt::staffName("Rina Das", "rina@city.org"), "Rina Das");
    EXPECT_EQ(desk_receipt::staffName(" ", "rina@city.org"), "rina@city.org");
    EXPECT_EQ(desk_receipt::staffName(std::nullopt, std::nullopt), "-");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
