#include "core/widgets/select_field_rules.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(SelectMenuPlacement, OpensUpOnlyWhenBelowIsShortAndAboveIsRoomier) {
    const QSize overlay(1000, 800);
    // 40 below the field's bottom, its top 400 down: upwards, at most 280 high.
    const SelectMenuPlacement up = placeSelectMenu(QRect(100, 400, 300, 360), overlay);
    EXPECT_TRUE(up.upward);
    EXPECT_EQ(up.maxHeight, 280);
    EXPECT_EQ(up.rectFor(500), QRect(100, 394 - 280, 300, 280));
    EXPECT_EQ(up.rectFor(100).bottom() + 1, 394) << "its bottom 6 above the field";

    // 100 below, its top 140 down: downwards, at least 120 high.
    const SelectMenuPlacement down = placeSelectMenu(QRect(100, 140, 300, 560), overlay);
    EXPECT_FALSE(down.upward);
    EXPECT_EQ(down.maxHeight, 120);
    EXPECT_EQ(down.rectFor(1000).top(), 706);

    // Plenty of room below.
    const SelectMenuPlacement roomy = placeSelectMenu(QRect(100, 100, 300, 48), overlay);
    EXPECT_FALSE(roomy.upward);
    EXPECT_EQ(roomy.maxHeight, 280);
}

TEST(SelectMenuPlacement, StaysTwelveInsideTheWindow) {
    // A field wider than the window less 24: 24 narrower than the window, 12 from each side.
    const SelectMenuPlacement wide = placeSelectMenu(QRect(-5, 100, 900, 48), QSize(800, 600));
    EXPECT_EQ(wide.width, 776);
    EXPECT_EQ(wide.left, 12);
    // A field near the right edge moves left so the menu ends 12 inside.
    const SelectMenuPlacement right = placeSelectMenu(QRect(700, 100, 200, 48), QSize(800, 600));
    EXPECT_EQ(right.left + right.width, 788);
}

TEST(SelectSearch, MatchingTable) {
    struct Case {
        const char* query;
        const char* label;
        const char* value;
        const char* extra;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"", "Dhaka", "Asia/Dhaka", "", true},
        {"  DHAK ", "Dhaka", "Asia/Dhaka", "", true},
        {"kolkata", "India", "Asia/Kolkata", "", true},
        {"calcutta", "India", "Asia/Kolkata", "Calcutta Bombay", true},
        {"ref-07", "Reference", "REF-07", "", true},
        {"(017) 1122 3344", "Rahim 01711223344", "m1", "", true},
        {"017 1122 3344", "Rahim 017-1122-3344", "m1", "", false},
        {"017-1122-3344", "Rahim 017-1122-3344", "m1", "", true},
        {"[+880] 1711", "Bangladesh +880-1711", "bd", "", false},
        {"+880-1711", "Bangladesh (+880) 1711", "bd", "", false},
        {"880 1711", "Bangladesh 8801711", "bd", "", true},
        {"abc", "A.B.C. Books", "v1", "", false},
        {"utc+05:30", "(UTC+05:30) India", "Asia/Kolkata", "", true},
        {"0530", "(UTC+05:30) India", "Asia/Kolkata", "", true},
        {"05 30", "Shelf 0530", "s", "", true},
    };
    for (const Case& c : cases) {
        const QString text = SelectSearch::searchTextOf(QString::fromUtf8(c.label), QString::fromUtf8(c.value),
                                                        QString::fromUtf8(c.extra));
        const SelectSearch search(QString::fromUtf8(c.query));
        EXPECT_EQ(search.matches(text, SelectSearch::digitsOf(text)), c.matches) << "'" << c.query << "' in '" << c.label << "'";
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
