#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/utils/iso_time.h"
#include "core/domain/library_cards/card_print_enums.h"

// How library cards are laid out on paper (the page layout, "media" in stored keys) and how one
// printer is corrected (the printer profile, "calibration"). Both layers are plain values read
// leniently from stored maps, files and the preset catalogue: a missing or unreadable value takes
// the field's default, whole-number fields take only whole-number text, nothing is clamped.
// Every length is in millimetres whatever unit the editors show.
namespace shelvora::library_cards {

using Json = nlohmann::ordered_json;

// The value of pdf::mm(1): PDF points per millimetre.
inline constexpr double kCardPointsPerMm = 2.834645669291339;
// The tolerance of a ruler measurement, in millimetres (exactly 0.5 still passes).
inline constexpr double kCardCalibrationToleranceMm = 0.5;
inline constexpr std::string_view kCardCalibrationSchema = "shelvora.printer_calibration_measurement";

// The paper as it lies for printing.
struct CardPageDimensions {
    double heightMm = 297;
    double widthMm = 210;
};

// A PDF page size in points; card pages have no page margins.
struct CardPageFormat {
    double widthPt = 0;
    double heightPt = 0;
};

struct CardMediaSettings {
    CardPrintMediaType mediaType = CardPrintMediaType::Finite;
    CardPrintPageSize pageSize = CardPrintPageSize::A4;
    CardPrintOrientation orientation = CardPrintOrientation::Portrait;
    // Display only: the unit the page layout editor shows lengths in.
    CardMeasurementUnit dimensionUnit = CardMeasurementUnit::Mm;
    // Only the custom size measures by these (and a roll by a positive height); named sizes keep
    // them as stored.
    std::optional<double> paperWidthMm;
    std::optional<double> paperHeightMm;
    CardStartPosition startPosition = CardStartPosition::TopLeft;
    int columnsPerRow = 2;
    // 0 leaves the number of rows open (the built-in rolls).
    int rowsPerPage = 5;
    double horizontalGapMm = 8;
    double verticalGapMm = 8;
    double marginLeftMm = 12;
    double marginTopMm = 14;
    double marginRightMm = 12;
    double marginBottomMm = 12;

    static CardMediaSettings fromMap(const Json& map);
    // "media_type" ... "margin_bottom_mm" in their fixed order; an unset paper size is written as
    // the size the page measures, except a roll without a positive height, which writes null.
    Json toMap() const;

    bool isRoll() const { return mediaType == CardPrintMediaType::Continuous; }
    // True for a roll whose length is left to the content.
    bool hasOpenRollLength() const;
    CardPageDimensions pageDimensionsMm() const;
    // One sheet, or one roll page of the default length.
    CardPageFormat pageFormat() const;
    CardPageFormat pageFormatForHeightMm(double heightMm) const;
};

struct CardCalibrationSettings {
    // Duplex mode, flip direction, media detection, dpi and print density are carried and shown
    // but do not change the output.
    CardDuplexMode duplexMode = CardDuplexMode::SingleSided;
    CardFlipDirection flipDirection = CardFlipDirection::Horizontal;
    double horizontalOffsetMm = 0;
    double verticalOffsetMm = 0;
    int backRotationDegrees = 0;
    double scaleXPercent = 100;
    double scaleYPercent = 100;
    int printerRotationDegrees = 0;
    bool mirrorPrint = false;
    // "continuous", "gap_sensor", "black_mark_sensor" or any other non-empty text.
    std::string mediaDetection = "continuous";
    int dpi = 300;
    int printDensity = 0;
    bool showCuttingGuides = true;
    double calibrationExpectedRulerMm = 100;
    std::optional<double> measuredHorizontalRulerMm;
    std::optional<double> measuredVerticalRulerMm;

    // Reads the options carried in "calibration_data" -> "profile_options" where the top level
    // has none.
    static CardCalibrationSettings fromMap(const Json& map);
    // "duplex_mode" ... "show_registration_marks", then "calibration_data" (calibrationData).
    Json toMap(SystemTime now) const;
    // The measurement record: schema, lengths, errors, tolerance, "validated" or
    // "needs_adjustment", "measured_at" (now, UTC) and the profile options.
    Json calibrationData(SystemTime now) const;
    // Measured minus expected, rounded to three decimals; none without a measurement.
    std::optional<double> horizontalCalibrationErrorMm() const;
    std::optional<double> verticalCalibrationErrorMm() const;
    bool isCalibrationValidated() const;
};

// The pair of layers one print run uses.
struct CardPrintSettings {
    CardMediaSettings media;
    CardCalibrationSettings calibration;

    // Both layers from one flat map: a saved layout, a profile, a file or merged settings.
    static CardPrintSettings fromProfile(const Json& map);
    Json toMediaSettingsMap() const { return media.toMap(); }
    Json toCalibrationSettingsMap(SystemTime now) const { return calibration.toMap(now); }
};

// Measured minus expected, written with three decimals and read back (0.4, not 0.40000000000000568).
double cardCalibrationErrorMm(double measuredMm, double expectedMm);

// map[key] when it is an object, else an empty object.
Json cardMapSetting(const Json& map, std::string_view key);

}  // namespace shelvora::library_cards
