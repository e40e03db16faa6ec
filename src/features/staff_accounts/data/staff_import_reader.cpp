#include "features/staff_accounts/data/staff_import_reader.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <pugixml.hpp>

#include "core/utils/csv_records.h"
#include "core/utils/spreadsheet_package.h"
#include "core/utils/text.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xml_nodes.h"

namespace shelvora::staff_import {
namespace {

using spreadsheet_package::entryNamed;
using spreadsheet_package::isBlankRow;
using spreadsheet_package::localName;

constexpr std::size_t kDelimiterDetectionLines = 8;
constexpr long long kMaxOdsRowRepeat = 20;
constexpr long long kMaxOdsColumnRepeat = 100;

// Built-in number formats that show a date or a time.
const std::set<long long> kXlsxDateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 30, 36, 45, 46, 47, 50, 57};

std::string extensionOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string() : toLowerAscii(fileName.substr(dot + 1));
}

std::string trimmed(std::string_view text) { return std::string(trimUnicodeSpace(text)); }

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

pugi::xml_attribute attributeNamed(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_attribute attribute : element.attributes()) {
        if (localName(attribute.name()) == name) return attribute;
    }
    return {};
}

// The attribute as a whole number limited to 1 ... `most`; 1 when missing or not a number.
long long repeatCount(pugi::xml_node element, std::string_view name, long long most) {
    const std::string_view text = attributeNamed(element, name).value();
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return 1;
    return std::clamp<long long>(value, 1, most);
}

// "2025-12-25", optionally followed by a time ("T10:30:00", " 10:30").
std::optional<CalendarDate> isoDate(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (text.size() > 10 && text[10] != 'T' && text[10] != ' ') return std::nullopt;
    const auto number = [&](std::size_t from, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char* begin = text.data() + from;
        const auto [end, error] = std::from_chars(begin, begin + length, value);
        if (error != std::errc{} || end != begin + length) return std::nullopt;
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    if (!year || !month || !day || !date_pattern::isValidDate(*year, *month, *day)) return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

std::string odsCellValue(pugi::xml_node cell, std::string_view dateFormat) {
    const std::string_view dateValue = attributeNamed(cell, "date-value").value();
    if (!dateValue.empty()) {
        if (const auto date = isoDate(dateValue)) return formatDate(*date, dateFormat);
    }
    if (const pugi::xml_attribute text = attributeNamed(cell, "string-value")) return text.value();
    return spreadsheet_package::odsParagraphText(cell);
}

}  // namespace

char detectDelimiter(std::string_view text) {
    return spreadsheet_package::mostFrequentDelimiter(text, kDelimiterDetectionLines);
}

bool isGuidanceRow(const std::vector<std::string>& row) {
    bool any = false;
    for (const std::string& cell : row) {
        const std::string text = toLowerAscii(trimUnicodeSpace(cell));
        if (text.empty()) continue;
        any = true;
        bool guidance = false;
        for (const std::string_view word : {std::string_view("required"), std::string_view("optional")}) {
            if (text.starts_with(word) && (text.size() == word.size() || !isWordCharacter(text[word.size()]))) {
                guidance = true;
            }
        }
        if (!guidance) return false;
    }
    return any;
}

std::string normalizeDatePattern(std::string_view pattern) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kReplacements = {{
        {"YYYY", "yyyy"}, {"YY", "yy"}, {"Y", "yyyy"}, {"DD", "dd"}, {"D", "EEE"},
        {"d", "dd"}, {"MM", "MM"}, {"M", "MMM"}, {"m", "MM"}, {"j", "d"},
    }};
    std::string text(pattern);
    for (const auto& [from, to] : kReplacements) {
        std::string next;
        for (std::size_t at = 0; at < text.size();) {
            if (text.compare(at, from.size(), from) == 0) {
                next += to;
                at += from.size();
            } else {
                next += text[at++];
            }
        }
        text = std::move(next);
    }
    return text;
}

std::string formatDate(const CalendarDate& date, std::string_view pattern) {
    date_pattern::DateTimeFields fields;
    fields.year = date.year;
    fields.month = date.month;
    fields.day = date.day;
    fields.weekday = date_pattern::weekdayOf(date);
    return date_pattern::format(normalizeDatePattern(pattern), fields);
}

SheetRows parseCsvRows(std::string_view bytes) {
    const std::string text = decodeUtf8Lossy(bytes);
    if (text.empty()) return {};
    const char delimiter = detectDelimiter(text);
    return readCsvRecords(text, std::string_view(&delimiter, 1));
}

SheetRows parseXlsxRows(std::string_view bytes, std::string_view dateFormat) {
    XlsxReader reader(bytes);
    XlsxCellRules rules;
    rules.builtInDateFormats = kXlsxDateFormats;
    rules.formatCodeIsDate = [](std::string_view code) { return code.find_first_of("dmyhs") != std::string_view::npos; };
    rules.anyCaseReferences = true;
    reader.setCellRules(std::move(rules));

    const std::vector<std::string> names = reader.fileEntryNames();
    const std::optional<std::string> sheet = spreadsheet_package::firstWorksheetEntry(names);
    if (!sheet) return {};
    const std::string pattern(dateFormat);
    const XlsxReader::DateWriter writeDate = [&pattern](double serial) -> std::optional<std::string> {
        const auto moment = xlsxSerialToMoment(serial);
        if (!moment) return std::nullopt;
        const auto fields = date_pattern::fieldsOfWallClock(*moment);
        return formatDate({fields.year, fields.month, fields.day}, pattern);
    };
    // The numbered reading skips cells without a usable reference and rows without cells.
    SheetRows rows;
    for (auto& row : reader.numberedSheetRows(*sheet, writeDate)) rows.push_back(std::move(row.cells));
    return rows;
}

SheetRows parseOdsRows(std::string_view bytes, std::string_view dateFormat) {
    const XlsxLimits limits;
    XlsxReader reader(bytes, limits);
    const std::optional<std::string> content = entryNamed(reader.fileEntryNames(), "content.xml");
    if (!content) return {};
    const auto document = reader.entryXml(*content);
    pugi::xml_node table;
    xml_nodes::forEachElement(*document, [&](pugi::xml_node element) {
        if (localName(element.name()) != "table") return true;
        table = element;
        return false;
    });
    SheetRows rows;
    if (!table) return rows;

    // Repeats multiply what one element stands for; the cells and their texts are counted
    // against the workbook limits before they are made.
    std::uint64_t cells = 0;
    std::uint64_t cellBytes = 0;
    const auto count = [&](std::uint64_t more, std::uint64_t bytesMore) {
        cells += more;
        cellBytes += bytesMore;
        if (cells > limits.maxCells || cellBytes > limits.maxCellBytes) {
            throw XlsxReadError("The spreadsheet has too many cells to read.");
        }
    };
    for (pugi::xml_node row : table.children()) {
        if (row.type() != pugi::node_element || localName(row.name()) != "table-row") continue;
        const long long rowRepeat = repeatCount(row, "number-rows-repeated", kMaxOdsRowRepeat);
        std::vector<std::string> values;
        // Empty cells are written out only once a filled cell follows them: the blank filler up to
        // the sheet's edge costs nothing.
        std::uint64_t pendingEmpty = 0;
        for (pugi::xml_node cell : row.children()) {
            if (cell.type() != pugi::node_element || localName(cell.name()) != "table-cell") continue;
            const auto repeat = static_cast<std::uint64_t>(repeatCount(cell, "number-columns-repeated", kMaxOdsColumnRepeat));
            std::string text = odsCellValue(cell, dateFormat);
            if (trimUnicodeSpace(text).empty()) {
                pendingEmpty += repeat;
                continue;
            }
            const auto copies = static_cast<std::uint64_t>(rowRepeat);
            count((pendingEmpty + repeat) * copies, (pendingEmpty + repeat) * copies * sizeof(std::string) +
                                                        repeat * copies * text.size());
            values.resize(values.size() + pendingEmpty);
            pendingEmpty = 0;
            for (std::uint64_t i = 0; i < repeat; ++i) values.push_back(text);
        }
        if (values.empty()) continue;
        for (long long i = 1; i < rowRepeat; ++i) rows.push_back(values);
        rows.push_back(std::move(values));
    }
    return rows;
}

ParsedSpreadsheet parseSpreadsheetBytes(std::string_view fileName, std::string_view bytes, std::string_view dateFormat) {
    const std::string extension = extensionOf(fileName);
    if (extension == "xls") throw StaffImportReadError(std::string(kLegacyExcelMessage));
    if (extension != "csv" && extension != "xlsx" && extension != "ods") {
        throw StaffImportReadError(std::string(kUnreadableSpreadsheetMessage));
    }
    if (bytes.size() > kMaxSpreadsheetBytes) throw StaffImportReadError(std::string(kSpreadsheetTooLargeMessage));
    SheetRows raw = extension == "csv"    ? parseCsvRows(bytes)
                    : extension == "xlsx" ? parseXlsxRows(bytes, dateFormat)
                                          : parseOdsRows(bytes, dateFormat);
    std::erase_if(raw, isBlankRow);
    if (raw.empty()) throw StaffImportReadError(std::string(kUnreadableSpreadsheetMessage));

    ParsedSpreadsheet sheet;
    for (const std::string& cell : raw.front()) sheet.headers.push_back(trimmed(cell));
    sheet.rows.reserve(raw.size() - 1);
    for (std::size_t i = 1; i < raw.size(); ++i) {
        if (isGuidanceRow(raw[i])) continue;
        std::vector<std::string> row;
        row.reserve(sheet.headers.size());
        for (std::size_t column = 0; column < sheet.headers.size(); ++column) {
            row.push_back(column < raw[i].size() ? trimmed(raw[i][column]) : std::string());
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

BoundedZipLimits photoArchiveLimits() { return {}; }

void readPhotoArchive(std::string_view bytes, PhotoMap& photos, const BoundedZipLimits& limits) {
    BoundedZip archive(bytes, limits);
    const auto baseName = [](const std::string& name) {
        const std::size_t slash = name.rfind('/');
        return toLowerAscii(slash == std::string::npos ? name : name.substr(slash + 1));
    };
    const auto entries = archive.files([&](const BoundedZipEntry& entry) {
        if (BoundedZip::isUnsafeName(entry.name)) return false;
        const std::string name = baseName(entry.name);
        return name.ends_with(".jpg") || name.ends_with(".jpeg") || name.ends_with(".png") || name.ends_with(".webp");
    });
    for (const BoundedZipEntry& entry : entries) photos[baseName(entry.name)] = archive.read(entry);
}

}  // namespace shelvora::staff_import
