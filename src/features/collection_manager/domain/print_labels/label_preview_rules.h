#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/print_labels/label_element_values.h"

// How a label is drawn on screen (the printed label follows the sheet's own rules): scales, the
// element's text size and weight, its frame and the value it shows.
namespace shelvora::print_labels {

inline constexpr double kPreviewPanelScale = 3.5;
inline constexpr double kPreviewDialogScale = 5;
inline constexpr int kPreviewPanelLabels = 24;
inline constexpr int kPreviewDialogLabels = 48;

// The elements drawn: the template's object elements, else the three default ones.
std::vector<Json> labelPreviewElements(const Json& normalizedTemplate);

// font_size x scale / 3.5, clamped to 6 ... 18 pixels.
double labelPreviewFontPixels(const Json& element, double scale);
// 900 for "bold", else 700.
int labelPreviewFontWeight(const Json& element);

struct LabelPreviewFrame {
    bool shown = false;
    std::optional<LabelColor> background;
    LabelColor border = kLabelBlack;
    double borderWidth = 0;  // pixels, not scaled
};
// A frame when the element has a background, a border width above 0 or is a shape; its border
// is max(0.6, border_width or 0.8) pixels wide.
LabelPreviewFrame labelPreviewFrame(const Json& element);

// The text a text element shows or the value a symbol encodes ("static_text": its value; any
// other type: the bound row value).
std::string labelPreviewValue(const Json& row, const Json& element);
// What a barcode or QR encodes: the value, or the row's barcode value when the value is "-".
std::string labelPreviewSymbolValue(const Json& row, const Json& element);

}  // namespace shelvora::print_labels
