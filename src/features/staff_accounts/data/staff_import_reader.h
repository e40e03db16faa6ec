#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/bounded_zip.h"
#include "core/utils/date_pattern.h"

// Reading a staff spreadsheet (CSV, XLSX or ODS, chosen by the file name's extension) into
// trimmed text cells, and a photo archive into image bytes by file name. Pure: safe on a worker.
namespace shelvora::staff_import {

using SheetRows = std::vector<std::vector<std::string>>;

// The header row and the data rows, every row exactly as long as the headers, cells trimmed.
struct ParsedSpreadsheet {
    std::vector<std::string> headers;
    SheetRows rows;
};

// A refusal whose message is shown to the user as it stands.
class StaffImportReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kLegacyExcelMessage =
    "Legacy Excel (.xls) is not supported here. Please save the file as .xlsx, .ods, or UTF-8 CSV and try again.";
inline constexpr std::string_view kUnreadableSpreadsheetMessage = "Unable to read this spreadsheet.";
inline constexpr std::string_view kUnreadableImageZipMessage = "Unable to read the image ZIP.";
inline constexpr std::string_view kSpreadsheetTooLargeMessage =
    "The spreadsheet is too large to import. Split it into smaller files.";

// A spreadsheet is held whole in memory while it is read and validated.
inline constexpr std::size_t kMaxSpreadsheetBytes = 64u * 1024 * 1024;

// Chooses the reader by extension and cleans the rows: blank rows dropped, the first row the
// headers, guidance rows dropped, the rest reshaped to the header count. Date cells of XLSX and
// ODS are written in `dateFormat` (the organization's PHP-style pattern). Throws
// StaffImportReadError, or the archive and XML readers' errors for a damaged file.
ParsedSpreadsheet parseSpreadsheetBytes(std::string_view fileName, std::string_view bytes, std::string_view dateFormat);

// The rows of each format before cleaning; empty when the file holds nothing readable.
SheetRows parseCsvRows(std::string_view bytes);
SheetRows parseXlsxRows(std::string_view bytes, std::string_view dateFormat);
SheetRows parseOdsRows(std::string_view bytes, std::string_view dateFormat);

// The CSV delimiter: of ",", ";", TAB and "|", the most frequent in the first 8 lines (quotes
// not considered); the earlier one on a tie, "," when none occurs.
char detectDelimiter(std::string_view text);

// Whether every non-empty cell starts with "required" or "optional" as a word (any case).
bool isGuidanceRow(const std::vector<std::string>& row);

// The organization's PHP-style date pattern as a display pattern ("d/m/Y" -> "dd/MM/yyyy").
std::string normalizeDatePattern(std::string_view pattern);
// A day written with `normalizeDatePattern(pattern)`.
std::string formatDate(const CalendarDate& date, std::string_view pattern);

// Image bytes by base file name in lower case.
using PhotoMap = std::map<std::string, std::string>;

// Limits of the photo archive: the member photo archive's, 5 MiB an image.
BoundedZipLimits photoArchiveLimits();

// Fills `photos` from a ZIP archive: folders, names holding "..", absolute names and files other
// than .jpg, .jpeg, .png and .webp are skipped; a later image with the same base name replaces an
// earlier one. The archive's bounds are checked before any entry is inflated. Throws
// BoundedZipError; images read before a failure stay in `photos`.
void readPhotoArchive(std::string_view bytes, PhotoMap& photos, const BoundedZipLimits& limits = photoArchiveLimits());

}  // namespace shelvora::staff_import
