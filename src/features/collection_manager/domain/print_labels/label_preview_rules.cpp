#include "features/collection_manager/domain/print_labels/label_preview_rules.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora::print_labels {
namespace {

Json defaultPreviewElement(const char* type, const char* binding, double x, double y, double w, double h, double fontSize,
                    const char* fontStyle) {
    Json element{{"type", type}, {"binding", binding}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
    if (fontSize > 0) element["font_size"] = fontSize;
    if (fontStyle) element["font_style"] = fontStyle;
    return element;
}

std::string previewRuleElementType(const Json& element) {
    const std::string type = labelTextAt(element, "type");
    return type.empty() ? "data_text" : type;
}

}  // namespace

std::vector<Json> labelPreviewElements(const Json& normalizedTemplate) {
    std::vector<Json> elements;
    if (normalizedTemplate.contains("design") && normalizedTemplate["design"].is_object()) {
        const Json& design = normalizedTemplate["design"];
        if (design.contains("elements") && design["elements"].is_array()) {
            for (const Json& element : design["elements"]) {
                if (element.is_object()) elements.push_back(element);
            }
        }
    }
    if (!elements.empty()) return elements;
    return {defaultPreviewElement("data_text", "title", 2, 1.5, 46, 7, 6, "bold"),
            defaultPreviewElement("barcode", "barcode_value", 5, 10, 40, 8, 0, nullptr),
            defaultPreviewElement("data_text", "accession_number", 2, 20.5, 46, 4, 6, nullptr)};
}

double labelPreviewFontPixels(const Json& element, double scale) {
    return std::clamp(labelElementNum(element, "font_size", 7) * scale / 3.5, 6.0, 18.0);
}

int labelPreviewFontWeight(const Json& element) { return labelTextAt(element, "font_style") == "bold" ? 900 : 700; }

LabelPreviewFrame labelPreviewFrame(const Json& element) {
    LabelPreviewFrame frame;
    if (!trim(labelTextAt(element, "background_color")).empty()) {
        frame.background = labelColorFromHex(element["background_color"], kLabelWhite);
    }
    const double width = labelElementNum(element, "border_width", 0);
    frame.shown = frame.background.has_value() || width > 0 || previewRuleElementType(element) == "shape";
    frame.border = labelColorFromHex(element.value("border_color", Json()), kLabelBlack);
    frame.borderWidth = frame.shown ? std::max(0.6, width > 0 ? width : 0.8) : 0;
    return frame;
}

std::string labelPreviewValue(const Json& row, const Json& element) {
    if (previewRuleElementType(element) == "static_text") return labelTextAt(element, "value");
    const std::string binding = labelTextAt(element, "binding");
    return boundLabelValue(row, binding.empty() ? "title" : binding);
}

std::string labelPreviewSymbolValue(const Json& row, const Json& element) {
    const std::string value = labelPreviewValue(row, element);
    return value == "-" ? labelBarcodeValue(row) : value;
}

}  // namespace shelvora::print_labels
