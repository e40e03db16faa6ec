#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Inside one transaction, takes a table's plain indexes (neither unique nor a key) away while the
// table takes many rows, and makes them again from their stored text afterwards: one sorted build
// per index instead of a tree insert per row and index. Unique indexes and keys stay, so each row
// still meets its constraints as it is written; a unique index over the same columns (and
// collations) as a key or unique index that stays leaves too, since its twin checks every row.
// Only for a table that no trigger or statement reads by those indexes during the load: an index
// a trigger reads stays, named in `keep`. Nothing outside a transaction (a failure there would
// leave the table without them); a rollback brings them back with everything else. An index made
// again is measured again where the store keeps statistics, since without them it looks more
// selective than the measured ones. A unique index named in `checkedAfterwards` leaves as well:
// its build at restore() checks every row at once, in key order, and fails on a repeated key, for
// a caller that tells the conflict in its own words.
class IndexesSetAside {
public:
    IndexesSetAside(Connection& db, const std::string& table, std::span<const std::string_view> keep,
                    std::span<const std::string_view> checkedAfterwards = {});
    IndexesSetAside(Connection& db, const std::string& table, std::initializer_list<std::string_view> keep = {})
        : IndexesSetAside(db, table, std::span<const std::string_view>(keep.begin(), keep.size())) {}
    // Makes the indexes again when restore() did not and the transaction is still open.
    ~IndexesSetAside();
    IndexesSetAside(const IndexesSetAside&) = delete;
    IndexesSetAside& operator=(const IndexesSetAside&) = delete;

    // Makes every index taken away again, in its stored order; errors reach the caller.
    void restore();
    std::size_t count() const { return _definitions.size(); }

private:
    Connection& _db;
    // Name and stored text of each index taken away.
    std::vector<std::pair<std::string, std::string>> _definitions;
};

}  // namespace shelvora::sqlite
