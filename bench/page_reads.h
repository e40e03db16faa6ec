#pragma once

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>

#include "core/database/sqlite/sqlite_database.h"

// What one read costs on a store's connection: its wall time, the pages it asked of the cache and
// the pages of those read from the file.
namespace shelvora::bench {

inline long long cachePages(SqliteDatabase& store, int counter) {
    return store.withConnection([&](sqlite::Connection& db) {
        int current = 0, highest = 0;
        sqlite3_db_status(db.handle(), counter, &current, &highest, 0);
        return static_cast<long long>(current);
    });
}

// The pages the store's connection asked of the cache since the last call; the counters start again
// from zero, so the first call of a run sets the start.
inline long long pagesAsked(SqliteDatabase& store) {
    long long pages = 0;
    store.withConnection([&](sqlite::Connection& db) {
        for (const int counter : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS}) {
            int current = 0, highest = 0;
            sqlite3_db_status(db.handle(), counter, &current, &highest, 1);
            pages += current;
        }
    });
    return pages;
}

struct PageReads {
    double ms = 0;
    long long asked = 0;
    long long read = 0;

    void add(const PageReads& one) {
        ms += one.ms;
        asked += one.asked;
        read += one.read;
    }
};

template <typename Read>
PageReads measuredReads(SqliteDatabase& store, Read&& read) {
    const long long hits = cachePages(store, SQLITE_DBSTATUS_CACHE_HIT);
    const long long misses = cachePages(store, SQLITE_DBSTATUS_CACHE_MISS);
    const auto started = std::chrono::steady_clock::now();
    read();
    PageReads m;
    m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m.read = cachePages(store, SQLITE_DBSTATUS_CACHE_MISS) - misses;
    m.asked = cachePages(store, SQLITE_DBSTATUS_CACHE_HIT) - hits + m.read;
    return m;
}

// The page's and the count's figures per run, as the list benchmarks report them.
inline void reportPageAndCount(benchmark::State& state, const PageReads& page, const PageReads& count, int runs) {
    state.counters["pageMs"] = page.ms / runs;
    state.counters["pagePages"] = static_cast<double>(page.asked) / runs;
    state.counters["pageReads"] = static_cast<double>(page.read) / runs;
    state.counters["countMs"] = count.ms / runs;
    state.counters["countPages"] = static_cast<double>(count.asked) / runs;
    state.counters["countReads"] = static_cast<double>(count.read) / runs;
}

}  // namespace shelvora::bench
