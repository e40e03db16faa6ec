#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// The order SQLite's ORDER BY gives two column values, for rows read in pieces and put in order
// afterwards: NULL first, then numbers (integers and reals by value), then texts under the
// collation, then blobs by their bytes.
namespace shelvora::sqlite {

enum class Collation {
    Binary,  // byte by byte
    NoCase,  // byte by byte with ASCII letters folded, as the built-in NOCASE
};

// Less than zero when `a` comes first, zero when the two tie, greater than zero when `b` does.
int compareForOrder(const Value& a, const Value& b, Collation collation);

}  // namespace shelvora::sqlite
