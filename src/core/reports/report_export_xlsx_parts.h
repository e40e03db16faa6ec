#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The XML parts of a report workbook, written as fixed text.
namespace shelvora::report_export {

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline constexpr std::string_view kSpreadsheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kDrawingNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kChartNamespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";

// The sheet names in sheet order, each made acceptable to a workbook and unlike every earlier
// one in any letter case (a repeated name gets " (2)", " (3)", ...).
std::vector<std::string> workbookSheetNames(const std::vector<std::string>& names);

// A number cell's value: the text trimmed and read as an integer, else as a finite decimal
// number (shortest form, a whole one written with ".0"), else 0.
std::string numberCellValue(std::string_view text);

std::string contentTypesPart(std::size_t sheetCount, bool chart);
std::string packageRelationshipsPart();
std::string workbookPart(const std::vector<std::string>& sheetNames);
std::string workbookRelationshipsPart(std::size_t sheetCount);
std::string sheetDrawingRelationshipsPart();
std::string drawingPart();
std::string drawingRelationshipsPart();

}  // namespace shelvora::report_export
