#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

// Small pieces shared by the readers of uploaded spreadsheets (CSV, XLSX and OpenDocument).
namespace shelvora::spreadsheet_package {

// Of ",", ";", TAB and "|", the one found most often in the first `lines` lines (quotes are not
// considered); the earlier one on a tie, "," when none occurs.
char mostFrequentDelimiter(std::string_view text, std::size_t lines);

// The first of `names` equal to `wanted` in any letter case.
std::optional<std::string> entryNamed(const std::vector<std::string>& names, std::string_view wanted);

// The worksheet an import reads: "xl/worksheets/sheet1.xml", else the first entry in archive order
// below "xl/worksheets/" ending in ".xml" (letter case ignored); none without one.
std::optional<std::string> firstWorksheetEntry(const std::vector<std::string>& names);

// An element or attribute name without its namespace prefix.
std::string_view localName(const char* name);

// The texts of the "p" elements below an OpenDocument cell, joined with LF and trimmed.
std::string odsParagraphText(pugi::xml_node cell);

// Whether every cell is empty once Unicode white space is trimmed.
bool isBlankRow(const std::vector<std::string>& cells);

}  // namespace shelvora::spreadsheet_package
