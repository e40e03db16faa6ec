#include "features/collection_manager/domain/print_labels/label_template_editor_state.h"

#include <cmath>

#include "core/utils/id_micros.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/print_labels/label_designer_rules.h"
#include "core/domain/print_labels/label_element_values.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_template.h"

namespace shelvora::print_labels {

namespace {

// A side as the settings field shows it: whole numbers without a decimal point.
std::string editorSideText(const Json& number) {
    if (number.is_number_float()) {
        const double value = number.get<double>();
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
            return std::to_string(static_cast<long long>(value));
        }
    }
    return labelValueText(number);
}

double editorSafeMarginMm(const LabelTemplateEditorState& state) {
    const double stored = lenientDoubleAt(state.source.value("canvas", Json::object()), "safe_margin_mm", 2);
    return labelNumberTextOr(state.safeMargin, stored);
}

bool editorIndexInside(const LabelTemplateEditorState& state, int index) {
    return index >= 0 && index < static_cast<int>(state.elements.size());
}

Json editorCanvas(const LabelTemplateEditorState& state, bool saving) {
    Json canvas = Json::object();
    canvas["width_mm"] = editorLabelWidthMm(state);
    canvas["height_mm"] = editorLabelHeightMm(state);
    if (saving) canvas["unit"] = "mm";
    canvas["safe_margin_mm"] = editorSafeMarginMm(state);
    canvas["show_output_border"] = state.showOutputBorder;
    canvas["show_cutting_guides"] = state.showCuttingGuides;
    return canvas;
}

Json editorDesign(const LabelTemplateEditorState& state) {
    Json design = Json::object();
    design["schema"] = "shelvora.print_label_template";
    design["single_side"] = true;
    design["elements"] = Json(state.elements);
    return design;
}

}  // namespace

LabelTemplateEditorState openLabelTemplateEditorState(const Json& labelTemplate) {
    LabelTemplateEditorState state;
    try {
        state.source = normalizeLabelTemplate(labelTemplate);
    } catch (const LabelShapeError&) {
        state.source = normalizeLabelTemplate(Json::object());
    }
    const Json& canvas = state.source["canvas"];
    state.name = labelTextAt(state.source, "name");
    state.width = editorSideText(canvas["width_mm"]);
    state.height = editorSideText(canvas["height_mm"]);
    state.safeMargin = editorSideText(canvas["safe_margin_mm"]);
    state.labelType = labelHasValue(state.source, "label_type") ? labelTextAt(state.source, "label_type") : "barcode";
    state.showOutputBorder = lenientFlagAt(canvas, "show_output_border");
    state.showCuttingGuides = lenientFlagAt(canvas, "show_cutting_guides");
    for (const Json& element : state.source["design"]["elements"]) state.elements.push_back(element);
    if (!state.elements.empty()) state.selected = 0;
    return state;
}

double editorLabelWidthMm(const LabelTemplateEditorState& state) { return labelNumberTextOr(state.width, 50); }

double editorLabelHeightMm(const LabelTemplateEditorState& state) { return labelNumberTextOr(state.height, 25); }

Json editorPreviewTemplate(const LabelTemplateEditorState& state) {
    Json preview = state.source;
    preview["name"] = state.name;
    preview["label_type"] = state.labelType;
    preview["canvas"] = editorCanvas(state, false);
    preview["design"] = editorDesign(state);
    return normalizeLabelTemplate(preview);
}

void addEditorElement(LabelTemplateEditorState& state, Json element) {
    std::vector<Json> elements = state.elements;
    elements.push_back(std::move(element));
    state.elements = std::move(elements);
    state.selected = static_cast<int>(state.elements.size()) - 1;
}

void patchEditorElement(LabelTemplateEditorState& state, int index, const Json& changes) {
    if (!editorIndexInside(state, index) || !changes.is_object()) return;
    const Json& element = state.elements[index];
    const Json result =
        snapAndClampLabelPatch(element, changes, editorLabelWidthMm(state), editorLabelHeightMm(state), state.snapStep);
    Json patched = element;
    for (const auto& [key, value] : result.items()) patched[key] = value;
    std::vector<Json> elements = state.elements;
    elements[index] = std::move(patched);
    state.elements = std::move(elements);
}

void moveEditorElementBy(LabelTemplateEditorState& state, int index, double dxMm, double dyMm) {
    if (!editorIndexInside(state, index)) return;
    const Json& element = state.elements[index];
    patchEditorElement(state, index,
                       Json{{"x", labelElementNum(element, "x", 0) + dxMm}, {"y", labelElementNum(element, "y", 0) + dyMm}});
}

void resizeEditorElementBy(LabelTemplateEditorState& state, int index, double dwMm, double dhMm) {
    if (!editorIndexInside(state, index)) return;
    const Json& element = state.elements[index];
    patchEditorElement(state, index,
                       Json{{"w", labelElementNum(element, "w", 20) + dwMm}, {"h", labelElementNum(element, "h", 7) + dhMm}});
}

void removeEditorElement(LabelTemplateEditorState& state, int index) {
    if (!editorIndexInside(state, index)) return;
    const int before = static_cast<int>(state.elements.size());
    std::vector<Json> elements = state.elements;
    elements.erase(elements.begin() + index);
    state.elements = std::move(elements);
    state.selected = selectionAfterLabelRemoval(state.selected, index, before);
}

void duplicateEditorElement(LabelTemplateEditorState& state, int index, SystemTime now) {
    if (!editorIndexInside(state, index)) return;
    Json copy = state.elements[index];
    copy["id"] = "label-element-" + std::to_string(nextIdMicros(now)) + "-" + std::to_string(index);
    copy["x"] = labelElementNum(copy, "x", 0) + 2;
    copy["y"] = labelElementNum(copy, "y", 0) + 2;
    const Json result =
        snapAndClampLabelPatch(copy, copy, editorLabelWidthMm(state), editorLabelHeightMm(state), state.snapStep);
    for (const auto& [key, value] : result.items()) copy[key] = value;
    addEditorElement(state, std::move(copy));
}

void restackEditorElement(LabelTemplateEditorState& state, int index, std::string_view direction) {
    if (!editorIndexInside(state, index)) return;
    std::vector<Json> elements = state.elements;
    Json element = std::move(elements[index]);
    elements.erase(elements.begin() + index);
    const int target = restackedLabelIndex(index, static_cast<int>(state.elements.size()), direction);
    elements.insert(elements.begin() + target, std::move(element));
    state.elements = std::move(elements);
    state.selected = target;
}

std::optional<Json> savedEditorTemplate(const LabelTemplateEditorState& state) {
    const std::string name = trim(state.name);
    if (name.empty()) return std::nullopt;
    Json result = Json::object();
    if (const auto id = editableLabelTemplateId(state.source)) result["id"] = *id;
    result["name"] = name;
    result["label_type"] = state.labelType;
    result["status"] = "active";
    result["is_default"] = state.source.value("is_default", Json()) == true;
    result["canvas"] = editorCanvas(state, true);
    result["design"] = editorDesign(state);
    return result;
}

}  // namespace shelvora::print_labels
