#include "support/engine_page_notices.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>

namespace shelvora::testing {

namespace {

std::atomic<bool> g_watched{false};
std::atomic<long long> g_notices{0};

void noteEngineLog(void*, int code, const char*) {
    if ((code & 0xff) == SQLITE_CORRUPT) g_notices.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

bool watchEnginePageNotices() {
    if (!g_watched) g_watched = sqlite3_config(SQLITE_CONFIG_LOG, noteEngineLog, nullptr) == SQLITE_OK;
    return g_watched;
}

bool enginePageNoticesWatched() { return g_watched; }

long long enginePageNotices() { return g_notices.load(std::memory_order_relaxed); }

}  // namespace shelvora::testing
