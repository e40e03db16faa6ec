#include "features/dashboard/domain/header_layout_rules.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(ShellHeaderLayout, WindowClassesOfBothForms) {
    struct Case {
        ShellHeaderForm form;
        int width;
        bool desktop, compact, menuButton, mark;
        int selector, menu, gap, scroll;
    };
    const auto D = ShellHeaderForm::Dashboard;
    const auto W = ShellHeaderForm::Workspace;
    const std::vector<Case> cases = {
        {D, 1024, true, false, false, true, 280, 280, 16, 0},
        {D, 1023, false, false, true, true, 0, 240, 16, 0},
        {D, 520, false, false, true, true, 0, 240, 16, 0},
        {D, 519, false, true, true, false, 0, 176, 4, 0},
        {W, 1024, true, false, false, true, 280, 280, 16, 0},
        {W, 560, false, false, false, true, 0, 240, 16, 0},
        {W, 559, false, true, false, false, 0, 176, 4, 0},
        {W, 340, false, true, false, false, 0, 176, 4, 0},
        {W, 339, false, true, false, false, 0, 176, 4, 380},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.form == D ? " dashboard" : " workspace"));
        const auto layout = shellHeaderLayout(c.form, c.width);
        EXPECT_EQ(layout.desktop, c.desktop);
        EXPECT_EQ(layout.compact, c.compact);
        EXPECT_EQ(layout.showMenuButton, c.menuButton);
        EXPECT_EQ(layout.showOrganizationMark, c.mark);
        EXPECT_EQ(layout.selectorWidth, c.selector);
        EXPECT_EQ(layout.selectorMenuWidth, c.menu);
        EXPECT_EQ(layout.gap, c.gap);
        EXPECT_EQ(layout.flexibleSpace, c.desktop);
        EXPECT_EQ(layout.showRolePill, c.desktop);
        EXPECT_EQ(layout.scrollWidth, c.scroll);
    }
}

TEST(ScanDeskLayout, TwoRowsBelow600AndTheWideSelectorFrom1100) {
    EXPECT_TRUE(scanDeskLayout(599).twoRows);
    EXPECT_EQ(scanDeskLayout(599).height, 114);
    EXPECT_FALSE(scanDeskLayout(600).twoRows);
    EXPECT_EQ(scanDeskLayout(600).selectorWidth, 220);
    EXPECT_EQ(scanDeskLayout(1099).selectorWidth, 220);
    EXPECT_EQ(scanDeskLayout(1100).selectorWidth, 270);
    EXPECT_EQ(scanDeskLayout(1100).leadingGap, 12);
    EXPECT_EQ(scanDeskLayout(1100).trailingGap, 24);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
