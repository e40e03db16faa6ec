#include "features/collection_manager/domain/print_labels/printer_profile_form.h"

#include <cmath>

#include "core/utils/text.h"
#include "core/domain/print_labels/printer_profile.h"

namespace shelvora::print_labels {
namespace {

std::string settingText(const Json& settings, std::string_view key, std::string_view fallback) {
    return labelHasValue(settings, key) ? labelTextAt(settings, key) : std::string(fallback);
}

// Integers and decimals keep their kind; anything else (NaN and Infinity included) gives nothing.
std::optional<Json> typedNumber(const std::string& text) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    return lenientNumber(Json(trimmed));
}

Json numberOr(const std::string& text, int fallback) {
    const auto number = typedNumber(text);
    return number ? *number : Json(fallback);
}

Json wholeOr(const std::string& text, int fallback) {
    const auto number = typedNumber(text);
    return number && number->is_number_integer() ? *number : Json(fallback);
}

double doubleOr(const std::string& text, double fallback) {
    const auto number = typedNumber(text);
    return number ? labelNumberValue(*number) : fallback;
}

bool storedFlagOn(const Json& value, bool acceptText) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return labelNumberValue(value) == 1;
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        return text == "1" || (acceptText && toLowerAscii(trim(text)) == "true");
    }
    return false;
}

}  // namespace

PrinterProfileForm printerProfileFormOpening(const Json* profile, bool copy) {
    const Json row = profile && profile->is_object() ? *profile : Json::object();
    const Json settings = printerProfileSettings(row);
    PrinterProfileForm form;
    std::string name = trim(labelTextAt(row, "name"));
    if (copy && !name.empty()) name += " Copy";
    form.name = name.empty() ? "Label Printer Profile" : name;
    form.dpi = settingText(settings, "dpi", "300");
    form.xOffset = settingText(settings, "x_offset_mm", "0");
    form.yOffset = settingText(settings, "y_offset_mm", "0");
    form.density = settingText(settings, "print_density", "0");
    form.measuredHorizontal = settingText(settings, "measured_horizontal_ruler_mm", "0");
    form.measuredVertical = settingText(settings, "measured_vertical_ruler_mm", "0");
    form.scaleX = settingText(settings, "scale_x_percent", "100");
    form.scaleY = settingText(settings, "scale_y_percent", "100");
    form.expectedRuler = settingText(settings, "calibration_expected_ruler_mm", "100");
    form.paper = labelHasValue(settings, "page_size") ? labelTextAt(settings, "page_size")
                 : labelHasValue(settings, "paper")   ? labelTextAt(settings, "paper")
                                                      : "A4";
    form.mediaType = settingText(settings, "media_type", "sheet");
    form.orientation = settingText(settings, "page_orientation", "portrait");
    const Json rotation = wholeOr(labelTextAt(settings, "printer_rotation_deg"), 0);
    form.rotation = static_cast<int>(rotation.get<std::int64_t>());
    form.mediaDetection = settingText(settings, "media_detection", "continuous");
    form.mirrorPrint = storedFlagOn(settings.value("mirror_print", Json()), false);
    form.showCuttingGuides = storedFlagOn(settings.value("show_cutting_guides", Json()), true);
    form.isDefault = !copy && row.value("is_default", Json()) == true;
    return form;
}

bool isCalibrationValidated(const PrinterProfileForm& form) {
    const double expected = doubleOr(form.expectedRuler, 100);
    const double horizontal = doubleOr(form.measuredHorizontal, 0);
    const double vertical = doubleOr(form.measuredVertical, 0);
    // A hair of slack so that a difference typed as exactly 0.5 mm passes despite binary rounding.
    constexpr double kTolerance = 0.5 + 1e-9;
    return horizontal > 0 && vertical > 0 && std::abs(horizontal - expected) <= kTolerance &&
           std::abs(vertical - expected) <= kTolerance;
}

std::optional<Json> printerProfileSaveMap(const PrinterProfileForm& form, const Json* profile, bool copy) {
    const std::string name = trim(form.name);
    if (name.empty()) return std::nullopt;
    Json result = Json::object();
    if (profile && !copy && labelHasValue(*profile, "id")) result["id"] = (*profile)["id"];
    result["name"] = name;
    result["is_default"] = form.isDefault;
    Json settings = Json::object();
    settings["page_size"] = form.paper;
    settings["media_type"] = form.mediaType;
    settings["page_orientation"] = form.orientation;
    settings["dpi"] = wholeOr(form.dpi, 300);
    settings["x_offset_mm"] = numberOr(form.xOffset, 0);
    settings["y_offset_mm"] = numberOr(form.yOffset, 0);
    settings["scale_x_percent"] = numberOr(form.scaleX, 100);
    settings["scale_y_percent"] = numberOr(form.scaleY, 100);
    settings["printer_rotation_deg"] = form.rotation;
    settings["media_detection"] = form.mediaDetection;
    settings["print_density"] = wholeOr(form.density, 0);
    settings["calibration_expected_ruler_mm"] = numberOr(form.expectedRuler, 100);
    settings["measured_horizontal_ruler_mm"] = numberOr(form.measuredHorizontal, 0);
    settings["measured_vertical_ruler_mm"] = numberOr(form.measuredVertical, 0);
    settings["calibration_validation_status"] = isCalibrationValidated(form) ? "validated" : "needs_adjustment";
    settings["mirror_print"] = form.mirrorPrint;
    settings["show_cutting_guides"] = form.showCuttingGuides;
    result["profile_json"] = std::move(settings);
    return result;
}

}  // namespace shelvora::print_labels
