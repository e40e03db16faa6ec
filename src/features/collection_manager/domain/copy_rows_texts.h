#pragma once

#include <string_view>

// The texts of the copy rows, the copy cell editor and the numbering dialogs: one constant table
// per language, reached through copyRowsTexts() of the current catalogue.
namespace shelvora {

class AppLocalizations;

struct CopyRowsTexts {
    std::string_view copyInformation;
    std::string_view digitalAccess;
    std::string_view sharedDetails;
    std::string_view sharedHint;
    std::string_view applyToAll;
    std::string_view yes;
    std::string_view cancel;
    std::string_view save;
    std::string_view saving;
    std::string_view close;
    std::string_view copyCount;
    std::string_view copyNumberColumn;
    std::string_view library;
    std::string_view shelfLocationImage;
    std::string_view actions;
    std::string_view duplicateRow;
    std::string_view clearRow;
    std::string_view deleteRow;
    std::string_view noImage;
    std::string_view viewImage;
    std::string_view imageUnavailable;
    std::string_view autoBadge;
    std::string_view autoGenerate;
    std::string_view manual;
    std::string_view accessionSettings;
    std::string_view barcodeSettings;
    std::string_view locationsUnavailable;
    std::string_view startingNumber;
    std::string_view totalDigits;
    std::string_view prefix;
    std::string_view postfix;
    std::string_view useCategoryCode;
    std::string_view categoryCodeCharacters;
    std::string_view separator;
    std::string_view preview;
    std::string_view saveFailed;
    std::string_view generateBarcode;
    std::string_view useAccessionAsBarcode;
    std::string_view sameAsAccession;
    std::string_view previewFailed;
    std::string_view retryPreview;
    std::string_view loading;
    std::string_view chooseFileFailed;
};

const CopyRowsTexts& copyRowsTextsEnglish();
const CopyRowsTexts& copyRowsTextsBengali();
const CopyRowsTexts& copyRowsTextsArabic();
const CopyRowsTexts& copyRowsTexts(const AppLocalizations& localizations);

}  // namespace shelvora
