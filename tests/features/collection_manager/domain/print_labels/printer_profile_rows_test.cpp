#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/printer_profile_form.h"
#include "features/collection_manager/domain/print_labels/printer_profile_rows.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

std::vector<Json> presets() { return print_labels::printerProfilePresets({"A4 sheet", "Roll", "Thermal"}); }

std::vector<bool> defaults(const std::vector<print_labels::PrinterProfileRow>& rows) {
    std::vector<bool> marks;
    for (const auto& row : rows) marks.push_back(row.isDefault);
    return marks;
}

TEST(PrinterProfileRowsTest, TheDefaultMarkFallsBackToTheA4PresetOnlyWhenNothingIsMarked) {
    auto rows = print_labels::printerProfileRows({}, presets());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(defaults(rows), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(rows[2].profile["profile_json"]["print_density"], 2);
    EXPECT_EQ(rows[0].profile["protected"], true);

    // A saved copy of a preset replaces its row and keeps it protected.
    const Json copy{{"id", "preset-print-label-roll-gap"}, {"name", "Our roll"}, {"is_default", true}};
    rows = print_labels::printerProfileRows({copy}, presets());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].profile["name"], "Our roll");
    EXPECT_TRUE(rows[1].isProtected);
    EXPECT_EQ(defaults(rows), (std::vector<bool>{false, true, false}));

    const Json a{{"id", "1"}, {"name", "Office"}, {"is_default", true}};
    const Json b{{"id", "2"}, {"name", "Desk"}, {"is_default", true}};
    rows = print_labels::printerProfileRows({a, b}, presets());
    EXPECT_EQ(defaults(rows), (std::vector<bool>{false, false, false, true, true}));
}

TEST(PrinterProfileRowsTest, SettingTextsFallBackFromSettingsToTheRowToTheDefault) {
    EXPECT_EQ(print_labels::printerProfileText(Json{{"dpi", 203}, {"profile_json", Json::object()}}, "dpi", "300"), "203");
    EXPECT_EQ(print_labels::printerProfileText(Json{{"profile_json", Json::array()}}, "dpi", "300"), "300");
    EXPECT_EQ(print_labels::printerProfileText(Json{{"profile_json", {{"page_size", "  "}}}}, "page_size", "A4"), "A4");
}

TEST(PrinterProfileRowsTest, ASavedProfileComesFirstAndTakesTheDefaultFromTheOthers) {
    const std::vector<Json> profiles{{{"id", "1"}, {"is_default", true}}, {{"id", "2"}}};
    const auto saved = print_labels::profilesWithSaved(profiles, Json{{"id", "2"}, {"is_default", true}});
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]["id"], "2");
    EXPECT_EQ(saved[1]["is_default"], false);
    EXPECT_EQ(print_labels::profilesWithout(saved, "2").size(), 1u);
    EXPECT_EQ(print_labels::profileMarkedDefault(Json{{"id", "x"}})["profile_json"], Json::object());
}

TEST(PrinterProfileFormTest, ANewProfileSavesTheDefaults) {
    const auto form = print_labels::printerProfileFormOpening(nullptr, false);
    const auto saved = print_labels::printerProfileSaveMap(form, nullptr, false);
    ASSERT_TRUE(saved);
    const Json expected = Json::parse(R"({"name":"Label Printer Profile","is_default":false,"profile_json":{
        "page_size":"A4","media_type":"sheet","page_orientation":"portrait","dpi":300,"x_offset_mm":0,"y_offset_mm":0,
        "scale_x_percent":100,"scale_y_percent":100,"printer_rotation_deg":0,"media_detection":"continuous",
        "print_density":0,"calibration_expected_ruler_mm":100,"measured_horizontal_ruler_mm":0,
        "measured_vertical_ruler_mm":0,"calibration_validation_status":"needs_adjustment","mirror_print":false,
        "show_cutting_guides":false}})");
    EXPECT_EQ(*saved, expected);
    auto blank = form;
    blank.name = "   ";
    EXPECT_FALSE(print_labels::printerProfileSaveMap(blank, nullptr, false));
}

TEST(PrinterProfileFormTest, EditsKeepTheIdAndCopiesDropItAndTheDefault) {
    const Json office{{"id", 42}, {"name", "Office labels"}, {"is_default", true},
                      {"profile_json", {{"paper", "Letter"}, {"mirror_print", "true"}, {"show_cutting_guides", "TRUE"},
                                        {"printer_rotation_deg", "90"}}}};
    auto form = print_labels::printerProfileFormOpening(&office, false);
    EXPECT_TRUE(form.isDefault);
    EXPECT_EQ(form.paper, "Letter");
    EXPECT_FALSE(form.mirrorPrint);
    EXPECT_TRUE(form.showCuttingGuides);
    EXPECT_EQ(form.rotation, 90);
    const auto edited = print_labels::printerProfileSaveMap(form, &office, false);
    EXPECT_EQ((*edited)["id"], 42);
    EXPECT_EQ((*edited)["profile_json"]["page_size"], "Letter");

    const auto copy = print_labels::printerProfileFormOpening(&office, true);
    EXPECT_EQ(copy.name, "Office labels Copy");
    EXPECT_FALSE(copy.isDefault);
    EXPECT_FALSE(print_labels::printerProfileSaveMap(copy, &office, true)->contains("id"));

    const Json ones{{"profile_json", {{"mirror_print", 1}, {"show_cutting_guides", 1}}}};
    const auto on = print_labels::printerProfileFormOpening(&ones, false);
    EXPECT_TRUE(on.mirrorPrint);
    EXPECT_TRUE(on.showCuttingGuides);
}

TEST(PrinterProfileFormTest, NumberFieldsFallBackUnlessTheyParseAsTheirKind) {
    struct Case {
        std::string dpi, density, xOffset;
        Json savedDpi, savedDensity, savedX;
    };
    const Case cases[] = {
        {"203", "2", "1.5", 203, 2, 1.5},
        {"203.5", "2.5", "", 300, 0, 0},
        {"letters", "x", "NaN", 300, 0, 0},
        {"Infinity", "1e400", "-Infinity", 300, 0, 0},
        {"0", "-3", "-2", 0, -3, -2},
    };
    for (const Case& c : cases) {
        auto form = print_labels::printerProfileFormOpening(nullptr, false);
        form.dpi = c.dpi;
        form.density = c.density;
        form.xOffset = c.xOffset;
        const Json settings = (*print_labels::printerProfileSaveMap(form, nullptr, false))["profile_json"];
        EXPECT_EQ(settings["dpi"], c.savedDpi) << c.dpi;
        EXPECT_EQ(settings["print_density"], c.savedDensity) << c.density;
        EXPECT_EQ(settings["x_offset_mm"], c.savedX) << c.xOffset;
    }
}

TEST(PrinterProfileFormTest, CalibrationIsValidatedWithinHalfAMillimetre) {
    struct Case {
        std::string expected, horizontal, vertical;
        bool validated;
    };
    const Case cases[] = {
        {"100", "100.4", "99.6", true}, {"100", "100.6", "100", false}, {"100", "0", "100", false},
        {"", "100", "100", true},       {"100", "100.5", "99.5", true}, {"NaN", "100", "100", true},
    };
    for (const Case& c : cases) {
        auto form = print_labels::printerProfileFormOpening(nullptr, false);
        form.expectedRuler = c.expected;
        form.measuredHorizontal = c.horizontal;
        form.measuredVertical = c.vertical;
        EXPECT_EQ(print_labels::isCalibrationValidated(form), c.validated) << c.horizontal << " " << c.vertical;
        const Json settings = (*print_labels::printerProfileSaveMap(form, nullptr, false))["profile_json"];
        EXPECT_EQ(settings["calibration_validation_status"], c.validated ? "validated" : "needs_adjustment");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
