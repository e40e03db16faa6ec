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

namespace {

// "-500" or "12.34": a spreadsheet reads it as the number it is, so it needs no guard.
bool isPlainNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(whole) && digits(fraction);
}

bool startsFormula(std::string_view text) {
    // A lone "-" (the empty-field mark) cannot start a formula and stays as it is. TAB and CR
    // lead a formula too: some programs drop them when they open the file.
    if (text.size() > 1 && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos &&
        !isPlainNumber(text)) {
        return true;
    }
    // Spreadsheets skip leading blanks, so " -12" or "  =SUM(A1)" would still be read as a formula.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    return start != 0 && start != std::string_view::npos && std::string_view("=+-@").find(text[start]) != std::string_view::npos;
}

}  // namespace

std::string spreadsheetCsvCell(std::string_view text, CsvQuoting quoting) {
    std::string cell;
    appendSpreadsheetCsvCell(cell, text, quoting);
    return cell;
}

void appendSpreadsheetCsvCell(std::string& out, std::string_view text, CsvQuoting quoting) {
    const bool guarded = startsFormula(text);
    const bool quoted = quoting == CsvQuoting::Always || text.find_first_of("\",\r\n") != std::string_view::npos;
    if (quoted) out += '"';
    if (guarded) out += '\'';
    if (!quoted) {
        out.append(text);
        return;
    }
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find('"', from);
        if (quote == std::string_view::npos) {
            out.append(text.substr(from));
            break;
        }
        out.append(text.substr(from, quote + 1 - from));
        out += '"';
        from = quote + 1;
    }
    out += '"';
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
