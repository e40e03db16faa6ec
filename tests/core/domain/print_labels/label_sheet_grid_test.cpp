#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_sheet_grid.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using print_labels::kPointsPerMm;

Json layout(const Json& overrides) {
    Json base{{"margin_top", 10}, {"margin_left", 10}, {"margin_right", 10}, {"margin_bottom", 10}};
    for (const auto& [key, value] : overrides.items()) base[key] = value;
    return base;
}

Json gridOf(const Json& pageLayout, const Json& labelTemplate = Json::object()) {
    return print_labels::effectivePrintLabelGrid(pageLayout, print_labels::pageFormatForLayout(pageLayout), labelTemplate);
}

TEST(LabelSheetGridTest, PageFormatsOfLayouts) {
    const std::tuple<Json, double, double, double> cases[] = {
        {Json::object(), 595.2755905511812, 841.8897637795277, 20 * kPointsPerMm},
        {Json{{"paper", "Letter"}}, 612, 792, 72},
        {Json{{"paper", "Roll 50mm"}}, 50 * kPointsPerMm, 297 * kPointsPerMm, 0},
        {Json{{"paper", "Roll 50mm"}, {"orientation", "landscape"}}, 297 * kPointsPerMm, 50 * kPointsPerMm, 0},
        {Json{{"orientation", "landscape"}}, 297 * kPointsPerMm, 210 * kPointsPerMm, 0},
    };
    for (const auto& [pageLayout, width, height, margin] : cases) {
        const auto format = print_labels::pageFormatForLayout(pageLayout);
        EXPECT_NEAR(format.widthPt, width, 1e-9) << pageLayout.dump();
        EXPECT_NEAR(format.heightPt, height, 1e-9) << pageLayout.dump();
        EXPECT_NEAR(format.marginPt, margin, 1e-9) << pageLayout.dump();
    }
}

TEST(LabelSheetGridTest, GridsFitThePage) {
    struct Case {
        Json layout;
        Json labelTemplate;
        int columns;
        int rows;
        int skip;
    };
    const Case cases[] = {
        {layout({{"label_width", 63.5}, {"label_height", 38.1}}), Json::object(), 2, 6, 0},
        {layout({{"label_width", 60}, {"column_gap", 5}, {"label_height", 30}}), Json::object(), 3, 8, 0},
        {layout({{"start_position", 5}}), Json::object(), 3, 8, 4},
        {layout({{"start_position", 100}}), Json::object(), 3, 8, 23},
        {layout({{"columns", 1}, {"rows", 1}, {"start_position", 3}}), Json::object(), 1, 1, 0},
        {layout(Json::object()), Json{{"canvas", {{"width_mm", 200}}}}, 1, 8, 0},
    };
    for (const auto& c : cases) {
        const Json grid = gridOf(c.layout, c.labelTemplate);
        EXPECT_EQ(grid["columns"], c.columns) << c.layout.dump();
        EXPECT_EQ(grid["rows"], c.rows) << c.layout.dump();
        EXPECT_EQ(grid["slots_per_page"], c.columns * c.rows);
        EXPECT_EQ(grid["first_page_skip"], c.skip) << c.layout.dump();
    }
    const Json grid = gridOf(layout(Json::object()), Json{{"canvas", {{"width_mm", 40}, {"height_mm", 30}}}});
    EXPECT_EQ(grid["label_width_mm"], 40);
    EXPECT_EQ(grid["template_height_mm"], 30);
}

TEST(LabelSheetGridTest, CanvasSidesWithoutSizeCountAsTheirDefaults) {
    for (const Json& side : {Json(0), Json(-5), Json("NaN"), Json("abc"), Json("Infinity")}) {
        const Json grid = gridOf(layout(Json::object()), Json{{"canvas", {{"width_mm", side}, {"height_mm", side}}}});
        EXPECT_EQ(grid["label_width_mm"], 50.0) << side.dump();
        EXPECT_EQ(grid["label_height_mm"], 25.0) << side.dump();
        EXPECT_EQ(grid["template_width_mm"], 50.0) << side.dump();
    }
}

TEST(LabelSheetGridTest, RowsAreCutIntoPagesFromTheStartSlot) {
    const Json grid = gridOf(layout({{"start_position", 5}}));
    const auto pages = print_labels::paginatePrintLabelRows(30, grid);
    ASSERT_EQ(pages.size(), 2U);
    EXPECT_EQ(pages[0].rowCount, 20U);
    EXPECT_EQ(pages[0].firstSlot, 4);
    EXPECT_EQ(pages[1].firstRow, 20U);
    EXPECT_EQ(pages[1].rowCount, 10U);
    EXPECT_EQ(pages[1].firstSlot, 0);
    EXPECT_TRUE(print_labels::paginatePrintLabelRows(0, grid).empty());
    EXPECT_EQ(print_labels::paginatePrintLabelRows(1000, gridOf(layout(Json::object()))).size(), 42U);

    const auto first = print_labels::printLabelGridSlot(grid, 4);  // row 2, column 2
    EXPECT_DOUBLE_EQ(first.left, 10 + 1 * (50 + 3));
    EXPECT_DOUBLE_EQ(first.top, 10 + 1 * (25 + 3));
}

TEST(LabelSheetGridTest, ProfilesMoveAndScaleSlotsNotContent) {
    const Json profile{{"id", "p"}, {"profile_json", {{"scale_x_percent", 101}, {"x_offset_mm", 2}, {"mirror_print", true},
                                                      {"printer_rotation_deg", 90}}}};
    const auto placement = print_labels::printLabelPlacementProfile(&profile);
    const auto placed = print_labels::printLabelPlacedSlot({100, 20, 50, 25}, placement);
    EXPECT_NEAR(placed.left, 103, 1e-9);
    EXPECT_NEAR(placed.top, 20, 1e-9);
    EXPECT_NEAR(placed.width, 50.5, 1e-9);
    EXPECT_NEAR(placed.height, 25, 1e-9);
    const auto content = print_labels::printLabelContentOnlyPrinterProfile(&profile);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ((*content)["profile_json"].dump(),
              R"({"scale_x_percent":100,"x_offset_mm":0,"mirror_print":true,"printer_rotation_deg":90,"y_offset_mm":0,"scale_y_percent":100})");
    EXPECT_FALSE(print_labels::printLabelContentOnlyPrinterProfile(nullptr).has_value());
    const auto none = print_labels::printLabelPlacementProfile(nullptr);
    EXPECT_EQ(none.scaleX, 1);
    EXPECT_EQ(none.offsetYMm, 0);
    const Json mirrored{{"profile_json", {{"scale_x_percent", -100}}}};
    EXPECT_DOUBLE_EQ(print_labels::printLabelPlacedSlot({10, 0, 5, 5}, print_labels::printLabelPlacementProfile(&mirrored)).width, 5);
}

TEST(LabelSheetGridTest, FileNamesAndJobHelpers) {
    EXPECT_EQ(print_labels::printLabelPdfFileName("  Shelf A / Week 3 "), "Shelf-A-Week-3.pdf");
    EXPECT_EQ(print_labels::printLabelPdfFileName("****"), "print-labels.pdf");
    EXPECT_TRUE(print_labels::isPrintLabelJobFailed(Json{{"status", "failed"}}));
    EXPECT_TRUE(print_labels::isPrintLabelJobFailed(Json{{"status", "cancelled"}}));
    EXPECT_FALSE(print_labels::isPrintLabelJobFailed(Json{{"status", "completed"}}));
    EXPECT_FALSE(print_labels::isPrintLabelJobFailed(Json::object()));
    const std::pair<Json, long long> ints[] = {{12, 12}, {"12", 12}, {12.6, 13}, {"12.6", 0}, {nullptr, 0}, {"x", 0}};
    for (const auto& [value, expected] : ints) EXPECT_EQ(print_labels::printLabelIntValue(value), expected) << value.dump();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
