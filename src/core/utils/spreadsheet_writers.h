#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// One sheet of text cells: row 0 usually holds the column labels.
using SpreadsheetTable = std::vector<std::vector<std::string>>;

// Writers of one sheet of text cells. Every cell is written as text, never as a number or a
// formula, so names typed by the public cannot run as formulas; characters XML cannot hold are
// dropped from the XML formats.

// "A" for 1, "Z" for 26, "AA" for 27, "AB" for 28, "BA" for 53 (bijective base 26).
std::string spreadsheetColumnLetters(std::size_t column);

// Whether a CSV cell is quoted only when it must be or always.
enum class CsvQuoting { WhenNeeded, Always };

// A CSV cell: a leading "'" when the text would start a formula (=, +, -, @, TAB or CR followed
// by more; a plain number such as "-500" or "12.34" is left as it is; one of =, +, - or @ after
// leading blanks, as in " -12", is guarded too), then quoted (inner quotes doubled) when it holds a double quote, a comma, CR or LF, or always.
std::string spreadsheetCsvCell(std::string_view text, CsvQuoting quoting = CsvQuoting::WhenNeeded);
// The same cell added to the end of `out` (for long files written cell by cell).
void appendSpreadsheetCsvCell(std::string& out, std::string_view text, CsvQuoting quoting = CsvQuoting::WhenNeeded);
// UTF-8 with a byte-order mark, cells joined by ",", rows by CR LF, no break after the last row.
std::string spreadsheetCsv(const SpreadsheetTable& table, CsvQuoting quoting = CsvQuoting::WhenNeeded);

// XML Spreadsheet 2003 (the legacy ".xls" text form), UTF-8 without byte-order mark.
std::string spreadsheetXml2003(const SpreadsheetTable& table, std::string_view sheetName);
// An Office Open XML workbook (".xlsx") with inline strings only.
std::string spreadsheetXlsx(const SpreadsheetTable& table, std::string_view sheetName);
// An OpenDocument spreadsheet (".ods") with string cells only.
std::string spreadsheetOds(const SpreadsheetTable& table, std::string_view sheetName);

}  // namespace shelvora
