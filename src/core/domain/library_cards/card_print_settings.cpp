#include "core/domain/library_cards/card_print_settings.h"

#include <cmath>
#include <algorithm>

#include "core/database/sqlite/modules/library_cards/card_values.h"
#include "core/utils/text.h"
#include "core/domain/library_cards/card_print_values.h"

namespace shelvora::library_cards {
namespace {

struct CardPortraitSize {
    double widthMm;
    double heightMm;
};

// The portrait size of a named paper size (custom measures by the stored size instead).
CardPortraitSize cardNamedPortraitSize(CardPrintPageSize size) {
    switch (size) {
        case CardPrintPageSize::A3:
            return {297, 420};
        case CardPrintPageSize::A5:
            return {148, 210};
        case CardPrintPageSize::A6:
            return {105, 148};
        case CardPrintPageSize::B5:
            return {176, 250};
        case CardPrintPageSize::Letter:
            return {215.9, 279.4};
        case CardPrintPageSize::Legal:
            return {215.9, 355.6};
        case CardPrintPageSize::Executive:
            return {184.15, 266.7};
        case CardPrintPageSize::Tabloid:
            return {279.4, 431.8};
        case CardPrintPageSize::A4:
        case CardPrintPageSize::Custom:
            break;
    }
    return {210, 297};
}

// A custom page measures by its stored size; a width or height that is not positive cannot be
// laid out, so it counts as unset like a missing one.
CardPortraitSize cardPortraitSizeOf(const CardMediaSettings& media) {
    if (media.pageSize != CardPrintPageSize::Custom) return cardNamedPortraitSize(media.pageSize);
    const auto positiveOr = [](const std::optional<double>& value, double fallback) {
        return value && *value > 0 ? *value : fallback;
    };
    return {positiveOr(media.paperWidthMm, 210), positiveOr(media.paperHeightMm, 297)};
}

Json cardOptionalMm(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

}  // namespace

double cardCalibrationErrorMm(double measuredMm, double expectedMm) {
    return roundedToThousandths(measuredMm - expectedMm);
}

Json cardMapSetting(const Json& map, std::string_view key) {
    const Json value = memberValue(map, key);
    return value.is_object() ? value : Json::object();
}

CardMediaSettings CardMediaSettings::fromMap(const Json& map) {
    CardMediaSettings media;
    media.mediaType = mediaTypeFromStorage(memberValue(map, "media_type"));
    media.pageSize = printPageSizeFromStorage(memberValue(map, "page_size"));
    media.orientation = orientationFromStorage(memberValue(map, "page_orientation"));
    media.dimensionUnit = measurementUnitFromStorage(memberValue(map, "dimension_unit"));
    media.paperWidthMm = cardDecimal(memberValue(map, "paper_width_mm"));
    media.paperHeightMm = cardDecimal(memberValue(map, "paper_height_mm"));
    media.startPosition = startPositionFromStorage(memberValue(map, "start_position"));
    media.columnsPerRow = cardWholeNumber(memberValue(map, "columns_per_row")).value_or(media.columnsPerRow);
    media.rowsPerPage = cardWholeNumber(memberValue(map, "rows_per_page")).value_or(media.rowsPerPage);
    const auto decimalOr = [&map](std::string_view key, double fallback) {
        return cardDecimal(memberValue(map, key)).value_or(fallback);
    };
    media.horizontalGapMm = decimalOr("horizontal_gap_mm", media.horizontalGapMm);
    media.verticalGapMm = decimalOr("vertical_gap_mm", media.verticalGapMm);
    media.marginLeftMm = decimalOr("margin_left_mm", media.marginLeftMm);
    media.marginTopMm = decimalOr("margin_top_mm", media.marginTopMm);
    media.marginRightMm = decimalOr("margin_right_mm", media.marginRightMm);
    media.marginBottomMm = decimalOr("margin_bottom_mm", media.marginBottomMm);
    return media;
}

Json CardMediaSettings::toMap() const {
    const CardPageDimensions page = pageDimensionsMm();
    // A custom size writes an unset side as the portrait size it measures, so that a landscape
    // custom page reads back with the same shape; named sizes write the page as it lies.
    const CardPortraitSize portrait = cardPortraitSizeOf(*this);
    const bool custom = pageSize == CardPrintPageSize::Custom;
    Json map = Json::object();
    map["media_type"] = storedWord(mediaType);
    map["page_size"] = storedWord(pageSize);
    map["page_orientation"] = storedWord(orientation);
    map["dimension_unit"] = storedWord(dimensionUnit);
    map["paper_width_mm"] = paperWidthMm.value_or(custom ? portrait.widthMm : page.widthMm);
    map["paper_height_mm"] =
        hasOpenRollLength() ? Json() : Json(paperHeightMm.value_or(custom ? portrait.heightMm : page.heightMm));
    map["start_position"] = storedWord(startPosition);
    map["columns_per_row"] = columnsPerRow;
    map["rows_per_page"] = rowsPerPage;
    map["horizontal_gap_mm"] = horizontalGapMm;
    map["vertical_gap_mm"] = verticalGapMm;
    map["margin_left_mm"] = marginLeftMm;
    map["margin_top_mm"] = marginTopMm;
    map["margin_right_mm"] = marginRightMm;
    map["margin_bottom_mm"] = marginBottomMm;
    return map;
}

bool CardMediaSettings::hasOpenRollLength() const { return isRoll() && !(paperHeightMm && *paperHeightMm > 0); }

CardPageDimensions CardMediaSettings::pageDimensionsMm() const {
    const CardPortraitSize portrait = cardPortraitSizeOf(*this);
    // A roll feeds one way only: its width is never turned.
    if (orientation == CardPrintOrientation::Landscape && !isRoll()) return {portrait.widthMm, portrait.heightMm};
    return {portrait.heightMm, portrait.widthMm};
}

CardPageFormat CardMediaSettings::pageFormat() const {
    if (hasOpenRollLength()) return pageFormatForHeightMm(std::max(80.0, marginTopMm + marginBottomMm + 120));
    return pageFormatForHeightMm(pageDimensionsMm().heightMm);
}

CardPageFormat CardMediaSettings::pageFormatForHeightMm(double heightMm) const {
    return {pageDimensionsMm().widthMm * kCardPointsPerMm, heightMm * kCardPointsPerMm};
}

CardCalibrationSettings CardCalibrationSettings::fromMap(const Json& map) {
    const Json data = memberValue(map, "calibration_data");
    const Json options = cardMapSetting(data, "profile_options");
    // The top level's value when it holds one, else the one the measurement record carries.
    const auto optionValue = [&map, &options](std::string_view key) {
        const Json top = memberValue(map, key);
        return top.is_null() ? memberValue(options, key) : top;
    };
    CardCalibrationSettings calibration;
    calibration.duplexMode = duplexModeFromStorage(memberValue(map, "duplex_mode"));
    calibration.flipDirection = flipDirectionFromStorage(memberValue(map, "flip_direction"));
    calibration.horizontalOffsetMm = cardDecimal(memberValue(map, "x_offset_mm")).value_or(0);
    calibration.verticalOffsetMm = cardDecimal(memberValue(map, "y_offset_mm")).value_or(0);
    calibration.backRotationDegrees = cardWholeNumber(memberValue(map, "back_rotation_deg")).value_or(0);
    calibration.scaleXPercent = cardDecimal(optionValue("scale_x_percent")).value_or(100);
    calibration.scaleYPercent = cardDecimal(optionValue("scale_y_percent")).value_or(100);
    calibration.printerRotationDegrees = cardWholeNumber(optionValue("printer_rotation_deg")).value_or(0);
    calibration.dpi = cardWholeNumber(optionValue("dpi")).value_or(300);
    calibration.printDensity = cardWholeNumber(optionValue("print_density")).value_or(0);
    calibration.mirrorPrint =
        cardIsOneFlag(memberValue(map, "mirror_print")) || cardIsOneFlag(memberValue(options, "mirror_print"));
    std::string detection = trim(textOf(memberValue(map, "media_detection")).value_or(""));
    if (detection.empty()) detection = trim(textOf(memberValue(options, "media_detection")).value_or(""));
    if (!detection.empty()) calibration.mediaDetection = detection;
    calibration.showCuttingGuides = !cardIsZeroFlag(memberValue(map, "show_cutting_guides"));
    if (data.is_object()) {
        calibration.calibrationExpectedRulerMm = cardDecimal(memberValue(data, "expected_ruler_mm")).value_or(100);
        calibration.measuredHorizontalRulerMm = cardDecimal(memberValue(data, "measured_horizontal_mm"));
        calibration.measuredVerticalRulerMm = cardDecimal(memberValue(data, "measured_vertical_mm"));
    }
    return calibration;
}

Json CardCalibrationSettings::toMap(SystemTime now) const {
    Json map = Json::object();
    map["duplex_mode"] = storedWord(duplexMode);
    map["flip_direction"] = storedWord(flipDirection);
    map["x_offset_mm"] = horizontalOffsetMm;
    map["y_offset_mm"] = verticalOffsetMm;
    map["back_rotation_deg"] = backRotationDegrees;
    map["scale_x_percent"] = scaleXPercent;
    map["scale_y_percent"] = scaleYPercent;
    map["printer_rotation_deg"] = printerRotationDegrees;
    map["mirror_print"] = mirrorPrint;
    map["media_detection"] = mediaDetection;
    map["dpi"] = dpi;
    map["print_density"] = printDensity;
    map["show_cutting_guides"] = showCuttingGuides;
    map["show_registration_marks"] = showCuttingGuides;
    map["calibration_data"] = calibrationData(now);
    return map;
}

Json CardCalibrationSettings::calibrationData(SystemTime now) const {
    Json data = Json::object();
    data["schema"] = kCardCalibrationSchema;
    data["schema_version"] = 1;
    data["expected_ruler_mm"] = calibrationExpectedRulerMm;
    data["measured_horizontal_mm"] = cardOptionalMm(measuredHorizontalRulerMm);
    data["measured_vertical_mm"] = cardOptionalMm(measuredVerticalRulerMm);
    data["horizontal_error_mm"] = cardOptionalMm(horizontalCalibrationErrorMm());
    data["vertical_error_mm"] = cardOptionalMm(verticalCalibrationErrorMm());
    data["tolerance_mm"] = kCardCalibrationToleranceMm;
    data["validation_status"] = isCalibrationValidated() ? "validated" : "needs_adjustment";
    data["measured_at"] = formatUtcIsoTime(now);
    data["profile_options"] = Json{{"scale_x_percent", scaleXPercent},
                                   {"scale_y_percent", scaleYPercent},
                                   {"printer_rotation_deg", printerRotationDegrees},
                                   {"mirror_print", mirrorPrint},
                                   {"media_detection", mediaDetection},
                                   {"dpi", dpi},
                                   {"print_density", printDensity}};
    return data;
}

std::optional<double> CardCalibrationSettings::horizontalCalibrationErrorMm() const {
    if (!measuredHorizontalRulerMm) return std::nullopt;
    return cardCalibrationErrorMm(*measuredHorizontalRulerMm, calibrationExpectedRulerMm);
}

std::optional<double> CardCalibrationSettings::verticalCalibrationErrorMm() const {
    if (!measuredVerticalRulerMm) return std::nullopt;
    return cardCalibrationErrorMm(*measuredVerticalRulerMm, calibrationExpectedRulerMm);
}

bool CardCalibrationSettings::isCalibrationValidated() const {
    const auto within = [](const std::optional<double>& error) {
        return error && std::fabs(*error) <= kCardCalibrationToleranceMm;
    };
    return within(horizontalCalibrationErrorMm()) && within(verticalCalibrationErrorMm());
}

CardPrintSettings CardPrintSettings::fromProfile(const Json& map) {
    return {CardMediaSettings::fromMap(map), CardCalibrationSettings::fromMap(map)};
}

}  // namespace shelvora::library_cards
