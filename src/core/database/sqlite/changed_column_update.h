#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// One column of an update and the value it is to hold. The name comes from the caller's own
// compile-time list, never from outside input.
struct ColumnValue {
    const char* column;
    Value value;
};

// Updates the row of `table` whose `keyColumn` is `key`, naming only the columns whose value
// differs from the row as read (`stored`, holding at least those columns). A column an UPDATE
// names rewrites its entry in every index that holds it and fires every trigger watching it,
// even when its value stays the same; in a large store each of those is a walk down a deep tree.
// Returns whether anything was written.
inline bool updateChangedColumns(Connection& db, std::string_view table, std::string_view keyColumn,
                                 const Value& key, const Row& stored, const std::vector<ColumnValue>& columns) {
    std::string assignments;
    Params params;
    for (const auto& [column, value] : columns) {
        const auto found = stored.find(column);
        if (found != stored.end() && *found == value.toJson()) continue;
        assignments += (assignments.empty() ? "" : ", ") + quoteIdentifier(column) + " = ?";
        params.push_back(value);
    }
    if (assignments.empty()) return false;
    params.push_back(key);
    db.execute("UPDATE " + quoteIdentifier(table) + " SET " + assignments + " WHERE " + quoteIdentifier(keyColumn) +
                   " = ?",
               params);
    return true;
}

}  // namespace shelvora::sqlite
