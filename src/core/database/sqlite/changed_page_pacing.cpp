#include "core/database/sqlite/changed_page_pacing.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "core/database/sqlite/changed_page_writeout.h"
#include "core/database/sqlite/pragma_integer.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

namespace {

// The pages the connection's caches have written out on their own: only ever rises, unless a
// caller's status read resets it (then any change counts as a rise).
std::int64_t cacheSpills(Connection& db) {
    int current = 0;
    int highest = 0;
    sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 0);
    return current;
}

}  // namespace

ChangedPagePacer::ChangedPagePacer(Connection& db, int growthShare) : _db(db) {
    if (!db.isOpen()) return;
    _spills = cacheSpills(db);
    _pagesAtWriteout = pragmaInteger(db, "page_count");
    const std::int64_t cache = pragmaInteger(db, "cache_size");
    const std::int64_t pageSize = pragmaInteger(db, "page_size");
    // A negative size is in KiB, a positive one in pages.
    const std::int64_t cachePages = cache < 0 && pageSize > 0 ? -cache * 1024 / pageSize : cache;
    if (growthShare > 0) _growth = std::max<std::int64_t>(1, cachePages / growthShare);
}

void ChangedPagePacer::check() {
    if (!_db.isOpen() || !_db.inTransaction()) return;
    const std::int64_t spills = cacheSpills(_db);
    if (spills == _spills) return;
    _spills = spills;
    const std::int64_t pages = pragmaInteger(_db, "page_count");
    if (pages - _pagesAtWriteout < _growth) return;
    writeOutChangedPages(_db);
    // The write-out itself counts as spilled pages: the next rise is the cache's own again.
    _spills = cacheSpills(_db);
    _pagesAtWriteout = pages;
    ++_writeouts;
}

}  // namespace shelvora::sqlite
