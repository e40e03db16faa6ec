#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/library_cards/card_element.h"
#include "core/domain/library_cards/card_template.h"

// The geometry and number rules of the card template designer: units, card size presets, snapping,
// clamping, alignment guides, arrow-key steps and the inspector's unit conversions and bounds.
namespace shelvora::library_cards {

inline constexpr double kDesignerMinZoom = 0.5;
inline constexpr double kDesignerMaxZoom = 2.5;
inline constexpr double kDesignerZoomStep = 0.1;

// "mm", "in"/"inch" or anything else (centimetres); the value unchanged between equal units.
double convertDesignerUnit(std::string_view from, std::string_view to, double value);
// The settings steppers' step: 1 for "mm", 0.05 for "in"/"inch", else 0.1.
double designerUnitStep(std::string_view unit);
double clampDesignerZoom(double zoom);

struct CardSizePreset {
    std::string id;
    double widthCm = 0;
    double heightCm = 0;
    bool custom = false;
};
// CR80, School Landscape, Portrait and Custom, in that order.
const std::vector<CardSizePreset>& cardSizePresets();
// The preset the width and height fields show: "custom" unless the unit is "cm" and both fields
// read within 0.02 of a fixed preset.
std::string selectedCardSizePreset(std::string_view widthText, std::string_view heightText, std::string_view unit);
// A trimmed decimal number, or nothing (hexadecimal, infinities and NaN are refused).
std::optional<double> parseDesignerNumber(std::string_view text);
// The stepper's answer: the field (empty or unreadable counts as 0) plus the step, at least `minimum`.
double steppedDesignerValue(std::string_view text, double step, double minimum);

// A snap step in millimetres as design pixels across a card `widthCm` wide.
double snapStepPixels(double snapStepMm, double widthCm);
// Width, height and position rounded to the snap step (photos and logos made square), then the
// position clamped into the card. Nothing changes when the step is 0 or less.
CardElement snapElementToGrid(const CardElement& element, double snapStepMm, const CardTemplate& cardTemplate);
// x within 0 .. 400 - width and y within 0 .. H - height (0 when the element is larger).
CardElement clampElementToCanvas(const CardElement& element, double canvasHeight);

struct CanvasGuide {
    bool vertical = true;
    double position = 0;
    bool operator==(const CanvasGuide&) const = default;
};
// Lines of the other elements and of the card (edges and centre) within 4 design px of one of the
// element's edges or centre lines; guides of one orientation less than 0.5 apart count once.
std::vector<CanvasGuide> alignmentGuidesForElement(const CardElement& element, const std::vector<CardElement>& elements,
                                                   double canvasHeight);

struct NudgeStep {
    double dx = 1;
    double dy = 1;
};
// One arrow-key step: 1 design px without snapping, else the snap step on each axis; ×10 with Shift.
NudgeStep designerNudgeStep(double snapStepMm, const CardTemplate& cardTemplate, bool shift);
// The element moved by one step in a direction (-1, 0, 1 on each axis) and clamped into the card.
CardElement nudgedElement(const CardElement& element, int dirX, int dirY, double snapStepMm,
                          const CardTemplate& cardTemplate, bool shift);

// The inspector's lengths: "px", "mm", "cm" or "in" along axis 'x' or 'y'.
double inspectorPixelsPerUnit(char axis, const CardTemplate& cardTemplate, std::string_view unit);
// Whole px (half away from zero), else 3 decimals for "in" and 2 for "mm" and "cm".
double pixelsToInspectorUnit(char axis, const CardTemplate& cardTemplate, std::string_view unit, double px);
double inspectorUnitToPixels(char axis, const CardTemplate& cardTemplate, std::string_view unit, double value);

// Design-pixel bounds of the inspector's size fields.
double inspectorMinWidthPx(const CardElement& element);
double inspectorMinHeightPx(const CardElement& element);
inline constexpr double kInspectorMinFontPx = 6;
inline constexpr double kInspectorMaxFontPx = 120;
// Whether the type has an own "Background Color" field.
bool supportsObjectBackground(std::string_view type);
// The value within min .. max, or at least min when there is no max.
double boundedInspectorValue(double value, double minimum, std::optional<double> maximum);
// The padding text "t,r,b,l" shown in the unit and its reading back to design px.
std::string displayPadding(const CardPadding& padding, const CardTemplate& cardTemplate, std::string_view unit);
CardPadding storedPadding(std::string_view text, const CardTemplate& cardTemplate, std::string_view unit);
// "italic", "normal" or "bold" as the Font Style list shows the element, and the two fields a
// choice writes.
std::string inspectorFontStyle(const CardElement& element);
CardElement withInspectorFontStyle(const CardElement& element, std::string_view style);
// The top ruler's millimetre ticks (every 10 up to the card width) and the left one's.
std::vector<int> rulerTicksMm(double lengthCm);
// The grid spacing in screen px along each axis, at least 2.
double gridSpacingPx(double snapStepMm, const CardTemplate& cardTemplate, double zoom);

}  // namespace shelvora::library_cards
