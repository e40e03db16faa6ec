#include "core/localization/staff_import_texts.h"

namespace shelvora {

const StaffImportTexts& staffImportTextsEnglish() {
    static constexpr StaffImportTexts kTexts{
        .title = "Import Staff",
        .importGuide = "Import guide",
        .close = "Close",
        .guideTitle = "Prepare staff import safely",
        .guideLead = "Use clear English headers, validate the file, then review every row before importing.",
        .tipHeaders = "Keep the first row as headers. Column order does not matter.",
        .tipRecognized = "Only recognized headers are mapped automatically. Extra columns are ignored safely.",
        .tipDates = "Dates must match the selected organization date format exactly.",
        .tipPhotos = "Put optional profile photos in a ZIP and reference the exact image filename.",
        .tipPreview = "Use the preview screen to fix duplicate emails, phones, Staff IDs, roles, libraries, and required fields.",
        .supportedKeywords = "Supported keywords",
        .copy = "Copy",
        .keywordCopied = "Keyword copied",
        .hoverHint = "Hover over a keyword to see accepted alternative headers.",
        .dateGuidance = "Expected date format: %1. Example: %2",
        .downloadTemplate = "Download sample template",
        .spreadsheetTitle = "Staff Spreadsheet",
        .spreadsheetHint = "Choose CSV, XLSX, or ODS. Legacy XLS is safer after saving as XLSX.",
        .zipTitle = "Profile Image ZIP",
        .zipHint = "Optional ZIP with JPG, PNG, or WEBP images.",
        .importMode = "Import Mode",
        .modeCreate = "Create New Only",
        .modeUpdate = "Update Existing Only",
        .modeUpsert = "Create + Update",
        .validate = "Validate",
        .retryValidate = "Retry Validate",
        .infoBox = "%1 columns detected, %2 data rows ready to validate",
        .infoGuidance = "Template guidance rows marked Required or Optional are ignored automatically.",
        .validating = "Validating spreadsheet",
        .previewTitle = "%1 rows previewed, %2 rows need attention",
        .exportErrors = "Export errors",
        .columnRow = "Row",
        .columnPhoto = "Photo",
        .columnName = "Name",
        .columnEmail = "Email",
        .columnRole = "Role",
        .columnLibraries = "Libraries",
        .columnStatus = "Status",
        .errorsLabel = "Errors",
        .warningsLabel = "Warnings",
        .ok = "OK",
        .imported = "Imported",
        .notAvailable = "N/A",
        .importProgress = "Import progress",
        .progressCounts = "%1 saved, %2 failed, %3 remaining",
        .exportReport = "Export report",
        .cancel = "Cancel",
        .importValidRows = "Import Valid Rows",
        .chooseFirst = "Choose a staff spreadsheet first.",
        .unreadableZip = "Unable to read the image ZIP.",
        .complete = "Staff import is complete.",
        .rowNotImported = "This row could not be imported.",
        .templateDialogTitle = "Save staff import template",
        .errorsDialogTitle = "Save staff import error report",
        .reportDialogTitle = "Export report",
        .reportErrors = "Errors",
        .reportSuggestedFix = "Suggested Fix",
        .reportFixText = "Update the spreadsheet row and validate again.",
        .reportContactNumber = "Contact Number",
        .legacyExcel = "Legacy Excel (.xls) is not supported here. Please save the file as .xlsx, .ods, or UTF-8 CSV and try again.",
        .unreadableSpreadsheet = "Unable to read this spreadsheet.",
        .spreadsheetTooLarge = "The spreadsheet is too large to import. Split it into smaller files.",
        .duplicateHeaders = "Duplicate headers found. Please keep each header unique.",
        .nameRequired = "Staff name is required.",
        .emailInvalid = "Valid email is required.",
        .roleRequired = "Select a staff role.",
        .libraryRequired = "Select at least one library.",
        .unmatchedLibraryStart = "Unmatched library name: ",
        .unmatchedLibraryEnd = ". Use an existing library name or leave Libraries blank for Main Library.",
        .passwordRequired = "Temporary password is required.",
        .alreadyExists = "This staff account already exists.",
        .noMatchToUpdate = "No matching staff account was found to update.",
        .invalidDate = "Invalid date format. Expected: ",
        .duplicateEmail = "Duplicate email found in this import.",
        .duplicateStaffId = "Duplicate Staff ID found.",
        .phoneHasCode = "Phone number already includes the country code. Keep the country code in the selector and enter only the local number.",
        .duplicatePhone = "Duplicate phone number found in this import.",
        .photoMissing = "Image file was not found in the ZIP. You can still import this staff member without the image.",
    };
    return kTexts;
}

const StaffImportTexts& staffImportTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::Bengali: return staffImportTextsBengali();
        case AppLanguage::Arabic: return staffImportTextsArabic();
        default: return staffImportTextsEnglish();
    }
}

}  // namespace shelvora
