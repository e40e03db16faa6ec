#pragma once

#include "core/localization/plural_forms.h"

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// A text that changes with a count: English and Bengali use `one` and `other`; Arabic also its
// zero, two, few (3-10) and many (11-99) forms. Each holds "{count}" where the number goes.
struct MemberImportPluralText {
    std::string_view zero;
    std::string_view one;
    std::string_view two;
    std::string_view few;
    std::string_view many;
    std::string_view other;
};

// The texts of the member import dialog, its preview, the fix dialog and the cancel question.
// Placeholders in braces appear in the same order in every language.
struct MemberImportScreenTexts {
    // Header and upload panel
    std::string_view title;
    std::string_view subtitle;
    std::string_view importGuide;
    std::string_view downloadTemplate;
    std::string_view spreadsheetTile;
    std::string_view zipTile;
    std::string_view importMode;
    std::string_view modeCreate;
    std::string_view modeUpdate;
    std::string_view modeUpsert;
    std::string_view close;

    // Footer and progress panel
    std::string_view cancelImport;
    std::string_view closeDialog;
    std::string_view cancel;
    std::string_view working;
    std::string_view complete;
    std::string_view importValidRows;
    std::string_view importShort;
    std::string_view importProgress;
    std::string_view overallPercent;  // {percent}
    std::string_view completedSuccessfully;
    std::string_view savingImages;
    std::string_view countsRemaining;  // {success} {failed} {remaining}
    std::string_view countsWaiting;    // {uploaded} {success} {failed} {remaining}
    std::string_view saveReport;
    std::string_view saving;

    // Notices of a run
    std::string_view noReadyRows;
    std::string_view importCancelled;  // {success} {failed} {remaining}
    std::string_view imageFailures;    // {count}
    std::string_view importFailed;
    std::string_view cancelling;
    std::string_view libraryUnavailable;

    // Cancel question
    std::string_view cancelTitle;
    std::string_view cancelNotice;
    std::string_view cancelChallenge;  // {challenge}
    std::string_view keepImporting;

    // Preview card
    std::string_view columnsDetected;  // {columns} {rows}
    std::string_view selectSpreadsheet;
    std::string_view searchPreview;
    std::string_view rowsFilter;
    std::string_view filterAll;
    std::string_view filterErrors;
    std::string_view filterWarnings;
    std::string_view filterReady;
    std::string_view filterSkipped;
    std::string_view retryValidation;
    std::string_view validate;
    std::string_view exportErrors;
    std::string_view readingSpreadsheet;
    std::string_view checkingRows;
    std::string_view validatingRows;
    std::string_view largeSpreadsheets;
    std::string_view columnRow;
    std::string_view columnStatus;
    std::string_view columnPhoto;
    std::string_view columnMemberId;
    std::string_view columnName;
    std::string_view columnEmail;
    std::string_view columnType;
    std::string_view columnPlan;
    std::string_view columnLibraries;
    std::string_view noMatchingRows;
    std::string_view skipped;
    PluralForms errorsPill;    // {count}
    PluralForms warningsPill;  // {count}
    std::string_view previous;
    std::string_view next;

    // Fix dialog
    std::string_view fixRow;  // {row}
    MemberImportPluralText issuesFound;
    std::string_view rowSkipped;
    std::string_view applyingFix;
    std::string_view rowFixed;
    std::string_view previousIssueRow;
    std::string_view nextIssueRow;
    std::string_view skipRow;
    std::string_view unskipRow;
    std::string_view spreadsheetValue;  // followed by the value
    std::string_view fixingSimilar;
    std::string_view fixedSimilar;  // {done} {total}
    std::string_view memberType;
    std::string_view membershipPlan;
    std::string_view saveLibraries;
    std::string_view option;
    std::string_view saveOptions;
    std::string_view chooseImage;
    std::string_view ignoreImage;
    std::string_view correctDate;
    std::string_view correctValue;
    std::string_view stripCode;
    std::string_view save;
    std::string_view skipData;
    std::string_view skipColumn;
    std::string_view saveFix;
    std::string_view fixSimilar;

    // Documents
    std::string_view saveTemplateTitle;
    std::string_view saveErrorsTitle;
    std::string_view saveReportTitle;
    std::string_view errorReason;
};

const MemberImportScreenTexts& memberImportScreenTextsEnglish();
const MemberImportScreenTexts& memberImportScreenTextsBengali();
const MemberImportScreenTexts& memberImportScreenTextsArabic();
const MemberImportScreenTexts& memberImportScreenTexts(AppLanguage language);

// The form of the text for the count in the language, with the count written in.
std::string memberImportPlural(AppLanguage language, const MemberImportPluralText& text, long long count);

}  // namespace shelvora
