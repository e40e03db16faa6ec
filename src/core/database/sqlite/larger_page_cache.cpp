#include "core/database/sqlite/larger_page_cache.h"

#include <exception>
#include <string>

namespace shelvora::sqlite {

LargerPageCache::LargerPageCache(WithConnection withConnection, long long kib)
    : _withConnection(std::move(withConnection)) {
    _withConnection([&](Connection& db) {
        const auto size = db.queryValue("PRAGMA cache_size");
        const auto pageSize = db.queryValue("PRAGMA page_size");
        if (!size || !pageSize) return;
        const long long value = size->toJson().get<long long>();
        // Negative sizes are KiB, positive ones pages.
        const long long current = value < 0 ? -value : value * pageSize->toJson().get<long long>() / 1024;
        if (current >= kib) return;
        db.execute("PRAGMA cache_size = -" + std::to_string(kib));
        _previous = value;
    });
}

LargerPageCache::~LargerPageCache() {
    if (!_previous) return;
    try {
        _withConnection([&](Connection& db) { db.execute("PRAGMA cache_size = " + std::to_string(*_previous)); });
    } catch (const std::exception&) {
        // The cache stays larger; nothing read or written depends on its size.
    }
}

}  // namespace shelvora::sqlite
