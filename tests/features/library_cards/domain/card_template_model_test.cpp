#include <gtest/gtest.h>

#include "features/library_cards/domain/card_starters.h"
#include "core/domain/library_cards/card_template.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CardTemplateModel, CopyWithoutChangesIsEqualAndSharesTheElementLists) {
    const CardTemplate& starter = starterCardTemplates().front();
    const CardTemplate copy = starter.copyWith({});
    EXPECT_EQ(copy, starter);
    EXPECT_EQ(copy.elements.get(), starter.elements.get());
    EXPECT_EQ(copy.backElements.get(), starter.backElements.get());
}

TEST(CardTemplateModel, SideCopiesReplaceOnlyTheirSide) {
    const CardTemplate& starter = starterCardTemplates().front();
    const CardElements list = makeCardElements({CardElement::forType("a", "shape")});

    const CardTemplate front = starter.copyWithElementsForSide(PreviewSide::Front, list);
    EXPECT_EQ(front.elements.get(), list.get());
    EXPECT_EQ(front.backElements.get(), starter.backElements.get());

    const CardTemplate back = starter.copyWithElementsForSide(PreviewSide::Back, list);
    EXPECT_EQ(back.backElements.get(), list.get());
    EXPECT_EQ(back.elements.get(), starter.elements.get());

    const CardTemplate colored = starter.copyWithBackgroundForSide(PreviewSide::Back, 0xFF123456u);
    EXPECT_EQ(colored.backBackgroundColor, 0xFF123456u);
    EXPECT_EQ(colored.backgroundColor, starter.backgroundColor);
}

TEST(CardTemplateModel, CopyWithKeepsIdentityFields) {
    CardTemplate source = CardTemplate::userDefined("t1", "One");
    source.sizeLabel = "custom";
    source.status = "archived";
    source.isPersisted = true;
    const CardTemplate changed = source.copyWith({.name = "Two", .cardWidthCm = 10.0, .isSelectedDefault = true});
    EXPECT_EQ(changed.name, "Two");
    EXPECT_EQ(changed.cardWidthCm, 10.0);
    EXPECT_TRUE(changed.isSelectedDefault);
    EXPECT_EQ(changed.id, "t1");
    EXPECT_EQ(changed.sizeLabel, "custom");  // the label is kept even though the size changed
    EXPECT_EQ(changed.status, "archived");
    EXPECT_TRUE(changed.isPersisted);
}

TEST(CardTemplateModel, UserDefinedIsABlankCr80Template) {
    const CardTemplate blank = CardTemplate::userDefined("new", "New card");
    EXPECT_TRUE(blank.elements->empty());
    EXPECT_TRUE(blank.backElements->empty());
    EXPECT_TRUE(blank.hasBack);
    EXPECT_FALSE(blank.isProtected);
    EXPECT_EQ(blank.sizeLabel, "CR80 - 300 DPI");
    EXPECT_EQ(blank.accentColor, 0xFF14B8A6u);
    EXPECT_EQ(blank.backgroundColor, 0xFFDFF3F2u);
    EXPECT_EQ(blank.backBackgroundColor, 0xFFFFFFFFu);
    EXPECT_EQ(blank.previewFields.size(), 12u);
    EXPECT_EQ(blank.previewFields.front(), "organization_name");
    EXPECT_NEAR(blank.designHeight(), 252.34, 0.01);
}

TEST(CardTemplateModel, CopyAsUserDefinedDropsProtectionPersistenceAndDefault) {
    CardTemplate starter = starterCardTemplates().front();
    starter.isPersisted = true;
    starter.isSelectedDefault = true;
    starter.status = "archived";
    const CardTemplate copy = starter.copyAsUserDefined("copy-1", "My card");
    EXPECT_EQ(copy.id, "copy-1");
    EXPECT_EQ(copy.name, "My card");
    EXPECT_FALSE(copy.isProtected);
    EXPECT_FALSE(copy.isPersisted);
    EXPECT_FALSE(copy.isSelectedDefault);
    EXPECT_EQ(copy.status, "active");
    EXPECT_EQ(*copy.elements, *starter.elements);
    EXPECT_EQ(copy.sizeLabel, starter.sizeLabel);
}

TEST(CardTemplateModel, DesignHeightFallsBackToTheStandardAspect) {
    CardTemplate odd = CardTemplate::userDefined("x", "x");
    odd.cardHeightCm = 0;
    EXPECT_NEAR(odd.designHeight(), 400 / 1.585, 1e-9);
}

TEST(CardElementModel, ForTypeDefaults) {
    struct Row {
        const char* asked;
        const char* type;
        double x, y, width, height;
        const char* value;
        CardColor color;
        int fontWeight;
        bool whiteBackground;
        bool showText;
    };
    const Row rows[] = {
        {"member_photo", "member_photo", 40, 74, 76, 76, "{{member_photo}}", 0xFF14B8A6u, 900, true, false},
        {"data_field", "data_field", 140, 126, 190, 30, "{{library_card_number}}", 0xFF14B8A6u, 800, false, false},
        {"qr_code", "qr_code", 314, 178, 50, 50, "{{library_card_number}}", 0xFF0F172Au, 900, true, true},
        {"barcode", "barcode", 96, 184, 220, 48, "{{library_card_number}}", 0xFF0F172Au, 900, true, false},
        {"shape", "shape", 24, 24, 110, 48, "", 0xFF14B8A6u, 900, false, false},
        {"text", "text", 140, 88, 190, 42, "Static Text", 0xFF0F172Au, 900, false, false},
        {"logo", "text", 140, 88, 190, 42, "Static Text", 0xFF0F172Au, 900, false, false},
        {"Barcode", "text", 140, 88, 190, 42, "Static Text", 0xFF0F172Au, 900, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.asked);
        const CardElement element = CardElement::forType("e1", row.asked);
        EXPECT_EQ(element.id, "e1");
        EXPECT_EQ(element.type, row.type);
        EXPECT_EQ(element.x, row.x);
        EXPECT_EQ(element.y, row.y);
        EXPECT_EQ(element.width, row.width);
        EXPECT_EQ(element.height, row.height);
        EXPECT_EQ(element.value, row.value);
        EXPECT_EQ(element.color, row.color);
        EXPECT_EQ(element.fontWeight, row.fontWeight);
        EXPECT_EQ(element.backgroundColor.has_value(), row.whiteBackground);
        EXPECT_EQ(element.showText, row.showText);
        EXPECT_EQ(element.padding, (CardPadding{0, 0, 0, 0}));
    }
}

TEST(CardElementModel, CopyWithoutBackgroundKeepsIt) {
    const CardElement barcode = CardElement::forType("b", "barcode");
    const CardElement moved = barcode.copyWith({.x = 5.0});
    EXPECT_EQ(moved.x, 5.0);
    EXPECT_EQ(moved.backgroundColor, barcode.backgroundColor);
    EXPECT_EQ(moved.type, "barcode");
    EXPECT_EQ(barcode.copyWith({}), barcode);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
