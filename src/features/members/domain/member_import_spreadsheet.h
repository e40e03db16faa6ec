#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reading a member spreadsheet (CSV, XLSX or ODS, chosen by the file name's extension) into its
// header texts and numbered data rows. Pure: safe to run on any worker.
namespace shelvora {

struct MemberImportSpreadsheetRow {
    long long rowNumber = 0;          // the row's number in the file, from 1
    std::vector<std::string> values;  // one trimmed text per header

    bool operator==(const MemberImportSpreadsheetRow&) const = default;
};

// Headers are the first non-blank row's cells, trimmed; no two are equal once normalised. Rows
// are never blank and never guidance rows; they keep the file's order.
struct MemberImportSpreadsheet {
    std::vector<std::string> headers;
    std::vector<MemberImportSpreadsheetRow> rows;
};

// A refusal of this reader; its message is a fixed English text.
class MemberImportSpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kMemberImportLegacyExcelMessage =
    "Legacy Excel (.xls) is not supported. Save it as .xlsx or UTF-8 CSV.";
inline constexpr std::string_view kMemberImportUnreadableMessage = "Unable to read this spreadsheet.";
inline constexpr std::string_view kMemberImportDuplicateHeadersMessage = "Duplicate headers found.";

// Throws MemberImportSpreadsheetError with one of the messages above, or the archive or XML
// reader's error (XlsxReadError) for a damaged workbook.
MemberImportSpreadsheet parseMemberImportSpreadsheet(std::string_view fileName, std::string_view bytes);

// The CSV delimiter: among ",", ";", TAB and "|", the one that occurs most often in the first 8
// lines; ties go to the earlier one, and "," when none occurs.
char detectMemberImportDelimiter(std::string_view text);

// Whether a row is a template's instruction row rather than data. The looser rule applies only to
// the first row after the header.
bool isMemberImportGuidanceRow(const std::vector<std::string>& cells, bool firstAfterHeader);

// A format reader's rows before the common steps: cells as read, with their row numbers.
struct MemberImportRawRow {
    long long rowNumber = 0;
    std::vector<std::string> cells;
};
std::vector<MemberImportRawRow> readMemberImportCsvRows(std::string_view bytes);
std::vector<MemberImportRawRow> readMemberImportXlsxRows(std::string_view bytes);
std::vector<MemberImportRawRow> readMemberImportOdsRows(std::string_view bytes);

}  // namespace shelvora
