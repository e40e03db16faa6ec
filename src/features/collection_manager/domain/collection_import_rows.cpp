#include "features/collection_manager/domain/collection_import_rows.h"

#include <unordered_set>

#include "core/errors/errors.h"
#include "features/collection_manager/domain/collection_import_columns.h"

namespace shelvora {

CollectionImportRows::CollectionImportRows(const std::vector<std::string>& headers, bool keepBlankHeaders) {
    for (std::size_t c = 0; c < headers.size(); ++c) {
        if (headers[c].empty() && !keepBlankHeaders) continue;
        _headers.push_back(headers[c]);
        _columns.push_back(c);
    }
    _cells = DeflatedTextRows(_headers.size());
    std::unordered_set<std::string_view> seen;
    for (const auto& header : _headers) {
        if (!seen.insert(header).second) _repeatedHeader = true;
    }
}

void CollectionImportRows::appendSheetRow(const std::vector<std::string>& cells) {
    static const std::string kEmpty;
    for (const std::size_t column : _columns) {
        const std::string& cell = column < cells.size() ? cells[column] : kEmpty;
        if (_cells.textBytes() + cell.size() > UINT32_MAX) {
            throw FormatError("The file has too much text to read (more than 4 GB).");
        }
        _cells.appendCell(cell);
    }
    _cells.endRow();
}

CollectionImportRows::CollectionImportRows(std::shared_ptr<const CollectionImportRows> base, std::map<std::size_t, Json> changed)
    : _base(std::move(base)), _changed(std::move(changed)) {
    // Changes upon changes keep one base: a row is read in one step however many fixes came.
    if (_base && _base->_base) {
        std::map<std::size_t, Json> merged = _base->_changed;
        for (auto& [index, row] : _changed) merged[index] = std::move(row);
        _changed = std::move(merged);
        _base = _base->_base;
    }
}

std::string CollectionImportRows::sheetCell(std::size_t index, std::size_t column) const {
    return _cells.cell(index, column);
}

CollectionImportRows::Json CollectionImportRows::operator[](std::size_t index) const {
    if (!_objects.empty()) return _objects[index];
    if (_base) {
        const auto changed = _changed.find(index);
        return changed != _changed.end() ? changed->second : (*_base)[index];
    }
    Json row = Json::object();
    // Room first: an ordered object copies its entries whole each time it grows.
    row.get_ref<Json::object_t&>().reserve(_headers.size());
    _cells.readRow(index, [&](std::size_t c, std::string_view text) {
        // Distinct headers are appended without a search of the keys before them.
        if (_repeatedHeader) {
            row[_headers[c]] = std::string(text);
        } else {
            appendCollectionImportKey(row, _headers[c], std::string(text));
        }
    });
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
