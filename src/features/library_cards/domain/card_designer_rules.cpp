#include "features/library_cards/domain/card_designer_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace shelvora::library_cards {
namespace {

bool isInch(std::string_view unit) { return unit == "in" || unit == "inch"; }

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

double roundTo(double value, int decimals) {
    const double factor = std::pow(10.0, decimals);
    return static_cast<double>(roundHalfAway(value * factor)) / factor;
}

double roundToMultiple(double value, double step) {
    return static_cast<double>(roundHalfAway(value / step)) * step;
}

void addGuide(std::vector<CanvasGuide>& guides, bool vertical, double position) {
    for (const CanvasGuide& guide : guides) {
        if (guide.vertical == vertical && std::abs(guide.position - position) <= 0.5) return;
    }
    guides.push_back({vertical, position});
}

void matchLines(std::vector<CanvasGuide>& guides, bool vertical, const std::array<double, 3>& own,
                const std::array<double, 3>& other) {
    for (const double line : other) {
        const bool near = std::any_of(own.begin(), own.end(), [&](double mine) { return std::abs(mine - line) <= 4; });
        if (near) addGuide(guides, vertical, line);
    }
}

}  // namespace

double convertDesignerUnit(std::string_view from, std::string_view to, double value) {
    if (from == to) return value;
    double cm = value;
    if (from == "mm") cm = value / 10;
    else if (isInch(from)) cm = value * 2.54;
    if (to == "mm") return cm * 10;
    if (isInch(to)) return cm / 2.54;
    return cm;
}

double designerUnitStep(std::string_view unit) {
    if (unit == "mm") return 1;
    if (isInch(unit)) return 0.05;
    return 0.1;
}

double clampDesignerZoom(double zoom) {
    if (!std::isfinite(zoom)) return 1;
    return std::clamp(zoom, kDesignerMinZoom, kDesignerMaxZoom);
}

const std::vector<CardSizePreset>& cardSizePresets() {
    static const std::vector<CardSizePreset> presets{
        {"cr80", 8.56, 5.40, false},
        {"school-landscape", 9.00, 5.50, false},
        {"portrait", 5.40, 8.56, false},
        {"custom", 0, 0, true},
    };
    return presets;
}

std::optional<double> parseDesignerNumber(std::string_view text) {
    const std::string_view clean = trimmed(text);
    if (clean.empty()) return std::nullopt;
    std::string_view digits = clean;
    if (digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::fixed | std::chars_format::scientific);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string selectedCardSizePreset(std::string_view widthText, std::string_view heightText, std::string_view unit) {
    const auto width = parseDesignerNumber(widthText);
    const auto height = parseDesignerNumber(heightText);
    if (!width || !height || unit != "cm") return "custom";
    for (const CardSizePreset& preset : cardSizePresets()) {
        if (preset.custom) continue;
        if (std::abs(preset.widthCm - *width) < 0.02 && std::abs(preset.heightCm - *height) < 0.02) return preset.id;
    }
    return "custom";
}

double steppedDesignerValue(std::string_view text, double step, double minimum) {
    return std::max(parseDesignerNumber(text).value_or(0) + step, minimum);
}

double snapStepPixels(double snapStepMm, double widthCm) {
    if (widthCm <= 0) return snapStepMm;
    return snapStepMm / (10 * widthCm) * kCardDesignWidth;
}

CardElement clampElementToCanvas(const CardElement& element, double canvasHeight) {
    const double x = std::clamp(element.x, 0.0, std::max(0.0, kCardDesignWidth - element.width));
    const double y = std::clamp(element.y, 0.0, std::max(0.0, canvasHeight - element.height));
    return element.copyWith({.x = x, .y = y});
}

CardElement snapElementToGrid(const CardElement& element, double snapStepMm, const CardTemplate& cardTemplate) {
    if (snapStepMm <= 0) return element;
    const double g = snapStepPixels(snapStepMm, cardTemplate.cardWidthCm);
    if (!(g > 0) || !std::isfinite(g)) return element;
    const double width = roundToMultiple(element.width, g);
    double height = roundToMultiple(element.height, g);
    if (element.type == "member_photo" || element.type == "organization_logo") height = width;
    const CardElement snapped = element.copyWith(
        {.x = roundToMultiple(element.x, g), .y = roundToMultiple(element.y, g), .width = width, .height = height});
    return clampElementToCanvas(snapped, cardTemplate.designHeight());
}

std::vector<CanvasGuide> alignmentGuidesForElement(const CardElement& element, const std::vector<CardElement>& elements,
                                                   double canvasHeight) {
    const std::array<double, 3> ownV{element.x, element.x + element.width / 2, element.x + element.width};
    const std::array<double, 3> ownH{element.y, element.y + element.height / 2, element.y + element.height};
    std::vector<CanvasGuide> guides;
    for (const CardElement& other : elements) {
        if (other.id == element.id) continue;
        matchLines(guides, true, ownV, {other.x, other.x + other.width / 2, other.x + other.width});
        matchLines(guides, false, ownH, {other.y, other.y + other.height / 2, other.y + other.height});
    }
    matchLines(guides, true, ownV, {0, kCardDesignWidth / 2, kCardDesignWidth});
    matchLines(guides, false, ownH, {0, canvasHeight / 2, canvasHeight});
    return guides;
}

NudgeStep designerNudgeStep(double snapStepMm, const CardTemplate& cardTemplate, bool shift) {
    NudgeStep step;
    if (snapStepMm > 0) {
        step.dx = cardTemplate.cardWidthCm > 0 ? snapStepMm / (cardTemplate.cardWidthCm * 10) * kCardDesignWidth
                                               : snapStepMm;
        step.dy = mmToDesignerY(snapStepMm, cardTemplate.cardWidthCm, cardTemplate.cardHeightCm);
    }
    if (shift) {
        step.dx *= 10;
        step.dy *= 10;
    }
    return step;
}

CardElement nudgedElement(const CardElement& element, int dirX, int dirY, double snapStepMm,
                          const CardTemplate& cardTemplate, bool shift) {
    const NudgeStep step = designerNudgeStep(snapStepMm, cardTemplate, shift);
    const CardElement moved = element.copyWith({.x = element.x + dirX * step.dx, .y = element.y + dirY * step.dy});
    return clampElementToCanvas(moved, cardTemplate.designHeight());
}

double inspectorPixelsPerUnit(char axis, const CardTemplate& cardTemplate, std::string_view unit) {
    if (unit == "px") return 1;
    const double extent = axis == 'x' ? kCardDesignWidth : cardTemplate.designHeight();
    double size = axis == 'x' ? cardTemplate.cardWidthCm : cardTemplate.cardHeightCm;
    if (unit == "mm") size *= 10;
    else if (unit != "cm") size /= 2.54;
    if (!(size > 0)) return 1;
    return extent / size;
}

double pixelsToInspectorUnit(char axis, const CardTemplate& cardTemplate, std::string_view unit, double px) {
    if (unit == "px") return static_cast<double>(roundHalfAway(px));
    const double value = px / inspectorPixelsPerUnit(axis, cardTemplate, unit);
    return roundTo(value, unit == "mm" || unit == "cm" ? 2 : 3);
}

double inspectorUnitToPixels(char axis, const CardTemplate& cardTemplate, std::string_view unit, double value) {
    if (unit == "px") return value;
    return value * inspectorPixelsPerUnit(axis, cardTemplate, unit);
}

double inspectorMinWidthPx(const CardElement& element) { return element.type == "barcode" ? 220 : 0; }

double inspectorMinHeightPx(const CardElement& element) {
    if (element.type != "barcode") return 1;
    return element.showText ? 35 : 25;
}

bool supportsObjectBackground(std::string_view type) {
    return type == "text" || type == "data_field" || type == "member_photo" || type == "organization_logo" ||
           type == "qr_code" || type == "barcode";
}

double boundedInspectorValue(double value, double minimum, std::optional<double> maximum) {
    if (maximum) return std::clamp(value, minimum, std::max(minimum, *maximum));
    return std::max(value, minimum);
}

std::string displayPadding(const CardPadding& padding, const CardTemplate& cardTemplate, std::string_view unit) {
    const CardPadding clean = parsePaddingList(padding);
    const char axes[4] = {'y', 'x', 'y', 'x'};
    std::string text;
    for (int side = 0; side < 4; ++side) {
        if (side > 0) text += ',';
        text += formatDesignerNumber(pixelsToInspectorUnit(axes[side], cardTemplate, unit, clean[side]));
    }
    return text;
}

CardPadding storedPadding(std::string_view text, const CardTemplate& cardTemplate, std::string_view unit) {
    const char axes[4] = {'y', 'x', 'y', 'x'};
    CardPadding padding{0, 0, 0, 0};
    std::size_t start = 0;
    for (int side = 0; side < 4 && start <= text.size(); ++side) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        const double value = std::max(0.0, parseDesignerNumber(part).value_or(0));
        padding[side] = inspectorUnitToPixels(axes[side], cardTemplate, unit, value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return padding;
}

std::string inspectorFontStyle(const CardElement& element) {
    if (element.fontStyle == "italic") return "italic";
    return element.fontWeight < 700 ? "normal" : "bold";
}

CardElement withInspectorFontStyle(const CardElement& element, std::string_view style) {
    if (style == "italic") return element.copyWith({.fontWeight = 400, .fontStyle = std::string("italic")});
    if (style == "bold") return element.copyWith({.fontWeight = 700, .fontStyle = std::string("normal")});
    return element.copyWith({.fontWeight = 400, .fontStyle = std::string("normal")});
}

std::vector<int> rulerTicksMm(double lengthCm) {
    std::vector<int> ticks;
    const double lengthMm = lengthCm * 10;
    for (int mm = 0; mm <= lengthMm + 1e-9; mm += 10) ticks.push_back(mm);
    return ticks;
}

double gridSpacingPx(double snapStepMm, const CardTemplate& cardTemplate, double zoom) {
    const double step = snapStepMm > 0 ? snapStepMm : 1;
    return std::max(2.0, snapStepPixels(step, cardTemplate.cardWidthCm) * zoom);
}

}  // namespace shelvora::library_cards
