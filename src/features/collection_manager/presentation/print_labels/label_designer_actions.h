#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/domain/print_labels/label_value_readers.h"

// What the designer's panels show and the changes they ask of the label template editor, which
// alone holds the template and applies them.
namespace shelvora {

struct LabelDesignerView {
    print_labels::Json labelTemplate;  // the editor's current template, normalised
    std::optional<int> selected;
    bool showGrid = true;
    bool showRulers = true;
    bool showSafeArea = true;
    double snapStep = 1;
    double zoom = 5;
};

struct LabelDesignerActions {
    // Adds an element of the type ("static_image" asks for a picture first); true when added.
    std::function<bool(const std::string& type)> add;
    std::function<void(int index)> select;
    std::function<void(bool)> setGrid;
    std::function<void(bool)> setRulers;
    std::function<void(bool)> setSafeArea;
    std::function<void(double)> setSnap;
    std::function<void(double)> setZoom;
    // Millimetres by which to move or resize element `index` (the arrow keys).
    std::function<void(int index, double dx, double dy)> move;
    std::function<void(int index, double dw, double dh)> resize;
    // A pointer drag: the element's place or size from its geometry at the start of the drag plus
    // the whole movement so far ({x, y} or {w, h}), snapped and clamped by the editor.
    std::function<void(int index, const print_labels::Json& geometry)> drag;
    std::function<void()> removeSelected;
    std::function<void()> duplicateSelected;
    std::function<void(const std::string& direction)> restackSelected;
    std::function<void(int index)> remove;
    std::function<void(int index)> duplicate;
    std::function<void(int index, const std::string& direction)> restack;
    std::function<void(int index, const print_labels::Json& changes)> patch;
    std::function<void(int index)> replaceImage;
};

}  // namespace shelvora
