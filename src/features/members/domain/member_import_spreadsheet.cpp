#include "features/members/domain/member_import_spreadsheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <set>

#include <pugixml.hpp>

#include "core/utils/csv_records.h"
#include "core/utils/date_pattern.h"
#include "core/utils/spreadsheet_package.h"
#include "core/utils/text.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xml_nodes.h"
#include "features/members/domain/member_import_header_aliases.h"

namespace shelvora {
namespace {

constexpr std::string_view kSheetByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kDelimiterDetectionLines = 8;
constexpr int kMaxOdsCellRepeat = 100;

constexpr std::array<std::string_view, 13> kStrongGuidanceWords = {
    "required", "mandatory", "optional", "recommended", "example", "sample", "ignored",
    "ignore", "do not import", "not imported", "blank uses", "row 2", "field note"};
constexpr std::array<std::string_view, 14> kWeakGuidanceWords = {
    "required", "mandatory", "optional", "ignore", "do not import", "blank uses", "template",
    "sample", "example", "instruction", "guidance", "field", "column", "date format"};

bool isGuidanceWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool startsWithGuidanceWord(const std::string& text) {
    for (std::string_view word : kStrongGuidanceWords) {
        if (!text.starts_with(word)) continue;
        // The word must end there: at the text's end, or before a non-word character (":" and
        // "-" included).
        if (text.size() == word.size() || !isGuidanceWordCharacter(text[word.size()])) return true;
    }
    return false;
}

bool containsGuidanceWord(const std::string& text) {
    return std::any_of(kWeakGuidanceWords.begin(), kWeakGuidanceWords.end(),
                       [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

std::string spreadsheetExtension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    return toLowerAscii(dot == std::string_view::npos ? fileName : fileName.substr(dot + 1));
}

std::string lowerAsciiName(std::string_view text) { return toLowerAscii(text); }

int odsRepeatCount(pugi::xml_node cell) {
    for (pugi::xml_attribute attribute : cell.attributes()) {
        if (spreadsheet_package::localName(attribute.name()) != "number-columns-repeated") continue;
        const std::string_view text = attribute.value();
        long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size()) return 1;
        return static_cast<int>(std::clamp<long long>(value, 1, kMaxOdsCellRepeat));
    }
    return 1;
}

// A cell styled as a date holds a day serial; it is written as the calendar date it stands for,
// so that dates before the serial range the import reads (October 1954) still import.
std::optional<std::string> xlsxDateCell(double serial) {
    const auto moment = xlsxSerialToMoment(serial);
    if (!moment) return std::nullopt;
    const auto fields = date_pattern::fieldsOfWallClock(*moment);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", fields.year, fields.month, fields.day);
    return std::string(buffer);
}

// A member list of 100,000 rows of a dozen columns is written as millions of elements: the
// workbook limits stay, with room for such a sheet's parsed tree and cells.
XlsxLimits memberSheetLimits() {
    XlsxLimits limits;
    limits.maxXmlNodes = 12'000'000;
    limits.maxCellBytes = 192ull << 20;
    return limits;
}

}  // namespace

char detectMemberImportDelimiter(std::string_view text) {
    return spreadsheet_package::mostFrequentDelimiter(text, kDelimiterDetectionLines);
}

bool isMemberImportGuidanceRow(const std::vector<std::string>& cells, bool firstAfterHeader) {
    std::vector<std::string> filled;
    for (const std::string& cell : cells) {
        std::string text(trimUnicodeSpace(cell));
        if (!text.empty()) filled.push_back(lowerAsciiName(text));
    }
    if (filled.empty()) return false;
    const auto strong = static_cast<std::size_t>(std::count_if(filled.begin(), filled.end(), startsWithGuidanceWord));
    if (strong > 0 && strong == filled.size()) return true;
    if (!firstAfterHeader) return false;
    const auto weak = static_cast<std::size_t>(std::count_if(filled.begin(), filled.end(), containsGuidanceWord));
    return weak >= 2 && static_cast<double>(weak) / static_cast<double>(filled.size()) >= 0.4;
}

std::vector<MemberImportRawRow> readMemberImportCsvRows(std::string_view bytes) {
    const std::string decoded = decodeUtf8Lossy(bytes);
    std::string_view text = decoded;
    if (text.starts_with(kSheetByteOrderMark)) text.remove_prefix(kSheetByteOrderMark.size());
    const char delimiter = detectMemberImportDelimiter(text);
    std::vector<MemberImportRawRow> rows;
    long long number = 0;
    for (auto& record : readCsvRecords(text, std::string_view(&delimiter, 1))) {
        rows.push_back({++number, std::move(record)});
    }
    return rows;
}

std::vector<MemberImportRawRow> readMemberImportXlsxRows(std::string_view bytes) {
    XlsxReader reader(bytes, memberSheetLimits());
    const std::vector<std::string> names = reader.fileEntryNames();
    const std::optional<std::string> sheet = spreadsheet_package::firstWorksheetEntry(names);
    std::vector<MemberImportRawRow> rows;
    if (!sheet) return rows;
    for (auto& row : reader.numberedSheetRows(*sheet, xlsxDateCell)) rows.push_back({row.number, std::move(row.cells)});
    return rows;
}

std::vector<MemberImportRawRow> readMemberImportOdsRows(std::string_view bytes) {
    const XlsxLimits limits = memberSheetLimits();
    std::vector<MemberImportRawRow> rows;
    try {
        XlsxReader reader(bytes, limits);
        const std::optional<std::string> content = spreadsheet_package::entryNamed(reader.fileEntryNames(), "content.xml");
        if (!content) return rows;
        const auto document = reader.entryXml(*content);
        long long counter = 0;
        std::uint64_t cells = 0;
        xml_nodes::forEachElement(*document, [&](pugi::xml_node row) {
            if (spreadsheet_package::localName(row.name()) != "table-row") return true;
            ++counter;
            std::vector<std::string> values;
            // Empty cells are only written out once a filled cell follows them, so a row whose
            // trailing blanks are declared a thousand times over takes no memory for them.
            std::size_t pendingEmpty = 0;
            for (pugi::xml_node cell : row.children()) {
                if (cell.type() != pugi::node_element || spreadsheet_package::localName(cell.name()) != "table-cell") continue;
                const int repeat = odsRepeatCount(cell);
                std::string text = spreadsheet_package::odsParagraphText(cell);
                if (text.empty()) {
                    pendingEmpty += static_cast<std::size_t>(repeat);
                    continue;
                }
                cells += pendingEmpty + static_cast<std::size_t>(repeat);
                if (cells > limits.maxCells) {
                    throw MemberImportSpreadsheetError("The spreadsheet has too many cells to read (more than " +
                                                       std::to_string(limits.maxCells) + ").");
                }
                values.resize(values.size() + pendingEmpty);
                pendingEmpty = 0;
                for (int i = 0; i < repeat; ++i) values.push_back(text);
            }
            if (!values.empty() && !spreadsheet_package::isBlankRow(values)) rows.push_back({counter, std::move(values)});
            return true;
        });
    } catch (const XlsxReadError& error) {
        // The archive reader speaks of workbooks; this file is an OpenDocument spreadsheet.
        std::string message = error.what();
        for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"an XLSX workbook", "an OpenDocument spreadsheet"},
                                       {"XLSX workbook", "OpenDocument spreadsheet"},
                                       {"workbook", "spreadsheet"}}) {
            for (std::size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size())) {
                message.replace(at, from.size(), to);
            }
        }
        throw MemberImportSpreadsheetError(message);
    }
    return rows;
}

MemberImportSpreadsheet parseMemberImportSpreadsheet(std::string_view fileName, std::string_view bytes) {
    const std::string extension = spreadsheetExtension(fileName);
    std::vector<MemberImportRawRow> raw;
    if (extension == "csv") {
        raw = readMemberImportCsvRows(bytes);
    } else if (extension == "xlsx") {
        raw = readMemberImportXlsxRows(bytes);
    } else if (extension == "ods") {
        raw = readMemberImportOdsRows(bytes);
    } else if (extension == "xls") {
        throw MemberImportSpreadsheetError(std::string(kMemberImportLegacyExcelMessage));
    } else {
        throw MemberImportSpreadsheetError(std::string(kMemberImportUnreadableMessage));
    }
    std::erase_if(raw, [](const MemberImportRawRow& row) { return spreadsheet_package::isBlankRow(row.cells); });
    if (raw.empty()) throw MemberImportSpreadsheetError(std::string(kMemberImportUnreadableMessage));

    MemberImportSpreadsheet sheet;
    std::set<std::string> normalized;
    for (const std::string& cell : raw.front().cells) {
        sheet.headers.emplace_back(trimUnicodeSpace(cell));
        if (!normalized.insert(normalizeMemberImportHeader(sheet.headers.back())).second) {
            throw MemberImportSpreadsheetError(std::string(kMemberImportDuplicateHeadersMessage));
        }
    }
    sheet.rows.reserve(raw.size() - 1);
    for (std::size_t i = 1; i < raw.size(); ++i) {
        if (isMemberImportGuidanceRow(raw[i].cells, i == 1)) continue;
        MemberImportSpreadsheetRow row{raw[i].rowNumber, {}};
        row.values.reserve(sheet.headers.size());
        for (std::size_t column = 0; column < sheet.headers.size(); ++column) {
            row.values.emplace_back(column < raw[i].cells.size() ? trimUnicodeSpace(raw[i].cells[column]) : std::string_view());
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

}  // namespace shelvora
