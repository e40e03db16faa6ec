#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/errors.h"
#include "core/utils/date_pattern.h"

struct zip;
namespace pugi {
class xml_document;
}

namespace pugi {
class xml_document;
}

namespace shelvora {

// The workbook could not be read: not a ZIP archive, a part over the size limits, XML that does
// not parse or is not UTF-8, or a document type declaration. The message says which.
class XlsxReadError : public FormatError {
public:
    using FormatError::FormatError;
};

// Uploaded workbooks are outside input: these bound what one may unpack before any inflating.
struct XlsxLimits {
    std::uint64_t maxEntries = 10'000;
    std::uint64_t maxEntryBytes = 128ull << 20;  // one part, unpacked
    // Every part read, unpacked, and the cell texts one read of a sheet produces: one shared
    // string can stand in many cells.
    std::uint64_t maxTotalBytes = 256ull << 20;
    // Sheet rows are dense lists, so a far-right cell in each row costs thousands of empties:
    // every cell produced counts, the empty ones filled in before a cell included.
    std::uint64_t maxCells = 10'000'000;
    // The memory of the rows one read of a sheet produces: each cell's text plus the fixed size of
    // a text, so that filled-in empty cells and one shared string standing in many cells both
    // count. A sheet within the node limit below has at most about half a million written cells.
    std::uint64_t maxCellBytes = 32ull << 20;
    // Elements and attributes of one part, counted from its markup before parsing (each "<" that
    // is not a closing tag, and each "="): the parsed tree takes tens of bytes for each, so a
    // small part of tiny elements would otherwise take gigabytes.
    std::uint64_t maxXmlNodes = 2'000'000;
};

// A spreadsheet date serial (days since 30 December 1899, 00:00 UTC; the 1904 system is not
// used) as an instant rounded to the millisecond. None when it is not finite or the date falls
// outside the years 1 to 9999.
std::optional<date_pattern::Moment> xlsxSerialToMoment(double serial);

// Text with Unicode white space (and the byte-order mark) removed from both ends.
std::string trimUnicodeWhitespace(std::string_view utf8);

// Where readers of workbooks differ in how they read cells. The defaults are the holiday and
// member imports' rules.
struct XlsxCellRules {
    // Built-in number formats that show a date; empty: the reader's own short list.
    std::set<long long> builtInDateFormats;
    // Whether a custom number format (its code lower-cased) shows a date; none: any code with a
    // d, m or y in it.
    std::function<bool(std::string_view)> formatCodeIsDate;
    // Boolean cells as "TRUE" and "FALSE" rather than their stored "1" and "0".
    bool booleanWords = false;
    // Column letters of cell references read in either case rather than capitals only.
    bool anyCaseReferences = false;
};

// Parses one part of a package (a workbook or an OpenDocument file) as XLSX parts are parsed:
// UTF-8 checked, the elements counted before parsing against `maxXmlNodes`, a document type
// declaration refused. Throws XlsxReadError naming the part.
std::unique_ptr<pugi::xml_document> parseWorkbookPartXml(const std::string& text, std::string_view part,
                                                         std::uint64_t maxXmlNodes);

// Takes a package part's XML as events while it is unpacked. Names come as written (no namespace
// processing); `attributes` holds name and value in turn and ends with a null.
struct XlsxPartEventHandler {
    virtual ~XlsxPartEventHandler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end() = 0;
    virtual void text(std::string_view text) = 0;
};

// Reads the cells of an XLSX workbook as text. Elements are matched by their names as written
// (a prefixed "x:row" is not a row), and nothing is cached: each call reads its parts again.
// The bytes must outlive the reader.
class XlsxReader {
public:
    // Writes a date cell (a number in a cell styled as a date); none keeps the number's text.
    using DateWriter = std::function<std::optional<std::string>(double serial)>;

    explicit XlsxReader(std::string_view bytes, XlsxLimits limits = {});
    // The reader keeps a view of the bytes: a temporary would be gone before the first read.
    explicit XlsxReader(std::string&& bytes, XlsxLimits limits = {}) = delete;
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    void setCellRules(XlsxCellRules rules);

    bool hasEntry(std::string_view name) const;
    // The names of the archive's file entries (folders left out), in archive order.
    std::vector<std::string> fileEntryNames() const;
    // The part parsed as XML under the same limits and refusals as the workbook's own parts (the
    // reader serves other ZIP-of-XML packages, such as OpenDocument files, too); none when there
    // is no such entry.
    std::unique_ptr<pugi::xml_document> entryXml(std::string_view name);
    // The part's XML to `handler` as it is unpacked, under entryXml's limits and refusals, so that
    // neither its text nor a tree of it is held; false when there is no such entry.
    bool entryEvents(std::string_view name, XlsxPartEventHandler& handler);
    // The part's text, checked as UTF-8; none when there is no such entry.
    std::optional<std::string> entryText(std::string_view name);

    // The first worksheet's part through the workbook and its relationships;
    // "xl/worksheets/sheet1.xml" when they do not name one.
    std::string firstSheetPath();
    // One entry per "si", the texts of its "t" elements joined; empty without the part.
    std::vector<std::string> sharedStrings();
    // Numbers of the cell formats ("cellXfs") whose number format shows a date.
    std::set<int> dateStyleIndexes();

    // One list of cell texts per "row" element in document order (row numbers are not
    // consulted); a cell lands at its reference's column, gaps are empty texts. No rows when the
    // part does not exist.
    std::vector<std::vector<std::string>> sheetRows(std::string_view sheetPath,
                                                    const DateWriter& writeDate = {});
    std::vector<std::vector<std::string>> firstSheetRows(const DateWriter& writeDate = {});
    // The first sheet's rows as firstSheetRows lists them, one at a time while the parts are
    // unpacked: neither a part's whole text nor a tree of it is held, so a sheet of millions of
    // cells takes about the memory of its shared strings. `take` may move the cells out.
    void forEachFirstSheetRow(const DateWriter& writeDate,
                              const std::function<void(std::vector<std::string>& cells)>& take);

    // A row with the number its "r" attribute gives (else the count of rows answered so far plus
    // one). Only cells with a usable reference count, and a row without any is left out.
    struct NumberedRow {
        long long number = 0;
        std::vector<std::string> cells;
    };
    std::vector<NumberedRow> numberedSheetRows(std::string_view sheetPath, const DateWriter& writeDate = {});

private:
    std::optional<std::string> readEntry(std::string_view name);
    // The part's unpacked size to `start`, then its bytes to `feed` in pieces as they are
    // unpacked, under readEntry's checks; false when there is no such entry.
    bool streamEntry(std::string_view name, const std::function<void(std::uint64_t size)>& start,
                     const std::function<void(std::string_view piece)>& feed);
    std::vector<NumberedRow> readSheet(std::string_view sheetPath, const DateWriter& writeDate, bool numbered);

    zip* _archive = nullptr;
    XlsxLimits _limits;
    XlsxCellRules _rules;
    std::set<std::uint64_t> _countedEntries;
    std::uint64_t _bytesRead = 0;
};

}  // namespace shelvora
