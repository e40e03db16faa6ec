#include <gtest/gtest.h>

#include "features/library_cards/domain/card_print_setup_rows.h"

namespace shelvora::library_cards {
namespace {

CardPrintSetupSources sources() {
    CardPrintSetupSources s;
    s.mediaPresets = builtInCardMediaPresets();
    s.calibrationPresets = builtInCardCalibrationPresets();
    s.current = a4StandardPageLayoutSettings(s.mediaPresets, {});
    return s;
}

std::vector<std::string> defaults(const std::vector<CardPrintSetupRow>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        if (row.isDefault) ids.push_back(row.id);
    }
    return ids;
}

TEST(CardPrintSetupRows, TheDefaultRow) {
    CardPrintSetupSources s = sources();
    // A saved layout with A4 Standard's values, and one of its own.
    Json sameAsA4 = mediaTemplatePayload(s.current, "media-1", "Office A4");
    CardPrintSettings other = s.current;
    other.media.columnsPerRow = 3;
    s.savedLayouts = {sameAsA4, mediaTemplatePayload(other, "media-2", "Three across")};
    struct Case {
        std::optional<std::string> storedId;
        std::vector<std::string> marked;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"a4_standard"}},  // built-in rows win over saved ones with the same values
        {"media-2", {"media-2"}},        // a stored id marks its row whatever the current settings
        {"  media-2 ", {"media-2"}},
        {"deleted-layout", {"a4_standard"}},
        {"   ", {"a4_standard"}},
    };
    for (const auto& c : cases) {
        s.defaultId = c.storedId;
        const auto rows = printSetupRows(CardPrintSettingsTab::Media, s);
        EXPECT_EQ(defaults(rows), c.marked) << c.storedId.value_or("none");
        ASSERT_EQ(rows.size(), s.mediaPresets.size() + 2);
        EXPECT_TRUE(rows.front().isPredefined);
        EXPECT_EQ(rows.front().name, "A4 Standard");
        EXPECT_EQ(rows.back().name, "Three across");
        EXPECT_FALSE(rows.back().isPredefined);
    }
    // Nothing matches: no row is the default.
    s.defaultId.reset();
    s.current.media.marginLeftMm = 3.3;
    EXPECT_TRUE(defaults(printSetupRows(CardPrintSettingsTab::Media, s)).empty());
}

TEST(CardPrintSetupRows, PrinterProfilesListBlankNamesAsPrinterProfile) {
    CardPrintSetupSources s = sources();
    Json profile = calibrationProfilePayload(s.current, "  ", "profile-7", SystemTime{});
    profile["dpi"] = 600;
    s.printerProfiles = {profile};
    const auto rows = printSetupRows(CardPrintSettingsTab::Calibration, s);
    ASSERT_EQ(rows.size(), s.calibrationPresets.size() + 1);
    EXPECT_EQ(rows.back().name, "Printer Profile");
    EXPECT_EQ(rows.back().settings.calibration.dpi, 600);
    // Its page layout is the current one.
    EXPECT_TRUE(sameMediaLayer(rows.back().settings, s.current));
}

TEST(CardPrintEditorRules, StartNamesAndDefaults) {
    EXPECT_EQ(editorStartName(CardPrintEditorMode::Copy, std::string("A4 Standard"), "x"), "Copy A4 Standard");
    EXPECT_EQ(editorStartName(CardPrintEditorMode::Create, std::nullopt, "A4 Standard"), "A4 Standard");
    EXPECT_EQ(editorStartName(CardPrintEditorMode::Edit, std::string("Office"), "x"), "Office");
    EXPECT_TRUE(editorStartsAsDefault(CardPrintEditorMode::Copy));
    EXPECT_TRUE(editorStartsAsDefault(CardPrintEditorMode::Create));
    EXPECT_FALSE(editorStartsAsDefault(CardPrintEditorMode::Edit));
}

TEST(CardPrintEditorRules, MediaTypeAndCustomSize) {
    CardMediaSettings sheet;  // A4 portrait, nothing stored
    const CardMediaSettings roll = withMediaType(sheet, CardPrintMediaType::Continuous);
    EXPECT_EQ(roll.rowsPerPage, 0);
    EXPECT_EQ(roll.pageSize, CardPrintPageSize::Custom);
    EXPECT_FALSE(roll.paperHeightMm);
    const CardMediaSettings back = withMediaType(roll, CardPrintMediaType::Finite);
    EXPECT_EQ(back.rowsPerPage, 1);
    EXPECT_EQ(back.pageSize, CardPrintPageSize::Custom);

    const CardMediaSettings custom = withPageSize(sheet, CardPrintPageSize::Custom);
    EXPECT_EQ(custom.paperWidthMm, 210);
    EXPECT_EQ(custom.paperHeightMm, 297);
}

TEST(CardPrintEditorRules, TypedNumbersAndTheirText) {
    EXPECT_EQ(printCountFromText("0", 2, 1), 1);
    EXPECT_EQ(printCountFromText("-2", 2, 1), 1);
    EXPECT_EQ(printCountFromText("-2", 5, 0), 0);
    EXPECT_EQ(printCountFromText("abc", 4, 1), 4);
    EXPECT_EQ(printCountFromText(" 3 ", 4, 1), 3);
    EXPECT_DOUBLE_EQ(storeMeasure(1.5, CardMeasurementUnit::Cm), 15);
    EXPECT_DOUBLE_EQ(storeMeasure(1, CardMeasurementUnit::Inch), 25.4);
    EXPECT_EQ(formatPrintNumber(displayMeasure(std::nullopt, 210, CardMeasurementUnit::Inch), "inch"), "8.268");
    const std::vector<std::tuple<double, std::string, std::string>> texts = {
        {12, "mm", "12"}, {-3, "mm", "-3"}, {2.25, "inch", "2.25"}, {12.34, "mm", "12.3"}, {21.0, "cm", "21"}};
    for (const auto& [value, suffix, text] : texts) EXPECT_EQ(formatPrintNumber(value, suffix), text) << value;
    EXPECT_EQ(printLengthFieldText(12), "12");
    EXPECT_EQ(printLengthFieldText(1.2), "1.20");
    EXPECT_EQ(printLengthFieldText(12 / 25.4), "0.47");
    EXPECT_EQ(roundedPrintWhole(299.5), 300);
    EXPECT_EQ(roundedPrintWhole(-2.5), -3);
    EXPECT_EQ(roundedPrintWhole(-0.4), 0);
    EXPECT_FALSE(printNumberFromText(""));
    EXPECT_FALSE(printNumberFromText("1.2.3"));
    EXPECT_FALSE(printNumberFromText("inf"));
    EXPECT_EQ(printNumberFromText(" -4.5 "), -4.5);
}

TEST(CardPrintEditorRules, MediaDetectionChoices) {
    EXPECT_EQ(mediaDetectionChoice("gap_sensor"), "gap_sensor");
    EXPECT_EQ(mediaDetectionChoice("gap"), "gap_sensor");
    EXPECT_EQ(mediaDetectionChoice("black_mark"), "black_mark_sensor");
    EXPECT_EQ(mediaDetectionChoice("continuous"), "continuous");
    EXPECT_FALSE(mediaDetectionChoice("ultrasonic"));
}

}  // namespace
}  // namespace shelvora::library_cards
