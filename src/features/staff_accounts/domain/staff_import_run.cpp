#include "features/staff_accounts/domain/staff_import_run.h"

#include <cmath>

#include "core/utils/text.h"

namespace shelvora::staff_import {
namespace {

std::string joinedMessages(const std::vector<std::string>& first, const std::vector<std::string>& second = {}) {
    std::vector<std::string> all = first;
    all.insert(all.end(), second.begin(), second.end());
    return join(all, " | ");
}

}  // namespace

int ImportProgress::percent() const {
    if (total <= 0) return 0;
    return static_cast<int>(std::lround(100.0 * processed / total));
}

StaffImportPayload payloadOf(const PreviewRow& row) {
    return {row.existingAccount, row.employeeId, row.name,        row.email,     row.country,
            row.phone,           row.designation, row.dateOfJoining, row.staffRoleId, row.status,
            row.libraryIds,      row.password,   row.photoBytes};
}

ImportProgress applyRowResult(PreviewRow& row, const StaffImportRowResult& result, ImportProgress progress,
                              const std::string& importedText, const std::string& notImported) {
    ++progress.processed;
    if (result.account) {
        row.imported = true;
        row.statusText = importedText;
        ++progress.saved;
        return progress;
    }
    const std::string message = result.error && !trim(*result.error).empty() ? trim(*result.error) : notImported;
    row.valid = false;
    row.errors = {message};
    row.statusText = message;
    ++progress.failed;
    return progress;
}

std::string toCsv(const SpreadsheetTable& rows, bool guardFormulas) {
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) out += "\r\n";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c) out += ',';
            if (guardFormulas) {
                out += spreadsheetCsvCell(rows[r][c], CsvQuoting::Always);
                continue;
            }
            out += '"';
            for (const char ch : rows[r][c]) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
    }
    return out;
}

std::string formatExample(std::string_view dateFormat) { return formatDate({2025, 12, 25}, dateFormat); }

SpreadsheetTable templateTable(const ImportInputs& inputs) {
    return {
        {"Staff ID", "Full Name", "Email", "Mobile Number", "Dialing Code", "Role", "Libraries", "DOJ", "Designation",
         "Photo", "Password"},
        {"Optional", "Required", "Required", "Optional", "Optional", "Required", "Optional - blank uses Main Library",
         "Optional", "Optional", "Optional", "Required for Create mode"},
        {"EMP001", "Nusrat Jahan", "nusrat.jahan@example.com", "9876543210", inputs.defaultCountry.dialingCode,
         inputs.roles.empty() ? "Librarian" : inputs.roles.front().name,
         inputs.libraries.empty() ? "Main Library" : inputs.libraries.front().name, formatExample(inputs.dateFormat),
         "Librarian", "nusrat-jahan.webp", "90817390"},
    };
}

SpreadsheetTable errorReportTable(const std::vector<PreviewRow>& rows, const ErrorReportTexts& texts) {
    SpreadsheetTable table{{texts.row, texts.name, texts.email, texts.errors, texts.suggestedFix}};
    for (const auto& row : rows) {
        if (row.errors.empty()) continue;
        table.push_back({std::to_string(row.rowNumber), row.name, row.email, joinedMessages(row.errors), texts.fixText});
    }
    return table;
}

SpreadsheetTable importReportTable(const std::vector<PreviewRow>& rows, const ImportReportTexts& texts) {
    SpreadsheetTable table{
        {texts.row, "Result", texts.name, texts.email, texts.contactNumber, texts.role, texts.libraries, texts.errors}};
    for (const auto& row : rows) {
        table.push_back({std::to_string(row.rowNumber), row.imported ? texts.imported : texts.notImported, row.name,
                         row.email, row.phone, row.roleName, row.libraryNames, joinedMessages(row.errors, row.warnings)});
    }
    return table;
}

std::string importReportFileName(std::string_view today) { return "staff-import-report-" + std::string(today) + ".csv"; }

}  // namespace shelvora::staff_import
