#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the Library Cards page's Card Templates, Page Layout and Printer Settings tabs:
// template management and files, the print setup manager and its two editors. One constant table
// per language.
struct LibraryCardSetupTexts {
    std::string_view cardTemplates;
    std::string_view importTemplate;
    std::string_view addNewTemplate;
    std::string_view columnTemplateName;
    std::string_view columnType;
    std::string_view columnActions;
    std::string_view predefined;
    std::string_view userDefined;
    std::string_view isDefault;
    std::string_view setDefault;
    std::string_view copyAndModify;
    std::string_view edit;
    std::string_view exportTemplate;
    std::string_view deleteAction;
    std::string_view blankTemplate;
    std::string_view templateSaved;
    std::string_view templateSaveFailed;
    std::string_view templateDeleted;
    std::string_view templateDeleteFailed;
    std::string_view templateExported;
    std::string_view templateExportFailed;
    std::string_view templateImported;
    std::string_view templateImportInvalid;
    std::string_view templateImportFailed;
    std::string_view pageLayout;
    std::string_view printerSettings;
    std::string_view printerProfile;
    std::string_view moreDetails;
    std::string_view importPageLayout;
    std::string_view importPrinterProfile;
    std::string_view createPageLayout;
    std::string_view createPrinterProfile;
    std::string_view exportPageLayout;
    std::string_view exportPrinterProfile;
    std::string_view editPageLayout;
    std::string_view copyPageLayout;
    std::string_view editPrinterProfile;
    std::string_view copyPrinterProfile;
    std::string_view pageLayoutSaved;
    std::string_view printerProfileSaved;
    std::string_view defaultSetupSaveFailed;
    std::string_view pageLayoutExported;
    std::string_view printerProfileExported;
    std::string_view pageLayoutExportFailed;
    std::string_view printerProfileExportFailed;
    std::string_view pageLayoutImported;
    std::string_view printerProfileImported;
    std::string_view pageLayoutImportFailed;
    std::string_view printerProfileImportFailed;
    std::string_view save;
    std::string_view cancel;
    std::string_view close;
    std::string_view pageLayoutName;
    std::string_view layout;
    std::string_view mediaType;
    std::string_view sheet;
    std::string_view roll;
    std::string_view pageSize;
    std::string_view unit;
    std::string_view orientation;
    std::string_view portrait;
    std::string_view landscape;
    std::string_view startPosition;
    std::string_view topLeft;
    std::string_view topRight;
    std::string_view bottomLeft;
    std::string_view bottomRight;
    std::string_view mediaWidth;
    std::string_view mediaHeight;
    std::string_view columnsPerRow;
    std::string_view rowsPerPage;
    std::string_view horizontalGap;
    std::string_view verticalGap;
    std::string_view leftMargin;
    std::string_view topMargin;
    std::string_view rightMargin;
    std::string_view bottomMargin;
    std::string_view profileName;
    std::string_view duplexMode;
    std::string_view singleSided;
    std::string_view doubleSided;
    std::string_view flipDirection;
    std::string_view horizontalFlip;
    std::string_view verticalFlip;
    std::string_view mediaDetection;
    std::string_view continuous;
    std::string_view gapSensor;
    std::string_view blackMarkSensor;
    std::string_view manualSettings;
    std::string_view calibrationWizard;
    std::string_view horizontalOffset;
    std::string_view verticalOffset;
    std::string_view backRotation;
    std::string_view printerRotation;
    std::string_view scaleX;
    std::string_view scaleY;
    std::string_view printDensity;
    std::string_view expectedRuler;
    std::string_view measuredHorizontalRuler;
    std::string_view measuredVerticalRuler;
    std::string_view cuttingGuides;
    std::string_view mirrorPrint;
    std::string_view selectPrinter;
};

const LibraryCardSetupTexts& libraryCardSetupTextsEnglish();
const LibraryCardSetupTexts& libraryCardSetupTextsBengali();
const LibraryCardSetupTexts& libraryCardSetupTextsArabic();
// English for English, Bengali for Bengali, Arabic for any other language.
const LibraryCardSetupTexts& libraryCardSetupTexts(AppLanguage language);

}  // namespace shelvora
