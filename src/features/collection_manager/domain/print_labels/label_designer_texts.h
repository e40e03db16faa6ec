#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "core/domain/print_labels/label_value_readers.h"

// The texts of the label template editor and its designer in each language. Names of element
// types, bindings and label types come from LabelTemplateTexts.
namespace shelvora::print_labels {

struct LabelDesignerTexts {
    std::string_view dialogTitle;
    std::string_view settingsTab;
    std::string_view designTab;
    std::string_view save;
    std::string_view cancel;
    std::string_view imageTooLarge;
    std::string_view imageFiles;
    std::string_view basic;
    std::string_view templateName;
    std::string_view shape;
    std::string_view labelType;
    std::string_view labelSize;
    std::string_view widthMm;
    std::string_view heightMm;
    std::string_view layout;
    std::string_view frontOnly;
    std::string_view frontOnlyNote;
    std::string_view printSafety;
    std::string_view safeMargin;
    std::string_view showLabelBorder;
    std::string_view showCutGuides;
    std::string_view tools;
    std::string_view inspector;
    std::string_view logo;
    std::string_view printLabel;
    std::string_view grid;
    std::string_view rulers;
    std::string_view safeArea;
    std::string_view snap;
    std::string_view snapOff;
    std::string_view zoomOut;
    std::string_view zoomIn;
    std::string_view canvasName;
    std::string_view elements;
    std::string_view properties;
    std::string_view noElements;
    std::string_view noSelection;
    std::string_view layer;
    std::string_view selectedObject;
    std::string_view barcodeWarning;
    std::string_view qrWarning;
    std::string_view units;
    std::string_view selectedItem;
    std::string_view width;
    std::string_view height;
    std::string_view element;
    std::string_view binding;
    std::string_view fontSize;
    std::string_view fontStyle;
    std::string_view styleNormal;
    std::string_view styleBold;
    std::string_view styleItalic;
    std::string_view textAlignment;
    std::string_view alignLeft;
    std::string_view alignCenter;
    std::string_view alignRight;
    std::string_view color;
    std::string_view changeImage;
    std::string_view backgroundColor;
    std::string_view borderColor;
    std::string_view objectFit;
    std::string_view fitContain;
    std::string_view fitCover;
    std::string_view fitFill;
    std::string_view borderWidth;
    std::string_view opacity;
    std::string_view layers;
    std::string_view duplicateLayer;
    std::string_view toFront;
    std::string_view forward;
    std::string_view backward;
    std::string_view toBack;
    std::string_view deleteElement;
};

const LabelDesignerTexts& labelDesignerTexts(AppLanguage language);

// The element's scan-safety warnings in the language of `texts` (at most one).
std::vector<std::string> labelElementSafetyMessages(const LabelDesignerTexts& texts, const Json& element);

}  // namespace shelvora::print_labels
