#include "core/database/sqlite/rowid_ranges.h"

#include <algorithm>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

std::vector<RowidRange> rowidRanges(Connection& db, std::string_view rowids, std::size_t rows) {
    std::vector<std::int64_t> read;
    auto statement = db.prepare(rowids);
    while (statement.step()) read.push_back(statement.columnInt(0));
    return rowidRanges(std::move(read), rows);
}

std::vector<RowidRange> rowidRanges(std::vector<std::int64_t> rowids, std::size_t rows) {
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    rows = std::max<std::size_t>(rows, 1);
    std::vector<RowidRange> ranges;
    for (std::size_t start = 0; start < rowids.size(); start += rows) {
        const std::size_t end = std::min(start + rows, rowids.size()) - 1;
        ranges.push_back({rowids[start], rowids[end]});
    }
    return ranges;
}

std::string rowidBetween(const std::string& column, const RowidRange& range) {
    return column + " BETWEEN " + std::to_string(range.first) + " AND " + std::to_string(range.last);
}

}  // namespace shelvora::sqlite
