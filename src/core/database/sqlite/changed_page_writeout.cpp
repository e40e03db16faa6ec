#include "core/database/sqlite/changed_page_writeout.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

namespace {

// The pragma's number. The cipher answers "page_size" itself, as text.
std::int64_t pragmaNumber(Connection& db, const char* pragma) {
    const auto value = db.queryValue(std::string("PRAGMA ") + pragma);
    if (!value) return 0;
    if (const auto* number = std::get_if<std::int64_t>(&value->storage())) return *number;
    if (const auto* text = std::get_if<std::string>(&value->storage())) {
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
        if (error == std::errc() && end == text->data() + text->size()) return number;
    }
    return 0;
}

}  // namespace

void writeOutChangedPages(Connection& db) {
    if (!db.isOpen() || !db.inTransaction()) return;
    const int rc = sqlite3_db_cacheflush(db.handle());
    // Busy only where another connection holds a lock the write needs: the pages then stay
    // changed in the cache, as they were, and the engine writes them later.
    if (rc == SQLITE_OK || rc == SQLITE_BUSY) return;
    throw SqliteError(rc, sqlite3_extended_errcode(db.handle()), sqlite3_errmsg(db.handle()));
}

bool storeOutgrowsPageCache(Connection& db, int times) {
    const std::int64_t cache = pragmaNumber(db, "cache_size");
    // A negative size is in KiB, a positive one in pages.
    const std::int64_t pageSize = pragmaNumber(db, "page_size");
    if (pageSize <= 0) return false;
    const std::int64_t cachePages = cache < 0 ? -cache * 1024 / pageSize : cache;
    return pragmaNumber(db, "page_count") > cachePages * times;
}

}  // namespace shelvora::sqlite
