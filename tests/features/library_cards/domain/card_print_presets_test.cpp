#include "features/library_cards/domain/card_print_presets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardPrintPresets;
using library_cards::Json;

std::vector<std::string> mediaIds(const CardPrintPresets& presets) {
    std::vector<std::string> ids;
    for (const auto& preset : presets.mediaPresets) ids.push_back(preset.id);
    return ids;
}

std::vector<std::string> calibrationIds(const CardPrintPresets& presets) {
    std::vector<std::string> ids;
    for (const auto& preset : presets.calibrationPresets) ids.push_back(preset.id);
    return ids;
}

const std::vector<std::string>& builtInMediaIds() {
    static const std::vector<std::string> ids = mediaIds(library_cards::builtInCardPrintPresets());
    return ids;
}

const std::vector<std::string>& builtInCalibrationIds() {
    static const std::vector<std::string> ids = calibrationIds(library_cards::builtInCardPrintPresets());
    return ids;
}

TEST(CardPrintPresetsTest, BuiltInListsHoldTheElevenLayoutsAndSevenProfilesInOrder) {
    EXPECT_EQ(builtInMediaIds(),
              (std::vector<std::string>{"a4_standard", "a4_comfort", "a4_landscape_2x4", "letter_standard", "a5_compact",
                                        "legal_compact", "a3_landscape_4x4", "tabloid_standard", "roll_60_single",
                                        "roll_80_single", "roll_100_dual"}));
    EXPECT_EQ(builtInCalibrationIds(),
              (std::vector<std::string>{"single_sided_guides", "duplex_flip", "tight_preview", "thermal_gap_sensor",
                                        "thermal_black_mark_300", "mirror_badge_printer", "office_duplex_precise"}));
    // A catalogue holding the built-in lists reads back as them.
    const CardPrintPresets builtIn = library_cards::builtInCardPrintPresets();
    const Json catalog = library_cards::cardPrintPresetCatalogJson(builtIn);
    EXPECT_EQ(library_cards::cardPrintPresetCatalogJson(library_cards::parseCardPrintPresetCatalog(catalog.dump())),
              catalog);
    const auto& landscape = builtIn.mediaPresets[2].settings;
    EXPECT_DOUBLE_EQ(landscape.pageDimensionsMm().widthMm, 297);
    EXPECT_EQ(landscape.toMap()["paper_width_mm"], 210.0);
    EXPECT_TRUE(builtIn.mediaPresets[9].settings.toMap()["paper_height_mm"].is_null());
    EXPECT_EQ(builtIn.calibrationPresets[3].settings.dpi, 203);
    EXPECT_EQ(builtIn.calibrationPresets[3].settings.printDensity, 8);
}

TEST(CardPrintPresetsTest, EachKindOfTheCatalogueFallsBackToTheBuiltInListOnItsOwn) {
    struct Case {
        const char* catalog;
        std::vector<std::string> media;
        std::vector<std::string> calibration;
    };
    const Case cases[] = {
        {R"({"media_presets": [{"id": "one"}, {"id": " two ", "label": " Two "}]})", {"one", "two"},
         builtInCalibrationIds()},
        {R"({"media_presets": [{"label": "no id"}, {"id": "  "}, {"id": null}], "calibration_presets": [{"id": "c"}]})",
         builtInMediaIds(), {"c"}},
        {R"({"media_presets": "a4", "calibration_presets": [1, "x", [], {"id": "kept"}]})", builtInMediaIds(), {"kept"}},
        {R"({})", builtInMediaIds(), builtInCalibrationIds()},
        {R"({"media_presets": [{"id": 7}]})", {"7"}, builtInCalibrationIds()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalog);
        const CardPrintPresets presets = library_cards::parseCardPrintPresetCatalog(c.catalog);
        EXPECT_EQ(mediaIds(presets), c.media);
        EXPECT_EQ(calibrationIds(presets), c.calibration);
    }
    const auto two = library_cards::parseCardPrintPresetCatalog(cases[0].catalog).mediaPresets;
    EXPECT_FALSE(two[0].label);
    EXPECT_EQ(two[1].label, "Two");

    for (const char* notACatalog : {"[]", "not json", "\"text\"", ""}) {
        SCOPED_TRACE(notACatalog);
        try {
            library_cards::parseCardPrintPresetCatalog(notACatalog);
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& error) {
            EXPECT_STREQ(error.what(), "Invalid library card print preset catalog.");
        }
    }
}

TEST(CardPrintPresetsTest, EntriesReadLikeStoredSettingsWithoutTheMeasurementOptions) {
    const CardPrintPresets presets = library_cards::parseCardPrintPresetCatalog(R"({
      "media_presets": [{"id": "text", "columns_per_row": "3", "page_size": "letter"},
                        {"id": "half", "columns_per_row": 3.5, "rows_per_page": "4.0", "margin_left_mm": "6.5"}],
      "calibration_presets": [{"id": "c", "mirror_print": "true", "show_cutting_guides": "false", "dpi": "600",
                               "calibration_data": {"profile_options": {"mirror_print": true, "print_density": 9},
                                                    "measured_horizontal_mm": 100.2}},
                              {"id": "d", "mirror_print": 1, "show_cutting_guides": 0, "media_detection": " gap_sensor "}]
    })");
    EXPECT_EQ(presets.mediaPresets[0].settings.columnsPerRow, 3);
    EXPECT_EQ(presets.mediaPresets[0].settings.pageSize, library_cards::CardPrintPageSize::Letter);
    EXPECT_EQ(presets.mediaPresets[1].settings.columnsPerRow, 2);
    EXPECT_EQ(presets.mediaPresets[1].settings.rowsPerPage, 5);
    EXPECT_DOUBLE_EQ(presets.mediaPresets[1].settings.marginLeftMm, 6.5);
    const auto& c = presets.calibrationPresets[0].settings;
    EXPECT_FALSE(c.mirrorPrint);
    EXPECT_TRUE(c.showCuttingGuides);
    EXPECT_EQ(c.dpi, 600);
    EXPECT_EQ(c.printDensity, 0);
    EXPECT_FALSE(c.measuredHorizontalRulerMm);
    const auto& d = presets.calibrationPresets[1].settings;
    EXPECT_TRUE(d.mirrorPrint);
    EXPECT_FALSE(d.showCuttingGuides);
    EXPECT_EQ(d.mediaDetection, "gap_sensor");
}

TEST(CardPrintPresetsTest, PresetsBecomeSettingsOverTheOtherLayerAtHand) {
    library_cards::CardPrintSettings current;
    current.media.columnsPerRow = 1;
    current.calibration.dpi = 203;
    current.calibration.calibrationExpectedRulerMm = 50;
    current.calibration.measuredHorizontalRulerMm = 50.1;
    current.calibration.measuredVerticalRulerMm = 50.1;
    ASSERT_TRUE(current.calibration.isCalibrationValidated());

    for (const auto& preset : library_cards::builtInCardCalibrationPresets()) {
        SCOPED_TRACE(preset.id);
        const auto settings = library_cards::settingsFromCalibrationPreset(preset, current);
        EXPECT_EQ(settings.media.columnsPerRow, 1);
        EXPECT_FALSE(settings.calibration.isCalibrationValidated());
        EXPECT_DOUBLE_EQ(settings.calibration.calibrationExpectedRulerMm, 100);
        EXPECT_FALSE(settings.calibration.measuredHorizontalRulerMm);
    }
    const auto comfort = library_cards::settingsFromMediaPreset(library_cards::builtInCardMediaPresets()[1], current);
    EXPECT_EQ(comfort.media.rowsPerPage, 4);
    EXPECT_EQ(comfort.calibration.dpi, 203);
    EXPECT_EQ(library_cards::settingsFromMediaPreset(library_cards::builtInCardMediaPresets()[1]).calibration.dpi, 300);

    // Without an "a4_standard" in the catalogue a new layout still starts from the built-in one.
    const std::vector<library_cards::CardMediaPreset> withoutA4{library_cards::builtInCardMediaPresets()[1]};
    const auto start = library_cards::a4StandardPageLayoutSettings(withoutA4, current);
    EXPECT_EQ(start.toMediaSettingsMap(), library_cards::builtInCardMediaPresets()[0].settings.toMap());
    EXPECT_EQ(start.calibration.dpi, 203);
}

TEST(CardPrintPresetsTest, LoadingKeepsTheBuiltInListsWhenTheCatalogueFailsAndLogsEitherWay) {
    testing::IsolatedDataFolder folder;
    SupportLogger::toggleLogging();
    ASSERT_TRUE(SupportLogger::isEnabled());

    const auto loaded =
        library_cards::loadCardPrintPresets(std::string(R"({"media_presets": [{"id": "one"}]})"), "local", "org-1");
    EXPECT_EQ(mediaIds(loaded), std::vector<std::string>{"one"});
    for (const std::optional<std::string>& text : {std::optional<std::string>("[]"), std::optional<std::string>()}) {
        const auto fallback = library_cards::loadCardPrintPresets(text, "cloud", "org-2");
        EXPECT_EQ(mediaIds(fallback), builtInMediaIds());
        EXPECT_EQ(calibrationIds(fallback), builtInCalibrationIds());
    }
    const std::string log = readWholeFile(folder.dataDirectory() / "support.log").value_or("");
    EXPECT_NE(log.find("LibraryCardsPage: built-in print presets loaded | media=1 calibration=7"), std::string::npos)
        << log;
    EXPECT_NE(log.find("LibraryCardsPage: ERROR load built-in print presets | mode=cloud tenant=org-2 "
                       "asset=assets/printing/library_card_print_presets.json | Invalid library card print preset "
                       "catalog."),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
