#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// The texts of the MARC import dialog: one constant table per language, reached through
// marcImportTexts() of the current catalogue, and the labels of staged-row statuses, issue codes
// and phases chosen from them.
namespace shelvora {

class AppLocalizations;

struct MarcImportTexts {
    std::string_view title;
    std::string_view close;
    std::string_view intro;
    std::string_view catalogOnlyNotice;
    std::string_view materialType;
    std::string_view library;
    std::string_view marcFile;
    std::string_view noFileChosen;
    std::string_view preparePreview;
    std::string_view stopping;
    std::string_view records;     // "Records: "
    std::string_view imported;    // "Imported: "
    std::string_view duplicates;  // "Duplicates: "
    std::string_view failed;      // "Failed: "
    std::string_view processed;   // "Processed {processed} of {total}"
    std::string_view refreshPreview;
    std::string_view noRecords;
    std::string_view previousPage;
    std::string_view nextPage;
    std::string_view pageOf;  // "Page {page} of {pages}"
    std::string_view reviewConfirmation;
    std::string_view untitledRecord;
    std::string_view marcDetails;
    std::string_view downloadReport;
    std::string_view stopImport;
    std::string_view resumeImport;
    std::string_view importRecords;
    std::string_view reportExported;
    // Failure texts.
    std::string_view prepareFailed;
    std::string_view importInterrupted;
    std::string_view previewFailed;
    std::string_view detailsFailed;
    std::string_view reportFailed;
    // Phase lines.
    std::string_view phasePreparing;
    std::string_view phaseImporting;
    std::string_view phaseCompleted;
    std::string_view phaseCancelled;
    std::string_view phaseFailed;
    std::string_view phaseDetails;
    std::string_view phaseDownloading;
    // Staged-row statuses.
    std::string_view statusProcessing;
    std::string_view statusCompleted;
    std::string_view statusCancelled;
    std::string_view statusImported;
    std::string_view statusFailed;
    std::string_view statusDuplicate;
    std::string_view statusPartialDuplicate;
    std::string_view statusValidated;
    std::string_view statusSkipped;
    std::string_view statusReady;
    std::string_view statusQueued;  // a record not yet reached by a running import
    // Issues.
    std::string_view issueLinkPreserved;
    std::string_view issueInvalidIsbn;
    std::string_view issueAdditionalIdentifiers;
    std::string_view issuePublicationDate;
    std::string_view issueFieldTooLong;
    std::string_view issueTitleMissing;
    std::string_view issueDeletedRecord;
    std::string_view issueUnsupportedType;
    std::string_view issueRecordTooLarge;
    std::string_view issueRecordCutOff;  // "{byte}": where the file ends
    std::string_view issueLocalFieldsKept;
    std::string_view issueLocalFieldDropped;
    std::string_view issueXmlEntities;
    std::string_view issueEncoding;
    std::string_view issueStructure;
    std::string_view issueOther;
    // The permission refusal the collections page shows.
    std::string_view permissionDenied;
};

const MarcImportTexts& marcImportTexts(const AppLocalizations& localizations);
const MarcImportTexts& marcImportTextsEnglish();
const MarcImportTexts& marcImportTextsBengali();
const MarcImportTexts& marcImportTextsArabic();

// The label of a staged row's status ("Ready for import" for any status it does not name).
std::string_view marcStatusText(const AppLocalizations& localizations, std::string_view status);
// A record card's status: while an import runs, a record it has not reached yet is waiting, not ready.
std::string_view marcRecordStatusText(const AppLocalizations& localizations, std::string_view status, bool running);
// The text of an issue: a code, or a map whose "code" is used; a plain failure message is read
// by the same rules, so one that names no code gets the general advice.
std::string_view marcIssueText(const AppLocalizations& localizations, const nlohmann::ordered_json& issue);
// marcIssueText with its figures filled in (where a cut-off file ends).
std::string marcIssueMessage(const AppLocalizations& localizations, const nlohmann::ordered_json& issue);
// The phase line of a dialog status; empty for a status without one.
std::string_view marcPhaseText(const AppLocalizations& localizations, std::string_view status);

}  // namespace shelvora
