#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Collection import files: features/collection_manager/data/collection_import_file_reader reads
// CSV, JSON, XLSX (over XlsxReader with the import's cell rules) and ODS into rows of header to
// cell, a pure function for a worker; collection_import_archives stages cover images from a ZIP
// (directory checked before any entry is read, each read capped) and lists digital file names. The
// rules are in domain/collection_import_*: header and accession normal forms, copy inspection and
// file conflicts, configured-field mapping and the template, library and ISBN cells, the row to
// payload conversion, the resumable CollectionImportAttempt, and CollectionImportValidator, which
// turns rows into preview rows with localized issues (collection_import_texts_*).
// tests/tools/import_rows_dump FILE prints the rows a file gives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_rows.h"

// Reading a collection import file (CSV, JSON, XLSX or ODS) into rows: each row an ordered map
// from the column header to the cell, in file order. Pure functions of the file name and bytes,
// so the parse can run on a worker. A file that cannot be read throws FormatError (XlsxReadError
// for a damaged workbook) with the reader's own message; nothing is returned in part.
namespace shelvora {

using CollectionImportTable = std::vector<std::vector<std::string>>;

inline constexpr const char* kCollectionImportUnsupportedFile = "Use CSV, JSON, XLSX, or ODS for collection import.";
inline constexpr const char* kCollectionImportJsonWithoutRows = "JSON import must contain rows.";

// Rows of JSON files nested deeper than this are refused before parsing.
inline constexpr int kCollectionImportMaxJsonDepth = 64;
// The most rows a sheet can have; an OpenDocument sheet that repeats rows beyond it is refused.
inline constexpr std::uint64_t kCollectionImportMaxSheetRows = 1'048'576;

// The text after the last "." of the name, lower-cased; a name without "." whole.
std::string collectionImportFileKind(std::string_view fileName);

// Any of the four kinds by the file name; throws FormatError for another extension.
CollectionImportRows parseCollectionImportRows(std::string_view fileName, std::string_view bytes);

CollectionImportRows parseJsonCollectionImportRows(std::string_view bytes);
CollectionImportRows parseCsvCollectionImportRows(std::string_view bytes);
CollectionImportRows parseXlsxCollectionImportRows(std::string_view bytes);
CollectionImportRows parseOdsCollectionImportRows(std::string_view bytes);

// The records of a CSV text (byte-order mark, "sep=" line and delimiter detection as the import
// reads them), every field as text.
CollectionImportTable readCollectionImportCsv(std::string_view bytes);

// The first list with a non-blank cell is the header; every later non-blank list a row of the
// non-empty headers (cells untrimmed, "" where the list is short; a repeated header keeps the later
// column).
CollectionImportRows collectionImportRowsFromTable(const CollectionImportTable& table);

// A spreadsheet number format code (lower-cased) shows a date when, outside quoted literals and
// bracketed parts and without backslashes, one of d, m, y, h and s stands alone.
bool xlsxFormatCodeLooksLikeDate(std::string_view code);

// The date of a spreadsheet serial as "YYYY-MM-DD" (time of day dropped); empty outside the years 1 to 9999.
std::string formatXlsxDateSerial(double serial);

// "2024-01-15T10:30:00" gives "2024-01-15"; text not starting with a date stays whole.
std::string normalizeSpreadsheetDateText(std::string_view text);

}  // namespace shelvora
