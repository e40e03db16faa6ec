#include "core/database/sqlite/changed_page_writeout.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/database/sqlite/pragma_integer.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

void writeOutChangedPages(Connection& db) {
    if (!db.isOpen() || !db.inTransaction()) return;
    const int rc = sqlite3_db_cacheflush(db.handle());
    // Busy only where another connection holds a lock the write needs: the pages then stay
    // changed in the cache, as they were, and the engine writes them later.
    if (rc == SQLITE_OK || rc == SQLITE_BUSY) return;
    throw SqliteError(rc, sqlite3_extended_errcode(db.handle()), sqlite3_errmsg(db.handle()));
}

bool storeOutgrowsPageCache(Connection& db, int times) {
    const std::int64_t cache = pragmaInteger(db, "cache_size");
    // A negative size is in KiB, a positive one in pages.
    const std::int64_t pageSize = pragmaInteger(db, "page_size");
    if (pageSize <= 0) return false;
    const std::int64_t cachePages = cache < 0 ? -cache * 1024 / pageSize : cache;
    return pragmaInteger(db, "page_count") > cachePages * times;
}

}  // namespace shelvora::sqlite
