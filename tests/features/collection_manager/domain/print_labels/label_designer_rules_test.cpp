#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_designer_rules.h"
#include "features/collection_manager/domain/print_labels/label_designer_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

Json element(double x, double y, double w, double h) { return Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}}; }

TEST(LabelDesignerRulesTest, PatchesAreSnappedAndHeldInsideTheLabel) {
    struct Case {
        const char* name;
        Json element;
        Json changes;
        double snap;
        Json expected;
    };
    const Case cases[] = {
        {"a quarter rounds back", element(4, 4, 20, 7), {{"x", 4.25}}, 1, {{"x", 4.0}}},
        {"a half goes away from zero", element(4, 4, 20, 7), {{"x", 4.5}}, 1, {{"x", 5.0}}},
        {"snap off keeps a quarter", element(4, 4, 20, 7), {{"x", 4.25}}, 0, {{"x", 4.25}}},
        {"snap off keeps a half", element(4, 4, 20, 7), {{"x", 4.5}}, 0, {{"x", 4.5}}},
        {"a wide element stops at the edge", element(4, 4, 34, 7), {{"x", 30}}, 1, {{"x", 16.0}}},
        {"typed 12.5 with snap 1", element(4, 4, 20, 7), {{"x", 12.5}}, 1, {{"x", 13.0}}},
        {"typed 12.5 with snap 0.5", element(4, 4, 20, 7), {{"x", 12.5}}, 0.5, {{"x", 12.5}}},
        {"a width past the label", element(4, 4, 45, 7), {{"w", 55}}, 1, {{"w", 50.0}}},
        {"a width below 1 mm", element(4, 4, 45, 7), {{"w", 0.3}}, 1, {{"w", 1.0}}},
        {"a negative y", element(4, 4, 20, 7), {{"y", -3}}, 1, {{"y", 0.0}}},
        {"only x bounded by the clamped width", element(0, 0, 80, 7), {{"x", 10}}, 1, {{"x", 0.0}}},
        {"other keys pass", element(70, -5, 90, 7), {{"font_size", 9}}, 1, {{"font_size", 9}}},
        {"numeric text reads", Json{{"x", "4"}, {"w", "20"}}, {{"x", "6.4"}}, 1, {{"x", 6.0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print_labels::snapAndClampLabelPatch(c.element, c.changes, 50, 25, c.snap), c.expected) << c.name;
    }
}

TEST(LabelDesignerRulesTest, ALabelSideBelowOneMillimetreLeavesTheGeometryAlone) {
    for (const double side : {0.0, -4.0, 0.5}) {
        const Json patch = print_labels::snapAndClampLabelPatch(element(4, 4, 20, 7),
                                                                {{"x", 8}, {"w", 30}, {"y", 2}, {"color", "#ff0000"}},
                                                                side, 25, 1);
        EXPECT_EQ(patch, (Json{{"y", 2.0}, {"color", "#ff0000"}})) << side;
    }
    // Thousands of millimetres clamp as any other size.
    EXPECT_EQ(print_labels::snapAndClampLabelPatch(element(4, 4, 20, 7), {{"x", 4000}}, 5000, 25, 1),
              (Json{{"x", 4000.0}}));
}

TEST(LabelDesignerRulesTest, ADragSnapsTheWholeMovementFromWhereItBegan) {
    // At zoom 5 one pixel is 0.2 mm: per-event snapping would round every step back to 5.
    const auto start = print_labels::labelDragStartOf(element(5, 10, 40, 8));
    Json stored = element(5, 10, 40, 8);
    for (int pixels = 1; pixels <= 15; ++pixels) {
        const Json patch = print_labels::snapAndClampLabelPatch(
            stored, print_labels::labelDragPatch(start, pixels / 5.0, 0, false), 50, 25, 1);
        for (const auto& [key, value] : patch.items()) stored[key] = value;
        if (pixels == 2) {
            EXPECT_EQ(stored["x"], 5.0);
        }
        if (pixels == 3) {
            EXPECT_EQ(stored["x"], 6.0);
        }
    }
    EXPECT_EQ(stored["x"], 8.0);
    EXPECT_EQ(stored["y"], 10.0);
    const Json resized = print_labels::labelDragPatch(start, -50, -2, true);
    EXPECT_EQ(print_labels::snapAndClampLabelPatch(stored, resized, 50, 25, 1), (Json{{"w", 1.0}, {"h", 6.0}}));
}

TEST(LabelDesignerRulesTest, RestackAndRemovalMoveTheSelectionWithTheElement) {
    EXPECT_EQ(print_labels::restackedLabelIndex(2, 3, "forward"), 2);
    EXPECT_EQ(print_labels::restackedLabelIndex(2, 3, "backward"), 1);
    EXPECT_EQ(print_labels::restackedLabelIndex(2, 3, "back"), 0);
    EXPECT_EQ(print_labels::restackedLabelIndex(0, 3, "front"), 2);
    EXPECT_EQ(print_labels::restackedLabelIndex(0, 3, "sideways"), 0);
    EXPECT_EQ(print_labels::selectionAfterLabelRemoval(2, 2, 3), 1);
    EXPECT_EQ(print_labels::selectionAfterLabelRemoval(2, 0, 3), 1);
    EXPECT_EQ(print_labels::selectionAfterLabelRemoval(0, 2, 3), 0);
    EXPECT_EQ(print_labels::selectionAfterLabelRemoval(1, 1, 3), 1);
    EXPECT_EQ(print_labels::selectionAfterLabelRemoval(0, 0, 1), std::nullopt);
}

TEST(LabelDesignerRulesTest, InspectorUnitsAtThreeHundredPixelsAnInch) {
    EXPECT_EQ(print_labels::labelMmToInspectorUnit(50, "px"), 591);
    EXPECT_EQ(print_labels::labelMmToInspectorUnit(50, "cm"), 5);
    EXPECT_DOUBLE_EQ(print_labels::labelMmToInspectorUnit(50, "in"), 1.969);
    EXPECT_DOUBLE_EQ(print_labels::labelMmToInspectorUnit(12.345, "mm"), 12.35);
    EXPECT_DOUBLE_EQ(print_labels::labelMmToInspectorUnit(12.345, "pt"), 12.35);
    EXPECT_DOUBLE_EQ(print_labels::labelInspectorUnitToMm(591, "px"), 50.04);
    EXPECT_DOUBLE_EQ(print_labels::labelInspectorUnitToMm(1, "px"), 0.08);
    EXPECT_DOUBLE_EQ(print_labels::labelInspectorUnitToMm(0.1, "in"), 2.54);
    EXPECT_DOUBLE_EQ(print_labels::labelInspectorUnitToMm(5, "cm"), 50);
    EXPECT_EQ(print_labels::labelInspectorMinimumSize("px"), 1);
    EXPECT_EQ(print_labels::labelInspectorMinimumSize("in"), 0.1);
    // 591 px back through the 1 mm snap stores 50.
    EXPECT_EQ(print_labels::snapAndClampLabelPatch(element(0, 0, 20, 7), {{"w", 50.04}}, 62, 25, 1), (Json{{"w", 50.0}}));
}

TEST(LabelDesignerRulesTest, InspectorNumbersAreWrittenShort) {
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(3.00004), "3");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(2.5), "2.5");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(1.23456), "1.235");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(-0.00001), "0");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(-2.25), "-2.25");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(std::numeric_limits<double>::infinity()), "0");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(std::nan("")), "0");
    // The arrow steps of a field: 12.5 mm up is 12.6, with Shift 22.5, in px 13.5.
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(12.5 + print_labels::labelInspectorStep("mm", false)), "12.6");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(12.5 + print_labels::labelInspectorStep("mm", true)), "22.5");
    EXPECT_EQ(print_labels::formatLabelInspectorNumber(12.5 + print_labels::labelInspectorStep("px", false)), "13.5");
}

TEST(LabelDesignerRulesTest, NumberTextReadsOnlyWholeFiniteNumbers) {
    EXPECT_EQ(print_labels::parseLabelNumberText(" 62 "), 62);
    EXPECT_EQ(print_labels::parseLabelNumberText("+1.5"), 1.5);
    EXPECT_EQ(print_labels::parseLabelNumberText("-3"), -3);
    EXPECT_EQ(print_labels::parseLabelNumberText(".5"), 0.5);
    for (const char* text : {"", " ", "-", "+", "+-2", "12mm", "0x10", "1e999", "nan", "inf"}) {
        EXPECT_EQ(print_labels::parseLabelNumberText(text), std::nullopt) << text;
    }
}

TEST(LabelDesignerRulesTest, SmallCodesWarnOnceAndOtherElementsNever) {
    const auto& texts = print_labels::labelDesignerTexts(AppLanguage::English);
    const auto messages = [&](Json e) { return print_labels::labelElementSafetyMessages(texts, e); };
    EXPECT_EQ(messages({{"type", "barcode"}, {"w", 29.99}, {"h", 8}}).size(), 1u);
    EXPECT_EQ(messages({{"type", "barcode"}, {"w", 20}, {"h", 7.99}}).size(), 1u);
    EXPECT_TRUE(messages({{"type", "barcode"}, {"w", 30}, {"h", 8}}).empty());
    EXPECT_EQ(messages({{"type", "barcode"}, {"h", 10}}).size(), 1u);  // a missing width reads as 0
    EXPECT_EQ(messages({{"type", "qr"}, {"w", 12}, {"h", 11.99}}),
              std::vector<std::string>{std::string(texts.qrWarning)});
    EXPECT_TRUE(messages({{"type", "qr"}, {"w", 12}, {"h", 12}}).empty());
    EXPECT_TRUE(messages({{"type", "data_text"}, {"w", 1}, {"h", 1}}).empty());
    EXPECT_NE(print_labels::labelElementSafetyMessages(print_labels::labelDesignerTexts(AppLanguage::Arabic),
                                                       {{"type", "qr"}, {"w", 1}})[0],
              texts.qrWarning);
}

TEST(LabelDesignerRulesTest, TheInspectorOpensPropertiesOnlyForANewSelectionMadeElsewhere) {
    using print_labels::LabelInspectorTab;
    print_labels::LabelInspectorTabState state;
    state.previousIndex = 0;
    state.listSelection = true;  // chosen in the list
    print_labels::followLabelInspectorSelection(state, 1);
    EXPECT_EQ(state.tab, LabelInspectorTab::Elements);
    print_labels::followLabelInspectorSelection(state, 1);  // the same element on the canvas
    EXPECT_EQ(state.tab, LabelInspectorTab::Elements);
    print_labels::followLabelInspectorSelection(state, 2);  // another one on the canvas
    EXPECT_EQ(state.tab, LabelInspectorTab::Properties);
    state.tab = LabelInspectorTab::Elements;
    print_labels::followLabelInspectorSelection(state, std::nullopt);
    EXPECT_EQ(state.tab, LabelInspectorTab::Elements);
}

TEST(LabelDesignerRulesTest, CanvasZoomStepsGridAndRulers) {
    EXPECT_EQ(print_labels::steppedLabelZoom(9, 1), 9);
    EXPECT_EQ(print_labels::steppedLabelZoom(3.2, -1), 3);
    EXPECT_EQ(print_labels::labelZoomPercent(print_labels::steppedLabelZoom(5, 1)), 110);
    EXPECT_EQ(print_labels::labelZoomPercent(5), 100);
    EXPECT_EQ(print_labels::labelArrowStep(2, true), 20);
    EXPECT_EQ(print_labels::labelArrowStep(0, false), 0.5);
    EXPECT_DOUBLE_EQ(print_labels::labelGridSpacingPx(3, 0.5), 1.5);
    EXPECT_DOUBLE_EQ(print_labels::labelGridSpacingPx(3, 0), 3);
    EXPECT_DOUBLE_EQ(print_labels::labelGridSpacingPx(0.1, 0.5), 1);
    const auto ticks = print_labels::labelRulerTicks(52);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks.back().mm, 50);
    int numbers = 0;
    for (const auto& tick : ticks) numbers += tick.major ? 1 : 0;
    EXPECT_EQ(numbers, 6);
    EXPECT_EQ(print_labels::labelDisplaySideMm(0), 1);
    EXPECT_EQ(print_labels::labelDisplaySideMm(-20), 1);
    EXPECT_EQ(print_labels::labelDisplaySideMm(4000), 500);
    EXPECT_EQ(print_labels::labelDisplaySideMm(62.5), 62.5);
}

TEST(LabelDesignerRulesTest, SettingsSectionsGoTwoARowFromNineHundredPixels) {
    const auto at1000 = print_labels::labelSettingsWidths(1000);
    EXPECT_EQ(at1000.section, 492);
    EXPECT_EQ(at1000.wide, 1000);
    const auto at899 = print_labels::labelSettingsWidths(899);
    EXPECT_EQ(at899.section, 899);
    EXPECT_EQ(at899.wide, 899);
    const auto at1400 = print_labels::labelSettingsWidths(1400);
    EXPECT_EQ(at1400.content, 1120);
    EXPECT_EQ(at1400.section, 552);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
