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
    std::unordered_set<std::string_view> seen;
    for (const auto& header : _headers) {
        if (!seen.insert(header).second) _repeatedHeader = true;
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

std::string_view CollectionImportRows::sheetCell(std::size_t index, std::size_t column) const {
    const std::size_t at = index * _headers.size() + column;
    const std::size_t start = at == 0 ? 0 : _cellEnds[at - 1];
    return std::string_view(_text).substr(start, _cellEnds[at] - start);
}

CollectionImportRows::Json CollectionImportRows::operator[](std::size_t index) const {
    if (!_objects.empty()) return _objects[index];
    Json row = Json::object();
    // Room first: an ordered object copies its entries whole each time it grows.
    row.get_ref<Json::object_t&>().reserve(_headers.size());
    const std::size_t first = index * _headers.size();
    std::size_t start = first == 0 ? 0 : _cellEnds[first - 1];
    for (std::size_t c = 0; c < _headers.size(); ++c) {
        const std::size_t end = _cellEnds[first + c];
        // Distinct headers are appended without a search of the keys before them.
        if (_repeatedHeader) {
            row[_headers[c]] = _text.substr(start, end - start);
        } else {
            appendCollectionImportKey(row, _headers[c], _text.substr(start, end - start));
        }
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
