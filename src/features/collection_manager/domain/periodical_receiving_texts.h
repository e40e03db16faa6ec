#pragma once

#include "core/localization/plural_forms.h"

#include <string_view>

// The texts of receiving issues, archiving them, the batch bar and its dialogs, and the title
// actions of the periodicals page: one constant table per language. Places such as "{count}" are
// filled with fillCollectionsText.
namespace shelvora {

class AppLocalizations;

struct PeriodicalReceivingTexts {
    std::string_view recordArrival;
    std::string_view receiveIssue;
    std::string_view noArrival;
    std::string_view view360;
    std::string_view copyInformation;
    std::string_view viewIssueHistory;
    std::string_view editCatalog;
    std::string_view actions;
    std::string_view library;
    std::string_view latestIssueDate;
    std::string_view shelfLocation;
    std::string_view publicationDate;
    std::string_view copyCount;
    std::string_view increaseCopyCount;
    std::string_view volumeNumber;
    std::string_view issueNumber;
    std::string_view lendingRestriction;
    std::string_view noRestriction;
    std::string_view referenceOnly;
    std::string_view restricted;
    std::string_view specialApproval;
    std::string_view acquisitionSource;
    std::string_view vendor;
    std::string_view pricePerCopy;
    std::string_view remarks;
    std::string_view accessionNumber;
    std::string_view barcodeQr;
    std::string_view rfidUid;
    std::string_view manualNumberingNotice;
    std::string_view unnumberedTitle;
    PluralForms unnumberedQuestion;  // {count}
    std::string_view saveUnnumbered;
    std::string_view cancel;
    std::string_view close;
    std::string_view noTitles;
    std::string_view suggestionsFailed;
    std::string_view openReceivingFailed;
    std::string_view noArrivalFailed;
    std::string_view noArrivalRecorded;
    std::string_view itemAdded;
    std::string_view tooManyCopies;
    std::string_view archiveIssues;
    std::string_view currentShelfLocation;
    std::string_view archive;
    std::string_view archivedCopies;
    std::string_view archiveFailed;
    std::string_view selectedCount;
    std::string_view selectAll;
    std::string_view selecting;
    std::string_view createLabelList;
    std::string_view transferCopies;
    std::string_view batchUpdate;
    std::string_view archivedIssues;
    std::string_view exportAction;
    std::string_view deleteSelected;
    std::string_view selectPage;
    std::string_view clear;
    std::string_view status;
    std::string_view doNotChange;
    std::string_view available;
    std::string_view lost;
    std::string_view damaged;
    std::string_view archived;
    std::string_view update;
    std::string_view targetLibrary;
    std::string_view transfer;
    std::string_view deleteTitle;
    std::string_view deleteAction;
    std::string_view deleting;
    std::string_view deletedOne;
    std::string_view deletedMany;
    std::string_view deletedSummary;
    std::string_view unavailableNote;
    std::string_view someNotDeleted;
    std::string_view actionFailed;
    std::string_view deleteFailed;
    std::string_view reloadAfterSaveFailed;
    PluralForms labelListPrepared;  // {count}
    std::string_view labelListFailed;
    std::string_view noCopiesForLabels;
    std::string_view addTitle;
    std::string_view importTitles;
    std::string_view marcImport;
    std::string_view exportPeriodicals;
    std::string_view exportedOne;
    std::string_view exportedMany;
    std::string_view exportFailed;
    std::string_view columnPeriodicals;
    std::string_view columnPublicationType;
    std::string_view columnCopies;
    std::string_view columnLibrary;
    std::string_view columnShelf;
    std::string_view columnStatus;
    std::string_view noImportPermission;
};

const PeriodicalReceivingTexts& periodicalReceivingTexts(const AppLocalizations& localizations);
const PeriodicalReceivingTexts& periodicalReceivingTextsEnglish();
const PeriodicalReceivingTexts& periodicalReceivingTextsBengali();
const PeriodicalReceivingTexts& periodicalReceivingTextsArabic();

}  // namespace shelvora
