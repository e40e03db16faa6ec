#include "core/database/sqlite/bounded_sort_memory.h"

#include <exception>
#include <string>

#include "core/database/sqlite/pragma_integer.h"
#include "core/database/sqlite/temporary_storage_on_files.h"

namespace shelvora::sqlite {

BoundedSortMemory::BoundedSortMemory(Connection& db, long long kib) : _db(db) {
    // With temporary storage in memory a sort never writes runs out, whatever the cache.
    if (pragmaInteger(db, "temp_store") != 1 || !temporaryFilesEncrypted(db)) return;
    const long long cache = pragmaInteger(db, "main.cache_size");
    const long long pageSize = pragmaInteger(db, "main.page_size");
    if (pageSize <= 0) return;
    // Negative sizes are KiB, positive ones pages.
    const long long cachePages = cache < 0 ? -cache * 1024 / pageSize : cache;
    if (cachePages * pageSize / 1024 <= kib) return;
    // In pages: the larger of the point set and the cache's size; 0 when the cache never spills.
    const long long spill = pragmaInteger(db, "main.cache_spill");
    if (spill > 0) {
        if (spill > cachePages) _previousSpill = spill;
        db.execute("PRAGMA main.cache_spill = " + std::to_string(spill));
        _spillHeld = true;
    }
    db.execute("PRAGMA main.cache_size = -" + std::to_string(kib));
    _previousCache = cache;
}

BoundedSortMemory::~BoundedSortMemory() {
    if (!_previousCache) return;
    try {
        _db.execute("PRAGMA main.cache_size = " + std::to_string(*_previousCache));
        // 1 lets the spill point follow the cache's size again, as it does unless set.
        if (_spillHeld) _db.execute("PRAGMA main.cache_spill = " + std::to_string(_previousSpill.value_or(1)));
    } catch (const std::exception&) {
        // The cache stays smaller; nothing read or written depends on its size.
    }
}

}  // namespace shelvora::sqlite
