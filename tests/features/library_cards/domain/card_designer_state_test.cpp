#include <gtest/gtest.h>

#include "features/library_cards/domain/card_designer_state.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

CardDesignerState designer(const CardTemplate& opened = CardTemplate::userDefined("t", "Student Card")) {
    return CardDesignerState(opened, [] { return std::int64_t{1000}; });
}

CardElement shapeAt(std::string id, double x, double width) {
    return CardElement::forType(std::move(id), "shape").copyWith({.x = x, .y = 10, .width = width, .height = 20});
}

TEST(CardDesignerState, SettingsFieldsKeepCentimetres) {
    CardDesignerState state = designer();
    state.setCardUnit("mm");
    EXPECT_EQ(state.fieldText(DesignerField::Width), "85.6");
    state.setFieldText(DesignerField::Width, "85.6");
    EXPECT_DOUBLE_EQ(state.draft().cardWidthCm, 8.56);
    state.setCardUnit("inch");
    EXPECT_EQ(state.fieldText(DesignerField::Width), "3.37");
    EXPECT_EQ(state.fieldText(DesignerField::SafeMargin), "0.08");
    // Looking at the card in inches does not round what is stored.
    EXPECT_DOUBLE_EQ(state.draft().cardWidthCm, 8.56);
    EXPECT_DOUBLE_EQ(state.draft().safeMargin, 0.2);
    EXPECT_EQ(state.draft().cardUnit, "inch");

    state.setFieldText(DesignerField::Width, "0");
    state.setFieldText(DesignerField::Height, "abc");
    EXPECT_DOUBLE_EQ(state.draft().cardWidthCm, 8.56);
    EXPECT_DOUBLE_EQ(state.draft().cardHeightCm, 5.4);
    EXPECT_EQ(state.fieldText(DesignerField::Width), "0");  // the field keeps what was typed
    state.setFieldText(DesignerField::Radius, "0");
    EXPECT_DOUBLE_EQ(state.draft().cornerRadiusCm, 0);
    state.setFieldText(DesignerField::SafeMargin, "-1");
    EXPECT_DOUBLE_EQ(state.draft().safeMargin, 0.2);
}

TEST(CardDesignerState, PresetFromMillimetresKeepsTheRadius) {
    CardDesignerState state = designer();
    state.setCardUnit("mm");
    state.setFieldText(DesignerField::Radius, "3");
    state.applyCardSizePreset("school-landscape");
    EXPECT_EQ(state.cardUnit(), "cm");
    EXPECT_EQ(state.fieldText(DesignerField::Radius), "0.3");
    EXPECT_DOUBLE_EQ(state.draft().cornerRadiusCm, 0.3);
    EXPECT_DOUBLE_EQ(state.draft().cardWidthCm, 9);
    EXPECT_DOUBLE_EQ(state.draft().cardHeightCm, 5.5);
    EXPECT_EQ(state.selectedPreset(), "school-landscape");
    state.applyCardSizePreset("custom");
    EXPECT_DOUBLE_EQ(state.draft().cardWidthCm, 9);
}

TEST(CardDesignerState, CornerShape) {
    for (const auto& [unit, text] : {std::pair{"cm", "0.2"}, std::pair{"mm", "2"}}) {
        SCOPED_TRACE(unit);
        CardDesignerState state = designer();
        state.setCardUnit(unit);
        state.setRoundedCorners(false);
        EXPECT_EQ(state.fieldText(DesignerField::Radius), "0");
        EXPECT_DOUBLE_EQ(state.draft().cornerRadiusCm, 0);
        state.setRoundedCorners(true);
        EXPECT_DOUBLE_EQ(state.draft().cornerRadiusCm, 0.2);
        EXPECT_EQ(state.fieldText(DesignerField::Radius), text);
    }
}

TEST(CardDesignerState, UpdateSnapsClampsAndGuides) {
    CardDesignerState state = designer();
    state.setSnapStepMm(5);
    state.addElement("shape");
    CardElement element = *state.selectedElement();
    state.updateElement(element.copyWith({.x = 30.0, .y = 0.0, .width = 40.0, .height = 40.0}));
    EXPECT_NEAR(state.selectedElement()->x, 23.36, 0.01);

    state.setSnapStepMm(0);
    state.addElement("barcode");
    const CardElement barcode = *state.selectedElement();
    state.updateElement(barcode.copyWith({.x = 500.0, .width = 20.0, .height = 5.0}));
    EXPECT_DOUBLE_EQ(state.selectedElement()->width, 220);  // raised to its scanning minimum
    EXPECT_DOUBLE_EQ(state.selectedElement()->x, 180);      // then clamped to the card
    state.select(barcode.id);
    EXPECT_TRUE(state.guides().empty());
}

TEST(CardDesignerState, RepeatedIdsAreRenamedAndNewIdsStayFree) {
    CardTemplate opened = CardTemplate::userDefined("t", "Card");
    opened = opened.copyWith({.elements = makeCardElements({shapeAt("s", 0, 10), shapeAt("s", 50, 10), shapeAt("s", 90, 10)})});
    CardDesignerState state = designer(opened);
    std::vector<std::string> ids;
    for (const CardElement& element : state.sideElements()) ids.push_back(element.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"s", "s-2", "s-3"}));

    state.addElement("text", "Static Text");
    state.addElement("text", "Static Text");  // the clock did not move
    EXPECT_EQ(state.sideElements()[3].id, "text-1000");
    EXPECT_EQ(state.sideElements()[4].id, "text-1000-2");
    state.select("s-2");
    state.removeSelected();
    EXPECT_EQ(state.sideElements().size(), 4u);
    EXPECT_EQ(state.sideElements()[0].id, "s");
}

TEST(CardDesignerState, DuplicateAndLayers) {
    CardTemplate opened = CardTemplate::userDefined("t", "Card");
    opened = opened.copyWith({.elements = makeCardElements({shapeAt("a", 390, 20), shapeAt("b", 0, 500)})});
    CardDesignerState state = designer(opened);
    state.select("a");
    state.duplicateSelected();
    EXPECT_DOUBLE_EQ(state.selectedElement()->x, 380);
    EXPECT_DOUBLE_EQ(state.selectedElement()->y, 26);
    state.select("b");
    state.duplicateSelected();
    EXPECT_DOUBLE_EQ(state.selectedElement()->x, 0);

    const auto order = [&] {
        std::string ids;
        for (const CardElement& element : state.sideElements()) ids += element.id.substr(0, 1);
        return ids;
    };
    state.select("a");
    state.moveSelectedLayer("backward");  // already at the bottom
    EXPECT_EQ(order(), "abss");
    state.moveSelectedLayer("front");
    EXPECT_EQ(order(), "bssa");
    state.moveSelectedLayer("forward");  // already on top
    EXPECT_EQ(order(), "bssa");
    state.moveSelectedLayer("back");
    EXPECT_EQ(order(), "abss");
}

TEST(CardDesignerState, BackLayoutAndSave) {
    CardDesignerState state = designer();
    state.setSide(PreviewSide::Back);
    state.addElement("shape");
    const std::string backId = *state.selectedId();
    state.setLayoutHasBack(false);
    EXPECT_EQ(state.side(), PreviewSide::Front);
    EXPECT_FALSE(state.selectedId());
    state.setLayoutHasBack(true);
    state.setSide(PreviewSide::Back);
    ASSERT_EQ(state.sideElements().size(), 1u);
    EXPECT_EQ(state.sideElements()[0].id, backId);

    state.setFieldText(DesignerField::Name, "   ");
    state.setFieldText(DesignerField::Description, "  For staff ");
    state.setCardUnit("mm");
    const CardTemplate saved = state.save();
    EXPECT_EQ(saved.name, "Student Card");
    EXPECT_EQ(saved.description, "For staff");
    EXPECT_EQ(saved.cardUnit, "mm");
    EXPECT_FALSE(saved.hasBack == false);
}

TEST(CardDesignerState, StaticImages) {
    EXPECT_TRUE(isUsableStaticImageSize(204'800));
    EXPECT_FALSE(isUsableStaticImageSize(204'801));
    CardDesignerState state = designer();
    state.addElement("static_image", "/pics/a.png");
    const std::string id = *state.selectedId();
    state.replaceStaticImage(id, "/pics/b.png");
    EXPECT_EQ(state.selectedElement()->value, "/pics/b.png");
    state.addElement("shape");
    state.replaceStaticImage(*state.selectedId(), "/pics/c.png");  // not an image: unchanged
    EXPECT_EQ(state.selectedElement()->value, "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
