#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/print_labels/label_value_readers.h"

// The arithmetic of the label designer, apart from its widgets: snapping and clamping geometry,
// the inspector's units and number text, the scan-safety warnings, restacking and removal, the
// canvas keys, grid and rulers, and the widths of the settings panel.
namespace shelvora::print_labels {

inline constexpr double kLabelZoomMin = 3;
inline constexpr double kLabelZoomMax = 9;
inline constexpr double kLabelZoomStep = 0.5;
inline constexpr double kLabelDefaultZoom = 5;
inline constexpr double kLabelDefaultSnap = 1;
// What the canvas draws a label side at, whatever was typed (the typed value is kept and saved).
inline constexpr double kLabelDisplayMinMm = 1;
inline constexpr double kLabelDisplayMaxMm = 500;
// The picked image's largest size.
inline constexpr long long kLabelImageMaxBytes = 524288;

// The trimmed text as a finite real ("+" and "-" signs, decimals, exponents); nothing otherwise.
std::optional<double> parseLabelNumberText(std::string_view text);
// The trimmed text as a number, else `fallback`.
double labelNumberTextOr(std::string_view text, double fallback);

// Halves away from zero.
double roundLabelHalfAway(double value);
// The nearest multiple of the step (halves away from zero); the value itself for a step of 0.
double snapLabelValue(double value, double step);

// The changes to store for `changes` laid over `element` on a label of width x height mm with the
// snap step: `w` and `h` snapped and held to 1 ... side, `x` and `y` snapped and held inside the
// label; keys other than these pass through, and only what the changes hold is touched. While a
// range is empty (a label side below 1 mm, typed so on the settings tab) the coordinate it bounds
// is dropped from the changes, so the element keeps its stored geometry.
Json snapAndClampLabelPatch(const Json& element, const Json& changes, double labelWidth, double labelHeight,
                            double snapStep);

// Where a drag of the pointer leaves the element: the geometry it had when the drag began plus
// the whole movement so far (in mm), so snapping follows the pointer in snap steps instead of
// rounding each small movement away.
struct LabelDragStart {
    double x = 0;
    double y = 0;
    double w = 20;
    double h = 7;
};
LabelDragStart labelDragStartOf(const Json& element);
// {x, y} for a move, {w, h} for a resize.
Json labelDragPatch(const LabelDragStart& start, double totalDxMm, double totalDyMm, bool resize);

// Restacking: where the element at `index` of `count` goes for "front", "forward", "backward"
// or "back" (any other direction counts as "backward").
int restackedLabelIndex(int index, int count, std::string_view direction);
// The selection after removing `removed` from a list that had `countBefore` elements.
std::optional<int> selectionAfterLabelRemoval(std::optional<int> selected, int removed, int countBefore);

// The inspector's units at 300 px per inch: "mm", "px", "cm" or "in" (anything else is "mm").
double labelMmToInspectorUnit(double mm, std::string_view unit);
double labelInspectorUnitToMm(double value, std::string_view unit);
// The smallest width or height a field accepts: 1 in px, else 0.1.
double labelInspectorMinimumSize(std::string_view unit);
// The Up/Down step of a number field: 10 with Shift, else 1 in px and 0.1 otherwise.
double labelInspectorStep(std::string_view unit, bool shift);
// "0" for a value that is not finite; a whole number when within 0.0001 of one; else at most
// three decimals without trailing zeros.
std::string formatLabelInspectorNumber(double value);

enum class LabelSafetyWarning { Barcode, Qr };
// The one scan-safety warning of a barcode under 30 x 8 mm or a QR code under 12 x 12 mm
// (missing sides read as 0); nothing for any other element.
std::optional<LabelSafetyWarning> labelElementSafetyWarning(const Json& element);

// The inspector's tab after a redraw: a selection made in the element list keeps the tab; a new
// selected index elsewhere opens the properties.
enum class LabelInspectorTab { Elements, Properties };
struct LabelInspectorTabState {
    LabelInspectorTab tab = LabelInspectorTab::Elements;
    bool listSelection = false;
    std::optional<int> previousIndex;
};
void followLabelInspectorSelection(LabelInspectorTabState& state, std::optional<int> selected);

// The canvas: the zoom one step in or out, the arrow step, the grid spacing and the ruler ticks.
double steppedLabelZoom(double zoom, int direction);
int labelZoomPercent(double zoom);
double labelArrowStep(double snapStep, bool shift);
double labelGridSpacingPx(double zoom, double snapStep);
struct LabelRulerTick {
    int mm = 0;
    bool major = false;  // every 10 mm: a longer tick with its number
};
std::vector<LabelRulerTick> labelRulerTicks(double lengthMm);
// A label side as the canvas draws it: 1 ... 500 mm (a side that does not read: 1).
double labelDisplaySideMm(double typedMm);

// The settings panel: content at most 1,120 px, two sections a row from 900 px.
struct LabelSettingsWidths {
    int content = 0;
    int section = 0;  // the narrow sections
    int wide = 0;     // "Label size"
};
LabelSettingsWidths labelSettingsWidths(int available);

}  // namespace shelvora::print_labels
