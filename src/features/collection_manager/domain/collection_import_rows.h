#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/deflated_text_rows.h"

namespace shelvora {

// The rows of an import file. A sheet (CSV, XLSX or ODS) keeps its headers once and its cells'
// texts deflated in blocks (DeflatedTextRows), so a catalogue of a hundred thousand rows takes a
// fraction of the memory of its text, let alone that of a JSON object per row; a row becomes a
// JSON object only when it is read. A JSON file keeps the objects it holds. Rows may be read from
// several threads at once.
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
    // The rows of `base` with the rows at the keys of `changed` (below base's size) in place of
    // theirs, as fixes leave a file: the others are read from `base`, which is kept.
    CollectionImportRows(std::shared_ptr<const CollectionImportRows> base, std::map<std::size_t, Json> changed);

    // One row of the sheet: the cell of each header's column, "" where the list is short.
    void appendSheetRow(const std::vector<std::string>& cells);

    std::size_t size() const { return _base ? _base->size() : _objects.empty() ? _cells.size() : _objects.size(); }
    bool empty() const { return size() == 0; }
    // The row as an object from header to cell, in column order; a repeated header holds the
    // later column's cell at the earlier column's place.
    Json operator[](std::size_t index) const;
    // Whether the rows are a sheet's: every row has the headers below, in this order.
    bool isSheet() const { return _objects.empty() && !_base; }
    // A sheet's stored headers, one per column a row holds (blank ones only when kept).
    const std::vector<std::string>& sheetHeaders() const { return _headers; }
    // A JSON file's rows as they stand (none for a sheet, nor for rows with changes).
    const std::vector<Json>& jsonObjects() const { return _objects; }
    // A sheet's cell at a stored column, without making the row an object.
    std::string sheetCell(std::size_t index, std::size_t column) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    std::vector<Json> toJson() const;

private:
    std::vector<std::string> _headers;  // one per stored column
    std::vector<std::size_t> _columns;  // the file column each stored column comes from
    DeflatedTextRows _cells;            // one cell per stored column
    bool _repeatedHeader = false;       // rows then need a keyed write per cell
    std::vector<Json> _objects;
    std::shared_ptr<const CollectionImportRows> _base;  // never one with a base of its own
    std::map<std::size_t, Json> _changed;
};

}  // namespace shelvora
