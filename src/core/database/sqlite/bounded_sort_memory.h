#pragma once

#include <optional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// The memory an index build's sort takes before it writes sorted runs to its (encrypted) file, in
// KiB: an index over a table of any size is then built in about that much.
inline constexpr long long kIndexBuildSortKiB = 16 * 1024;

// Bounds the memory of the connection's sorts (an index build, an ORDER BY) to about `kib` KiB
// while it lives, when its temporary storage is on files: the engine keeps a sort in memory up to
// the main page cache's size before it writes sorted runs to a file and merges them, so the cache
// goes down to `kib` meanwhile. Changed pages stay where they are (the point at which the cache
// writes them out is held where it was), so only unchanged pages leave the cache; a sort over a
// table reads each page once and gains nothing from them. Sets both back afterwards.
class BoundedSortMemory {
public:
    BoundedSortMemory(Connection& db, long long kib);
    ~BoundedSortMemory();
    BoundedSortMemory(const BoundedSortMemory&) = delete;
    BoundedSortMemory& operator=(const BoundedSortMemory&) = delete;

private:
    Connection& _db;
    std::optional<long long> _previousCache;
    // The spill point as set before, when it was set apart from the cache's size.
    std::optional<long long> _previousSpill;
    bool _spillHeld = false;
};

}  // namespace shelvora::sqlite
