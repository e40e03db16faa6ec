#pragma once

#include "core/localization/plural_forms.h"

#include <string_view>

// The texts of the collection import dialog, its issue fix dialog, its progress panel and its
// run, one constant table per language. Named places such as "{count}" are filled by
// fillCollectionsText. Texts the screens show the same in every language are not here.
namespace shelvora {

class AppLocalizations;

struct CollectionImportScreenTexts {
    // Page.
    std::string_view importAction;
    // Header and upload panel.
    std::string_view title;
    std::string_view subtitle;
    std::string_view importGuide;
    std::string_view downloadTemplate;
    std::string_view close;
    std::string_view materialType;
    std::string_view spreadsheetTile;
    std::string_view coverTile;
    std::string_view digitalTile;
    // Preview.
    std::string_view rowsChecked;
    std::string_view ready;
    std::string_view needAttention;
    std::string_view searchPreview;
    std::string_view rowsFilter;
    std::string_view allRows;
    std::string_view errorsFilter;
    std::string_view warningsFilter;
    std::string_view validate;
    std::string_view retryValidation;
    std::string_view exportIssues;
    std::string_view importPlan;
    std::string_view planSubtitle;  // {catalogueRows}, {requestedCopies}
    std::string_view modeAuto;
    std::string_view modeMaster;
    std::string_view modeManual;
    std::string_view totalsNote;
    std::string_view mappingsHeading;
    std::string_view noFileHint;
    std::string_view validateHint;
    std::string_view columnRow;
    std::string_view columnStatus;
    std::string_view columnTitle;
    std::string_view columnLibrary;
    std::string_view columnCover;
    std::string_view columnDigitalFile;
    std::string_view noRowsMatch;
    PluralForms statusErrors;    // {count}
    PluralForms statusWarnings;  // {count}
    std::string_view previous;
    std::string_view next;
    // Footer.
    std::string_view retryValidateBeforeImport;
    std::string_view cancel;
    std::string_view working;
    std::string_view complete;
    std::string_view importValidRows;
    // Files.
    std::string_view selectTypeBeforeFile;
    std::string_view selectTypeBeforeZip;
    std::string_view selectTypeBeforeTemplate;
    std::string_view digitalZipUnavailable;
    std::string_view unableToReadFile;
    std::string_view unableToReadDigitalZip;
    std::string_view unableToReadCoverZip;
    std::string_view readingNamedFile;  // {name}
    std::string_view readingImportFile;
    std::string_view fileSelectedNoRows;
    std::string_view rowsDetected;  // {count}
    std::string_view digitalSkipped;
    std::string_view coverSkipped;
    std::string_view inspectingDigital;
    std::string_view inspectingCover;
    std::string_view inspectingZip;
    std::string_view digitalFound;  // {count}, {name}
    std::string_view coverFound;    // {count}, {name}
    std::string_view unableToInspectZip;  // {error}
    std::string_view saveTemplateTitle;
    std::string_view saveIssuesTitle;
    std::string_view unableToOpenGuide;
    // Run.
    std::string_view startingImport;
    std::string_view importCompleted;
    std::string_view unableToImport;  // {error}
    std::string_view cannotContinue;
    std::string_view stoppedBeforeAll;
    std::string_view uploadGap;
    std::string_view uploadConflict;
    std::string_view unexpectedError;
    PluralForms failureSummary;  // {count}, {detail}
    std::string_view firstFailure;    // {row}, {detail}
    std::string_view invalidImportField;  // {label}
    std::string_view oneImported;
    std::string_view manyImported;  // {count}
    std::string_view oneDuplicate;
    std::string_view manyDuplicates;  // {count}
    std::string_view noneImported;
    // Progress panel.
    std::string_view metricQueued;
    std::string_view metricProcessed;
    std::string_view metricImported;
    std::string_view metricFailed;
    std::string_view metricDuplicates;
    std::string_view metricTimeTaken;
    std::string_view metricLastSpeed;
    // Issue fix dialog.
    std::string_view fixRow;      // {row}
    PluralForms issuesFound;  // {count}
    std::string_view titleLabel;
    std::string_view libraryLabel;
    std::string_view applyingFix;
    std::string_view fixingSimilar;  // {processed}, {total}
    std::string_view rowFixed;
    std::string_view previousIssueRow;
    std::string_view nextIssueRow;
    std::string_view spreadsheetValue;
    std::string_view saveLibraries;
    std::string_view coverFileName;
    std::string_view digitalFileName;
    std::string_view correctValue;
    std::string_view saveFix;
    std::string_view fixSimilar;
    std::string_view ignoreWarning;
    std::string_view ignoreAllImageWarnings;
    std::string_view skipData;
    std::string_view skipColumn;
    std::string_view fixApplied;
};

const CollectionImportScreenTexts& collectionImportScreenTexts(const AppLocalizations& localizations);
const CollectionImportScreenTexts& collectionImportScreenTextsEnglish();
const CollectionImportScreenTexts& collectionImportScreenTextsBengali();
const CollectionImportScreenTexts& collectionImportScreenTextsArabic();

}  // namespace shelvora
