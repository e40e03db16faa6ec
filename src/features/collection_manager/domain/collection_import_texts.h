#pragma once

#include <string_view>

#include "core/localization/plural_forms.h"

// The texts of the collection import's row checks: one constant table per language, reached
// through collectionImportTexts() of the current catalogue. Named places such as "{value}" are
// filled by fillCollectionsText.
namespace shelvora {

class AppLocalizations;

struct CollectionImportTexts {
    std::string_view selectMaterialType;
    std::string_view chooseFile;
    std::string_view unableToValidate;  // {error}
    std::string_view validatingRows;
    PluralForms rowsChecked;  // {count} rows, {valid}
    std::string_view invalidMaterialType;  // {value}
    std::string_view ambiguousColumns;     // {label}, {value}
    std::string_view requiredField;        // {label}
    std::string_view missingTitleOrIsbn;
    std::string_view invalidIsbn;
    std::string_view libraryUnmatched;
    std::string_view emptyAccessionEntry;
    std::string_view malformedAccession;       // {value}
    std::string_view duplicateAccessionInRow;  // {value}
    std::string_view invalidCopyCount;
    std::string_view copyCountTooLarge;
    std::string_view manualAccessionRequired;
    std::string_view manualAccessionColumnRequired;
    std::string_view copyCountAccessionMismatch;  // {count}, {accessionCount}
    std::string_view payloadUnmapped;
    std::string_view coverZipMissing;
    std::string_view coverFileMissing;  // {value}
    std::string_view digitalIgnored;
    std::string_view digitalZipMissing;
    std::string_view digitalFileMissing;  // {value}
    std::string_view requestedCopiesTooLarge;
    std::string_view libraryRequired;
    std::string_view fileAccessionConflict;  // {value}, {rows}
    std::string_view accessionNumberLabel;
    std::string_view copyCountLabel;
    std::string_view shelfLocationLabel;
};

const CollectionImportTexts& collectionImportTexts(const AppLocalizations& localizations);
const CollectionImportTexts& collectionImportTextsEnglish();
const CollectionImportTexts& collectionImportTextsBengali();
const CollectionImportTexts& collectionImportTextsArabic();

}  // namespace shelvora
