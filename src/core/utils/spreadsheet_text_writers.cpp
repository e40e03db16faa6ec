// The plain-text spreadsheet writers: CSV and XML Spreadsheet 2003.
#include <algorithm>

#include "core/utils/spreadsheet_writers.h"
#include "core/utils/xml_text_escape.h"

namespace shelvora {

std::string spreadsheetColumnLetters(std::size_t column) {
    std::string letters;
    while (column > 0) {
        const std::size_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

std::string spreadsheetCsvCell(std::string_view text, CsvQuoting quoting) {
    std::string cell(text);
    // A lone "-" (the empty-field mark) cannot start a formula and stays as it is.
    if (cell.size() > 1 && std::string_view("=+-@").find(cell.front()) != std::string_view::npos) {
        cell.insert(cell.begin(), '\'');
    }
    if (quoting == CsvQuoting::WhenNeeded && cell.find_first_of("\",\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string spreadsheetCsv(const SpreadsheetTable& table, CsvQuoting quoting) {
    std::string text = "\xEF\xBB\xBF";
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (row > 0) text += "\r\n";
        for (std::size_t column = 0; column < table[row].size(); ++column) {
            if (column > 0) text += ',';
            text += spreadsheetCsvCell(table[row][column], quoting);
        }
    }
    return text;
}

std::string spreadsheetXml2003(const SpreadsheetTable& table, std::string_view sheetName) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet ss:Name=\"";
    text += escapeXmlText(sheetName, XmlUnfitCharacters::Drop);
    text += "\"><Table>";
    for (const auto& row : table) {
        text += "<Row>";
        for (const auto& cell : row) {
            text += "<Cell><Data ss:Type=\"String\">";
            text += escapeXmlText(cell, XmlUnfitCharacters::Drop);
            text += "</Data></Cell>";
        }
        text += "</Row>";
    }
    text += "</Table></Worksheet>\n</Workbook>";
    return text;
}

}  // namespace shelvora
