#include "features/collection_manager/data/collection_import_file_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/xlsx_reader.h"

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

const char* importFileAttributeByLocalName(const char** attributes, std::string_view name) {
    for (const char** at = attributes; *at; at += 2) {
        if (importFileLocalName(at[0]) == name) return at[1];
    }
    return nullptr;
}

// A repeat count: the attribute as a whole number, 1 when absent or not a number, never below 0.
std::uint64_t importFileRepeatCount(const char** attributes, std::string_view name) {
    const char* attribute = importFileAttributeByLocalName(attributes, name);
    if (!attribute) return 1;
    const std::string text = trim(attribute);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return 1;
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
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

// The rows of an OpenDocument sheet's first table, read as its content is unpacked: the table's
// own "table-row" children and their own "table-cell" children, by local name. Repeats are
// expanded only where they change the result: blank rows are dropped by the table step and cells
// beyond the header's last column play no part.
class ImportFileOdsRows : public XlsxPartEventHandler {
public:
    explicit ImportFileOdsRows(std::uint64_t maxCells) : _maxCells(maxCells) {}

    void start(std::string_view name, const char** attributes) override {
        ++_depth;
        const std::string_view local = importFileLocalName(name);
        if (!_tableDepth) {
            if (local == "table" && !_tableDone) _tableDepth = _depth;
            return;
        }
        if (!_rowDepth) {
            if (_depth == _tableDepth + 1 && local == "table-row") startRow(attributes);
            return;
        }
        if (!_cellDepth) {
            if (_depth == _rowDepth + 1 && local == "table-cell" && !_cellsStopped) startCell(attributes);
            return;
        }
        // Every "p" below the cell is one line of its text.
        if (local == "p" && !_lineDepth) {
            if (_lines++ > 0) _text += '\n';
            _lineDepth = _depth;
        }
    }

    void end() override {
        if (_lineDepth == _depth) _lineDepth = 0;
        if (_cellDepth == _depth) endCell();
        else if (_rowDepth == _depth) endRow();
        else if (_tableDepth == _depth) {
            _tableDepth = 0;
            _tableDone = true;
        }
        --_depth;
    }

    void text(std::string_view text) override {
        if (_lineDepth) _text.append(text);
    }

    CollectionImportRows finish() && { return std::move(_rows).finish(); }

private:
    void startRow(const char** attributes) {
        _rowDepth = _depth;
        _rowRepeats = importFileRepeatCount(attributes, "number-rows-repeated");
        _sheetRows += _rowRepeats;
        if (_sheetRows > kCollectionImportMaxSheetRows) {
            throw XlsxReadError("The sheet has more rows than a spreadsheet can hold (more than 1,048,576).");
        }
        _runs.clear();
        _lastFilled = 0;
        _width = 0;
        _cellsStopped = false;
    }

    void startCell(const char** attributes) {
        _cellDepth = _depth;
        _cellRepeats = importFileRepeatCount(attributes, "number-columns-repeated");
        _value.reset();
        _text.clear();
        _lines = 0;
        // An office value stands before the cell's text: a date first, then a string, time or number.
        if (const char* date = importFileAttributeByLocalName(attributes, "date-value"); date && !importFileIsBlankCell(date)) {
            _value = normalizeSpreadsheetDateText(importFileTrimmed(date));
            return;
        }
        for (const char* name : {"string-value", "time-value", "value"}) {
            if (const char* value = importFileAttributeByLocalName(attributes, name); value && !importFileIsBlankCell(value)) {
                _value = importFileTrimmed(value);
                return;
            }
        }
    }

    void endCell() {
        _cellDepth = 0;
        std::string text = _value ? std::move(*_value) : importFileTrimmed(_text);
        _width += _cellRepeats;
        if (!text.empty() && _cellRepeats > 0) _lastFilled = _width;
        _runs.emplace_back(std::move(text), _cellRepeats);
        if (!_headerWidth && _lastFilled > kImportMaxSheetColumns) _cellsStopped = true;
    }

    void endRow() {
        _rowDepth = 0;
        if (_rowRepeats == 0 || _lastFilled == 0) return;
        const std::uint64_t columns = _headerWidth ? std::min<std::uint64_t>(*_headerWidth, _width) : _lastFilled;
        if (columns > kImportMaxSheetColumns) {
            throw XlsxReadError("The sheet has a cell beyond column XFD, the last column a spreadsheet can have.");
        }
        std::vector<std::string> list;
        list.reserve(static_cast<std::size_t>(columns));
        for (const auto& [text, repeats] : _runs) {
            for (std::uint64_t k = 0; k < repeats && list.size() < columns; ++k) list.push_back(text);
            if (list.size() >= columns) break;
        }
        if (!_headerWidth) _headerWidth = list.size();
        if (std::none_of(list.begin(), list.end(), [](const std::string& text) { return !text.empty(); })) return;
        _cells += _rowRepeats * list.size();
        if (_cells > _maxCells) {
            throw XlsxReadError("The sheet has too many cells to read (more than " + std::to_string(_maxCells) + ").");
        }
        for (std::uint64_t k = 0; k < _rowRepeats; ++k) _rows.add(list);
    }

    std::uint64_t _maxCells;
    ImportFileSheetRows _rows;
    int _depth = 0;
    int _tableDepth = 0;
    bool _tableDone = false;
    int _rowDepth = 0;
    int _cellDepth = 0;
    int _lineDepth = 0;
    std::uint64_t _rowRepeats = 1;
    std::uint64_t _sheetRows = 0;
    std::uint64_t _cells = 0;
    std::optional<std::size_t> _headerWidth;
    std::vector<std::pair<std::string, std::uint64_t>> _runs;
    std::uint64_t _lastFilled = 0;  // the column after the last non-blank cell
    std::uint64_t _width = 0;
    bool _cellsStopped = false;
    std::uint64_t _cellRepeats = 1;
    std::optional<std::string> _value;
    std::string _text;
    int _lines = 0;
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
    ImportFileOdsRows rows(limits.maxCells);
    package.entryEvents("content.xml", rows);
    return std::move(rows).finish();
}

CollectionImportRows collectionImportRowsFromTable(const CollectionImportTable& table) {
    ImportFileSheetRows rows;
    for (const auto& list : table) rows.add(list);
    return std::move(rows).finish();
}

}  // namespace shelvora
