#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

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
    std::string_view copyValue;           // the clipboard button's tooltip, before ": <field>"
    std::string_view copiedToClipboard;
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
    std::string_view accessionSettings;
    std::string_view scopeCurrent;
    std::string_view scopePast;
    std::string_view scopeArchived;
    std::string_view scopeAll;
    std::string_view view;
    std::string_view issueList;
    std::string_view copyRows;
    std::string_view sort;
    std::string_view newestIssue;
    std::string_view oldestIssue;
    std::string_view volumeIssue;
    std::string_view issue;
    std::string_view issueDate;
    std::string_view publicationDate;
    std::string_view volume;
    std::string_view issueNumber;
    std::string_view copies;
    std::string_view shelfLocation;
    std::string_view vendor;
    std::string_view price;
    std::string_view recordArrival;
    std::string_view archive;
    std::string_view restore;
    std::string_view addCopy;
    std::string_view editCopies;
    std::string_view noPastIssues;
    std::string_view noArchivedIssues;
    std::string_view noCurrentIssue;
    std::string_view noRecordsInSection;
    std::string_view archiveIssues;
    std::string_view restoreIssues;
    std::string_view remarks;
    std::string_view issuesArchived;
    std::string_view issuesRestored;
    std::string_view volumeShort;
    std::string_view numberShort;
    std::string_view onLoanToDue;  // %1: the borrower, %2: the due date
    std::string_view onLoanTo;     // %1: the borrower
    AppLanguage language;
};

const CopiesDialogTexts& copiesDialogTextsEnglish();
const CopiesDialogTexts& copiesDialogTextsBengali();
const CopiesDialogTexts& copiesDialogTextsArabic();
const CopiesDialogTexts& copiesDialogTexts(const AppLocalizations& localizations);

// The text with "%1" replaced by `first` and "%2" by `second`.
std::string fillCopiesText(std::string_view text, std::string_view first, std::string_view second = {});

}  // namespace shelvora
