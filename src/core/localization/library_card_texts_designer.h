#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the library card template designer, one constant table per language.
struct LibraryCardDesignerTexts {
    std::string_view settingsTab, designTab, save, close;
    // Settings
    std::string_view basic, templateName, optionalDescription, shape, square, rounded, cornerRadius;
    std::string_view cardSize, presetSize, unit, width, height, layout, frontOnly, frontAndBack;
    std::string_view printSafety, safeMargin;
    std::string_view presetCr80, presetSchoolLandscape, presetPortrait, presetCustom;
    // Workspace
    std::string_view tools, inspector, cardDesigner, front, back, zoomOut, zoomIn;
    std::string_view grid, rulers, safety, snapGrid, snapOff;
    std::string_view staticText;
    std::string_view imageTooLarge;
    std::string_view chooseImage;
    // Inspector
    std::string_view elements, properties, cardCanvas, cardBackground, layer, backgroundColor;
    std::string_view selectedObject, units, selectedItem, x, y, rotation, value, dataSource;
    std::string_view showBarcodeValue, changeImage, fontFamily, fontSize, fontStyle, textAlignment;
    std::string_view padding, multiline, color, fillColor, borderWidth, borderColor, opacity, layers;
    std::string_view duplicate, toFront, forward, backward, toBack, deleteElement;
    std::string_view styleNormal, styleBold, styleItalic, alignLeft, alignCenter, alignRight, alignJustify;
    std::string_view red, green, blue, ok, cancel;
};

const LibraryCardDesignerTexts& libraryCardDesignerTextsEnglish();
const LibraryCardDesignerTexts& libraryCardDesignerTextsBengali();
const LibraryCardDesignerTexts& libraryCardDesignerTextsArabic();
// English for English, Bengali for Bengali, Arabic for any other language.
const LibraryCardDesignerTexts& libraryCardDesignerTexts(AppLanguage language);

}  // namespace shelvora
