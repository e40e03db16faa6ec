#include "features/collection_manager/data/collection_import_file_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include <pugixml.hpp>

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xml_nodes.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kImportByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<char, 4> kImportDelimiterCandidates = {',', ';', '\t', '|'};
constexpr std::size_t kImportDelimiterDetectionLines = 10;
constexpr std::uint64_t kImportMaxSheetColumns = 16384;

// Import files hold whole catalogues (a hundred thousand rows and more), so the workbook limits
// are wider than the defaults; every size is still checked before it is unpacked or allocated.
XlsxLimits importFileImportWorkbookLimits() {
    XlsxLimits limits;
    limits.maxEntryBytes = 512ull << 20;
    limits.maxTotalBytes = 1024ull << 20;
    limits.maxCells = 20'000'000;
    limits.maxCellBytes = 1024ull << 20;
    limits.maxXmlNodes = 24'000'000;
    return limits;
}

std::string importFileTrimmed(std::string_view text) { return trimUnicodeWhitespace(text); }

bool importFileIsBlankCell(std::string_view text) { return importFileTrimmed(text).empty(); }

std::size_t importFileLineEndingAt(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return 0;
}

// The highest score over the first lines: each line holding the candidate adds its count, and 2
// more when the count equals that of the previous line holding it. Earlier candidates win ties.
std::string importFileDetectDelimiter(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i <= text.size() && lines.size() < kImportDelimiterDetectionLines) {
        if (i == text.size()) {
            lines.push_back(text.substr(start));
            break;
        }
        if (const std::size_t ending = importFileLineEndingAt(text, i)) {
            lines.push_back(text.substr(start, i - start));
            i += ending;
            start = i;
            continue;
        }
        ++i;
    }
    std::optional<char> best;
    long long bestScore = -1;
    for (const char candidate : kImportDelimiterCandidates) {
        if (text.find(candidate) == std::string_view::npos) continue;
        long long score = 0;
        std::optional<long long> previous;
        for (const auto line : lines) {
            const auto count = static_cast<long long>(std::count(line.begin(), line.end(), candidate));
            if (count == 0) continue;
            score += count;
            if (previous && *previous == count) score += 2;
            previous = count;
        }
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return std::string(1, best.value_or(','));
}

// Hands each record holding any text to `take`, which may take its fields; one record is held at a time.
template <typename Take>
void importFileSplitCsvRecords(std::string_view text, std::string_view delimiter, Take&& take) {
    std::vector<std::string> record;
    std::string field;
    const auto atDelimiter = [&](std::size_t i) { return text.substr(i, delimiter.size()) == delimiter; };
    const auto endRecord = [&] {
        record.push_back(std::move(field));
        field.clear();
        const bool hasText = std::any_of(record.begin(), record.end(), [](const auto& f) { return !f.empty(); });
        if (hasText) take(record);
        record.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            // A quoted field closes at a quote followed by the delimiter, a line break or the end.
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    const std::size_t next = i + 1;
                    if (next == text.size() || importFileLineEndingAt(text, next) || atDelimiter(next)) {
                        i = next;
                        break;
                    }
                    if (text[next] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                }
                field += text[i++];
            }
        } else {
            const std::size_t from = i;
            while (i < text.size() && !importFileLineEndingAt(text, i) && !atDelimiter(i)) ++i;
            field.append(text.substr(from, i - from));
        }
        if (i >= text.size()) break;
        if (atDelimiter(i)) {
            record.push_back(std::move(field));
            field.clear();
            i += delimiter.size();
            if (i >= text.size()) break;
            continue;
        }
        i += importFileLineEndingAt(text, i);
        endRecord();
    }
    if (!record.empty() || !field.empty()) endRecord();
}

// Fails before parsing when brackets outside strings nest deeper than the limit.
void importFileRequireJsonDepth(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kCollectionImportMaxJsonDepth) {
                throw FormatError("The JSON file is nested too deeply to read (more than " +
                                  std::to_string(kCollectionImportMaxJsonDepth) + " levels).");
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

std::string_view importFileLocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_attribute importFileAttributeByLocalName(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute attribute : node.attributes()) {
        if (importFileLocalName(attribute.name()) == name) return attribute;
    }
    return {};
}

// A repeat count: the attribute as a whole number, 1 when absent or not a number, never below 0.
std::uint64_t importFileRepeatCount(pugi::xml_node node, std::string_view name) {
    const pugi::xml_attribute attribute = importFileAttributeByLocalName(node, name);
    if (!attribute) return 1;
    const std::string text = trim(attribute.value());
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return 1;
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

std::string importFileOdsCellValue(pugi::xml_node cell) {
    if (const auto date = importFileAttributeByLocalName(cell, "date-value"); date && !importFileIsBlankCell(date.value())) {
        return normalizeSpreadsheetDateText(importFileTrimmed(date.value()));
    }
    for (const char* name : {"string-value", "time-value", "value"}) {
        if (const auto value = importFileAttributeByLocalName(cell, name); value && !importFileIsBlankCell(value.value())) {
            return importFileTrimmed(value.value());
        }
    }
    std::string text;
    bool first = true;
    xml_nodes::forEachElement(cell, [&](pugi::xml_node element) {
        if (importFileLocalName(element.name()) != "p") return true;
        if (!first) text += '\n';
        text += xml_nodes::innerText(element);
        first = false;
        return true;
    });
    return importFileTrimmed(text);
}

pugi::xml_node importFileFirstElementByLocalName(pugi::xml_node root, std::string_view name) {
    pugi::xml_node found;
    xml_nodes::forEachElement(root, [&](pugi::xml_node element) {
        if (importFileLocalName(element.name()) != name) return true;
        found = element;
        return false;
    });
    return found;
}

// The table step over lists given one at a time: the first list with a non-blank cell is the
// header, and every later non-blank list a row.
class ImportFileSheetRows {
public:
    void add(const std::vector<std::string>& list) {
        if (!std::any_of(list.begin(), list.end(), [](const std::string& cell) { return !importFileIsBlankCell(cell); })) return;
        if (_rows) {
            _rows->appendSheetRow(list);
            return;
        }
        std::vector<std::string> headers;
        for (const auto& cell : list) headers.push_back(importFileTrimmed(cell));
        _rows.emplace(headers, false);
    }
    CollectionImportRows finish() && { return _rows ? std::move(*_rows) : CollectionImportRows(); }

private:
    std::optional<CollectionImportRows> _rows;
};

}  // namespace

std::string collectionImportFileKind(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    return toLowerUnicode(dot == std::string_view::npos ? fileName : fileName.substr(dot + 1));
}

CollectionImportRows parseCollectionImportRows(std::string_view fileName, std::string_view bytes) {
    const std::string kind = collectionImportFileKind(fileName);
    if (kind == "json") return parseJsonCollectionImportRows(bytes);
    if (kind == "csv") return parseCsvCollectionImportRows(bytes);
    if (kind == "xlsx") return parseXlsxCollectionImportRows(bytes);
    if (kind == "ods") return parseOdsCollectionImportRows(bytes);
    throw FormatError(kCollectionImportUnsupportedFile);
}

CollectionImportRows parseJsonCollectionImportRows(std::string_view bytes) {
    const std::string text = decodeUtf8Lossy(bytes);
    importFileRequireJsonDepth(text);
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& error) {
        throw FormatError(std::string("The JSON file is not valid: ") + error.what());
    }
    Json* list = nullptr;
    if (document.is_array()) {
        list = &document;
    } else if (document.is_object()) {
        const auto rows = document.find("rows");
        if (rows != document.end() && rows->is_array()) list = &*rows;
    }
    if (!list) throw FormatError(kCollectionImportJsonWithoutRows);
    std::vector<Json> rows;
    rows.reserve(list->size());
    for (auto& element : *list) {
        if (element.is_object()) rows.push_back(std::move(element));
    }
    return CollectionImportRows(std::move(rows));
}

namespace {

// The CSV text after the byte-order mark and any "sep=" line, with its delimiter.
std::pair<std::string_view, std::string> importFileCsvTextAndDelimiter(std::string_view decoded) {
    std::string_view text = decoded;
    if (text.starts_with(kImportByteOrderMark)) text.remove_prefix(kImportByteOrderMark.size());
    std::string delimiter;
    if (text.starts_with("sep=")) {
        std::size_t end = 0;
        while (end < text.size() && !importFileLineEndingAt(text, end)) ++end;
        if (end < text.size()) {
            const std::string named = importFileTrimmed(text.substr(4, end - 4));
            if (!named.empty()) {
                delimiter = named;
                text.remove_prefix(end + importFileLineEndingAt(text, end));
            }
        }
    }
    if (delimiter.empty()) delimiter = importFileDetectDelimiter(text);
    return {text, delimiter};
}

}  // namespace

CollectionImportTable readCollectionImportCsv(std::string_view bytes) {
    const std::string decoded = decodeUtf8Lossy(bytes);
    const auto [text, delimiter] = importFileCsvTextAndDelimiter(decoded);
    CollectionImportTable records;
    importFileSplitCsvRecords(text, delimiter, [&](std::vector<std::string>& record) { records.push_back(std::move(record)); });
    return records;
}

// Records become rows as they are read, so the file's cells are never held as separate texts.
CollectionImportRows parseCsvCollectionImportRows(std::string_view bytes) {
    const std::string decoded = decodeUtf8Lossy(bytes);
    const auto [text, delimiter] = importFileCsvTextAndDelimiter(decoded);
    std::optional<CollectionImportRows> rows;
    importFileSplitCsvRecords(text, delimiter, [&](const std::vector<std::string>& record) {
        if (rows) {
            rows->appendSheetRow(record);
            return;
        }
        std::vector<std::string> headers;
        for (const auto& cell : record) headers.push_back(importFileTrimmed(cell));
        rows.emplace(headers, true);
        rows->reserveText(text.size());
    });
    return rows ? std::move(*rows) : CollectionImportRows();
}

bool xlsxFormatCodeLooksLikeDate(std::string_view code) {
    if (code.empty()) return false;
    std::string plain;
    bool quoted = false;
    bool bracketed = false;
    for (const char c : code) {
        if (quoted) {
            quoted = c != '"';
        } else if (bracketed) {
            bracketed = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracketed = true;
        } else if (c != '\\') {
            plain += c;
        }
    }
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        if (c != 'd' && c != 'm' && c != 'y' && c != 'h' && c != 's') continue;
        const bool aloneBefore = i == 0 || !isLower(plain[i - 1]);
        const bool aloneAfter = i + 1 == plain.size() || !isLower(plain[i + 1]);
        if (aloneBefore && aloneAfter) return true;
    }
    return false;
}

std::string formatXlsxDateSerial(double serial) {
    const auto moment = xlsxSerialToMoment(serial);
    if (!moment) return "";
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(*moment)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

std::string normalizeSpreadsheetDateText(std::string_view text) {
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (text.size() >= 10 && digit(0) && digit(1) && digit(2) && digit(3) && text[4] == '-' && digit(5) && digit(6) &&
        text[7] == '-' && digit(8) && digit(9)) {
        return std::string(text.substr(0, 10));
    }
    return std::string(text);
}

CollectionImportRows parseXlsxCollectionImportRows(std::string_view bytes) {
    XlsxReader reader(bytes, importFileImportWorkbookLimits());
    XlsxCellRules rules;
    for (long long id = 14; id <= 22; ++id) rules.builtInDateFormats.insert(id);
    for (long long id = 27; id <= 36; ++id) rules.builtInDateFormats.insert(id);
    for (long long id = 45; id <= 47; ++id) rules.builtInDateFormats.insert(id);
    for (long long id = 50; id <= 58; ++id) rules.builtInDateFormats.insert(id);
    rules.formatCodeIsDate = xlsxFormatCodeLooksLikeDate;
    rules.booleanWords = true;
    rules.anyCaseReferences = true;
    reader.setCellRules(std::move(rules));
    // Rows are taken as the sheet is unpacked, so neither its text nor a tree of it is held.
    ImportFileSheetRows rows;
    reader.forEachFirstSheetRow(
        [](double serial) -> std::optional<std::string> {
            std::string date = formatXlsxDateSerial(serial);
            if (date.empty()) return std::nullopt;
            return date;
        },
        [&](const std::vector<std::string>& cells) { rows.add(cells); });
    return std::move(rows).finish();
}

CollectionImportRows parseOdsCollectionImportRows(std::string_view bytes) {
    const XlsxLimits limits = importFileImportWorkbookLimits();
    XlsxReader package(bytes, limits);
    const std::optional<std::string> content = package.entryText("content.xml");
    if (!content) return {};
    const auto document = parseWorkbookPartXml(*content, "content.xml", limits.maxXmlNodes);
    const pugi::xml_node table = importFileFirstElementByLocalName(*document, "table");
    if (!table) return {};

    // Repeats are expanded only where they change the result: blank rows are dropped by the
    // table step and cells beyond the header's last column play no part.
    ImportFileSheetRows lists;
    std::optional<std::size_t> headerWidth;
    std::uint64_t sheetRows = 0;
    std::uint64_t cells = 0;
    for (pugi::xml_node rowElement : table.children()) {
        if (importFileLocalName(rowElement.name()) != "table-row") continue;
        const std::uint64_t rowRepeats = importFileRepeatCount(rowElement, "number-rows-repeated");
        sheetRows += rowRepeats;
        if (sheetRows > kCollectionImportMaxSheetRows) {
            throw XlsxReadError("The sheet has more rows than a spreadsheet can hold (more than 1,048,576).");
        }
        std::vector<std::pair<std::string, std::uint64_t>> runs;
        std::uint64_t lastFilled = 0;  // the column after the last non-blank cell
        std::uint64_t width = 0;
        for (pugi::xml_node cell : rowElement.children()) {
            if (importFileLocalName(cell.name()) != "table-cell") continue;
            const std::uint64_t repeats = importFileRepeatCount(cell, "number-columns-repeated");
            std::string text = importFileOdsCellValue(cell);
            width += repeats;
            if (!text.empty() && repeats > 0) lastFilled = width;
            runs.emplace_back(std::move(text), repeats);
            if (!headerWidth && lastFilled > kImportMaxSheetColumns) break;
        }
        if (rowRepeats == 0 || lastFilled == 0) continue;
        const std::uint64_t columns = headerWidth ? std::min<std::uint64_t>(*headerWidth, width) : lastFilled;
        if (columns > kImportMaxSheetColumns) {
            throw XlsxReadError("The sheet has a cell beyond column XFD, the last column a spreadsheet can have.");
        }
        std::vector<std::string> list;
        list.reserve(static_cast<std::size_t>(columns));
        for (const auto& [text, repeats] : runs) {
            for (std::uint64_t k = 0; k < repeats && list.size() < columns; ++k) list.push_back(text);
            if (list.size() >= columns) break;
        }
        if (!headerWidth) headerWidth = list.size();
        if (std::none_of(list.begin(), list.end(), [](const std::string& text) { return !text.empty(); })) continue;
        cells += rowRepeats * list.size();
        if (cells > limits.maxCells) {
            throw XlsxReadError("The sheet has too many cells to read (more than " + std::to_string(limits.maxCells) + ").");
        }
        for (std::uint64_t k = 0; k < rowRepeats; ++k) lists.add(list);
    }
    return std::move(lists).finish();
}

CollectionImportRows collectionImportRowsFromTable(const CollectionImportTable& table) {
    ImportFileSheetRows rows;
    for (const auto& list : table) rows.add(list);
    return std::move(rows).finish();
}

CollectionImportRows::CollectionImportRows(const std::vector<std::string>& headers, bool keepBlankHeaders) {
    for (std::size_t c = 0; c < headers.size(); ++c) {
        if (headers[c].empty() && !keepBlankHeaders) continue;
        _headers.push_back(headers[c]);
        _columns.push_back(c);
    }
}

void CollectionImportRows::appendSheetRow(const std::vector<std::string>& cells) {
    for (const std::size_t column : _columns) {
        if (column < cells.size()) _text += cells[column];
        if (_text.size() > UINT32_MAX) throw FormatError("The file has too much text to read (more than 4 GB).");
        _cellEnds.push_back(static_cast<std::uint32_t>(_text.size()));
    }
    ++_rowCount;
}

CollectionImportRows::Json CollectionImportRows::operator[](std::size_t index) const {
    if (!_objects.empty()) return _objects[index];
    Json row = Json::object();
    const std::size_t first = index * _headers.size();
    std::size_t start = first == 0 ? 0 : _cellEnds[first - 1];
    for (std::size_t c = 0; c < _headers.size(); ++c) {
        const std::size_t end = _cellEnds[first + c];
        row[_headers[c]] = _text.substr(start, end - start);
        start = end;
    }
    return row;
}

std::vector<CollectionImportRows::Json> CollectionImportRows::toJson() const {
    if (!_objects.empty()) return _objects;
    std::vector<Json> rows;
    rows.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) rows.push_back((*this)[i]);
    return rows;
}

}  // namespace shelvora
