#pragma once

#include <string_view>

// The texts of the periodical register page, its table, dialogs and export: one constant table
// per language, reached through periodicalRegisterTexts() of the current catalogue. Texts with
// values carry named places such as "{count}", filled by fillCollectionsText.
namespace shelvora {

class AppLocalizations;

struct PeriodicalRegisterTexts {
    // Page.
    std::string_view title;
    std::string_view refresh;
    std::string_view exportAction;
    std::string_view preparingExport;
    std::string_view refreshed;
    std::string_view loadFailed;
    std::string_view empty;
    std::string_view searchBy;
    std::string_view fieldAll;
    std::string_view fieldTitle;
    std::string_view fieldIssue;
    std::string_view fieldAccession;
    std::string_view fieldLibrary;
    std::string_view matchMode;
    std::string_view matchContains;
    std::string_view matchStarts;
    std::string_view matchExact;
    std::string_view searchHint;
    std::string_view search;
    std::string_view filters;
    std::string_view library;
    std::string_view clear;
    std::string_view done;
    std::string_view selectedCount;
    std::string_view exportCsv;
    std::string_view exportExcel;
    std::string_view exportPdf;
    std::string_view selectAll;
    // Table columns.
    std::string_view columnTitle;
    std::string_view columnIssue;
    std::string_view columnIssueDate;
    std::string_view columnPublicationDate;
    std::string_view columnReceivedDate;
    std::string_view columnCopies;
    std::string_view columnAccessions;
    std::string_view columnLibrary;
    std::string_view columnStatus;
    std::string_view columnActions;
    // Statuses and values.
    std::string_view statusReceived;
    std::string_view statusPending;
    std::string_view statusDelayed;
    std::string_view statusMissing;
    std::string_view statusArchived;
    std::string_view volumeNumber;
    std::string_view issue;
    std::string_view notAvailable;
    // Row actions.
    std::string_view viewDetails;
    std::string_view viewIssueHistory;
    std::string_view viewHistory;
    std::string_view copyAccession;
    std::string_view copyInformation;
    std::string_view editCopyDetails;
    std::string_view reportLost;
    std::string_view reportDamaged;
    std::string_view deleteEntry;
    // Views.
    std::string_view factTitle;
    std::string_view acquisitionSource;
    std::string_view vendor;
    std::string_view pricePerCopy;
    std::string_view timelineFailed;
    std::string_view noActivity;
    std::string_view accessionNumber;
    std::string_view noAccessionToCopy;
    std::string_view accessionCopied;
    std::string_view actionFailed;
    std::string_view auditHistory;
    std::string_view close;
    // Export.
    std::string_view exportTitle;
    std::string_view exportIssue;
    std::string_view exportReady;
    std::string_view exportFailed;
    // Edit, delete and condition report.
    std::string_view issueNumber;
    std::string_view issueDate;
    std::string_view publicationDate;
    std::string_view cancel;
    std::string_view update;
    std::string_view skipped;
    std::string_view copiesDeleted;
    std::string_view nothingDeleted;
    std::string_view typeToConfirm;
    std::string_view deleteAction;
    std::string_view deleting;
    std::string_view copiesUnavailable;
    std::string_view conditionLost;
    std::string_view conditionDamaged;
    std::string_view reportCondition;
    std::string_view reportConfirm;
    std::string_view reportSaved;
    std::string_view reportFailed;
};

const PeriodicalRegisterTexts& periodicalRegisterTexts(const AppLocalizations& localizations);
const PeriodicalRegisterTexts& periodicalRegisterTextsEnglish();
const PeriodicalRegisterTexts& periodicalRegisterTextsBengali();
const PeriodicalRegisterTexts& periodicalRegisterTextsArabic();

}  // namespace shelvora
