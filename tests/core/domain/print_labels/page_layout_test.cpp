#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/page_layout.h"
#include "core/domain/print_labels/page_layout_presets.h"
#include "features/collection_manager/domain/print_labels/page_layout_settings.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

double labelNumber(const Json& layout, const char* key) { return layout[key].get<double>(); }

const auto kNow = std::chrono::system_clock::time_point(std::chrono::microseconds(1767225600000001));

Json stockPreset() {
    return Json::parse(R"({"id":"a4_barcode_3x8","label":"A4 Barcode","page_size":"A4","label_width_mm":70,
        "label_height_mm":37,"columns_per_row":3,"rows_per_page":8,"margin_top_mm":0.5,"margin_bottom_mm":0.5})");
}

TEST(PageLayoutTest, NormalisesEveryKeyLeniently) {
    EXPECT_EQ(print_labels::normalizedPageLayout(Json::object()).dump(),
              R"({"paper":"A4","orientation":"portrait","columns":3,"rows":8,"margin_top":12,"margin_left":10,"margin_right":10,"margin_bottom":10,"label_width":0,"label_height":0,"column_gap":3,"row_gap":3,"start_position":1})");
    struct Case {
        const char* key;
        Json value;
        Json expected;
    };
    const Case cases[] = {
        {"paper", "a4", "A4"},           {"paper", "Letter", "Letter"},   {"paper", "Roll 80mm", "Roll 80mm"},
        {"paper", 5, "A4"},              {"orientation", "Landscape", "portrait"},
        {"orientation", "landscape", "landscape"}, {"columns", 2.5, 3},   {"columns", -4, 1},
        {"columns", -2.5, 1},            {"rows", "4.4", 4},              {"margin_top", "-2", 0},
        {"row_gap", "1.5", 1.5},         {"margin_left", 0.0, 0},         {"label_width", "NaN", 0},
        {"column_gap", "Infinity", 3},   {"start_position", 0, 1},        {"start_position", "", 1},
        {"margin_bottom", nullptr, 10},  {"label_height", 38.1, 38.1},
    };
    for (const auto& c : cases) {
        const Json layout = print_labels::normalizedPageLayout(Json{{c.key, c.value}, {"extra", 1}});
        EXPECT_EQ(layout[c.key].dump(), c.expected.dump()) << c.key << " " << c.value.dump();
        EXPECT_FALSE(layout.contains("extra"));
    }
    EXPECT_THROW(print_labels::normalizedPageLayout(Json::array()), print_labels::LabelShapeError);
}

TEST(PageLayoutTest, PaperSizesSwapOnlySheets) {
    const std::tuple<const char*, const char*, double, double> cases[] = {
        {"A4", "portrait", 210, 297},        {"A4", "landscape", 297, 210},
        {"Letter", "landscape", 279.4, 215.9}, {"Roll 50mm", "landscape", 50, 25},
        {"Roll 80mm", "portrait", 80, 40},   {"Roll 60mm", "portrait", 60, 30},
    };
    for (const auto& [paper, orientation, width, height] : cases) {
        const auto size = print_labels::pageLayoutPaperSizeMm(Json{{"paper", paper}, {"orientation", orientation}});
        EXPECT_DOUBLE_EQ(size.width, width) << paper;
        EXPECT_DOUBLE_EQ(size.height, height) << paper;
    }
}

TEST(PageLayoutTest, SettingsTakeDefaultsAndKeepUnknownKeys) {
    const Json settings = print_labels::normalizedPrintLabelSettings(
        Json::parse(R"({"default_output":"PDF","custom":true,"default_page_layout_template_id":"  ",
            "page_layout_templates":[{"id":"layout-1","name":" Mine ","created_at":"t","updated_at":"u","layout":{"columns":2}},
              "x",{"page_layout":{"rows":4}},{"rows":5}]})"),
        kNow);
    EXPECT_EQ(settings["default_template_id"], "starter-barcode-label");
    EXPECT_EQ(settings["default_output"], "pdf");
    EXPECT_EQ(settings["default_page_layout_template_id"], "preset-a4_barcode_3x8");
    EXPECT_TRUE(settings["custom"]);
    EXPECT_EQ(settings["page_layout"], print_labels::defaultPageLayout());
    const Json& templates = settings["page_layout_templates"];
    ASSERT_EQ(templates.size(), 3U);
    EXPECT_EQ(templates[0]["name"], "Mine");
    EXPECT_EQ(templates[0]["layout"]["columns"], 2);
    EXPECT_EQ(templates[1]["layout"]["rows"], 4);
    EXPECT_EQ(templates[1]["name"], "Custom Layout");
    EXPECT_EQ(templates[1]["id"], "layout-1767225600000001");
    EXPECT_EQ(templates[2]["layout"]["rows"], 5);
    EXPECT_EQ(print_labels::normalizedPrintLabelSettings(Json{{"default_output", "print"}}, kNow)["default_output"], "print");
    EXPECT_EQ(print_labels::normalizedPrintLabelSettings(Json{{"page_layout_templates", "x"}}, kNow)["page_layout_templates"],
              Json::array());
    EXPECT_THROW(print_labels::normalizedPrintLabelSettings(Json{{"page_layout", "x"}}, kNow), print_labels::LabelShapeError);
    EXPECT_THROW(print_labels::normalizedPageLayoutTemplate(Json{{"layout", Json::array()}}, kNow),
                 print_labels::LabelShapeError);
}

TEST(PageLayoutTest, CurrentLayoutTakesTheStockPresetWhileItMatches) {
    const std::vector<Json> presets{stockPreset()};
    const Json stock = print_labels::layoutFromPrintLabelPreset(stockPreset());
    const std::string id = "preset-a4_barcode_3x8";
    EXPECT_EQ(print_labels::hydratePageLayoutStockSize(Json{{"margin_top", 40}}, id, presets), stock);
    Json sized = stock;
    sized["margin_left"] = 25;
    EXPECT_EQ(print_labels::hydratePageLayoutStockSize(sized, id, presets), stock);
    sized["columns"] = 2;
    EXPECT_EQ(print_labels::hydratePageLayoutStockSize(sized, id, presets), print_labels::normalizedPageLayout(sized));
    EXPECT_EQ(print_labels::hydratePageLayoutStockSize(Json::object(), "preset-", presets), print_labels::defaultPageLayout());
    EXPECT_EQ(print_labels::hydratePageLayoutStockSize(Json::object(), "layout-9", presets), print_labels::defaultPageLayout());

    Json near = stock;
    near["label_width"] = 70.0005;
    EXPECT_TRUE(print_labels::pageLayoutStockSignatureMatches(stock, near));
    near["label_width"] = 70.002;
    EXPECT_FALSE(print_labels::pageLayoutStockSignatureMatches(stock, near));
}

TEST(PageLayoutTest, NamesAndSummaries) {
    const std::vector<Json> presets{stockPreset()};
    EXPECT_EQ(print_labels::defaultLayoutTemplateName(Json::object(), presets), "A4 3 x 8");
    EXPECT_EQ(print_labels::defaultLayoutTemplateName(print_labels::layoutFromPrintLabelPreset(stockPreset()), presets),
              "A4 Barcode");
    Json real = print_labels::layoutFromPrintLabelPreset(stockPreset());
    real["label_width"] = 70.0;
    EXPECT_EQ(print_labels::defaultLayoutTemplateName(real, presets), "A4 3 x 8");
    EXPECT_EQ(print_labels::pageLayoutSummary(Json::object()), "A4 | portrait | 3 x 8 | 3mm x 3mm gap");
    EXPECT_EQ(print_labels::printLabelLayoutPresetSummary(stockPreset()), "A4 | portrait | 3 x 8 | 0mm x 0mm gap | 70 x 37mm label");
    EXPECT_EQ(print_labels::printLabelLayoutPresetSummary(Json{{"id", "x"}}), "A4 | portrait | 1 x 1 | 0mm x 0mm gap");
    const std::pair<Json, const char*> mm[] = {{25, "25"}, {63.5, "63.5"}, {"38.10", "38.1"}, {100, "100"},
                                               {0, ""},   {-3, ""},       {"abc", ""},      {"NaN", ""}};
    for (const auto& [value, text] : mm) EXPECT_EQ(print_labels::printLabelPresetMm(value), text) << value.dump();
}

TEST(PageLayoutTest, LayoutFilesRoundTripAndAcceptBareLayouts) {
    const Json saved{{"id", "layout-5"}, {"name", "Shelf A / Spine 2"}, {"layout", {{"columns", 4}, {"margin_top", 1.5}}}};
    const Json package = print_labels::portablePageLayoutPackage(saved, kNow);
    EXPECT_EQ(package["schema"], "shelvora.print_label_page_layout");
    EXPECT_EQ(package["layout"].begin().key(), "name");
    EXPECT_EQ(package["layout"].size(), 14U);
    EXPECT_EQ(print_labels::pageLayoutExportFileName(saved), "Shelf-A-Spine-2.shvlayout");
    EXPECT_EQ(print_labels::pageLayoutExportFileName(Json{{"name", "///"}}), "label-page-layout.shvlayout");

    const Json back = print_labels::pageLayoutTemplateFromPortablePackage(Json::parse(package.dump(2)), "file", kNow);
    EXPECT_EQ(back["name"], "Shelf A / Spine 2");
    EXPECT_EQ(back["id"], "layout-1767225600000001");
    EXPECT_EQ(back["layout"], print_labels::normalizedPageLayout(saved["layout"]));
    const Json noSchema =
        print_labels::pageLayoutTemplateFromPortablePackage(Json{{"layout", {{"rows", 2}}}}, "fallback", kNow);
    EXPECT_EQ(noSchema["name"], "fallback");
    EXPECT_EQ(noSchema["layout"]["rows"], 2);
    const Json bare = print_labels::pageLayoutTemplateFromPortablePackage(Json{{"rows", 6}}, " ", kNow);
    EXPECT_EQ(bare["name"], "Custom Layout");
    EXPECT_EQ(bare["layout"]["rows"], 6);
    for (const char* text : {R"({"layout":[1]})", R"({"schema":"shelvora.print_label_page_layout"})", "[]"}) {
        EXPECT_THROW(print_labels::pageLayoutTemplateFromPortablePackage(Json::parse(text), "x", kNow),
                     print_labels::LabelFormatError)
            << text;
    }
}

TEST(PageLayoutTest, ShippedPresetsHoldTheDefaultSheetAndReadSafely) {
    const auto asset = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "src" /
                       print_labels::kPrintLabelPresetsAsset;
    const auto presets = print_labels::loadPrintLabelLayoutPresets(asset);
    ASSERT_GE(presets.size(), 5U);
    EXPECT_EQ(presets.front()["id"], "a4_barcode_3x8");
    for (const Json& preset : presets) {
        const Json layout = print_labels::layoutFromPrintLabelPreset(preset);
        const auto paper = print_labels::pageLayoutPaperSizeMm(layout);
        const double used = labelNumber(layout, "margin_left") + labelNumber(layout, "margin_right") +
                            layout["columns"].get<double>() * labelNumber(layout, "label_width") +
                            (layout["columns"].get<double>() - 1) * labelNumber(layout, "column_gap");
        EXPECT_LE(used, paper.width + 0.001) << preset["id"];
    }
    EXPECT_TRUE(print_labels::parsePrintLabelLayoutPresets("not json").empty());
    EXPECT_TRUE(print_labels::parsePrintLabelLayoutPresets(R"({"media_presets":{}})").empty());
    EXPECT_EQ(print_labels::parsePrintLabelLayoutPresets(R"({"media_presets":[1,{"id":"a"}]})").size(), 1U);
    EXPECT_TRUE(print_labels::loadPrintLabelLayoutPresets("/nonexistent/presets.json").empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
