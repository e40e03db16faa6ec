#include <gtest/gtest.h>

#include "core/domain/library_cards/card_element.h"
#include "core/domain/library_cards/card_template_values.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CardTemplateValues, ColourTexts) {
    EXPECT_EQ(parseHexColor("#0f172a"), 0xFF0F172Au);
    EXPECT_EQ(parseHexColor("0F172A"), 0xFF0F172Au);
    EXPECT_EQ(parseHexColor("  #0F172A "), 0xFF0F172Au);
    EXPECT_EQ(parseHexColor("0F#172A"), 0xFF0F172Au);  // the first "#" goes wherever it stands
    EXPECT_EQ(parseHexColor("#FF0F172A"), std::nullopt);
    EXPECT_EQ(parseHexColor("red"), std::nullopt);
    EXPECT_EQ(parseHexColor("##0F172A"), std::nullopt);
    EXPECT_EQ(parseHexColor(""), std::nullopt);
    EXPECT_EQ(colorToHex(0x800f172au), "#0F172A");

    const Json eight = {{"type", "text"}, {"color", "#FF0F172A"}, {"background_color", "red"}};
    const CardElement element = CardElement::fromMap(eight, 1);
    EXPECT_EQ(element.color, kCardInk);
    EXPECT_EQ(element.backgroundColor, std::nullopt);
}

TEST(CardTemplateValues, NumbersAreReadLeniently) {
    EXPECT_EQ(doubleFromAny(Json(2), 9), 2);
    EXPECT_EQ(doubleFromAny(Json(" 2.5 "), 9), 2.5);
    EXPECT_EQ(doubleFromAny(Json("+3"), 9), 3);
    EXPECT_EQ(doubleFromAny(Json("3mm"), 9), 9);
    EXPECT_EQ(doubleFromAny(Json("nan"), 9), 9);
    EXPECT_EQ(doubleFromAny(Json(), 9), 9);
    EXPECT_EQ(doubleFromAny(Json::array(), 9), 9);
}

TEST(CardTemplateValues, FontWeightReadsOnlyWholeNumerals) {
    const auto weightOf = [](const Json& value) {
        return CardElement::fromMap({{"type", "text"}, {"font_weight", value}}, 1).fontWeight;
    };
    EXPECT_EQ(weightOf("600"), 600);
    EXPECT_EQ(weightOf(500), 500);
    EXPECT_EQ(weightOf(700.5), 900);
    EXPECT_EQ(weightOf(700.0), 900);
    EXPECT_EQ(weightOf("bold"), 900);
    EXPECT_EQ(CardElement::fromMap({{"type", "text"}, {"fontWeight", "300"}}, 1).fontWeight, 300);
}

TEST(CardTemplateValues, PaddingForms) {
    EXPECT_EQ(parsePaddingList(Json("2.5,-3,word")), (CardPadding{2.5, 0, 0, 0}));
    EXPECT_EQ(parsePaddingList(Json::array({1, "2", -4})), (CardPadding{1, 2, 0, 0}));
    EXPECT_EQ(parsePaddingList(Json{{"top", 1}, {"left", "4"}, {"bottom", -1}}), (CardPadding{1, 0, 0, 4}));
    EXPECT_EQ(parsePaddingList(Json()), (CardPadding{0, 0, 0, 0}));
    EXPECT_EQ(parsePaddingList(Json(6)), (CardPadding{6, 0, 0, 0}));
    EXPECT_EQ(formatPaddingList({2.5, 0, 0, 0}), "2.5,0,0,0");
    EXPECT_EQ(formatPaddingList({4, 0.75, 1.005, -2}), "4,0.75,1,0");

    const CardElement element = CardElement::fromMap({{"type", "text"}, {"padding", "2.5,-3,word"}}, 1);
    EXPECT_EQ(element.padding, (CardPadding{2.5, 0, 0, 0}));
    EXPECT_EQ(element.toMap()["padding"], "2.5,0,0,0");
}

TEST(CardTemplateValues, TextAlignAndStyle) {
    EXPECT_EQ(normalizedTextAlign(Json(" CENTER ")), "center");
    EXPECT_EQ(normalizedTextAlign(Json("justify")), "justify");
    EXPECT_EQ(normalizedTextAlign(Json("middle")), "left");
    EXPECT_EQ(normalizedTextAlign(Json()), "left");
    EXPECT_EQ(normalizedFontStyle(Json("Italic")), "italic");
    EXPECT_EQ(normalizedFontStyle(Json("oblique")), "normal");
}

TEST(CardTemplateValues, BindingFromTemplateValue) {
    EXPECT_EQ(bindingFromTemplateValue("{{ full_name }}"), "full_name");
    EXPECT_EQ(bindingFromTemplateValue("ID: {{member id}} and {{x}}"), "member id");
    EXPECT_EQ(bindingFromTemplateValue("{{}} then {{barcode}}"), "barcode");
    EXPECT_EQ(bindingFromTemplateValue("{{   }}"), "library_card_number");
    EXPECT_EQ(bindingFromTemplateValue("plain"), "library_card_number");
    EXPECT_EQ(bindingFromTemplateValue("{{open"), "library_card_number");
}

TEST(CardTemplateValues, UnitConverters) {
    EXPECT_DOUBLE_EQ(fontPxToPt(96), 72);
    EXPECT_DOUBLE_EQ(fontPtToPx(72), 96);
    EXPECT_NEAR(designerYToMm(126.17, 8.56, 5.4), 27, 0.001);
    EXPECT_NEAR(mmToDesignerY(27, 8.56, 5.4), 126.168, 0.001);
    EXPECT_EQ(mmToDesignerY(27, 8.56, 0), 27);
    // A non-positive size takes the standard aspect.
    EXPECT_NEAR(designerYToMm(400 / 1.585, 0, 5.4), 54, 1e-9);
    const CardPadding mm = designerPaddingToMm({4, 4, -1, 8}, 8.56, 5.4);
    EXPECT_NEAR(mm[0], 0.856, 1e-9);
    EXPECT_NEAR(mm[1], 0.856, 1e-9);
    EXPECT_EQ(mm[2], 0);
    EXPECT_NEAR(mm[3], 1.712, 1e-9);
}

TEST(CardTemplateValues, StoredBarcodesComeBackScannerSafe) {
    const CardElement shown =
        CardElement::fromMap({{"type", "barcode"}, {"w", 100}, {"h", 10}, {"show_text", true}}, 1);
    EXPECT_EQ(shown.width, 220);
    EXPECT_EQ(shown.height, 35);
    const CardElement plain = CardElement::fromMap({{"type", "barcode"}, {"w", 300}, {"h", 10}, {"show_text", 1}}, 1);
    EXPECT_EQ(plain.width, 300);
    EXPECT_EQ(plain.height, 25);  // the number 1 is not true
    const CardElement text = CardElement::fromMap({{"type", "text"}, {"w", 10}, {"h", 5}}, 1);
    EXPECT_EQ(text.width, 10);
}

TEST(CardTemplateValues, ElementFromMapDefaults) {
    const CardElement bare = CardElement::fromMap(Json::object(), 1234);
    EXPECT_EQ(bare.type, "text");
    EXPECT_EQ(bare.id, "text-1234");
    EXPECT_EQ(bare.width, 80);
    EXPECT_EQ(bare.height, 32);
    EXPECT_EQ(bare.value, "");
    EXPECT_EQ(bare.fontSize, 14);
    EXPECT_FALSE(bare.borderEnabled);

    const CardElement photo = CardElement::fromMap({{"type", "member_photo"}, {"id", 7}, {"fill", "#112233"}}, 1);
    EXPECT_EQ(photo.id, "7");
    EXPECT_EQ(photo.color, 0xFF112233u);
    EXPECT_EQ(photo.backgroundColor, kCardWhite);

    const CardElement old = CardElement::fromMap({{"type", "logo"}, {"width", 50}, {"border_enabled", "true"}}, 1);
    EXPECT_EQ(old.type, "text");
    EXPECT_EQ(old.width, 50);
    EXPECT_FALSE(old.borderEnabled);
}

TEST(CardTemplateValues, ElementToMapWritesTheBorderSwitchFromItsWidth) {
    CardElement element = CardElement::forType("e", "text");
    element.borderEnabled = true;
    Json map = element.toMap();
    EXPECT_EQ(map["border_enabled"], false);
    EXPECT_FALSE(map.contains("show_text"));
    EXPECT_FALSE(map.contains("background_color"));
    element.borderWidth = 1.5;
    EXPECT_EQ(element.toMap()["border_enabled"], true);
    EXPECT_EQ(CardElement::forType("b", "barcode").toMap()["show_text"], false);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
