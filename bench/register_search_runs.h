#pragma once

#include <benchmark/benchmark.h>

#include "page_reads.h"
#include "store_lock_probe.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_register.h"

namespace shelvora::bench {

// The register's first page and count of one search per iteration, with the copies found, the
// pages asked of the cache per search and the longest another caller waited for the store.
inline void runRegisterSearch(benchmark::State& state, SqliteDatabase& store,
                              const collection::AccessionRegisterRequest& request) {
    auto& register_ = store.collectionItems().accessionRegister();
    pagesAsked(store);
    long long pages = 0;
    long long found = 0;
    LockWaitProbe waits(store);
    for (auto _ : state) {
        const auto answer = register_.getAccessionRegisterRows(request);
        found = answer["total"].get<long long>();
        benchmark::DoNotOptimize(answer);
        pages += pagesAsked(store);
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["pagesAsked"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
    state.counters["longestWaitMs"] = waits.longest();
}

}  // namespace shelvora::bench
