// The zipped spreadsheet writers: Office Open XML workbook and OpenDocument spreadsheet.
#include "core/utils/spreadsheet_writers.h"
#include "core/utils/xml_text_escape.h"
#include "core/utils/zip_memory_writer.h"

namespace shelvora {

namespace {

constexpr std::string_view kXlsxDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kOdsDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kOfficeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string exportCellText(std::string_view text) { return escapeXmlText(text, XmlUnfitCharacters::Drop); }

std::string xlsxRelationships(std::string_view type, std::string_view target) {
    std::string text(kXlsxDeclaration);
    text += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"";
    text += kOfficeRelationships;
    text += "/";
    text += type;
    text += "\" Target=\"";
    text += target;
    text += "\"/></Relationships>";
    return text;
}

std::string xlsxWorksheet(const SpreadsheetTable& table) {
    std::string text(kXlsxDeclaration);
    text += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (std::size_t row = 0; row < table.size(); ++row) {
        const std::string number = std::to_string(row + 1);
        text += "<row r=\"" + number + "\">";
        for (std::size_t column = 0; column < table[row].size(); ++column) {
            text += "<c r=\"" + spreadsheetColumnLetters(column + 1) + number + "\" t=\"inlineStr\"><is><t>";
            text += exportCellText(table[row][column]);
            text += "</t></is></c>";
        }
        text += "</row>";
    }
    text += "</sheetData></worksheet>";
    return text;
}

}  // namespace

std::string spreadsheetXlsx(const SpreadsheetTable& table, std::string_view sheetName) {
    std::string contentTypes(kXlsxDeclaration);
    contentTypes +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "</Types>";
    std::string workbook(kXlsxDeclaration);
    workbook += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"";
    workbook += kOfficeRelationships;
    workbook += "\"><sheets><sheet name=\"" + exportCellText(sheetName) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    return writeZipInMemory({
        {"[Content_Types].xml", contentTypes},
        {"_rels/.rels", xlsxRelationships("officeDocument", "xl/workbook.xml")},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", xlsxRelationships("worksheet", "worksheets/sheet1.xml")},
        {"xl/worksheets/sheet1.xml", xlsxWorksheet(table)},
    });
}

std::string spreadsheetOds(const SpreadsheetTable& table, std::string_view sheetName) {
    std::string manifest(kOdsDeclaration);
    manifest +=
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>";
    std::string content(kOdsDeclaration);
    content +=
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">\n"
        "<office:body><office:spreadsheet><table:table table:name=\"";
    content += exportCellText(sheetName);
    content += "\">";
    for (const auto& row : table) {
        content += "<table:table-row>";
        for (const auto& cell : row) {
            content += "<table:table-cell office:value-type=\"string\"><text:p>";
            content += exportCellText(cell);
            content += "</text:p></table:table-cell>";
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    return writeZipInMemory({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
        {"META-INF/manifest.xml", manifest},
        {"content.xml", content},
    });
}

}  // namespace shelvora
