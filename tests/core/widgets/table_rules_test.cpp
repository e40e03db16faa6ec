#include <gtest/gtest.h>

#include <limits>

#include "core/widgets/bulk_action_overlay_rules.h"
#include "core/widgets/pagination_rules.h"
#include "core/widgets/small_data_table_rules.h"
#include "core/widgets/table_action_menu_rules.h"
#include "core/widgets/table_viewport_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace TableViewportRules;

TEST(TableViewportRulesTest, ColumnAlignmentByKeyThenType) {
    struct Case {
        const char* key;
        std::optional<std::string_view> type;
        ColumnTextAlign expected;
    };
    const Case cases[] = {
        {"Publication Date", std::nullopt, ColumnTextAlign::Center},
        {"publication_year", std::nullopt, ColumnTextAlign::Center},
        {"ISBN-13", std::nullopt, ColumnTextAlign::Center},
        {"Actions", std::nullopt, ColumnTextAlign::Center},
        {"title", std::nullopt, ColumnTextAlign::Start},
        {"shelf_mark", std::string_view("  Number "), ColumnTextAlign::Center},
        {"shelf_mark", std::string_view("Date Picker"), ColumnTextAlign::Center},
        {"shelf_mark", std::string_view("text"), ColumnTextAlign::Start},
        {"", std::nullopt, ColumnTextAlign::Start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(tableColumnTextAlign(c.key, c.type), c.expected);
    }
}

TEST(TableViewportRulesTest, BodyHeightAndVerticalScrolling) {
    struct Case {
        int rows;
        double rowHeight, maxBody, empty, height;
        bool scrolls;
    };
    const Case cases[] = {
        {0, 104, 560, 112, 112, false}, {1, 104, 560, 112, 104, false}, {5, 112, 560, 112, 560, false},
        {6, 112, 560, 112, 560, true},  {3, 96, 50, 112, 96, true},     {0, 96, 560, 120, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows of " << c.rowHeight);
        const double body = bodyHeight(c.rows, c.rowHeight, c.maxBody, c.empty);
        EXPECT_DOUBLE_EQ(body, c.height);
        EXPECT_EQ(bodyScrolls(c.rows, c.rowHeight, body), c.scrolls);
    }
}

TEST(TableViewportRulesTest, HorizontalBarAndSplitWidths) {
    EXPECT_FALSE(horizontalBarShown(std::max(900.0, 1200.0), 1200));
    EXPECT_FALSE(horizontalBarShown(1200.5, 1200));
    EXPECT_TRUE(horizontalBarShown(1202, 1200));
    EXPECT_DOUBLE_EQ(splitPinnedWidth(420, 500), 388);
    EXPECT_DOUBLE_EQ(splitPinnedWidth(420, 100), 65);
    EXPECT_DOUBLE_EQ(splitPinnedWidth(200, 1000), 200);
    EXPECT_EQ(splitSyncTarget(300, 200, 0), 200.0);
    EXPECT_EQ(splitSyncTarget(100.3, 500, 100), std::nullopt);
    EXPECT_EQ(splitSyncTarget(100.6, 500, 100), 100.6);
}

TEST(TableViewportRulesTest, KeyboardTargets) {
    const ScrollState wide{0, 1000, 800};
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::Right, wide), 336);
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::Right, {0, 200, 800}), 200);
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::Left, wide), 0);
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::ControlEnd, wide), 1000);
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::ControlHome, {700, 1000, 800}), 0);
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::PageDown, {0, 5000, 560}), 448);
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::PageUp, {100, 5000, 560}), 0);
    // Right-to-left small tables pass a negated arrow step.
    EXPECT_DOUBLE_EQ(keyboardScrollTarget(ScrollKey::Right, {500, 1000, 800}, -336), 164);
}

TEST(TableViewportRulesTest, StickyTableMeasures) {
    StickyTableInput three{.minRowHeight = 48, .maxRowHeight = 52, .rowCount = 3, .minTableWidth = 900,
                           .maxBodyHeight = 172, .offeredWidth = 1000};
    auto m = stickyTableMeasures(three);
    EXPECT_DOUBLE_EQ(m.bodyHeight, 156);
    EXPECT_FALSE(m.forcedVerticalThumb);
    three.rowCount = 4;
    m = stickyTableMeasures(three);
    EXPECT_DOUBLE_EQ(m.bodyHeight, 172);
    EXPECT_TRUE(m.forcedVerticalThumb);

    StickyTableInput free{.maxRowHeight = std::numeric_limits<double>::infinity(), .rowCount = 0, .maxBodyHeight = 420,
                          .offeredWidth = 800};
    EXPECT_DOUBLE_EQ(stickyTableMeasures(free).bodyHeight, 420);
    free.offeredHeight = 300;
    EXPECT_DOUBLE_EQ(stickyTableMeasures(free).bodyHeight, 244);
    free.offeredHeight = 40;
    EXPECT_DOUBLE_EQ(stickyTableMeasures(free).bodyHeight, 0);

    StickyTableInput gutter{.rowCount = 2, .minTableWidth = 1100, .horizontalScrollbarPadding = 12, .offeredWidth = 1100.5};
    m = stickyTableMeasures(gutter);
    EXPECT_FALSE(m.horizontalBar);
    EXPECT_DOUBLE_EQ(m.gutter, 0);
    gutter.offeredWidth = 900;
    const auto withBar = stickyTableMeasures(gutter);
    EXPECT_TRUE(withBar.horizontalBar);
    EXPECT_DOUBLE_EQ(withBar.gutter, 12);
    EXPECT_DOUBLE_EQ(withBar.totalHeight - m.totalHeight, 12);
}

TEST(SmallDataTableRulesTest, ColumnScaleAndStickyWidths) {
    using namespace SmallDataTableRules;
    const Input base{.columnWidths = {200, 150, 150, 156}, .sticky = {false, false, false, true}, .offeredWidth = 1000};
    auto l = layout(base);
    EXPECT_EQ(l.stickyColumn, 3);
    EXPECT_DOUBLE_EQ(l.room, 844);
    EXPECT_DOUBLE_EQ(l.usableRoom, 796);
    EXPECT_DOUBLE_EQ(l.contentWidth, 796);
    EXPECT_DOUBLE_EQ(l.scale, 1.592);
    EXPECT_DOUBLE_EQ(l.scrollingWidth, 844);
    EXPECT_FALSE(l.horizontalBar);

    Input narrow = base;
    narrow.offeredWidth = 700;
    l = layout(narrow);
    EXPECT_DOUBLE_EQ(l.room, 544);
    EXPECT_DOUBLE_EQ(l.usableRoom, 496);
    EXPECT_DOUBLE_EQ(l.contentWidth, 500);
    EXPECT_DOUBLE_EQ(l.scale, 1);
    EXPECT_DOUBLE_EQ(l.scrollingWidth, 548);
    EXPECT_TRUE(l.horizontalBar);

    Input phone = base;
    phone.offeredWidth = 600;
    l = layout(phone);
    EXPECT_TRUE(l.narrowSticky);
    EXPECT_DOUBLE_EQ(l.stickyWidth, 112);
    EXPECT_DOUBLE_EQ(rowHeight({88.0, std::nullopt}, 1, 88, l.narrowSticky), 168);
    EXPECT_DOUBLE_EQ(rowHeight({120.0}, 0, 88, false), 120);
    phone.hasCompactRows = true;
    EXPECT_EQ(layout(phone).mode, Mode::Cards);
    phone.offeredWidth = 640;
    EXPECT_EQ(layout(phone).mode, Mode::Table);

    const Input floor{.columnWidths = {300, 300}, .sticky = {false, false}, .offeredWidth = 800, .minTableWidth = 1016};
    l = layout(floor);
    EXPECT_DOUBLE_EQ(l.contentWidth, 968);
    EXPECT_TRUE(l.horizontalBar);

    // Several marked columns: the last is sticky, the others are not shown.
    l = layout({.columnWidths = {100, 80, 90}, .sticky = {true, false, true}, .offeredWidth = 1000});
    EXPECT_EQ(l.stickyColumn, 2);
    EXPECT_EQ(l.scrollingColumns, std::vector<int>{1});
}

TEST(TableActionMenuRulesTest, MenuPlacementClamp) {
    using TableActionMenuRules::menuOrigin;
    EXPECT_EQ(menuOrigin({990, 300}, {1000, 700}), QPointF(768, 300));
    EXPECT_EQ(menuOrigin({400, 698}, {1000, 700}), QPointF(400, 692));
    EXPECT_EQ(menuOrigin({2, 2}, {1000, 700}), QPointF(8, 8));
    EXPECT_EQ(menuOrigin({150, 50}, {200, 700}).x(), 8);
    EXPECT_DOUBLE_EQ(TableActionMenuRules::bottomSheetMaxHeight(800), 600);
}

TEST(PaginationRulesTest, PagesAndJumps) {
    using namespace PaginationRules;
    EXPECT_EQ(pageCount(0), 1);
    EXPECT_EQ(clampedPage(7, 5), 4);
    EXPECT_EQ(clampedPage(-3, 5), 0);
    struct Case {
        const char* typed;
        std::optional<int> target;
    };
    const Case cases[] = {{"9", 4}, {" 3 ", 2}, {"1", 0}, {"0", std::nullopt}, {"-2", std::nullopt},
                          {"abc", std::nullopt}, {"", std::nullopt}, {"2x", std::nullopt}, {"99999999999999999999", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(jumpTarget(c.typed, 5), c.target);
    }
}

TEST(BulkActionOverlayRulesTest, BarLimits) {
    using namespace BulkActionOverlayRules;
    EXPECT_DOUBLE_EQ(availableHeight(900.0), 868);
    EXPECT_DOUBLE_EQ(maxBarHeight(900.0), 320);
    EXPECT_DOUBLE_EQ(maxBarHeight(300.0), 120.6);
    EXPECT_DOUBLE_EQ(availableHeight(60.0), 48);
    EXPECT_DOUBLE_EQ(maxBarHeight(60.0), 21.6);
    EXPECT_DOUBLE_EQ(maxBarHeight(std::nullopt), 144);
    EXPECT_DOUBLE_EQ(contentInset(72), 88);
    EXPECT_FALSE(heightChanged(72.0, 72.3));
    EXPECT_TRUE(heightChanged(72.0, 72.6));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
