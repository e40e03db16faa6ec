#include <gtest/gtest.h>

#include "features/library_cards/domain/card_designer_rules.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

CardTemplate cr80() { return CardTemplate::userDefined("t", "Card"); }

CardElement box(std::string id, double x, double y, double width, double height, std::string type = "shape") {
    CardElement element = CardElement::forType(std::move(id), type);
    return element.copyWith({.x = x, .y = y, .width = width, .height = height});
}

TEST(CardDesignerRules, UnitsStepsAndNumberText) {
    EXPECT_DOUBLE_EQ(convertDesignerUnit("mm", "inch", 25.4), 1);
    EXPECT_DOUBLE_EQ(convertDesignerUnit("in", "cm", 1), 2.54);
    EXPECT_DOUBLE_EQ(convertDesignerUnit("furlong", "mm", 2), 20);  // unknown units are centimetres
    EXPECT_DOUBLE_EQ(convertDesignerUnit("mm", "mm", 7.777), 7.777);
    EXPECT_EQ(formatDesignerNumber(convertDesignerUnit("cm", "inch", 8.56)), "3.37");
    EXPECT_DOUBLE_EQ(designerUnitStep("mm"), 1);
    EXPECT_DOUBLE_EQ(designerUnitStep("inch"), 0.05);
    EXPECT_DOUBLE_EQ(designerUnitStep("cm"), 0.1);
    EXPECT_EQ(parseDesignerNumber(" 8.56 "), 8.56);
    for (const char* bad : {"", "  ", "abc", "0x10", "inf", "nan", "8.5cm", "1e999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseDesignerNumber(bad));
    }
}

TEST(CardDesignerRules, PresetShownForTheFields) {
    struct Row {
        const char *width, *height, *unit, *preset;
    };
    const Row rows[] = {{"8.56", "5.4", "cm", "cr80"},         {"8.57", "5.41", "cm", "cr80"},
                        {"8.59", "5.4", "cm", "custom"},       {"85.6", "54", "mm", "custom"},
                        {"9", "5.5", "cm", "school-landscape"}, {"5.4", "8.56", "cm", "portrait"},
                        {"", "5.4", "cm", "custom"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.width) + " x " + row.height + " " + row.unit);
        EXPECT_EQ(selectedCardSizePreset(row.width, row.height, row.unit), row.preset);
    }
}

TEST(CardDesignerRules, StepperValues) {
    EXPECT_EQ(formatDesignerNumber(steppedDesignerValue("8.56", 0.1, 0.1)), "8.66");
    EXPECT_EQ(formatDesignerNumber(steppedDesignerValue("8.56", 1.0, 0.1)), "9.56");  // Shift: ten steps
    EXPECT_EQ(formatDesignerNumber(steppedDesignerValue("0.1", -0.1, 0.1)), "0.1");
    EXPECT_EQ(formatDesignerNumber(steppedDesignerValue("1", -1, 1)), "1");
    EXPECT_EQ(formatDesignerNumber(steppedDesignerValue("0", -0.1, 0)), "0");
    EXPECT_EQ(formatDesignerNumber(steppedDesignerValue("", 0.05, 0)), "0.05");
}

TEST(CardDesignerRules, SnapAndClamp) {
    const CardTemplate card = cr80();
    EXPECT_NEAR(snapStepPixels(5, 8.56), 23.364, 0.001);
    const CardElement moved = snapElementToGrid(box("a", 30, 0, 40, 40), 5, card);
    EXPECT_NEAR(moved.x, 23.364, 0.001);

    const CardElement photo = box("p", 0, 0, 50, 80, "member_photo");
    EXPECT_DOUBLE_EQ(snapElementToGrid(photo, 1, card).height, snapElementToGrid(photo, 1, card).width);
    EXPECT_DOUBLE_EQ(snapElementToGrid(photo, 0, card).height, 80);  // snapping off leaves it alone

    EXPECT_DOUBLE_EQ(clampElementToCanvas(box("w", 50, 0, 500, 10), card.designHeight()).x, 0);
    EXPECT_DOUBLE_EQ(clampElementToCanvas(box("r", 399, 0, 20, 10), card.designHeight()).x, 380);
}

TEST(CardDesignerRules, AlignmentGuides) {
    const double h = cr80().designHeight();
    const CardElement other = box("o", 100, 100, 100, 20);
    struct Row {
        double x;
        std::vector<CanvasGuide> guides;
    };
    // A 20 wide element near the other's left edge, far from every card line and horizontal line.
    const Row rows[] = {{103, {{true, 100}}}, {105, {}}, {97, {{true, 100}}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(alignmentGuidesForElement(box("m", row.x, 30, 20, 10), {other}, h), row.guides);
    }
    const CardElement near = box("n", 100.4, 200, 60, 10);
    EXPECT_EQ(alignmentGuidesForElement(box("m", 103, 30, 20, 10), {other, near}, h),
              (std::vector<CanvasGuide>{{true, 100}}));

    const CardElement centred = box("c", 190, h / 2 - 5, 20, 10);
    EXPECT_EQ(alignmentGuidesForElement(centred, {centred}, h),
              (std::vector<CanvasGuide>{{true, 200}, {false, h / 2}}));
}

TEST(CardDesignerRules, NudgeSteps) {
    const CardTemplate card = cr80();
    const CardElement element = box("a", 10, 10, 20, 20);
    EXPECT_DOUBLE_EQ(nudgedElement(element, 1, 0, 0, card, false).x, 11);
    EXPECT_DOUBLE_EQ(nudgedElement(element, 1, 0, 1, card, false).x, 10 + 400 / 85.6);
    EXPECT_DOUBLE_EQ(nudgedElement(element, 0, 1, 1, card, false).y, 10 + 400 / 85.6);
    EXPECT_DOUBLE_EQ(nudgedElement(element, 1, 0, 0, card, true).x, 20);
    EXPECT_DOUBLE_EQ(nudgedElement(element, -1, 0, 0, card, true).x, 0);
    EXPECT_DOUBLE_EQ(nudgedElement(box("w", 0, 0, 450, 20), 1, 0, 0, card, false).x, 0);
}

TEST(CardDesignerRules, InspectorUnitsAndBounds) {
    const CardTemplate card = cr80();
    EXPECT_DOUBLE_EQ(pixelsToInspectorUnit('x', card, "px", 12.6), 13);
    EXPECT_DOUBLE_EQ(pixelsToInspectorUnit('x', card, "mm", 12.6), 2.7);
    EXPECT_DOUBLE_EQ(pixelsToInspectorUnit('x', card, "in", 12.6), 0.106);
    EXPECT_EQ(formatDesignerNumber(pixelsToInspectorUnit('x', card, "in", 12.6)), "0.11");

    CardElement barcode = CardElement::forType("b", "barcode");
    EXPECT_DOUBLE_EQ(pixelsToInspectorUnit('x', card, "mm", inspectorMinWidthPx(barcode)), 47.08);
    EXPECT_DOUBLE_EQ(pixelsToInspectorUnit('y', card, "mm", inspectorMinHeightPx(barcode)), 5.35);
    EXPECT_DOUBLE_EQ(pixelsToInspectorUnit('y', card, "mm", inspectorMinHeightPx(barcode.copyWith({.showText = true}))),
                     7.49);
    EXPECT_DOUBLE_EQ(inspectorUnitToPixels('x', card, "mm", 1.5), 1.5 * 400 / 85.6);

    EXPECT_DOUBLE_EQ(boundedInspectorValue(200, kInspectorMinFontPx, kInspectorMaxFontPx), 120);
    EXPECT_DOUBLE_EQ(boundedInspectorValue(3, kInspectorMinFontPx, kInspectorMaxFontPx), 6);
    EXPECT_DOUBLE_EQ(boundedInspectorValue(270, -180, 180.0), 180);
    EXPECT_DOUBLE_EQ(boundedInspectorValue(-200, -180, 180.0), -180);
    EXPECT_DOUBLE_EQ(boundedInspectorValue(-5, 0, std::nullopt), 0);

    EXPECT_FALSE(supportsObjectBackground("shape"));
    EXPECT_FALSE(supportsObjectBackground("static_image"));
    EXPECT_TRUE(supportsObjectBackground("barcode"));
}

TEST(CardDesignerRules, PaddingAndFontStyle) {
    const CardTemplate card = cr80();
    EXPECT_EQ(storedPadding("4,,x,-2", card, "px"), (CardPadding{4, 0, 0, 0}));
    const CardPadding mm = storedPadding("1", card, "mm");
    EXPECT_DOUBLE_EQ(mm[0], 400 / 85.6);
    EXPECT_EQ(displayPadding({4, 2.5, 0, 12}, card, "px"), "4,3,0,12");

    const CardElement bold = CardElement::forType("t", "text").copyWith({.fontWeight = 900});
    EXPECT_EQ(inspectorFontStyle(bold), "bold");
    const CardElement italic = withInspectorFontStyle(bold, "italic");
    EXPECT_EQ(italic.fontStyle, "italic");
    EXPECT_EQ(italic.fontWeight, 400);
    const CardElement backToBold = withInspectorFontStyle(italic, "bold");
    EXPECT_EQ(backToBold.fontStyle, "normal");
    EXPECT_EQ(backToBold.fontWeight, 700);
    EXPECT_EQ(inspectorFontStyle(withInspectorFontStyle(bold, "normal")), "normal");
}

TEST(CardDesignerRules, RulerTicksAndGridSpacing) {
    const CardTemplate card = cr80();
    EXPECT_EQ(rulerTicksMm(8.56), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(rulerTicksMm(5.4), (std::vector<int>{0, 10, 20, 30, 40, 50}));
    EXPECT_NEAR(gridSpacingPx(0, card, 0.5), 2.336, 0.001);
    EXPECT_DOUBLE_EQ(gridSpacingPx(0, card.copyWith({.cardWidthCm = 40.0}), 0.5), 2);
    EXPECT_DOUBLE_EQ(clampDesignerZoom(3), 2.5);
    EXPECT_DOUBLE_EQ(clampDesignerZoom(0.1), 0.5);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
