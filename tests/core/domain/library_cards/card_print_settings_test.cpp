#include "core/domain/library_cards/card_print_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "features/library_cards/domain/card_print_presets.h"
#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardCalibrationSettings;
using library_cards::CardMediaSettings;
using library_cards::CardPrintSettings;
using library_cards::Json;
using library_cards::kCardPointsPerMm;

// 2026-01-01T00:00:00.000Z
const SystemTime kExportTime{std::chrono::seconds(1767225600)};

// The written keys of `expected` must hold exactly these values.
void expectWritten(const Json& written, const Json& expected, const Json& stored) {
    for (const auto& [key, value] : expected.items()) {
        EXPECT_EQ(written[key].dump(), value.dump()) << "key " << key << " from " << stored.dump();
    }
}

TEST(CardPrintSettingsTest, PageLayoutReadsStoredValuesLenientlyAndWritesStoredWords) {
    const std::pair<Json, Json> cases[] = {
        {Json::object(), {{"media_type", "finite"}, {"page_size", "A4"}, {"page_orientation", "portrait"},
                          {"dimension_unit", "mm"}, {"start_position", "top_left"}, {"columns_per_row", 2},
                          {"rows_per_page", 5}, {"horizontal_gap_mm", 8.0}, {"margin_top_mm", 14.0}}},
        {{{"page_size", "a4"}}, {{"page_size", "A4"}}},
        {{{"page_size", "LETTER"}}, {{"page_size", "Letter"}, {"paper_width_mm", 215.9}}},
        {{{"page_size", "a3"}}, {{"page_size", "A3"}}},
        {{{"page_size", "folio"}}, {{"page_size", "A4"}}},
        {{{"page_size", 5}}, {{"page_size", "A4"}}},
        {{{"page_size", nullptr}}, {{"page_size", "A4"}}},
        {{{"dimension_unit", "in"}}, {{"dimension_unit", "inch"}}},
        {{{"dimension_unit", "INCH"}}, {{"dimension_unit", "inch"}}},
        {{{"dimension_unit", "Cm"}}, {{"dimension_unit", "cm"}}},
        {{{"dimension_unit", "feet"}}, {{"dimension_unit", "mm"}}},
        {{{"media_type", "Continuous"}}, {{"media_type", "continuous"}}},
        {{{"media_type", "roll"}}, {{"media_type", "finite"}}},
        {{{"page_orientation", "LANDSCAPE"}}, {{"page_orientation", "landscape"}}},
        {{{"start_position", "Bottom_Right"}}, {{"start_position", "bottom_right"}}},
        {{{"start_position", "middle"}}, {{"start_position", "top_left"}}},
        // Whole-number fields take integers and whole-number text only.
        {{{"columns_per_row", 3.0}}, {{"columns_per_row", 2}}},
        {{{"columns_per_row", "3"}}, {{"columns_per_row", 3}}},
        {{{"columns_per_row", " 3 "}}, {{"columns_per_row", 3}}},
        {{{"columns_per_row", 3}}, {{"columns_per_row", 3}}},
        {{{"columns_per_row", "4.0"}}, {{"columns_per_row", 2}}},
        {{{"columns_per_row", 3.5}}, {{"columns_per_row", 2}}},
        {{{"columns_per_row", true}}, {{"columns_per_row", 2}}},
        {{{"columns_per_row", "99999999999"}}, {{"columns_per_row", 2}}},
        {{{"rows_per_page", "0"}}, {{"rows_per_page", 0}}},
        // Nothing is clamped on reading.
        {{{"rows_per_page", -1}}, {{"rows_per_page", -1}}},
        {{{"margin_top_mm", -3}}, {{"margin_top_mm", -3.0}}},
        {{{"horizontal_gap_mm", "2.5"}}, {{"horizontal_gap_mm", 2.5}}},
        {{{"horizontal_gap_mm", "wide"}}, {{"horizontal_gap_mm", 8.0}}},
        {{{"horizontal_gap_mm", "NaN"}}, {{"horizontal_gap_mm", 8.0}}},
        {{{"vertical_gap_mm", "Infinity"}}, {{"vertical_gap_mm", 8.0}}},
        {{{"vertical_gap_mm", Json::array()}}, {{"vertical_gap_mm", 8.0}}},
        // A named size measures by its table and keeps a stored size as it is.
        {{{"paper_width_mm", "abc"}}, {{"paper_width_mm", 210.0}, {"paper_height_mm", 297.0}}},
        {{{"paper_width_mm", 100}, {"page_size", "A5"}}, {{"paper_width_mm", 100.0}, {"paper_height_mm", 210.0}}},
        {{{"page_size", "A4"}, {"page_orientation", "landscape"}},
         {{"paper_width_mm", 297.0}, {"paper_height_mm", 210.0}}},
    };
    for (const auto& [stored, expected] : cases) {
        expectWritten(CardMediaSettings::fromMap(stored).toMap(), expected, stored);
    }
    EXPECT_EQ(CardMediaSettings::fromMap(Json::array()).toMap(), CardMediaSettings{}.toMap());
}

TEST(CardPrintSettingsTest, PrinterProfileReadsFlagsOptionsAndMeasurementsLeniently) {
    const auto options = [](Json values) { return Json{{"calibration_data", {{"profile_options", values}}}}; };
    const std::pair<Json, Json> cases[] = {
        {Json::object(), {{"duplex_mode", "single_sided"}, {"flip_direction", "horizontal"}, {"dpi", 300},
                          {"scale_x_percent", 100.0}, {"mirror_print", false}, {"media_detection", "continuous"},
                          {"show_cutting_guides", true}, {"show_registration_marks", true}}},
        {{{"show_cutting_guides", "false"}}, {{"show_cutting_guides", true}}},
        {{{"show_cutting_guides", 0}}, {{"show_cutting_guides", false}, {"show_registration_marks", false}}},
        {{{"show_cutting_guides", "0"}}, {{"show_cutting_guides", false}}},
        {{{"show_cutting_guides", false}}, {{"show_cutting_guides", false}}},
        {{{"show_cutting_guides", nullptr}}, {{"show_cutting_guides", true}}},
        // Only the cutting guides are read; the registration marks always follow them.
        {{{"show_registration_marks", false}}, {{"show_registration_marks", true}}},
        {{{"mirror_print", "1"}}, {{"mirror_print", true}}},
        {{{"mirror_print", 1}}, {{"mirror_print", true}}},
        {{{"mirror_print", "true"}}, {{"mirror_print", false}}},
        {options({{"mirror_print", true}}), {{"mirror_print", true}}},
        {options({{"dpi", 600}}), {{"dpi", 600}}},
        {[&] {
             Json both = options({{"dpi", 600}});
             both["dpi"] = 300;
             return both;
         }(),
         {{"dpi", 300}}},
        {[&] {
             Json nullTop = options({{"dpi", 600}, {"print_density", "4"}, {"scale_y_percent", 98}});
             nullTop["dpi"] = nullptr;
             return nullTop;
         }(),
         {{"dpi", 600}, {"print_density", 4}, {"scale_y_percent", 98.0}}},
        // A top-level value that does not read takes the default, not the option.
        {[&] {
             Json bad = options({{"dpi", 600}});
             bad["dpi"] = "high";
             return bad;
         }(),
         {{"dpi", 300}}},
        // Offsets and back rotation come from the top level only.
        {options({{"x_offset_mm", 3}, {"back_rotation_deg", 180}}), {{"x_offset_mm", 0.0}, {"back_rotation_deg", 0}}},
        {{{"back_rotation_deg", "180"}}, {{"back_rotation_deg", 180}}},
        {{{"back_rotation_deg", 180.0}}, {{"back_rotation_deg", 0}}},
        {{{"printer_rotation_deg", "4.0"}}, {{"printer_rotation_deg", 0}}},
        {{{"x_offset_mm", "-1.25"}, {"y_offset_mm", 0.5}}, {{"x_offset_mm", -1.25}, {"y_offset_mm", 0.5}}},
        {{{"media_detection", " gap_sensor "}}, {{"media_detection", "gap_sensor"}}},
        {{{"media_detection", "rfid"}}, {{"media_detection", "rfid"}}},
        {[&] {
             Json blank = options({{"media_detection", "black_mark_sensor"}});
             blank["media_detection"] = "  ";
             return blank;
         }(),
         {{"media_detection", "black_mark_sensor"}}},
        {{{"duplex_mode", "DOUBLE_SIDED"}, {"flip_direction", "Vertical"}},
         {{"duplex_mode", "double_sided"}, {"flip_direction", "vertical"}}},
        {{{"duplex_mode", "duplex"}, {"flip_direction", 1}},
         {{"duplex_mode", "single_sided"}, {"flip_direction", "horizontal"}}},
    };
    for (const auto& [stored, expected] : cases) {
        expectWritten(CardCalibrationSettings::fromMap(stored).toMap(kExportTime), expected, stored);
    }

    const auto ruler = CardCalibrationSettings::fromMap(
        {{"calibration_data", {{"expected_ruler_mm", "50"}, {"measured_horizontal_mm", 50.2},
                               {"measured_vertical_mm", "short"}}}});
    EXPECT_DOUBLE_EQ(ruler.calibrationExpectedRulerMm, 50);
    EXPECT_EQ(ruler.measuredHorizontalRulerMm, 50.2);
    EXPECT_FALSE(ruler.measuredVerticalRulerMm);
    const auto noRecord = CardCalibrationSettings::fromMap(
        {{"calibration_data", "{\"expected_ruler_mm\": 50}"}, {"measured_horizontal_mm", 50}});
    EXPECT_DOUBLE_EQ(noRecord.calibrationExpectedRulerMm, 100);
    EXPECT_FALSE(noRecord.measuredHorizontalRulerMm);
    EXPECT_DOUBLE_EQ(CardCalibrationSettings::fromMap({{"calibration_data", Json::object()}}).calibrationExpectedRulerMm,
                     100);
}

TEST(CardPrintSettingsTest, PageGeometryTurnsSheetsNotRollsAndNeverLaysOutAnEmptyPage) {
    struct Case {
        Json stored;
        double widthMm;
        double heightMm;
        double formatHeightMm;
    };
    const Case cases[] = {
        {Json::object(), 210, 297, 297},
        {{{"page_orientation", "landscape"}}, 297, 210, 210},
        {{{"page_size", "Letter"}}, 215.9, 279.4, 279.4},
        {{{"page_size", "Executive"}, {"page_orientation", "landscape"}}, 266.7, 184.15, 184.15},
        // Named sizes measure by the table whatever size is stored.
        {{{"page_size", "A5"}, {"paper_width_mm", 99}, {"paper_height_mm", 99}}, 148, 210, 210},
        {{{"page_size", "Custom"}}, 210, 297, 297},
        {{{"page_size", "Custom"}, {"paper_width_mm", 0}}, 210, 297, 297},
        {{{"page_size", "Custom"}, {"paper_width_mm", -5}, {"paper_height_mm", 0}}, 210, 297, 297},
        {{{"page_size", "Custom"}, {"paper_width_mm", 100}, {"paper_height_mm", 150}}, 100, 150, 150},
        {{{"page_size", "Custom"}, {"paper_width_mm", 100}, {"paper_height_mm", 150}, {"page_orientation", "landscape"}},
         150, 100, 100},
        // A roll keeps its width in landscape; without a length its page is the content's default.
        {{{"media_type", "continuous"}, {"page_size", "Custom"}, {"paper_width_mm", 80}, {"page_orientation", "landscape"},
          {"margin_top_mm", 5}, {"margin_bottom_mm", 5}},
         80, 297, 130},
        {{{"media_type", "continuous"}, {"page_size", "Custom"}, {"paper_width_mm", 60}, {"margin_top_mm", 0},
          {"margin_bottom_mm", 0}},
         60, 297, 120},
        {{{"media_type", "continuous"}, {"paper_height_mm", -1}, {"margin_top_mm", -100}, {"margin_bottom_mm", 0}},
         210, 297, 80},
        {{{"media_type", "continuous"}, {"page_size", "Custom"}, {"paper_width_mm", 60}, {"paper_height_mm", 200}},
         60, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        const CardMediaSettings media = CardMediaSettings::fromMap(c.stored);
        EXPECT_DOUBLE_EQ(media.pageDimensionsMm().widthMm, c.widthMm);
        EXPECT_DOUBLE_EQ(media.pageDimensionsMm().heightMm, c.heightMm);
        EXPECT_DOUBLE_EQ(media.pageFormat().widthPt, c.widthMm * kCardPointsPerMm);
        EXPECT_DOUBLE_EQ(media.pageFormat().heightPt, c.formatHeightMm * kCardPointsPerMm);
    }
    EXPECT_DOUBLE_EQ(CardMediaSettings{}.pageFormat().heightPt, 841.8897637795277);
    EXPECT_DOUBLE_EQ(CardMediaSettings{}.pageFormatForHeightMm(100).heightPt, 283.4645669291339);
}

TEST(CardPrintSettingsTest, RollsWithoutLengthWriteNullHeightAndCustomSizesKeepTheirShape) {
    const Json roll = CardMediaSettings::fromMap({{"media_type", "continuous"}, {"page_size", "Custom"},
                                                  {"paper_width_mm", 80}, {"paper_height_mm", 0}})
                          .toMap();
    EXPECT_TRUE(roll["paper_height_mm"].is_null());
    EXPECT_EQ(roll["paper_width_mm"], 80.0);

    // An unset custom side is written as the portrait size it measures, so a landscape custom
    // page reads back the same shape.
    CardMediaSettings custom;
    custom.pageSize = library_cards::CardPrintPageSize::Custom;
    custom.orientation = library_cards::CardPrintOrientation::Landscape;
    custom.paperWidthMm = 120;
    const CardMediaSettings reread = CardMediaSettings::fromMap(custom.toMap());
    EXPECT_DOUBLE_EQ(reread.pageDimensionsMm().widthMm, custom.pageDimensionsMm().widthMm);
    EXPECT_DOUBLE_EQ(reread.pageDimensionsMm().heightMm, custom.pageDimensionsMm().heightMm);
    EXPECT_EQ(reread.toMap(), custom.toMap());
}

TEST(CardPrintSettingsTest, WritersKeepKeyOrderAndRoundTripThroughTheReaders) {
    testing::expectMatchesGolden("library_cards/card_print_settings_default.json",
                                 Json{{"media", CardPrintSettings{}.toMediaSettingsMap()},
                                      {"calibration", CardPrintSettings{}.toCalibrationSettingsMap(kExportTime)}});

    CardPrintSettings edited;
    edited.media.mediaType = library_cards::CardPrintMediaType::Continuous;
    edited.media.pageSize = library_cards::CardPrintPageSize::Custom;
    edited.media.dimensionUnit = library_cards::CardMeasurementUnit::Inch;
    edited.media.paperWidthMm = 101.6;
    edited.media.startPosition = library_cards::CardStartPosition::BottomLeft;
    edited.media.columnsPerRow = 3;
    edited.media.rowsPerPage = 0;
    edited.media.horizontalGapMm = 2.5;
    edited.calibration.duplexMode = library_cards::CardDuplexMode::DoubleSided;
    edited.calibration.horizontalOffsetMm = -0.75;
    edited.calibration.backRotationDegrees = 180;
    edited.calibration.scaleYPercent = 99.5;
    edited.calibration.mirrorPrint = true;
    edited.calibration.mediaDetection = "black_mark_sensor";
    edited.calibration.dpi = 203;
    edited.calibration.printDensity = 8;
    edited.calibration.showCuttingGuides = false;
    edited.calibration.calibrationExpectedRulerMm = 150;
    edited.calibration.measuredHorizontalRulerMm = 150.25;

    Json flat = edited.toMediaSettingsMap();
    flat.update(edited.toCalibrationSettingsMap(kExportTime));
    // Stored and read back as text, as a file or the cloud would carry it.
    const CardPrintSettings back = CardPrintSettings::fromProfile(Json::parse(flat.dump()));
    EXPECT_EQ(back.toMediaSettingsMap(), edited.toMediaSettingsMap());
    EXPECT_EQ(back.toCalibrationSettingsMap(kExportTime), edited.toCalibrationSettingsMap(kExportTime));
    EXPECT_EQ(back.calibration.measuredHorizontalRulerMm, 150.25);
    EXPECT_FALSE(back.calibration.measuredVerticalRulerMm);
}

TEST(CardPrintSettingsTest, MeasurementRecordRoundsErrorsAndValidatesWithinHalfAMillimetre) {
    struct Case {
        std::optional<double> horizontal;
        std::optional<double> vertical;
        const char* horizontalError;
        const char* verticalError;
        const char* status;
    };
    const Case cases[] = {
        {100.4, 99.5, "0.4", "-0.5", "validated"},
        {100.4, 100.501, "0.4", "0.501", "needs_adjustment"},
        {100.4, std::nullopt, "0.4", "null", "needs_adjustment"},
        {std::nullopt, std::nullopt, "null", "null", "needs_adjustment"},
        {99.9999, 100.0, "-0.0", "0.0", "validated"},
        {101.0, 99.0, "1.0", "-1.0", "needs_adjustment"},
    };
    for (const auto& c : cases) {
        CardCalibrationSettings calibration;
        calibration.measuredHorizontalRulerMm = c.horizontal;
        calibration.measuredVerticalRulerMm = c.vertical;
        const Json record = calibration.calibrationData(kExportTime);
        SCOPED_TRACE(record.dump());
        EXPECT_EQ(record["horizontal_error_mm"].dump(), c.horizontalError);
        EXPECT_EQ(record["vertical_error_mm"].dump(), c.verticalError);
        EXPECT_EQ(record["validation_status"], c.status);
        EXPECT_EQ(calibration.isCalibrationValidated(), std::string(c.status) == "validated");
    }
    CardCalibrationSettings measured;
    measured.measuredHorizontalRulerMm = 100.4;
    measured.measuredVerticalRulerMm = 99.5;
    testing::expectMatchesGolden("library_cards/card_print_measurement_record.json",
                                 measured.calibrationData(kExportTime));
}

TEST(CardPrintSettingsTest, CurrentSettingsLayTheSampleSourcesOverTheA4StandardLayout) {
    const auto& builtIn = library_cards::builtInCardMediaPresets();
    const CardPrintSettings none = library_cards::samplePrintSettingsFromSettings(Json::object(), builtIn);
    EXPECT_EQ(none.toMediaSettingsMap(), builtIn.front().settings.toMap());
    EXPECT_EQ(none.toCalibrationSettingsMap(kExportTime), CardPrintSettings{}.toCalibrationSettingsMap(kExportTime));

    const Json settings{{"sample_print_settings", {{"columns_per_row", 3}, {"dpi", 600}, {"rows_per_page", 7}}},
                        {"sample_print_media_settings", {{"columns_per_row", 4}}},
                        {"sample_print_calibration_settings", "not a map"}};
    const CardPrintSettings layered = library_cards::samplePrintSettingsFromSettings(settings, builtIn);
    EXPECT_EQ(layered.media.columnsPerRow, 4);
    EXPECT_EQ(layered.media.rowsPerPage, 7);
    EXPECT_EQ(layered.calibration.dpi, 600);

    // A catalogue of its own A4 Standard is the base; one without it falls back to the built-in.
    library_cards::CardMediaPreset own{"a4_standard", "Own", {}};
    own.settings.columnsPerRow = 1;
    EXPECT_EQ(library_cards::samplePrintSettingsFromSettings(Json::object(), {own}).media.columnsPerRow, 1);
    own.id = "other";
    EXPECT_EQ(library_cards::samplePrintSettingsFromSettings(Json::object(), {own}).toMediaSettingsMap(),
              builtIn.front().settings.toMap());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
