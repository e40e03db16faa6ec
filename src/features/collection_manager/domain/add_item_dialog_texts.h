#pragma once

#include <string_view>

// The texts of the add-item dialog, one constant table per language, reached through
// addItemDialogTexts() of the current catalogue.
namespace shelvora {

class AppLocalizations;

struct AddItemDialogTexts {
    std::string_view addItem;
    std::string_view selectMaterialType;
    std::string_view close;
    std::string_view cancel;
    std::string_view saveItem;
    std::string_view saving;  // "Save..."
    std::string_view uploadingDigitalFile;
    std::string_view library;
    std::string_view copyCount;
    std::string_view itemAdded;
    std::string_view enterBeforeSaving;  // "%1": the field's label
    std::string_view selectLibrary;
    std::string_view completeFields;
    std::string_view loading;
    std::string_view previewFailed;
    std::string_view retryPreview;
    std::string_view itemExists;
    std::string_view viewExisting;
    std::string_view addCopies;
    std::string_view accessionInUse;
    std::string_view saveFailedUnexpectedly;
    std::string_view saveFailedDiskFull;  // the disk holding the database is full
    // Field feedback of a refused save.
    std::string_view fixFields;  // followed by the lines
    std::string_view copyNumber;
    std::string_view checkCopyFields;
    std::string_view digitalStorage;
};

const AddItemDialogTexts& addItemDialogTextsEnglish();
const AddItemDialogTexts& addItemDialogTexts(const AppLocalizations& localizations);

}  // namespace shelvora
