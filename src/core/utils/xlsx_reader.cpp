#include "core/utils/xlsx_reader.h"

#include <zip.h>

#include <expat.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cctype>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

#include <pugixml.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/utils/text.h"
#include "core/utils/xml_nodes.h"

namespace shelvora {
namespace {

constexpr std::string_view kDefaultSheetPath = "xl/worksheets/sheet1.xml";
constexpr std::string_view kWorkbookPath = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelsPath = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kSharedStringsPath = "xl/sharedStrings.xml";
constexpr std::string_view kStylesPath = "xl/styles.xml";
constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Built-in number formats that show a date.
constexpr std::array<long long, 10> kBuiltInDateFormats = {14, 15, 16, 17, 22,
                                                           27, 30, 36, 50, 57};

// XFD, the last column the format allows; a reference beyond it would only inflate the row.
constexpr std::uint64_t kMaxColumns = 16384;

// The smallest ZIP archive (an empty end-of-central-directory record). libzip would open
// shorter input, an empty file included, as an empty archive.
constexpr std::size_t kMinimumZipSize = 22;

std::string describeBytes(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1ull << 20;
    if (bytes >= kMegabyte && bytes % kMegabyte == 0) {
        return std::to_string(bytes / kMegabyte) + " MB";
    }
    return std::to_string(bytes) + " bytes";
}

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

bool isWellFormedUtf8(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

bool isTrimmedCodePoint(UChar32 c) { return c == 0xFEFF || u_isUWhiteSpace(c); }

// Whole decimal number with optional sign and surrounding blanks.
std::optional<long long> parseInteger(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

using xml_nodes::forEachElement;
using xml_nodes::innerText;

pugi::xml_node firstElementNamed(pugi::xml_node root, std::string_view name) {
    pugi::xml_node found;
    forEachElement(root, [&](pugi::xml_node element) {
        if (name != element.name()) return true;
        found = element;
        return false;
    });
    return found;
}

// The inner texts of all "t" elements below the node, joined.
std::string joinedTextRuns(pugi::xml_node node) {
    std::string text;
    forEachElement(node, [&](pugi::xml_node element) {
        if (std::string_view(element.name()) == "t") text += innerText(element);
        return true;
    });
    return text;
}

// An upper bound of the elements and attributes in an XML text: every element starts with "<"
// and every attribute has "=". Markup in comments, text and CDATA counts too, which only errs on
// the safe side.
std::uint64_t countXmlNodes(std::string_view text) {
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' || (text[i] == '<' && (i + 1 == text.size() || text[i + 1] != '/'))) ++count;
    }
    return count;
}

}  // namespace

std::unique_ptr<pugi::xml_document> parseWorkbookPartXml(const std::string& text, std::string_view part,
                                                         std::uint64_t maxXmlNodes) {
    if (!isWellFormedUtf8(text)) {
        throw XlsxReadError("The workbook part " + quoted(part) + " is not valid UTF-8.");
    }
    if (countXmlNodes(text) > maxXmlNodes) {
        throw XlsxReadError("The workbook part " + quoted(part) + " has too many XML elements to read (more than " +
                            std::to_string(maxXmlNodes) + ").");
    }
    auto document = std::make_unique<pugi::xml_document>();
    // pugixml never expands entities beyond the predefined ones; the declaration is kept in the
    // tree only so that it can be refused, as packages may not carry one.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype;
    const pugi::xml_parse_result result =
        document->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) {
        throw XlsxReadError("The workbook part " + quoted(part) + " is not valid XML (" +
                            result.description() + " at byte " +
                            std::to_string(result.offset) + ").");
    }
    for (pugi::xml_node node : document->children()) {
        if (node.type() == pugi::node_doctype) {
            throw XlsxReadError("The workbook part " + quoted(part) +
                                " has a document type declaration, which workbooks may not "
                                "have.");
        }
    }
    return document;
}

namespace {

std::unique_ptr<pugi::xml_document> parseXml(const std::string& text, std::string_view part,
                                              std::uint64_t maxXmlNodes) {
    return parseWorkbookPartXml(text, part, maxXmlNodes);
}

// The relationship id of a "sheet": its "id" in the relationships namespace under whatever
// prefix the document binds to it, else an attribute written "r:id".
std::string sheetRelationshipId(pugi::xml_node sheet) {
    for (pugi::xml_attribute attribute : sheet.attributes()) {
        const std::string_view name = attribute.name();
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos || name.substr(colon + 1) != "id") continue;
        const std::string_view prefix = name.substr(0, colon);
        if (prefix == "xmlns") continue;
        const std::string declaration = "xmlns:" + std::string(prefix);
        for (pugi::xml_node scope = sheet; scope; scope = scope.parent()) {
            const pugi::xml_attribute binding = scope.attribute(declaration.c_str());
            if (!binding) continue;
            if (binding.value() == kRelationshipsNamespace) return attribute.value();
            break;
        }
    }
    return sheet.attribute("r:id").value();
}

// Column position of a cell reference: its leading capitals A to Z (or letters of either case)
// read as a base-26 number (A = 1), minus one, never below 0.
std::uint64_t columnOfReference(std::string_view reference, bool anyCase) {
    std::uint64_t value = 0;
    for (char c : reference) {
        if (anyCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        value = value * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
        if (value > kMaxColumns) return kMaxColumns;  // already out of range; stop growing
    }
    return value == 0 ? 0 : value - 1;
}

// What a cell's text is made of: its "t" and "s" attributes, the text of its first "v" and, for
// inline text, its "t" runs joined.
struct CellParts {
    std::string_view type;
    std::optional<std::string_view> style;
    std::string value;  // trimmed
    std::string runs;
};

template <typename SharedStrings>
std::string cellText(const CellParts& cell, const SharedStrings& sharedStrings, const std::set<int>& dateStyles,
                     const XlsxReader::DateWriter& writeDate, const XlsxCellRules& rules) {
    if (cell.type == "inlineStr") return trimUnicodeWhitespace(cell.runs);
    const std::string& value = cell.value;
    if (cell.type == "s") {
        const std::optional<long long> index = parseInteger(value);
        if (!index || *index < 0 || *index >= static_cast<long long>(sharedStrings.size())) {
            return "";
        }
        return trimUnicodeWhitespace(sharedStrings[static_cast<std::size_t>(*index)]);
    }
    if (cell.type == "b" && rules.booleanWords) {
        if (value.empty()) return "";
        return value == "1" ? "TRUE" : "FALSE";
    }

    if (!cell.style) return value;
    const std::optional<long long> style = parseInteger(*cell.style);
    const bool dateStyle = style && *style >= 0 && *style <= INT32_MAX &&
                           dateStyles.contains(static_cast<int>(*style));
    if (!dateStyle) return value;
    const std::optional<double> serial = parseNumber(value);
    if (!serial || !writeDate) return value;
    std::optional<std::string> written = writeDate(*serial);
    return written ? std::move(*written) : value;
}

std::string cellValue(pugi::xml_node cell, const std::vector<std::string>& sharedStrings,
                      const std::set<int>& dateStyles, const XlsxReader::DateWriter& writeDate,
                      const XlsxCellRules& rules) {
    CellParts parts;
    parts.type = cell.attribute("t").value();
    if (parts.type == "inlineStr") {
        parts.runs = joinedTextRuns(cell);
    } else {
        const pugi::xml_node valueElement = cell.child("v");
        if (valueElement) parts.value = trimUnicodeWhitespace(innerText(valueElement));
    }
    if (const pugi::xml_attribute style = cell.attribute("s")) parts.style = style.value();
    return cellText(parts, sharedStrings, dateStyles, writeDate, rules);
}

// The counts and limits of one read of a sheet's rows, and where each cell lands in its row.
class SheetRowLimits {
public:
    SheetRowLimits(const XlsxLimits& limits, const std::uint64_t& bytesRead) : _limits(limits), _bytesRead(bytesRead) {}

    void startRow(std::size_t rowBytes) { countCellBytes(rowBytes); }

    // The cell's text at `position` of the row, the gap before it filled with empty texts.
    void place(std::vector<std::string>& row, std::uint64_t position, std::string value) {
        if (position >= kMaxColumns) {
            throw XlsxReadError(
                "The worksheet has a cell beyond column XFD, the last column a workbook can "
                "have.");
        }
        if (position >= row.size()) {
            _cells += position + 1 - row.size();
            if (_cells > _limits.maxCells) {
                throw XlsxReadError("The worksheet has too many cells to read (more than " +
                                    std::to_string(_limits.maxCells) + ").");
            }
            // Counted before the row grows, so that a refused row is never allocated.
            countCellBytes((position + 1 - row.size()) * sizeof(std::string));
            row.resize(static_cast<std::size_t>(position + 1));
        }
        _textBytes += value.size();
        // Short texts live inside the text object itself.
        if (value.size() > std::string().capacity()) countCellBytes(value.size() + 1);
        if (_bytesRead + _textBytes > _limits.maxTotalBytes) {
            throw XlsxReadError("The workbook is too large to open (its parts and cell texts come to more than " +
                                describeBytes(_limits.maxTotalBytes) + ").");
        }
        row[static_cast<std::size_t>(position)] = std::move(value);
    }

private:
    void countCellBytes(std::uint64_t bytes) {
        _cellBytes += bytes;
        if (_cellBytes > _limits.maxCellBytes) {
            throw XlsxReadError("The worksheet's cells take too much memory to read (more than " +
                                describeBytes(_limits.maxCellBytes) + ").");
        }
    }

    const XlsxLimits& _limits;
    const std::uint64_t& _bytesRead;
    std::uint64_t _cells = 0;
    std::uint64_t _textBytes = 0;  // counted with the parts read against the total limit
    std::uint64_t _cellBytes = 0;  // the rows' memory: a list per row, a text per cell, longer texts
};

}  // namespace

std::optional<date_pattern::Moment> xlsxSerialToMoment(double serial) {
    using namespace std::chrono;
    using Milliseconds = sys_time<milliseconds>;
    static const Milliseconds epoch{sys_days{year{1899} / December / 30}};
    static const Milliseconds earliest{sys_days{year{1} / January / 1}};
    static const Milliseconds latest =
        Milliseconds{sys_days{year{9999} / December / 31}} + days{1} - milliseconds{1};

    const double offset = std::round(serial * 86'400'000.0);  // halves away from zero
    if (!std::isfinite(offset)) return std::nullopt;
    if (offset < static_cast<double>((earliest - epoch).count()) ||
        offset > static_cast<double>((latest - epoch).count())) {
        return std::nullopt;
    }
    return date_pattern::Moment{epoch + milliseconds{static_cast<long long>(offset)}};
}

std::string trimUnicodeWhitespace(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isTrimmedCodePoint(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isTrimmedCodePoint(c)) break;
        end = previous;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(start),
                                   static_cast<std::size_t>(end - start)));
}

XlsxReader::XlsxReader(std::string_view bytes, XlsxLimits limits) : _limits(limits) {
    if (bytes.size() < kMinimumZipSize) {
        throw XlsxReadError("The file is not an XLSX workbook (it is not a ZIP archive).");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) _archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!_archive) {
        const std::string reason = zip_error_strerror(&error);
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        throw XlsxReadError("The file is not a readable XLSX workbook (" + reason + ").");
    }
    zip_error_fini(&error);

    const zip_int64_t entries = zip_get_num_entries(_archive, 0);
    if (entries < 0 || static_cast<std::uint64_t>(entries) > _limits.maxEntries) {
        zip_discard(_archive);
        _archive = nullptr;
        throw XlsxReadError("The workbook holds too many parts to open (more than " +
                            std::to_string(_limits.maxEntries) + ").");
    }
}

void XlsxReader::setCellRules(XlsxCellRules rules) { _rules = std::move(rules); }

XlsxReader::~XlsxReader() {
    if (_archive) zip_discard(_archive);
}

bool XlsxReader::hasEntry(std::string_view name) const {
    return zip_name_locate(_archive, std::string(name).c_str(), 0) >= 0;
}

std::optional<std::string> XlsxReader::readEntry(std::string_view name) {
    std::string content;
    const bool found = streamEntry(name, [&](std::uint64_t size) { content.reserve(static_cast<std::size_t>(size)); },
                                   [&](std::string_view piece) { content.append(piece); });
    if (!found) return std::nullopt;
    return content;
}

bool XlsxReader::streamEntry(std::string_view name, const std::function<void(std::uint64_t size)>& start,
                             const std::function<void(std::string_view piece)>& feed) {
    const zip_int64_t located = zip_name_locate(_archive, std::string(name).c_str(), 0);
    if (located < 0) return false;
    const auto index = static_cast<zip_uint64_t>(located);

    // Every size is checked against the limits from the directory before inflating anything,
    // and again while inflating, since the directory may lie.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(_archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw XlsxReadError("The workbook part " + quoted(name) + " could not be read (" +
                            zip_strerror(_archive) + ").");
    }
    if (stat.size > _limits.maxEntryBytes ||
        ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.comp_size > _limits.maxEntryBytes)) {
        throw XlsxReadError("The workbook part " + quoted(name) +
                            " is too large to open (it unpacks to more than " +
                            describeBytes(_limits.maxEntryBytes) + ").");
    }
    const bool counted = _countedEntries.contains(index);
    if (!counted && _bytesRead + stat.size > _limits.maxTotalBytes) {
        throw XlsxReadError("The workbook is too large to open (its parts unpack to more than " +
                            describeBytes(_limits.maxTotalBytes) + ").");
    }

    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(_archive, index, 0),
                                                            zip_fclose);
    if (!file) {
        throw XlsxReadError("The workbook part " + quoted(name) + " could not be read (" +
                            zip_strerror(_archive) + ").");
    }
    // The part counts against the total from the start, as it does when read whole before use.
    if (!counted) {
        _countedEntries.insert(index);
        _bytesRead += stat.size;
    }
    start(stat.size);
    std::uint64_t unpacked = 0;
    std::array<char, 64 * 1024> buffer{};
    while (true) {
        const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size());
        if (count < 0) {
            throw XlsxReadError("The workbook part " + quoted(name) + " could not be read (" +
                                zip_file_strerror(file.get()) + ").");
        }
        if (count == 0) break;
        if (unpacked + static_cast<std::uint64_t>(count) > stat.size) {
            throw XlsxReadError("The workbook part " + quoted(name) +
                                " is damaged (it unpacks to more than its recorded size).");
        }
        unpacked += static_cast<std::uint64_t>(count);
        feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    if (unpacked != stat.size) {
        throw XlsxReadError("The workbook part " + quoted(name) +
                            " is damaged (it unpacks to less than its recorded size).");
    }
    return true;
}

std::optional<std::string> XlsxReader::entryText(std::string_view name) {
    std::optional<std::string> text = readEntry(name);
    if (text && !isWellFormedUtf8(*text)) {
        throw XlsxReadError("The workbook part " + quoted(name) + " is not valid UTF-8.");
    }
    return text;
}

std::string XlsxReader::firstSheetPath() {
    const std::string fallback(kDefaultSheetPath);
    if (!hasEntry(kWorkbookPath) || !hasEntry(kWorkbookRelsPath)) return fallback;

    const auto workbook = parseXml(*readEntry(kWorkbookPath), kWorkbookPath, _limits.maxXmlNodes);
    const pugi::xml_node sheet = firstElementNamed(*workbook, "sheet");
    if (!sheet) return fallback;
    const std::string id = sheetRelationshipId(sheet);
    if (id.empty()) return fallback;

    const auto relationships = parseXml(*readEntry(kWorkbookRelsPath), kWorkbookRelsPath, _limits.maxXmlNodes);
    pugi::xml_node match;
    forEachElement(*relationships, [&](pugi::xml_node element) {
        if (std::string_view(element.name()) != "Relationship" ||
            id != element.attribute("Id").value()) {
            return true;
        }
        match = element;
        return false;
    });
    if (!match) return fallback;

    const std::string_view target = match.attribute("Target").value();
    if (target.empty()) return fallback;
    if (target.starts_with('/')) return std::string(target.substr(1));
    if (target.starts_with("xl/")) return std::string(target);
    return "xl/" + std::string(target);
}

std::vector<std::string> XlsxReader::sharedStrings() {
    std::vector<std::string> strings;
    const std::optional<std::string> text = readEntry(kSharedStringsPath);
    if (!text) return strings;
    const auto document = parseXml(*text, kSharedStringsPath, _limits.maxXmlNodes);
    forEachElement(*document, [&](pugi::xml_node element) {
        if (std::string_view(element.name()) == "si") strings.push_back(joinedTextRuns(element));
        return true;
    });
    return strings;
}

std::set<int> XlsxReader::dateStyleIndexes() {
    std::set<int> indexes;
    const std::optional<std::string> text = readEntry(kStylesPath);
    if (!text) return indexes;
    const auto document = parseXml(*text, kStylesPath, _limits.maxXmlNodes);

    // A custom format counts as a date when its code has a d, m or y anywhere (colour names in
    // brackets included: the check is deliberately loose).
    std::set<long long> dateFormats = _rules.builtInDateFormats;
    if (dateFormats.empty()) dateFormats.insert(kBuiltInDateFormats.begin(), kBuiltInDateFormats.end());
    forEachElement(*document, [&](pugi::xml_node element) {
        if (std::string_view(element.name()) != "numFmt") return true;
        const std::optional<long long> id = parseInteger(element.attribute("numFmtId").value());
        const std::string code = toLowerAscii(element.attribute("formatCode").value());
        const bool date = _rules.formatCodeIsDate ? _rules.formatCodeIsDate(code)
                                                  : code.find_first_of("dmy") != std::string::npos;
        if (id && date) dateFormats.insert(*id);
        return true;
    });

    const pugi::xml_node cellFormats = firstElementNamed(*document, "cellXfs");
    int number = 0;
    for (pugi::xml_node xf : cellFormats.children("xf")) {
        const std::optional<long long> format = parseInteger(xf.attribute("numFmtId").value());
        if (format && dateFormats.contains(*format)) indexes.insert(number);
        ++number;
    }
    return indexes;
}

std::vector<std::vector<std::string>> XlsxReader::sheetRows(std::string_view sheetPath,
                                                            const DateWriter& writeDate) {
    std::vector<std::vector<std::string>> rows;
    for (NumberedRow& row : readSheet(sheetPath, writeDate, false)) rows.push_back(std::move(row.cells));
    return rows;
}

std::vector<XlsxReader::NumberedRow> XlsxReader::numberedSheetRows(std::string_view sheetPath,
                                                                   const DateWriter& writeDate) {
    return readSheet(sheetPath, writeDate, true);
}

std::vector<XlsxReader::NumberedRow> XlsxReader::readSheet(std::string_view sheetPath, const DateWriter& writeDate,
                                                           bool numbered) {
    std::vector<NumberedRow> rows;
    const std::optional<std::string> text = readEntry(sheetPath);
    if (!text) return rows;
    const std::vector<std::string> strings = sharedStrings();
    const std::set<int> dateStyles = dateStyleIndexes();
    const auto document = parseXml(*text, sheetPath, _limits.maxXmlNodes);

    SheetRowLimits limits(_limits, _bytesRead);
    forEachElement(*document, [&](pugi::xml_node rowElement) {
        if (std::string_view(rowElement.name()) != "row") return true;
        limits.startRow(sizeof(NumberedRow));
        NumberedRow& numberedRow = rows.emplace_back();
        const std::optional<long long> rowNumber = parseInteger(rowElement.attribute("r").value());
        numberedRow.number = rowNumber ? *rowNumber : static_cast<long long>(rows.size());
        std::vector<std::string>& row = numberedRow.cells;
        std::uint64_t position = 0;
        bool stored = false;
        for (pugi::xml_node cell : rowElement.children("c")) {
            if (const pugi::xml_attribute reference = cell.attribute("r")) {
                const std::string_view text = reference.value();
                const char first = text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
                if (numbered && (first < 'A' || first > 'Z')) continue;
                // The numbered reading takes references in any letter case; the plain one as its rules say.
                position = columnOfReference(text, numbered || _rules.anyCaseReferences);
            } else if (numbered) {
                continue;
            }
            limits.place(row, position, cellValue(cell, strings, dateStyles, writeDate, _rules));
            stored = true;
            ++position;
        }
        if (numbered && !stored) rows.pop_back();
        return true;
    });
    return rows;
}

namespace {

// A part's XML read as events while it is unpacked, with the tree parse's refusals: XML that does
// not parse or is not UTF-8, a document type declaration, more elements and attributes than the
// limit. Names come as written (no namespace processing), as the tree reads them.
class PartEvents {
public:
    using Handler = XlsxPartEventHandler;

    PartEvents(std::string_view part, std::uint64_t maxNodes, Handler& handler)
        : _part(part), _maxNodes(maxNodes), _handler(handler), _parser(XML_ParserCreate("UTF-8")) {
        if (!_parser) throw std::bad_alloc();
        XML_SetUserData(_parser, this);
        XML_SetElementHandler(_parser, &PartEvents::onStart, &PartEvents::onEnd);
        XML_SetCharacterDataHandler(_parser, &PartEvents::onText);
        XML_SetStartDoctypeDeclHandler(_parser, &PartEvents::onDoctype);
    }
    ~PartEvents() { XML_ParserFree(_parser); }
    PartEvents(const PartEvents&) = delete;
    PartEvents& operator=(const PartEvents&) = delete;

    void feed(std::string_view piece) {
        if (!checkUtf8(piece)) refuseUtf8();
        parse(piece, false);
    }
    void finish() {
        if (_utf8Needed) refuseUtf8();
        parse({}, true);
    }

private:
    static PartEvents& self(void* data) { return *static_cast<PartEvents*>(data); }

    // A handler's failure stops the parser here and is thrown once control is back in C++.
    template <typename Step>
    void guarded(Step&& step) {
        if (_failure) return;
        try {
            step();
        } catch (...) {
            _failure = std::current_exception();
            XML_StopParser(_parser, XML_FALSE);
        }
    }

    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        PartEvents& events = self(data);
        events.guarded([&] {
            std::uint64_t nodes = 1;
            for (const XML_Char** at = attributes; *at; at += 2) ++nodes;
            events._nodes += nodes;
            if (events._nodes > events._maxNodes) {
                throw XlsxReadError("The workbook part " + shelvora::quoted(events._part) +
                                    " has too many XML elements to read (more than " +
                                    std::to_string(events._maxNodes) + ").");
            }
            events._handler.start(name, attributes);
        });
    }
    static void onEnd(void* data, const XML_Char*) {
        PartEvents& events = self(data);
        events.guarded([&] { events._handler.end(); });
    }
    static void onText(void* data, const XML_Char* text, int length) {
        PartEvents& events = self(data);
        events.guarded([&] { events._handler.text(std::string_view(text, static_cast<std::size_t>(length))); });
    }
    static void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        PartEvents& events = self(data);
        events.guarded([&] {
            throw XlsxReadError("The workbook part " + shelvora::quoted(events._part) +
                                " has a document type declaration, which workbooks may not have.");
        });
    }

    [[noreturn]] void refuseUtf8() const {
        throw XlsxReadError("The workbook part " + shelvora::quoted(_part) + " is not valid UTF-8.");
    }

    // UTF-8 as the tree parse takes it, checked piece by piece: a sequence may end in the next piece.
    bool checkUtf8(std::string_view piece) {
        for (const char byte : piece) {
            const auto c = static_cast<unsigned char>(byte);
            if (_utf8Needed) {
                if (c < _utf8Low || c > _utf8High) return false;
                _utf8Low = 0x80;
                _utf8High = 0xBF;
                --_utf8Needed;
            } else if (c >= 0x80) {
                if (c >= 0xC2 && c <= 0xDF) {
                    _utf8Needed = 1;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    _utf8Needed = 2;
                    if (c == 0xE0) _utf8Low = 0xA0;   // overlong
                    if (c == 0xED) _utf8High = 0x9F;  // surrogates
                } else if (c >= 0xF0 && c <= 0xF4) {
                    _utf8Needed = 3;
                    if (c == 0xF0) _utf8Low = 0x90;   // overlong
                    if (c == 0xF4) _utf8High = 0x8F;  // beyond U+10FFFF
                } else {
                    return false;
                }
            }
        }
        return true;
    }

    void parse(std::string_view piece, bool last) {
        const bool parsed =
            XML_Parse(_parser, piece.data(), static_cast<int>(piece.size()), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
        if (_failure) std::rethrow_exception(_failure);
        if (parsed) return;
        const XML_Error error = XML_GetErrorCode(_parser);
        throw XlsxReadError("The workbook part " + shelvora::quoted(_part) + " is not valid XML (" + XML_ErrorString(error) +
                            " at byte " + std::to_string(XML_GetCurrentByteIndex(_parser)) + ").");
    }

    std::string _part;
    std::uint64_t _maxNodes;
    Handler& _handler;
    XML_Parser _parser;
    std::uint64_t _nodes = 0;
    std::exception_ptr _failure;
    int _utf8Needed = 0;  // continuation bytes still due
    unsigned char _utf8Low = 0x80;
    unsigned char _utf8High = 0xBF;
};

const char* eventAttribute(const char** attributes, std::string_view name) {
    for (const char** at = attributes; *at; at += 2) {
        if (name == at[0]) return at[1];
    }
    return nullptr;
}

// The shared strings held as one text, for a sheet read row by row.
class PackedStrings : public PartEvents::Handler {
public:
    std::size_t size() const { return _ends.size(); }
    std::string_view operator[](std::size_t index) const {
        const std::size_t start = index == 0 ? 0 : _ends[index - 1];
        return std::string_view(_text).substr(start, _ends[index] - start);
    }

    // One entry per "si", the texts of the "t" elements below it joined.
    void start(std::string_view name, const char**) override {
        ++_depth;
        if (name == "si" && !_itemDepth) _itemDepth = _depth;
        else if (name == "t" && _itemDepth && !_runDepth) _runDepth = _depth;
    }
    void end() override {
        if (_runDepth == _depth) _runDepth = 0;
        if (_itemDepth == _depth) {
            _itemDepth = 0;
            _ends.push_back(_text.size());
        }
        --_depth;
    }
    void text(std::string_view text) override {
        if (_runDepth) _text.append(text);
    }

private:
    std::string _text;
    std::vector<std::size_t> _ends;
    int _depth = 0;
    int _itemDepth = 0;
    int _runDepth = 0;
};

// A sheet's rows as the tree reading lists them: each "row" a list of its "c" children's texts at
// their references' columns. A "row" inside another is not read.
class SheetRowEvents : public PartEvents::Handler {
public:
    using Take = std::function<void(std::vector<std::string>& cells)>;

    SheetRowEvents(const PackedStrings& strings, const std::set<int>& dateStyles, const XlsxReader::DateWriter& writeDate,
                   const XlsxCellRules& rules, SheetRowLimits& limits, const Take& take)
        : _strings(strings), _dateStyles(dateStyles), _writeDate(writeDate), _rules(rules), _limits(limits), _take(take) {}

    void start(std::string_view name, const char** attributes) override {
        ++_depth;
        if (!_rowDepth) {
            if (name != "row") return;
            _rowDepth = _depth;
            _limits.startRow(sizeof(XlsxReader::NumberedRow));
            _row.clear();
            _position = 0;
            return;
        }
        if (!_cellDepth) {
            if (_depth != _rowDepth + 1 || name != "c") return;
            _cellDepth = _depth;
            _type.assign(eventAttribute(attributes, "t") ? eventAttribute(attributes, "t") : "");
            const char* style = eventAttribute(attributes, "s");
            _hasStyle = style != nullptr;
            _style.assign(style ? style : "");
            if (const char* reference = eventAttribute(attributes, "r")) {
                _position = columnOfReference(reference, _rules.anyCaseReferences);
            }
            _value.clear();
            _runs.clear();
            _valueSeen = false;
            return;
        }
        if (name == "v" && _depth == _cellDepth + 1 && !_valueSeen && !_runDepth) {
            _valueDepth = _depth;
            _valueSeen = true;
        } else if (name == "t" && !_runDepth && !_valueDepth) {
            _runDepth = _depth;
        }
    }

    void end() override {
        if (_valueDepth == _depth) _valueDepth = 0;
        if (_runDepth == _depth) _runDepth = 0;
        if (_cellDepth == _depth) {
            _cellDepth = 0;
            CellParts parts;
            parts.type = _type;
            if (_hasStyle) parts.style = _style;
            parts.value = trimUnicodeWhitespace(_value);
            parts.runs = std::move(_runs);
            _limits.place(_row, _position, cellText(parts, _strings, _dateStyles, _writeDate, _rules));
            ++_position;
            _runs.clear();
        }
        if (_rowDepth == _depth) {
            _rowDepth = 0;
            _take(_row);
        }
        --_depth;
    }

    void text(std::string_view text) override {
        if (_valueDepth) _value.append(text);
        else if (_runDepth) _runs.append(text);
    }

private:
    const PackedStrings& _strings;
    const std::set<int>& _dateStyles;
    const XlsxReader::DateWriter& _writeDate;
    const XlsxCellRules& _rules;
    SheetRowLimits& _limits;
    const Take& _take;
    int _depth = 0;
    int _rowDepth = 0;
    int _cellDepth = 0;
    int _valueDepth = 0;
    int _runDepth = 0;
    bool _valueSeen = false;
    bool _hasStyle = false;
    std::string _type;
    std::string _style;
    std::string _value;
    std::string _runs;
    std::vector<std::string> _row;
    std::uint64_t _position = 0;
};

}  // namespace

void XlsxReader::forEachFirstSheetRow(const DateWriter& writeDate,
                                      const std::function<void(std::vector<std::string>& cells)>& take) {
    const std::string sheetPath = firstSheetPath();
    if (!hasEntry(sheetPath)) return;
    PackedStrings strings;
    entryEvents(kSharedStringsPath, strings);
    const std::set<int> dateStyles = dateStyleIndexes();
    SheetRowLimits limits(_limits, _bytesRead);
    SheetRowEvents rows(strings, dateStyles, writeDate, _rules, limits, take);
    entryEvents(sheetPath, rows);
}

bool XlsxReader::entryEvents(std::string_view name, XlsxPartEventHandler& handler) {
    PartEvents events(name, _limits.maxXmlNodes, handler);
    if (!streamEntry(name, [](std::uint64_t) {}, [&](std::string_view piece) { events.feed(piece); })) return false;
    events.finish();
    return true;
}

std::vector<std::string> XlsxReader::fileEntryNames() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(_archive, static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        const std::string_view text = name;
        if (text.empty() || text.back() == '/') continue;
        names.emplace_back(text);
    }
    return names;
}

std::unique_ptr<pugi::xml_document> XlsxReader::entryXml(std::string_view name) {
    const std::optional<std::string> text = readEntry(name);
    if (!text) return nullptr;
    return parseXml(*text, name, _limits.maxXmlNodes);
}

std::vector<std::vector<std::string>> XlsxReader::firstSheetRows(const DateWriter& writeDate) {
    return sheetRows(firstSheetPath(), writeDate);
}

}  // namespace shelvora
