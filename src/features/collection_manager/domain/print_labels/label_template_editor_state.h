#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_value_readers.h"

// The working state of the label template editor while it is open, and every change the designer
// asks of it. Nothing is stored: saving answers the edited template and the caller keeps it.
namespace shelvora::print_labels {

struct LabelTemplateEditorState {
    Json source = Json::object();  // the working copy the editor was opened on, normalised
    int tab = 0;                   // 0 settings, 1 design
    // The settings tab's texts, kept as typed.
    std::string name;
    std::string width;
    std::string height;
    std::string safeMargin;
    std::string labelType = "barcode";
    bool showOutputBorder = false;
    bool showCuttingGuides = false;
    // Replaced as a whole on every change, bottom-most first.
    std::vector<Json> elements;
    std::optional<int> selected;
    bool showGrid = true;
    bool showRulers = true;
    bool showSafeArea = true;
    double snapStep = 1;
    double zoom = 5;
};

// The state of an editor opened on `labelTemplate` (normalised first; a template of the wrong
// shape opens as an empty one). The first element is selected when there is one.
LabelTemplateEditorState openLabelTemplateEditorState(const Json& labelTemplate);

// The label size as typed (50 and 25 when the text does not read), as clamping and saving use it.
double editorLabelWidthMm(const LabelTemplateEditorState& state);
double editorLabelHeightMm(const LabelTemplateEditorState& state);

// The state as a normalised template: what the design tab draws.
Json editorPreviewTemplate(const LabelTemplateEditorState& state);

// Appends the element on top of all others and selects it.
void addEditorElement(LabelTemplateEditorState& state, Json element);
// Snaps and clamps the changes against element `index` and lays them over it.
void patchEditorElement(LabelTemplateEditorState& state, int index, const Json& changes);
void moveEditorElementBy(LabelTemplateEditorState& state, int index, double dxMm, double dyMm);
void resizeEditorElementBy(LabelTemplateEditorState& state, int index, double dwMm, double dhMm);
void removeEditorElement(LabelTemplateEditorState& state, int index);
// A copy 2 mm right and down with a new id, snapped and clamped, on top and selected.
void duplicateEditorElement(LabelTemplateEditorState& state, int index, SystemTime now);
void restackEditorElement(LabelTemplateEditorState& state, int index, std::string_view direction);

// The edited template to hand back, or nothing while the trimmed name is empty.
std::optional<Json> savedEditorTemplate(const LabelTemplateEditorState& state);

}  // namespace shelvora::print_labels
