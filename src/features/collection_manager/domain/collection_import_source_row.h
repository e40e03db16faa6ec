#pragma once

#include <cstddef>
#include <memory>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_rows.h"

// A checked row's cells: a row of the file read, taken from the file's rows when asked for (a
// sheet holds its cells once, deflated), or a row of its own (one a fix changed, or one given as
// an object). 100,000 checked rows of a sheet then hold the sheet once instead of an object a row.
namespace shelvora {

class CollectionImportSourceRow {
public:
    using Json = nlohmann::ordered_json;

    CollectionImportSourceRow() = default;
    // A row of its own.
    CollectionImportSourceRow(Json row) : _own(std::move(row)) {}  // NOLINT(google-explicit-constructor)
    // Row `index` of `rows`.
    CollectionImportSourceRow(std::shared_ptr<const CollectionImportRows> rows, std::size_t index)
        : _rows(std::move(rows)), _index(index) {}

    CollectionImportSourceRow& operator=(Json row) {
        _rows.reset();
        _own = std::move(row);
        return *this;
    }

    // The row as an object from header to cell (or whatever value a row of its own is).
    Json json() const { return _rows ? (*_rows)[_index] : _own; }
    // Whether this is row `index` of `rows`, read from them.
    bool readsRow(const CollectionImportRows* rows, std::size_t index) const {
        return _rows && _rows.get() == rows && _index == index;
    }
    // The row's own cells to change, taken from the file's rows first when it has none yet.
    Json& own() {
        if (_rows) {
            _own = (*_rows)[_index];
            _rows.reset();
        }
        return _own;
    }

private:
    std::shared_ptr<const CollectionImportRows> _rows;
    std::size_t _index = 0;
    Json _own;
};

}  // namespace shelvora
