#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora::sqlite {

class Connection;

struct RowidRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const RowidRange&) const = default;
};

// Cuts the rowids `rowids` (a query of one integer column, in any order) into consecutive ranges
// of at most `rows` of them each, in rowid order; none when it yields none. Inside a transaction
// each statement keeps, in memory here, a copy of every page it changes until it ends: a statement
// per range changes a bounded set of rows however large the table. Holds the rowids meanwhile
// (8 bytes each).
std::vector<RowidRange> rowidRanges(Connection& db, std::string_view rowids, std::size_t rows);

// The same cut of rowids already read.
std::vector<RowidRange> rowidRanges(std::vector<std::int64_t> rowids, std::size_t rows);

// "<column> BETWEEN first AND last".
std::string rowidBetween(const std::string& column, const RowidRange& range);

}  // namespace shelvora::sqlite
