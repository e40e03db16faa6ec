#include "features/library_cards/domain/card_print_setup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "features/library_cards/domain/card_print_presets.h"
#include "support/fake_clock.h"
#include "support/fake_library_card_service.h"
#include "support/golden_json.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardPrintSettings;
using library_cards::CardPrintSettingsTab;
using library_cards::CardPrintSetup;
using library_cards::CardPrintSetupRow;
using library_cards::Json;

class CardPrintSetupTest : public ::testing::Test {
protected:
    std::vector<std::string> layoutIds() const {
        std::vector<std::string> ids;
        for (const Json& record : library_cards::mediaTemplatesFromSettings(service.settings)) {
            ids.push_back(record["id"].get<std::string>());
        }
        return ids;
    }
    Json layout(const std::string& id, const std::string& name) const {
        CardPrintSettings settings;
        return library_cards::mediaTemplatePayload(settings, id, name);
    }

    testing::FakeClock clock;
    testing::FakeLibraryCardService service;
    CardPrintSetup setup{service, {"", "librarian@example.org", "local"}, clock};
};

TEST_F(CardPrintSetupTest, SavingALayoutPutsItFirstAndKeepsOneSavedMeanwhileElsewhere) {
    service.settings["user_defined_media_templates"] = Json::array({layout("media-a", "A")});
    // Another machine adds a layout after this screen loaded the settings.
    service.onGetSettings = [this](Json& stored) {
        stored["user_defined_media_templates"].push_back(layout("media-remote", "Remote"));
        service.onGetSettings = nullptr;
    };
    CardPrintSettings settings;
    settings.media.columnsPerRow = 3;
    const auto saved = setup.saveMediaTemplate("  Front Desk  ", settings);
    EXPECT_EQ(saved.record["id"], "media-1767225600000000");
    EXPECT_EQ(saved.record["name"], "Front Desk");
    EXPECT_EQ(saved.record["columns_per_row"], 3);
    EXPECT_EQ(layoutIds(), (std::vector<std::string>{"media-1767225600000000", "media-a", "media-remote"}));
    EXPECT_EQ(saved.cardSettings, service.settings);
    ASSERT_EQ(service.settingsSaves.size(), 1u);
    EXPECT_EQ(service.settingsSaves[0].size(), 1u);
}

TEST_F(CardPrintSetupTest, SavingTwiceGivesTwoIdsAndEditingMovesTheLayoutFirst) {
    const auto first = setup.saveMediaTemplate("Hall", {});
    // The same microsecond still gives a new id.
    const auto second = setup.saveMediaTemplate("Hall", {});
    EXPECT_NE(first.record["id"], second.record["id"]);
    clock.advance(std::chrono::microseconds(5));
    const auto third = setup.saveMediaTemplate("Annex", {});
    EXPECT_EQ(third.record["id"], "media-1767225600000005");
    EXPECT_EQ(layoutIds(), (std::vector<std::string>{third.record["id"], second.record["id"], first.record["id"]}));

    CardPrintSettings edited;
    edited.media.rowsPerPage = 3;
    const auto moved = setup.saveMediaTemplate("Hall (edited)", edited, " " + second.record["id"].get<std::string>());
    EXPECT_EQ(moved.record["id"], second.record["id"]);
    EXPECT_EQ(layoutIds(), (std::vector<std::string>{second.record["id"], third.record["id"], first.record["id"]}));
    const auto records = library_cards::mediaTemplatesFromSettings(service.settings);
    EXPECT_EQ(records[0]["name"], "Hall (edited)");
    EXPECT_EQ(records[0]["rows_per_page"], 3);
}

TEST_F(CardPrintSetupTest, CopyingAPresetMakesANewLayoutAndDeletingTheDefaultLeavesItsId) {
    const auto& comfort = library_cards::builtInCardMediaPresets()[1];
    ASSERT_EQ(comfort.id, "a4_comfort");
    const CardPrintSetupRow row{comfort.id, *comfort.label, true, library_cards::settingsFromMediaPreset(comfort), false};
    const auto copy = setup.saveMediaTemplate("Comfort copy", row.settings);
    const std::string id = copy.record["id"];
    EXPECT_EQ(id.rfind("media-", 0), 0u);
    EXPECT_EQ(copy.record["rows_per_page"], 4);
    EXPECT_EQ(copy.record["vertical_gap_mm"], 12.0);
    EXPECT_EQ(copy.record["margin_left_mm"], 16.0);

    service.settings["default_media_template_id"] = id;
    const Json after = setup.deleteMediaTemplate(id);
    EXPECT_TRUE(layoutIds().empty());
    EXPECT_EQ(after["default_media_template_id"], id);
    EXPECT_EQ(service.settings["default_media_template_id"], id);
}

TEST_F(CardPrintSetupTest, ListsSkipRecordsWithoutIdOrNameAndRollsKeepANullHeight) {
    service.settings["user_defined_media_templates"] =
        Json::array({layout("media-1", "Kept"), Json{{"id", " "}, {"name", "x"}}, Json{{"id", "media-2"}},
                     "not a record", layout("media-3", "  ")});
    EXPECT_EQ(layoutIds(), std::vector<std::string>{"media-1"});
    EXPECT_TRUE(library_cards::mediaTemplatesFromSettings(Json{{"user_defined_media_templates", "x"}}).empty());

    const auto roll = library_cards::builtInCardMediaPresets()[8];
    const Json record = library_cards::mediaTemplatePayload(library_cards::settingsFromMediaPreset(roll), "media-9",
                                                            " Roll ");
    testing::expectMatchesGolden("library_cards/card_page_layout_record_roll.json", record);
    CardPrintSettings negative = library_cards::settingsFromMediaPreset(roll);
    negative.media.paperHeightMm = -4;
    EXPECT_EQ(library_cards::mediaTemplatePayload(negative, "m", "n")["paper_height_mm"], -4.0);
}

TEST_F(CardPrintSetupTest, PrinterProfilesSaveThroughTheServiceAsAPayloadWithTheMeasurement) {
    CardPrintSettings settings;
    settings.calibration.dpi = 600;
    settings.calibration.measuredHorizontalRulerMm = 100.2;
    settings.calibration.measuredVerticalRulerMm = 99.9;
    const Json created = setup.savePrinterCalibrationProfile("  Office  ", settings);
    ASSERT_EQ(service.profilePayloads.size(), 1u);
    testing::expectMatchesGolden("library_cards/card_printer_profile_payload.json", service.profilePayloads[0]);
    EXPECT_EQ(created["id"], "profile-1");

    const Json updated = setup.savePrinterCalibrationProfile("Office", settings, " profile-1 ");
    EXPECT_EQ(service.profilePayloads[1]["id"], "profile-1");
    EXPECT_EQ(setup.loadPrinterCalibrationProfiles().size(), 1u);
    setup.savePrinterCalibrationProfile("Spare", settings, "  ");
    EXPECT_FALSE(service.profilePayloads[2].contains("id"));

    const std::vector<Json> listed{Json{{"id", "other"}}, Json{{"id", "profile-1"}, {"name", "old"}}};
    const auto afterSave = library_cards::profilesWithSavedFirst(listed, updated);
    ASSERT_EQ(afterSave.size(), 2u);
    EXPECT_EQ(afterSave[0]["name"], "Office");
    EXPECT_EQ(afterSave[1]["id"], "other");
    EXPECT_EQ(library_cards::profilesWithout(listed, "other").size(), 1u);

    setup.deletePrinterCalibrationProfile("profile-1");
    EXPECT_EQ(service.deletedProfileIds, std::vector<std::string>{"profile-1"});
}

TEST_F(CardPrintSetupTest, ADefaultCopiesTheRowsLayerAndStoresItWithThePresetId) {
    CardPrintSettings current;
    current.media.columnsPerRow = 1;
    current.calibration.measuredHorizontalRulerMm = 100.1;
    const auto& duplex = library_cards::builtInCardCalibrationPresets()[1];
    ASSERT_EQ(duplex.id, "duplex_flip");
    const CardPrintSetupRow row{duplex.id, *duplex.label, true,
                                library_cards::settingsFromCalibrationPreset(duplex, current), false};

    const auto choice = setup.setDefaultPrintSetup(row, CardPrintSettingsTab::Calibration, current);
    EXPECT_EQ(choice.printSettings.media.columnsPerRow, 1);
    EXPECT_EQ(choice.printSettings.calibration.backRotationDegrees, 180);
    ASSERT_TRUE(choice.cardSettings);
    ASSERT_EQ(service.settingsSaves.size(), 1u);
    const Json& saved = service.settingsSaves[0];
    EXPECT_EQ(saved["default_printer_profile_id"], "duplex_flip");
    EXPECT_FALSE(saved.contains("default_media_template_id"));
    EXPECT_EQ(saved["sample_print_media_settings"]["columns_per_row"], 1);
    const Json& data = saved["sample_print_calibration_settings"]["calibration_data"];
    EXPECT_EQ(data["expected_ruler_mm"], 100.0);
    EXPECT_TRUE(data["measured_horizontal_mm"].is_null());
    EXPECT_EQ(saved["sample_print_calibration_settings"]["duplex_mode"], "double_sided");

    // A failed save is logged only: the new settings hold and nothing is thrown.
    service.settingsFailure = "offline";
    const auto failed = setup.setDefaultPrintSetup(row, CardPrintSettingsTab::Media, current);
    EXPECT_FALSE(failed.cardSettings);
    EXPECT_EQ(failed.printSettings.calibration.dpi, 300);
}

TEST_F(CardPrintSetupTest, AnEditorResultAskingForTheDefaultSavesTheListThenTheCurrentSettings) {
    CardPrintSettings current;
    current.calibration.dpi = 203;
    CardPrintSettings edited;
    edited.media.columnsPerRow = 4;
    const auto outcome = setup.savePageLayoutEditorResult({"Hall B", edited, true}, std::nullopt, current);
    ASSERT_EQ(service.settingsSaves.size(), 2u);
    EXPECT_TRUE(service.settingsSaves[0].contains("user_defined_media_templates"));
    EXPECT_EQ(service.settingsSaves[0].size(), 1u);
    const Json& second = service.settingsSaves[1];
    EXPECT_EQ(second["default_media_template_id"], outcome.saved["id"]);
    EXPECT_EQ(second["sample_print_media_settings"]["columns_per_row"], 4);
    EXPECT_EQ(second["sample_print_calibration_settings"]["dpi"], 203);
    ASSERT_TRUE(outcome.printSettings);
    EXPECT_EQ(outcome.printSettings->media.columnsPerRow, 4);
    EXPECT_EQ(outcome.cardSettings, service.settings);

    const auto plain = setup.savePageLayoutEditorResult({"Hall C", edited, false}, std::nullopt, current);
    EXPECT_EQ(service.settingsSaves.size(), 3u);
    EXPECT_FALSE(plain.printSettings);

    CardPrintSettings profile;
    profile.calibration.dpi = 600;
    const auto printer = setup.savePrinterProfileEditorResult({"Laser", profile, true}, std::nullopt, current);
    EXPECT_EQ(service.settingsSaves.back()["default_printer_profile_id"], printer.saved["id"]);
    EXPECT_EQ(printer.printSettings->calibration.dpi, 600);
    EXPECT_EQ(printer.printSettings->media.columnsPerRow, 2);
}

TEST_F(CardPrintSetupTest, FailuresArePassedOnAndLoggedWithMaskedIds) {
    testing::IsolatedDataFolder folder;
    SupportLogger::toggleLogging();
    ASSERT_TRUE(SupportLogger::isEnabled());

    service.settingsFailure = "Unable to save card settings.";
    EXPECT_THROW(setup.saveMediaTemplate("Hall", {}, "media-1767225600000000"), std::runtime_error);
    EXPECT_THROW(setup.deleteMediaTemplate("abc"), std::runtime_error);
    service.profileFailure = "Unable to save printer calibration without a user.";
    EXPECT_THROW(setup.savePrinterCalibrationProfile("Laser", {}), std::runtime_error);
    EXPECT_THROW(setup.deletePrinterCalibrationProfile("profile-1"), std::runtime_error);
    EXPECT_FALSE(setup.persistSamplePrintSettings({}, std::string("a4_standard"), std::nullopt));

    const std::string log = readWholeFile(folder.dataDirectory() / "support.log").value_or("");
    for (const char* line : {
             "LibraryCardsPage: ACTION save media template | mode=local tenant=local-organization "
             "template=med...000(len=22)",
             "LibraryCardsPage: ERROR save media template | mode=local tenant=local-organization | Unable to save "
             "card settings.",
             "LibraryCardsPage: ACTION delete media template | mode=local tenant=local-organization template=abc(len=3)",
             "LibraryCardsPage: ACTION save printer calibration profile | mode=local tenant=local-organization "
             "user=lib...org(len=21) profile=missing",
             "LibraryCardsPage: ERROR save printer calibration profile | mode=local tenant=local-organization",
             "LibraryCardsPage: ACTION delete printer calibration profile | mode=local tenant=local-organization "
             "profile=pro...e-1(len=9)",
             "LibraryCardsPage: ERROR delete printer calibration profile | Unable to save printer",
             "LibraryCardsPage: ERROR persist sample print settings | mode=local tenant=local-organization",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST(CardPrintSetupCompareTest, LayersCompareWithinAHundredthOfAMillimetre) {
    struct Case {
        const char* what;
        void (*change)(CardPrintSettings&);
        bool sameMedia;
        bool sameCalibration;
    };
    const Case cases[] = {
        {"margin 12.004", [](CardPrintSettings& s) { s.media.marginLeftMm = 12.004; }, true, true},
        {"margin 12.02", [](CardPrintSettings& s) { s.media.marginLeftMm = 12.02; }, false, true},
        {"no paper width against 0", [](CardPrintSettings& s) { s.media.paperWidthMm = 0.0; }, true, true},
        {"paper width 210", [](CardPrintSettings& s) { s.media.paperWidthMm = 210.0; }, false, true},
        {"rows", [](CardPrintSettings& s) { s.media.rowsPerPage = 4; }, false, true},
        {"unit", [](CardPrintSettings& s) { s.media.dimensionUnit = library_cards::CardMeasurementUnit::Cm; }, false,
         true},
        {"offset 0.009", [](CardPrintSettings& s) { s.calibration.horizontalOffsetMm = 0.009; }, true, true},
        {"scale 100.5", [](CardPrintSettings& s) { s.calibration.scaleXPercent = 100.5; }, true, false},
        {"media detection", [](CardPrintSettings& s) { s.calibration.mediaDetection = "gap_sensor"; }, true, false},
        {"guides", [](CardPrintSettings& s) { s.calibration.showCuttingGuides = false; }, true, false},
        {"ruler", [](CardPrintSettings& s) {
             s.calibration.calibrationExpectedRulerMm = 50;
             s.calibration.measuredVerticalRulerMm = 49.0;
         },
         true, true},
    };
    for (const auto& c : cases) {
        CardPrintSettings changed;
        c.change(changed);
        EXPECT_EQ(library_cards::sameMediaLayer(changed, CardPrintSettings{}), c.sameMedia) << c.what;
        EXPECT_EQ(library_cards::sameCalibrationLayer(changed, CardPrintSettings{}), c.sameCalibration) << c.what;
    }
}

TEST(CardPrintSetupCompareTest, SummariesWriteRealsInTheirShortestFormWithAPoint) {
    const CardPrintSettings defaults;
    EXPECT_EQ(library_cards::printSetupSummary(defaults, true), "Sheet - A4 - 2 x 5 - gap 8.0/8.0 mm");
    EXPECT_EQ(library_cards::printSetupSummary(defaults, false),
              "Single-sided - offset 0.0/0.0 mm - DPI 300 - Cutting guides");
    const auto roll = library_cards::settingsFromMediaPreset(library_cards::builtInCardMediaPresets()[10]);
    EXPECT_EQ(library_cards::printSetupSummary(roll, true), "Roll - Custom - 2 x continuous - gap 6.0/5.0 mm");
    CardPrintSettings printer;
    printer.calibration.duplexMode = library_cards::CardDuplexMode::DoubleSided;
    printer.calibration.horizontalOffsetMm = 0.25;
    printer.calibration.verticalOffsetMm = -1.1;
    printer.calibration.dpi = 600;
    printer.calibration.showCuttingGuides = false;
    EXPECT_EQ(library_cards::printSetupSummary(printer, false),
              "Double-sided - offset 0.25/-1.1 mm - DPI 600 - No guides");

    const std::pair<double, const char*> numbers[] = {
        {8, "8.0"}, {0.25, "0.25"}, {0.1, "0.1"}, {12.004, "12.004"}, {-0.5, "-0.5"}, {1e20, "100000000000000000000.0"},
        {1e-7, "0.0000001"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [value, text] : numbers) EXPECT_EQ(library_cards::printSetupNumber(value), text);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
