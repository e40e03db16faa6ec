#pragma once

#include <string>
#include <string_view>

// The texts of the "Copy Information" dialog and of the copy deletion confirmation: one constant
// table per language, reached through copiesDialogTexts() of the current catalogue. "%1" and "%2"
// stand for the values filled in by fillCopiesText.
namespace shelvora {

class AppLocalizations;

struct CopiesDialogTexts {
    std::string_view copyInformation;
    std::string_view untitledItem;
    std::string_view authorUnavailable;
    std::string_view search;
    std::string_view status;
    std::string_view allStatuses;
    std::string_view notSet;
    std::string_view library;
    std::string_view copyNumber;
    std::string_view addCopies;
    std::string_view editCopy;
    std::string_view save;
    std::string_view cancel;
    std::string_view close;
    std::string_view loading;
    std::string_view saved;
    std::string_view enterBeforeSaving;   // %1: "Copy <n>: <label>"
    std::string_view duplicateIdentifier; // %1: label, %2: value
    std::string_view accessionLabel;
    std::string_view barcodeLabel;
    std::string_view rfidLabel;
    std::string_view checkHighlighted;
    std::string_view accessionInUse;
    std::string_view cannotDelete;
    std::string_view deleteSelected;      // %1: count
    std::string_view copiesDeleted;       // %1: count
    std::string_view deleteQuestion;      // %1: count
    std::string_view onlyUnused;
    std::string_view deletionReason;
    std::string_view typeCode;            // %1: code
    std::string_view deleteCopies;
    std::string_view deleting;
    std::string_view pendingEditsSaved;
};

const CopiesDialogTexts& copiesDialogTextsEnglish();
const CopiesDialogTexts& copiesDialogTextsBengali();
const CopiesDialogTexts& copiesDialogTextsArabic();
const CopiesDialogTexts& copiesDialogTexts(const AppLocalizations& localizations);

// The text with "%1" replaced by `first` and "%2" by `second`.
std::string fillCopiesText(std::string_view text, std::string_view first, std::string_view second = {});

}  // namespace shelvora
