#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_preview_rules.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

TEST(LabelPreviewRulesTest, TextSizeScalesFromThePanelScaleAndIsClamped) {
    const Json ten{{"font_size", 10}};
    EXPECT_DOUBLE_EQ(print_labels::labelPreviewFontPixels(ten, 3.5), 10);
    EXPECT_NEAR(print_labels::labelPreviewFontPixels(ten, 5), 14.2857, 1e-3);
    EXPECT_DOUBLE_EQ(print_labels::labelPreviewFontPixels(Json{{"font_size", 2}}, 3.5), 6);
    EXPECT_DOUBLE_EQ(print_labels::labelPreviewFontPixels(Json{{"font_size", 40}}, 3.5), 18);
    EXPECT_DOUBLE_EQ(print_labels::labelPreviewFontPixels(Json{{"font_size", "x"}}, 3.5), 7);
    EXPECT_EQ(print_labels::labelPreviewFontWeight(Json{{"font_style", "normal"}}), 700);
    EXPECT_EQ(print_labels::labelPreviewFontWeight(Json{{"font_style", "bold"}}), 900);
}

TEST(LabelPreviewRulesTest, FramesAndTheirBorderWidths) {
    struct Case {
        Json element;
        bool shown;
        double width;
    };
    const Case cases[] = {
        {Json{{"type", "static_text"}, {"background_color", "#FFFF00"}, {"border_width", 0}}, true, 0.8},
        {Json{{"type", "static_text"}, {"border_width", 0.3}}, true, 0.6},
        {Json{{"type", "static_text"}, {"border_width", 2}}, true, 2},
        {Json{{"type", "shape"}}, true, 0.8},
        {Json{{"type", "data_text"}, {"background_color", "  "}}, false, 0},
    };
    for (const auto& c : cases) {
        const auto frame = print_labels::labelPreviewFrame(c.element);
        EXPECT_EQ(frame.shown, c.shown) << c.element.dump();
        EXPECT_DOUBLE_EQ(frame.borderWidth, c.width) << c.element.dump();
    }
    const auto yellow = print_labels::labelPreviewFrame(cases[0].element);
    EXPECT_EQ(*yellow.background, (print_labels::LabelColor{1, 1, 0}));
    EXPECT_EQ(yellow.border, print_labels::kLabelBlack);
    EXPECT_EQ(*print_labels::labelPreviewFrame(Json{{"background_color", "#FFF"}}).background, print_labels::kLabelWhite);
}

TEST(LabelPreviewRulesTest, ColoursReadOnlySixHexDigits) {
    const auto expected = print_labels::labelColorFromHex(Json("#1a2B3c"), print_labels::kLabelWhite);
    EXPECT_NE(expected, print_labels::kLabelWhite);
    for (const char* same : {"1A2B3C", "  #1A2B3C  "}) {
        EXPECT_EQ(print_labels::labelColorFromHex(Json(same), print_labels::kLabelWhite), expected) << same;
    }
    for (const char* fallback : {"#FFF", "#FF1A2B3C", "red", ""}) {
        EXPECT_EQ(print_labels::labelColorFromHex(Json(fallback), print_labels::kLabelWhite), print_labels::kLabelWhite)
            << fallback;
    }
}

TEST(LabelPreviewRulesTest, ValuesOfTheBuiltInSamplesAndTheDefaultElements) {
    const Json& samples = print_labels::builtInPreviewSamples();
    for (const char* binding : {"subtitle", "rfid_uid", "isbn"}) {
        EXPECT_EQ(print_labels::labelPreviewValue(samples["min"], Json{{"binding", binding}}), "-") << binding;
    }
    for (const char* mode : {"ideal", "min", "max"}) {
        EXPECT_EQ(print_labels::labelPreviewValue(samples[mode], Json{{"binding", "issn"}}), "-") << mode;
    }
    EXPECT_EQ(print_labels::labelPreviewValue(samples["ideal"], Json::object()), "Mahabharata");
    EXPECT_EQ(print_labels::labelPreviewValue(samples["ideal"], Json{{"type", "static_text"}, {"value", "Hi"}}), "Hi");
    EXPECT_EQ(print_labels::labelPreviewSymbolValue(samples["ideal"], Json{{"type", "barcode"}, {"binding", "issn"}}),
              "GEN-00001");
    EXPECT_EQ(print_labels::labelPreviewSymbolValue(Json{{"accession_number", "ACC-9"}, {"barcode_value", " "}},
                                                    Json{{"type", "qr"}, {"binding", "missing"}}),
              "ACC-9");

    const auto defaults = print_labels::labelPreviewElements(Json{{"design", {{"elements", Json::array({"x", 1})}}}});
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[1]["type"], "barcode");
    EXPECT_EQ(defaults[0]["font_style"], "bold");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
