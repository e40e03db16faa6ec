#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/staff_account.h"
#include "core/services/country_service.h"
#include "core/utils/spreadsheet_writers.h"
#include "features/staff_accounts/domain/staff_import_validation.h"

// Saving validated staff rows one at a time and the CSV files around the import.
namespace shelvora::staff_import {

// One validated row handed to the page's save operation.
struct StaffImportPayload {
    std::optional<StaffAccount> existingAccount;  // none: create
    std::string employeeId;
    std::string name;
    std::string email;
    Country country;
    std::string phone;
    std::string designation;
    std::string dateOfJoining;
    std::string staffRoleId;
    std::string status;
    std::vector<std::string> libraryIds;
    std::string password;
    std::optional<std::string> photoBytes;
};

// The page's answer for one row: the saved account, or the failure's text.
struct StaffImportRowResult {
    std::optional<StaffAccount> account;
    std::optional<std::string> error;
};

// Saves one row; called off the UI thread, one row after another. Reports every failure in its
// result.
using StaffRowImporter = std::function<StaffImportRowResult(const StaffImportPayload&)>;

struct ImportProgress {
    int total = 0;
    int processed = 0;
    int saved = 0;
    int failed = 0;

    bool finished() const { return total > 0 && processed >= total; }
    int percent() const;
};

StaffImportPayload payloadOf(const PreviewRow& row);

inline constexpr std::string_view kRowNotImported = "This row could not be imported.";

// Applies one answer to its row and the progress: the row turns "Imported" or gets the failure
// (`notImported` when the answer carries no text) as its only error.
ImportProgress applyRowResult(PreviewRow& row, const StaffImportRowResult& result, ImportProgress progress,
                              const std::string& importedText, const std::string& notImported);

// Every cell quoted, rows joined with CR LF, no line end after the last row, UTF-8 without a
// byte-order mark. `guardFormulas` writes a leading "'" before a cell that a spreadsheet program
// would run as a formula.
std::string toCsv(const SpreadsheetTable& rows, bool guardFormulas);

// 25 December 2025 in the pattern: the example of the date guidance and the template.
std::string formatExample(std::string_view dateFormat);

// The sample template: header, guidance and example rows; the same in every language.
SpreadsheetTable templateTable(const ImportInputs& inputs);

struct ErrorReportTexts {
    std::string row, name, email, errors, suggestedFix, fixText;
};
SpreadsheetTable errorReportTable(const std::vector<PreviewRow>& rows, const ErrorReportTexts& texts);

struct ImportReportTexts {
    std::string row, name, email, contactNumber, role, libraries, errors, imported, notImported;
};
SpreadsheetTable importReportTable(const std::vector<PreviewRow>& rows, const ImportReportTexts& texts);

inline constexpr std::string_view kTemplateFileName = "staff-import-template.csv";
inline constexpr std::string_view kErrorReportFileName = "staff-import-errors.csv";
// "staff-import-report-2026-01-31.csv" for `today` "2026-01-31".
std::string importReportFileName(std::string_view today);

}  // namespace shelvora::staff_import
