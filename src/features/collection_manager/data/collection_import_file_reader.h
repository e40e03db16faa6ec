#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Reading a collection import file (CSV, JSON, XLSX or ODS) into rows: each row an ordered map
// from the column header to the cell, in file order. Pure functions of the file name and bytes,
// so the parse can run on a worker. A file that cannot be read throws FormatError (XlsxReadError
// for a damaged workbook) with the reader's own message; nothing is returned in part.
namespace shelvora {

using CollectionImportTable = std::vector<std::vector<std::string>>;

// The rows of an import file. A sheet (CSV, XLSX or ODS) keeps its headers once and every cell's
// text in one buffer, so a catalogue of a hundred thousand rows takes about the memory of its text
// rather than that of a JSON object per row; a row becomes a JSON object only when it is read.
// A JSON file keeps the objects it holds.
class CollectionImportRows {
public:
    using Json = nlohmann::ordered_json;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Json;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Json;

        const_iterator() = default;
        const_iterator(const CollectionImportRows* rows, std::size_t index) : _rows(rows), _index(index) {}
        Json operator*() const { return (*_rows)[_index]; }
        const_iterator& operator++() {
            ++_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return _index == other._index; }

    private:
        const CollectionImportRows* _rows = nullptr;
        std::size_t _index = 0;
    };

    CollectionImportRows() = default;
    // The rows of a JSON file, as they stand.
    explicit CollectionImportRows(std::vector<Json> objects) : _objects(std::move(objects)) {}
    // A sheet's rows under these headers; columns under a blank header are dropped unless kept.
    CollectionImportRows(const std::vector<std::string>& headers, bool keepBlankHeaders);

    // One row of the sheet: the cell of each header's column, "" where the list is short.
    void appendSheetRow(const std::vector<std::string>& cells);
    // Room for rows whose cell texts come to about `textBytes`.
    void reserveText(std::size_t textBytes) { _text.reserve(textBytes); }

    std::size_t size() const { return _objects.empty() ? _rowCount : _objects.size(); }
    bool empty() const { return size() == 0; }
    // The row as an object from header to cell, in column order; a repeated header holds the
    // later column's cell at the earlier column's place.
    Json operator[](std::size_t index) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    std::vector<Json> toJson() const;

private:
    std::vector<std::string> _headers;  // one per stored column
    std::vector<std::size_t> _columns;  // the file column each stored column comes from
    std::string _text;                  // every stored cell, one after the other
    std::vector<std::uint32_t> _cellEnds;
    std::size_t _rowCount = 0;
    std::vector<Json> _objects;
};

inline constexpr const char* kCollectionImportUnsupportedFile = "Use CSV, JSON, XLSX, or ODS for collection import.";
inline constexpr const char* kCollectionImportJsonWithoutRows = "JSON import must contain rows.";

// Rows of JSON files nested deeper than this are refused before parsing.
inline constexpr int kCollectionImportMaxJsonDepth = 64;
// The most rows a sheet can have; an OpenDocument sheet that repeats rows beyond it is refused.
inline constexpr std::uint64_t kCollectionImportMaxSheetRows = 1'048'576;

// The text after the last "." of the name, lower-cased; a name without "." whole.
std::string collectionImportFileKind(std::string_view fileName);

// Any of the four kinds by the file name; throws FormatError for another extension.
CollectionImportRows parseCollectionImportRows(std::string_view fileName, std::string_view bytes);

CollectionImportRows parseJsonCollectionImportRows(std::string_view bytes);
CollectionImportRows parseCsvCollectionImportRows(std::string_view bytes);
CollectionImportRows parseXlsxCollectionImportRows(std::string_view bytes);
CollectionImportRows parseOdsCollectionImportRows(std::string_view bytes);

// The records of a CSV text (byte-order mark, "sep=" line and delimiter detection as the import
// reads them), every field as text.
CollectionImportTable readCollectionImportCsv(std::string_view bytes);

// The first list with a non-blank cell is the header; every later non-blank list a row of the
// non-empty headers (cells untrimmed, "" where the list is short; a repeated header keeps the later
// column).
CollectionImportRows collectionImportRowsFromTable(const CollectionImportTable& table);

// A spreadsheet number format code (lower-cased) shows a date when, outside quoted literals and
// bracketed parts and without backslashes, one of d, m, y, h and s stands alone.
bool xlsxFormatCodeLooksLikeDate(std::string_view code);

// The date of a spreadsheet serial as "YYYY-MM-DD" (time of day dropped); empty outside the years 1 to 9999.
std::string formatXlsxDateSerial(double serial);

// "2024-01-15T10:30:00" gives "2024-01-15"; text not starting with a date stays whole.
std::string normalizeSpreadsheetDateText(std::string_view text);

}  // namespace shelvora
