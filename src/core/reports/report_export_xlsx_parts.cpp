#include "core/reports/report_export_xlsx_parts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <unicode/utf8.h>

#include "core/reports/report_export_builder.h"
#include "core/utils/text.h"
#include "core/utils/xml_text_escape.h"

namespace shelvora {

namespace report_export {

namespace {

constexpr std::string_view kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// A workbook refuses longer sheet names; the limit counts UTF-16 units.
constexpr std::size_t kSheetNameUnits = 31;

bool isSheetNameEdge(char c) { return isAsciiSpace(c) || c == '\''; }

// Blanks and apostrophes off both ends: a sheet name may not begin or end with "'".
std::string_view trimSheetName(std::string_view name) {
    while (!name.empty() && isSheetNameEdge(name.front())) name.remove_prefix(1);
    while (!name.empty() && isSheetNameEdge(name.back())) name.remove_suffix(1);
    return name;
}

// The longest start of the text within `units` UTF-16 units, cut between characters.
std::string_view utf16Prefix(std::string_view text, std::size_t units) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    std::size_t used = 0;
    while (offset < length) {
        int32_t next = offset;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, next, length, c);
        const std::size_t size = c > 0xFFFF ? 2 : 1;
        if (used + size > units) break;
        used += size;
        offset = next;
    }
    return text.substr(0, static_cast<std::size_t>(offset));
}

std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
    std::string text = "<Relationship Id=\"";
    text += id;
    text += "\" Type=\"";
    text += kRelationshipsNamespace;
    text += '/';
    text += type;
    text += "\" Target=\"";
    text += target;
    text += "\"/>";
    return text;
}

std::string relationshipsPart(const std::string& relationships) {
    std::string text(kXmlDeclaration);
    text += "<Relationships xmlns=\"";
    text += kPackageRelationshipsNamespace;
    text += "\">" + relationships + "</Relationships>";
    return text;
}

}  // namespace

std::vector<std::string> workbookSheetNames(const std::vector<std::string>& names) {
    std::vector<std::string> chosen;
    std::vector<std::string> taken;  // lower case: a workbook compares names without letter case
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string base = ReportExportBuilder::_sheetName(names[index], index + 1);
        std::string name = base;
        for (int repeat = 2; std::find(taken.begin(), taken.end(), toLowerUnicode(name)) != taken.end(); ++repeat) {
            const std::string suffix = " (" + std::to_string(repeat) + ")";
            name = std::string(trimSheetName(utf16Prefix(base, kSheetNameUnits - suffix.size()))) + suffix;
        }
        taken.push_back(toLowerUnicode(name));
        chosen.push_back(std::move(name));
    }
    return chosen;
}

std::string numberCellValue(std::string_view text) {
    std::string_view number = trimView(text);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    const char* const begin = number.data();
    const char* const end = begin + number.size();
    long long whole = 0;
    if (const auto read = std::from_chars(begin, end, whole);
        !number.empty() && read.ec == std::errc() && read.ptr == end) {
        return std::to_string(whole);
    }
    double value = 0;
    const auto read = std::from_chars(begin, end, value);
    if (number.empty() || read.ec != std::errc() || read.ptr != end || !std::isfinite(value)) return "0";
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string shown(buffer, written.ptr);
    if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
    return shown;
}

std::string contentTypesPart(std::size_t sheetCount, bool chart) {
    std::string text(kXmlDeclaration);
    text +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (std::size_t sheet = 1; sheet <= sheetCount; ++sheet) {
        text += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(sheet) +
                ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    if (chart) {
        text +=
            "<Override PartName=\"/xl/drawings/drawing1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"
            "<Override PartName=\"/xl/charts/chart1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>";
    }
    text += "</Types>";
    return text;
}

std::string packageRelationshipsPart() {
    return relationshipsPart(relationship("rId1", "officeDocument", "xl/workbook.xml"));
}

std::string workbookPart(const std::vector<std::string>& sheetNames) {
    std::string text(kXmlDeclaration);
    text += "<workbook xmlns=\"";
    text += kSpreadsheetNamespace;
    text += "\" xmlns:r=\"";
    text += kRelationshipsNamespace;
    text += "\"><sheets>";
    for (std::size_t index = 0; index < sheetNames.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        text += "<sheet name=\"" + escapeXmlText(sheetNames[index]) + "\" sheetId=\"" + number + "\" r:id=\"rId" +
                number + "\"/>";
    }
    text += "</sheets></workbook>";
    return text;
}

std::string workbookRelationshipsPart(std::size_t sheetCount) {
    std::string relationships;
    for (std::size_t sheet = 1; sheet <= sheetCount; ++sheet) {
        const std::string number = std::to_string(sheet);
        relationships += relationship("rId" + number, "worksheet", "worksheets/sheet" + number + ".xml");
    }
    return relationshipsPart(relationships);
}

std::string sheetDrawingRelationshipsPart() {
    return relationshipsPart(relationship("rId1", "drawing", "../drawings/drawing1.xml"));
}

std::string drawingPart() {
    // The chart spans D2 to M21, to the right of the two columns of chart data.
    std::string text(kXmlDeclaration);
    text += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" xmlns:a=\"";
    text += kDrawingNamespace;
    text +=
        "\"><xdr:twoCellAnchor>"
        "<xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></"
        "xdr:from>"
        "<xdr:to><xdr:col>12</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>20</xdr:row><xdr:rowOff>0</xdr:rowOff></"
        "xdr:to>"
        "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Report chart\"/>"
        "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri=\"";
    text += kChartNamespace;
    text += "\"><c:chart xmlns:c=\"";
    text += kChartNamespace;
    text += "\" xmlns:r=\"";
    text += kRelationshipsNamespace;
    text +=
        "\" "
        "r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></"
        "xdr:wsDr>";
    return text;
}

std::string drawingRelationshipsPart() {
    return relationshipsPart(relationship("rId1", "chart", "../charts/chart1.xml"));
}

}  // namespace report_export

std::string ReportExportBuilder::_sheetName(std::string_view name, std::size_t index) {
    constexpr std::string_view kRefused = "\\/?*[]:";
    std::string replaced;
    replaced.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        if (kRefused.find(name[at]) == std::string_view::npos) {
            replaced += name[at++];
            continue;
        }
        replaced += ' ';
        while (at < name.size() && kRefused.find(name[at]) != std::string_view::npos) ++at;
    }
    const std::string_view trimmed = report_export::trimSheetName(replaced);
    if (trimmed.empty()) return "Sheet " + std::to_string(index);
    // Cutting may leave a blank or an apostrophe at the end again.
    return std::string(
        report_export::trimSheetName(report_export::utf16Prefix(trimmed, report_export::kSheetNameUnits)));
}

std::string ReportExportBuilder::_excelChartXml(std::size_t pointCount, std::string_view sheetName,
                                                std::string_view title, std::string_view type) {
    using report_export::kChartNamespace;
    const std::string sheet = escapeXmlText(sheetName);
    const std::string last = std::to_string(pointCount + 1);
    std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>" + escapeXmlText(title) +
                         "</c:v></c:tx><c:cat><c:strRef><c:f>'" + sheet + "'!$A$2:$A$" + last +
                         "</c:f></c:strRef></c:cat><c:val><c:numRef><c:f>'" + sheet + "'!$B$2:$B$" + last +
                         "</c:f></c:numRef></c:val></c:ser>";
    std::string plot;
    if (type == "donut" || type == "pie") {
        plot = "<c:doughnutChart><c:varyColors val=\"1\"/>" + series + "<c:holeSize val=\"55\"/></c:doughnutChart>";
    } else {
        plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"1\"/>" + series +
               "<c:axId val=\"48650112\"/><c:axId val=\"48672768\"/></c:barChart>"
               "<c:catAx><c:axId val=\"48650112\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
               "<c:axPos val=\"b\"/><c:crossAx val=\"48672768\"/><c:crosses val=\"autoZero\"/></c:catAx>"
               "<c:valAx><c:axId val=\"48672768\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
               "<c:axPos val=\"l\"/><c:crossAx val=\"48650112\"/><c:crosses val=\"autoZero\"/></c:valAx>";
    }
    std::string text(report_export::kXmlDeclaration);
    text += "<c:chartSpace xmlns:c=\"";
    text += kChartNamespace;
    text += "\" xmlns:a=\"";
    text += report_export::kDrawingNamespace;
    text += "\"><c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/>" + plot +
            "</c:plotArea><c:legend><c:legendPos val=\"r\"/><c:layout/></c:legend><c:plotVisOnly val=\"1\"/></c:chart>"
            "</c:chartSpace>";
    return text;
}

}  // namespace shelvora
