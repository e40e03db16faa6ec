#include "features/collection_manager/domain/print_labels/label_designer_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/utils/text.h"
#include "core/domain/print_labels/label_element_values.h"

namespace shelvora::print_labels {

namespace {

// round(value x factor) / factor, halves away from zero.
double roundLabelPlaces(double value, double factor) { return roundLabelHalfAway(value * factor) / factor; }

double inspectorUnitFactor(std::string_view unit) {
    if (unit == "px") return 300.0 / 25.4;
    if (unit == "cm") return 0.1;
    if (unit == "in") return 1.0 / 25.4;
    return 1.0;
}

double inspectorUnitRounding(std::string_view unit) {
    if (unit == "px") return 1;
    if (unit == "in") return 1000;
    return 100;
}

}  // namespace

std::optional<double> parseLabelNumberText(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

double labelNumberTextOr(std::string_view text, double fallback) { return parseLabelNumberText(text).value_or(fallback); }

double roundLabelHalfAway(double value) { return std::round(value); }

double snapLabelValue(double value, double step) {
    if (!(step > 0)) return value;
    return roundLabelHalfAway(value / step) * step;
}

Json snapAndClampLabelPatch(const Json& element, const Json& changes, double labelWidth, double labelHeight,
                            double snapStep) {
    Json candidate = element.is_object() ? element : Json::object();
    for (const auto& [key, value] : changes.items()) candidate[key] = value;
    Json result = changes;
    const auto axis = [&](const char* sizeKey, const char* placeKey, double side) {
        const bool sizeChanged = changes.contains(sizeKey);
        const bool placeChanged = changes.contains(placeKey);
        if (!(side >= 1)) {
            // No size fits the label: keep what is stored.
            if (sizeChanged) result.erase(sizeKey);
            if (placeChanged) result.erase(placeKey);
            return;
        }
        double size = labelElementNum(candidate, sizeKey, 1);
        if (sizeChanged) size = snapLabelValue(size, snapStep);
        size = std::clamp(size, 1.0, side);
        if (sizeChanged) result[sizeKey] = size;
        if (placeChanged) {
            const double place = snapLabelValue(labelElementNum(candidate, placeKey, 0), snapStep);
            result[placeKey] = std::clamp(place, 0.0, side - size);
        }
    };
    axis("w", "x", labelWidth);
    axis("h", "y", labelHeight);
    return result;
}

LabelDragStart labelDragStartOf(const Json& element) {
    return {labelElementNum(element, "x", 0), labelElementNum(element, "y", 0), labelElementNum(element, "w", 20),
            labelElementNum(element, "h", 7)};
}

Json labelDragPatch(const LabelDragStart& start, double totalDxMm, double totalDyMm, bool resize) {
    Json patch = Json::object();
    if (resize) {
        patch["w"] = start.w + totalDxMm;
        patch["h"] = start.h + totalDyMm;
    } else {
        patch["x"] = start.x + totalDxMm;
        patch["y"] = start.y + totalDyMm;
    }
    return patch;
}

int restackedLabelIndex(int index, int count, std::string_view direction) {
    const int last = std::max(0, count - 1);
    if (direction == "front") return last;
    if (direction == "back") return 0;
    if (direction == "forward") return std::min(index + 1, last);
    return std::max(index - 1, 0);
}

std::optional<int> selectionAfterLabelRemoval(std::optional<int> selected, int removed, int countBefore) {
    const int countAfter = countBefore - 1;
    if (countAfter <= 0) return std::nullopt;
    if (!selected) return std::nullopt;
    if (*selected == removed) return std::min(removed, countAfter - 1);
    if (*selected > removed) return *selected - 1;
    return selected;
}

double labelMmToInspectorUnit(double mm, std::string_view unit) {
    return roundLabelPlaces(mm * inspectorUnitFactor(unit), inspectorUnitRounding(unit));
}

double labelInspectorUnitToMm(double value, std::string_view unit) {
    return roundLabelPlaces(value / inspectorUnitFactor(unit), 100);
}

double labelInspectorMinimumSize(std::string_view unit) { return unit == "px" ? 1 : 0.1; }

double labelInspectorStep(std::string_view unit, bool shift) {
    if (shift) return 10;
    return unit == "px" ? 1 : 0.1;
}

std::string formatLabelInspectorNumber(double value) {
    if (!std::isfinite(value)) return "0";
    const double whole = std::round(value);
    if (std::fabs(value - whole) < 0.0001) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.0f", whole == 0 ? 0.0 : whole);
        return buffer;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::optional<LabelSafetyWarning> labelElementSafetyWarning(const Json& element) {
    const std::string type = labelTextAt(element, "type");
    const double width = labelElementNum(element, "w", 0);
    const double height = labelElementNum(element, "h", 0);
    if (type == "barcode" && (width < 30 || height < 8)) return LabelSafetyWarning::Barcode;
    if (type == "qr" && (width < 12 || height < 12)) return LabelSafetyWarning::Qr;
    return std::nullopt;
}

void followLabelInspectorSelection(LabelInspectorTabState& state, std::optional<int> selected) {
    if (state.listSelection) {
        state.listSelection = false;
    } else if (selected && selected != state.previousIndex) {
        state.tab = LabelInspectorTab::Properties;
    }
    state.previousIndex = selected;
}

double steppedLabelZoom(double zoom, int direction) {
    return std::clamp(zoom + direction * kLabelZoomStep, kLabelZoomMin, kLabelZoomMax);
}

int labelZoomPercent(double zoom) { return static_cast<int>(roundLabelHalfAway(zoom * 20)); }

double labelArrowStep(double snapStep, bool shift) { return (snapStep > 0 ? snapStep : 0.5) * (shift ? 10 : 1); }

double labelGridSpacingPx(double zoom, double snapStep) {
    return std::max(1.0, (snapStep > 0 ? snapStep : 1.0) * zoom);
}

std::vector<LabelRulerTick> labelRulerTicks(double lengthMm) {
    std::vector<LabelRulerTick> ticks;
    if (!std::isfinite(lengthMm)) return ticks;
    for (int mm = 0; mm <= lengthMm; mm += 5) ticks.push_back({mm, mm % 10 == 0});
    return ticks;
}

double labelDisplaySideMm(double typedMm) {
    if (!std::isfinite(typedMm)) return kLabelDisplayMinMm;
    return std::clamp(typedMm, kLabelDisplayMinMm, kLabelDisplayMaxMm);
}

LabelSettingsWidths labelSettingsWidths(int available) {
    const int content = std::max(0, std::min(available, 1120));
    return {content, content >= 900 ? (content - 16) / 2 : content, content};
}

}  // namespace shelvora::print_labels
