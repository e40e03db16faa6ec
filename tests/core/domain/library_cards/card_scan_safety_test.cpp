#include <gtest/gtest.h>

#include "core/localization/library_card_texts.h"
#include "core/domain/library_cards/card_scan_safety.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

CardElement barcodeOf(double width, double height, bool showText, std::string value = "{{barcode}}") {
    CardElement barcode = CardElement::forType("b", "barcode");
    barcode.width = width;
    barcode.height = height;
    barcode.showText = showText;
    barcode.value = std::move(value);
    return barcode;
}

TEST(CardScanSafety, MinimumWidthGrowsWithTheData) {
    struct Row {
        const char* data;
        int minWidth;
    };
    const Row rows[] = {{"", 14},      {"   ", 14},     {"abc", 14},       {"abcd", 28},
                        {"abcdefg", 42}, {"0123456789", 70}, {"01234567890123456789", 140},
                        {"café-12345678", 14}, {"  x  ", 14}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.data);
        EXPECT_EQ(barcodeSafetyForElement(row.data, barcodeOf(400, 60, false)).minWidth, row.minWidth);
    }
    EXPECT_EQ(normalizedBarcodeData(" café "), "*");
    EXPECT_EQ(normalizedBarcodeData("\tS1 "), "S1");
    EXPECT_EQ(normalizedCodeData("  "), "*");
}

TEST(CardScanSafety, HeightAndWidthLimits) {
    EXPECT_FALSE(barcodeSafetyForElement("S1", barcodeOf(220, 25, false)).tooShort);
    EXPECT_TRUE(barcodeSafetyForElement("S1", barcodeOf(220, 34, true)).tooShort);
    EXPECT_FALSE(barcodeSafetyForElement("S1", barcodeOf(220, 35, true)).tooShort);
    EXPECT_FALSE(barcodeSafetyForElement("abcd", barcodeOf(28, 40, false)).tooNarrow);
    EXPECT_TRUE(barcodeSafetyForElement("abcd", barcodeOf(27.5, 40, false)).tooNarrow);
}

TEST(CardScanSafety, Messages) {
    const BarcodeSafety both{.minWidth = 70, .tooNarrow = true, .tooShort = true};
    EXPECT_EQ(barcodeSafetyMessage(AppLanguage::English, both), libraryCardTextsEnglish().barcodeTooShort);
    EXPECT_EQ(barcodeSafetyMessage(AppLanguage::English, {.minWidth = 70, .tooNarrow = true}),
              "Barcode area too small for reliable scanning. Increase width to at least 70 px or use a shorter data "
              "source / QR code.");
    EXPECT_EQ(barcodeSafetyMessage(AppLanguage::English, {}), "");
    for (const auto language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
        const std::string narrow = barcodeSafetyMessage(language, {.minWidth = 140, .tooNarrow = true});
        EXPECT_NE(narrow.find("140"), std::string::npos);
        EXPECT_EQ(narrow.find("{width}"), std::string::npos);
    }
}

TEST(CardScanSafety, TemplateWarningsAreDistinctAndSkipAMissingBack) {
    PreviewSample sample = PreviewSample::canonicalFallback(PreviewDataMode::Ideal);
    sample.barcode = "0123456789012345678901234567890123456789";  // 40 characters: 280 px
    CardTemplate cardTemplate = CardTemplate::userDefined("t", "T");
    cardTemplate.elements = makeCardElements({barcodeOf(300, 10, false), barcodeOf(300, 20, true), CardElement::forType("q", "qr_code")});
    cardTemplate.backElements = makeCardElements({barcodeOf(100, 60, false, "{{ barcode }}")});

    const auto messages = barcodeSafetyMessagesForTemplate(AppLanguage::English, sample, cardTemplate);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], libraryCardTextsEnglish().barcodeTooShort);
    EXPECT_NE(messages[1].find("at least 280 px"), std::string::npos);

    cardTemplate.hasBack = false;
    EXPECT_EQ(barcodeSafetyMessagesForTemplate(AppLanguage::English, sample, cardTemplate).size(), 1u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
