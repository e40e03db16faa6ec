#include "core/utils/holiday_spreadsheet_parser.h"


#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>


#include "core/errors/errors.h"
#include "core/utils/holiday_csv_reader.h"
#include "core/utils/text.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xml_text_escape.h"
#include "core/utils/zip_memory_writer.h"

namespace shelvora {
namespace {

constexpr std::array<std::string_view, 3> kDateHeaders = {"date", "holidaydate", "day"};
constexpr std::array<std::string_view, 4> kReasonHeaders = {"reason", "description", "note",
                                                            "holidayreason"};

using RawRows = std::vector<std::vector<std::string>>;

std::string normalizeHeader(std::string_view value) {
    std::string normalized;
    for (char c : toLowerAscii(trim(value))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) normalized += c;
    }
    return normalized;
}

template <std::size_t N>
std::optional<std::size_t> findColumn(const std::vector<std::string>& header,
                                      const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string normalized = normalizeHeader(header[i]);
        for (std::string_view name : names) {
            if (normalized == name) return i;
        }
    }
    return std::nullopt;
}

std::string cellAt(const std::vector<std::string>& row, std::optional<std::size_t> column) {
    if (!column || *column >= row.size()) return "";
    return trimUnicodeWhitespace(row[*column]);
}

RawRows xlsxRows(std::string_view bytes, std::string_view dateFormat) {
    XlsxReader reader(bytes);
    return reader.firstSheetRows([dateFormat](double serial) -> std::optional<std::string> {
        const std::optional<date_pattern::Moment> date = xlsxSerialToMoment(serial);
        if (!date) return std::nullopt;
        return holidayTemplateDate(*date, dateFormat);
    });
}

// --- Template ---------------------------------------------------------------------------------

constexpr std::string_view kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
constexpr std::string_view kSpreadsheetNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// One XML document: the declaration and the parts, with no line breaks.
std::string xmlDocument(std::initializer_list<std::string_view> parts) {
    std::string document(kXmlDeclaration);
    for (std::string_view part : parts) document += part;
    return document;
}

std::string inlineCell(std::string_view reference, std::string_view text) {
    std::string cell = "<c r=\"";
    cell += reference;
    cell += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    cell += escapeXmlText(text);
    cell += "</t></is></c>";
    return cell;
}

std::string contentTypesXml() {
    return xmlDocument({
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">",
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>",
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>",
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>",
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>",
        "</Types>",
    });
}

std::string relationshipsXml(std::string_view type, std::string_view target) {
    return xmlDocument({"<Relationships xmlns=\"", kPackageRelationshipsNamespace,
                        "\"><Relationship Id=\"rId1\" Type=\"", kRelationshipTypes, "/", type,
                        "\" Target=\"", target, "\"/></Relationships>"});
}

std::string workbookXml() {
    return xmlDocument({"<workbook xmlns=\"", kSpreadsheetNamespace, "\" xmlns:r=\"",
                        kRelationshipTypes,
                        "\"><sheets><sheet name=\"Holidays\" sheetId=\"1\" r:id=\"rId1\"/>"
                        "</sheets></workbook>"});
}

std::string worksheetXml(std::string_view sampleDate, std::string_view sampleReason) {
    return xmlDocument({
        "<worksheet xmlns=\"", kSpreadsheetNamespace, "\">",
        // The header row stays in view while scrolling.
        "<sheetViews><sheetView workbookViewId=\"0\">"
        "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
        "</sheetView></sheetViews>",
        "<cols><col min=\"1\" max=\"1\" width=\"18\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"2\" width=\"32\" customWidth=\"1\"/></cols>",
        "<sheetData><row r=\"1\">", inlineCell("A1", "date"), inlineCell("B1", "reason"),
        "</row><row r=\"2\">", inlineCell("A2", sampleDate), inlineCell("B2", sampleReason),
        "</row></sheetData></worksheet>",
    });
}

// A ZIP archive in memory with the entries in the given order, Deflate-compressed.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<ZipMemoryEntry> files;
    for (const auto& [name, content] : entries) files.push_back({name, content, true});
    try {
        return writeZipInMemory(files);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("The holiday template could not be built (") + error.what() + ").");
    }
}

}  // namespace

nlohmann::ordered_json HolidayRow::toJson() const {
    return {{"row", row}, {"date", date}, {"reason", reason}};
}

std::vector<HolidayRow> parseHolidaySpreadsheetRows(std::string_view fileName,
                                                    std::string_view bytes,
                                                    std::string_view dateFormat) {
    const std::size_t point = fileName.rfind('.');
    const std::string extension =
        toLowerAscii(point == std::string_view::npos ? fileName : fileName.substr(point + 1));
    RawRows rows;
    if (extension == "csv") {
        rows = readHolidayCsvRows(bytes);
    } else if (extension == "xlsx") {
        rows = xlsxRows(bytes, dateFormat);
    } else {
        throw FormatError("Use a CSV or XLSX file.");
    }
    if (rows.empty()) return {};

    const std::optional<std::size_t> dateColumn = findColumn(rows.front(), kDateHeaders);
    if (!dateColumn) throw FormatError("A date column is required.");
    const std::optional<std::size_t> reasonColumn = findColumn(rows.front(), kReasonHeaders);

    std::vector<HolidayRow> holidays;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        HolidayRow holiday{static_cast<int>(i + 1), cellAt(rows[i], dateColumn),
                           cellAt(rows[i], reasonColumn)};
        if (holiday.date.empty() && holiday.reason.empty()) continue;
        holidays.push_back(std::move(holiday));
    }
    return holidays;
}

std::string buildHolidayTemplateXlsx(std::string_view sampleDate, std::string_view sampleReason) {
    return zipArchive({
        {"[Content_Types].xml", contentTypesXml()},
        {"_rels/.rels", relationshipsXml("officeDocument", "xl/workbook.xml")},
        {"xl/workbook.xml", workbookXml()},
        {"xl/_rels/workbook.xml.rels", relationshipsXml("worksheet", "worksheets/sheet1.xml")},
        {"xl/worksheets/sheet1.xml", worksheetXml(sampleDate, sampleReason)},
    });
}

std::string holidayTemplateDate(date_pattern::Moment date, std::string_view pattern) {
    const date_pattern::DateTimeFields fields = date_pattern::fieldsOfWallClock(date);
    const std::string yearText = std::to_string(fields.year);
    std::string out;
    for (char c : pattern) {
        // Each letter is written on its own through the display formatter, so that neighbouring
        // letters ("mn") never merge into one longer field.
        std::string_view display;
        switch (c) {
            case 'Y': out += yearText; continue;
            case 'y': out += yearText.size() > 2 ? yearText.substr(2) : ""; continue;
            case 'm': display = "MM"; break;
            case 'n': display = "M"; break;
            case 'd': display = "dd"; break;
            case 'j': display = "d"; break;
            case 'M': display = "MMM"; break;
            case 'F': display = "MMMM"; break;
            case 'l': display = "EEEE"; break;
            case 'D': display = "EEE"; break;
            default: out += c; continue;
        }
        out += date_pattern::format(display, fields);
    }
    return out;
}

}  // namespace shelvora
