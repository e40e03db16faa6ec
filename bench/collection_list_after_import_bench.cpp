// The collections page's first load after a library's first large import, on a store that has
// never been analysed: the first page (25 rows, title order, periodicals left out, as the page
// asks) and then its count, every library and one (second Arg 1: library L1). Stores (first Arg):
// 0, a new store after 100,000 rows imported through the import jobs (imported_collection_store.h);
// 1, the set-based generator with 100,000 holdings and 1,000,000 copies in four libraries, its
// statistics dropped. Goal: the page within 100 ms and no hold of the store above about 100 ms.
// "longestHoldMs" is the longest another caller waited for the store meanwhile (LockWaitProbe).
// A read still running after 120 s is interrupted and reported. BM_CollectionsSortedPageAfterImport
// times the first page in the other sort orders (third Arg: type, copies, status, ISBN-13) on
// store 0, each sorting every match.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue_queries_fixture.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "imported_collection_store.h"
#include "store_lock_probe.h"

namespace shelvora {
namespace {

constexpr const char* kTenant = "local-organization";
constexpr auto kReadCap = std::chrono::seconds(120);

std::filesystem::path largeCopyStore() {
    return bench::pristineBenchStore("shelvora-collection-list-1m-copies-v1.sqlite", [](sqlite::Connection& db) {
        bench::seedHoldings(db, 100'000, 1'000'000);
        bench::completeCatalogueQueryFixture(db);
    });
}

// The page's filter: every material type but the periodical ones.
collection::CollectionListFilter pageFilter(bool oneLibrary) {
    collection::CollectionListFilter filter;
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.isPeriodical()) filter.materialTypeKeys.push_back(type.key);
    }
    filter.materialTypeMode = "exclude";
    filter.searchField = "all";
    filter.searchMatch = "contains";
    filter.smartList = "all";
    if (oneLibrary) filter.libraryId = "L1";
    return filter;
}

// Interrupts the store's statements once the cap has passed, until disarmed.
class ReadCap {
public:
    explicit ReadCap(sqlite3* handle) : _thread([this, handle] {
        std::unique_lock lock(_mutex);
        if (!_done.wait_for(lock, kReadCap, [this] { return _disarmed; })) {
            _fired = true;
            sqlite3_interrupt(handle);
        }
    }) {}
    ~ReadCap() {
        {
            std::lock_guard lock(_mutex);
            _disarmed = true;
        }
        _done.notify_all();
        _thread.join();
    }
    bool fired() const { return _fired; }

private:
    std::mutex _mutex;
    std::condition_variable _done;
    bool _disarmed = false;
    std::atomic<bool> _fired{false};
    std::thread _thread;
};

void BM_CollectionsFirstPageAfterImport(benchmark::State& state) {
    bench::BenchStoreCopy copy(state.range(0) == 0 ? bench::importedCollectionStore() : largeCopyStore());
    copy.store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    copy.store->withConnection([](sqlite::Connection& db) { db.execute("DROP TABLE IF EXISTS sqlite_stat1"); });
    copy.flushToDisk();
    auto& list = copy.store->collectionItems().itemList();
    sqlite3* handle = copy.store->withConnection([](sqlite::Connection& db) { return db.handle(); });
    collection::CollectionItemPageRequest request;
    request.tenantId = kTenant;
    request.limit = 25;
    request.sortKey = "title";
    request.filter = pageFilter(state.range(1) == 1);
    double longestHold = 0;
    double pageMs = 0;
    double countMs = 0;
    for (auto _ : state) {
        bench::LockWaitProbe probe(*copy.store);
        ReadCap cap(handle);
        try {
            const auto started = std::chrono::steady_clock::now();
            const auto rows = list.getCollectionItemRows(request);
            pageMs = std::max(pageMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
            if (rows.size() != 25) state.SkipWithError(("the page holds " + std::to_string(rows.size()) + " rows").c_str());
            const auto counted = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(list.countCollectionItemRows(kTenant, request.filter));
            countMs = std::max(countMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - counted).count());
        } catch (const std::exception& error) {
            const std::string message = (cap.fired() ? "interrupted after 120 s: " : "failed: ") + std::string(error.what());
            state.SkipWithError(message.c_str());
            break;
        }
        longestHold = std::max(longestHold, probe.longest());
    }
    state.counters["pageMs"] = pageMs;
    state.counters["countMs"] = countMs;
    state.counters["longestHoldMs"] = longestHold;
}
BENCHMARK(BM_CollectionsFirstPageAfterImport)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_CollectionsSortedPageAfterImport(benchmark::State& state) {
    static constexpr std::array<const char*, 4> kSortKeys = {"type", "copies", "status", "isbn13"};
    bench::BenchStoreCopy copy(state.range(0) == 0 ? bench::importedCollectionStore() : largeCopyStore());
    copy.store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    copy.store->withConnection([](sqlite::Connection& db) { db.execute("DROP TABLE IF EXISTS sqlite_stat1"); });
    copy.flushToDisk();
    auto& list = copy.store->collectionItems().itemList();
    collection::CollectionItemPageRequest request;
    request.tenantId = kTenant;
    request.limit = 25;
    request.sortKey = kSortKeys.at(static_cast<std::size_t>(state.range(2)));
    request.filter = pageFilter(state.range(1) == 1);
    double longestHold = 0;
    for (auto _ : state) {
        bench::LockWaitProbe probe(*copy.store);
        const auto rows = list.getCollectionItemRows(request);
        if (rows.size() != 25) state.SkipWithError(("the page holds " + std::to_string(rows.size()) + " rows").c_str());
        longestHold = std::max(longestHold, probe.longest());
    }
    state.SetLabel(*request.sortKey);
    state.counters["longestHoldMs"] = longestHold;
}
BENCHMARK(BM_CollectionsSortedPageAfterImport)
    ->ArgsProduct({{0}, {0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace shelvora
