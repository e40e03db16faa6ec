#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the staff import dialog, its reports and its row checks: one constant table per
// language. "%1", "%2" and "%3" stand for numbers or texts put in.
struct StaffImportTexts {
    std::string_view title;
    std::string_view importGuide;
    std::string_view close;
    std::string_view guideTitle;
    std::string_view guideLead;
    std::string_view tipHeaders;
    std::string_view tipRecognized;
    std::string_view tipDates;
    std::string_view tipPhotos;
    std::string_view tipPreview;
    std::string_view supportedKeywords;
    std::string_view copy;
    std::string_view keywordCopied;
    std::string_view hoverHint;
    std::string_view dateGuidance;
    std::string_view downloadTemplate;
    std::string_view spreadsheetTitle;
    std::string_view spreadsheetHint;
    std::string_view zipTitle;
    std::string_view zipHint;
    std::string_view importMode;
    std::string_view modeCreate;
    std::string_view modeUpdate;
    std::string_view modeUpsert;
    std::string_view validate;
    std::string_view retryValidate;
    std::string_view infoBox;
    std::string_view infoGuidance;
    std::string_view validating;
    std::string_view previewTitle;
    std::string_view exportErrors;
    std::string_view columnRow;
    std::string_view columnPhoto;
    std::string_view columnName;
    std::string_view columnEmail;
    std::string_view columnRole;
    std::string_view columnLibraries;
    std::string_view columnStatus;
    std::string_view errorsLabel;
    std::string_view warningsLabel;
    std::string_view ok;
    std::string_view imported;
    std::string_view notAvailable;
    std::string_view importProgress;
    std::string_view progressCounts;
    std::string_view exportReport;
    std::string_view cancel;
    std::string_view importValidRows;
    std::string_view chooseFirst;
    std::string_view unreadableZip;
    std::string_view complete;
    std::string_view rowNotImported;
    std::string_view templateDialogTitle;
    std::string_view errorsDialogTitle;
    std::string_view reportDialogTitle;
    std::string_view reportErrors;
    std::string_view reportSuggestedFix;
    std::string_view reportFixText;
    std::string_view reportContactNumber;
    std::string_view legacyExcel;
    std::string_view unreadableSpreadsheet;
    std::string_view spreadsheetTooLarge;
    std::string_view duplicateHeaders;
    std::string_view nameRequired;
    std::string_view emailInvalid;
    std::string_view roleRequired;
    std::string_view libraryRequired;
    std::string_view unmatchedLibraryStart;
    std::string_view unmatchedLibraryEnd;
    std::string_view passwordRequired;
    std::string_view alreadyExists;
    std::string_view noMatchToUpdate;
    std::string_view invalidDate;
    std::string_view duplicateEmail;
    std::string_view duplicateStaffId;
    std::string_view phoneHasCode;
    std::string_view duplicatePhone;
    std::string_view photoMissing;
};

const StaffImportTexts& staffImportTextsEnglish();
const StaffImportTexts& staffImportTextsBengali();
const StaffImportTexts& staffImportTextsArabic();
const StaffImportTexts& staffImportTexts(AppLanguage language);

}  // namespace shelvora
