// One book with one copy added by hand, as the item form saves it, into library L1 of a store
// read once by the dashboard (its tallies' triggers in place) and never analysed: first Arg 0, a
// store of a few holdings; 1, the bulk import's store of 250,000 holdings and 600,000 copies
// (150,000 of them in L1), which is seeded with set-based inserts, not through the import; 2, that
// store after an import of 2,000 rows through the import's own calls (untimed), as a library is
// after it moved its catalogue in; BM_OneBookByHandOnTheBranch runs the same in L1 of the full
// branch (1M copies). Second Arg (the branch's only one): 0 the book's creation is timed, 1 an edit of its record
// (title), 2 its deletion (the book is made untimed first). Goal: each within 5 ms, and the large
// store's time at most twice the small one's ("msPerBook"), and the pages each asks for about the
// same in both (for an edit or deletion, with the book's creation; "timedPages…" without it).
// "cpuMsPerBook" is the timed write's own CPU time on this thread, "userMsPerBook" and
// "systemMsPerBook" its parts in the program and the engine and in the system. With SHELVORA_BENCH_PAGE_MAP=<folder>
// the folder keeps the pages the loop's commits put in the log and the store after the run, for
// scripts/name_log_pages.sh (the books' creations, and their edits or deletions).
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_store.h"
#include "branch_scale_store.h"
#include "holdings_fixture.h"
#include "log_page_writes.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/collection_items/search_text_idle_merges.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"

namespace {

using shelvora::collection::Json;

// This thread's CPU time in milliseconds: the write's own work, without its waits for the disk.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// This thread's time so far in its own code and the engine's (user) and in the system's (the
// log's writes and flushes, reads from the file), in milliseconds.
std::array<double, 2> threadUserAndSystemMs() {
    rusage now{};
    getrusage(RUSAGE_THREAD, &now);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return {ms(now.ru_utime), ms(now.ru_stime)};
}

// Rows of one book each with one copy, imported into L1 through the import's calls.
void importIntoL1(shelvora::SqliteDatabase& store, int total) {
    auto& jobs = store.collectionItems().importJobs();
    const std::string id = jobs.createCollectionImportJob("local-organization", false, total, "", "create")["job"]["id"];
    for (int start = 1; start <= total; start += 1000) {
        Json rows = Json::array();
        for (int i = start; i < std::min(total + 1, start + 1000); ++i) {
            rows.push_back(
                {{"libraryIds", Json::array({"L1"})},
                 {"materialTypeKey", "book"},
                 {"materialTypeName", "Book"},
                 {"dataFields", {{"basic", {{"title", "Imported " + std::to_string(i)}, {"author", "B. Author"}}}}},
                 {"copyRows", Json::array({{{"status", "Available"}, {"shelfLocation", "Stack B"}}})}});
        }
        jobs.appendCollectionImportJobRows("local-organization", id, rows, start);
    }
    jobs.startCollectionImportJob("local-organization", id);
    while (jobs.processCollectionImportJob("local-organization", id, 1000)["hasMore"] == true) {
    }
}

// The mean milliseconds of the collections page's all-fields search and of the desk's copy lookup,
// each for the title of the last book typed in and for a word many titles have.
std::pair<double, double> searchTimes(shelvora::SqliteDatabase& store, int lastBook) {
    const auto executor = std::make_shared<shelvora::ManualBackgroundExecutor>();
    shelvora::SqliteCirculationService desk{
        store, std::make_shared<shelvora::SqliteNotificationManagementService>(store, shelvora::NotificationSenderSettings{}),
        executor, nullptr};
    const std::vector<std::string> terms = {"By hand " + std::to_string(lastBook), "Author"};
    constexpr int kRounds = 10;
    double page = 0, lookup = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& term : terms) {
            shelvora::collection::CollectionItemPageRequest request;
            request.tenantId = "local-organization";
            request.limit = 50;
            request.filter.search = term;
            request.filter.searchField = "all";
            request.filter.searchMatch = "contains";
            auto started = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(store.collectionItems().itemList().getCollectionItemRows(request));
            page += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            started = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(desk.lookupCopies("local-organization", term, "L1", "issue"));
            lookup += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
    }
    const double each = static_cast<double>(kRounds * terms.size());
    return {page / each, lookup / each};
}

// The kept store a run copies: 0 the small store, 1 and 2 the 250k store, 3 the full branch.
std::filesystem::path handEntryStore(int store) {
    if (store == 3) return shelvora::bench::branch_scale::branchScaleStore();
    if (store >= 1) {
        return shelvora::bench::pristineBenchStore("shelvora-bulk-import-250k-v1.sqlite",
                                                   [](shelvora::sqlite::Connection& db) {
                                                       shelvora::bench::seedLibrariesWithHoldings(db, 250000, 600000);
                                                   });
    }
    return shelvora::bench::pristineBenchStore("shelvora-hand-entry-small-v1.sqlite",
                                               [](shelvora::sqlite::Connection& db) {
                                                   shelvora::bench::seedLibrariesWithHoldings(db, 8, 8);
                                               });
}

void runBooksByHand(benchmark::State& state, int store, int operation) {
    // The counting layer only when asked for, and before the copy opens: only connections opened
    // later count.
    const char* pageMap = std::getenv("SHELVORA_BENCH_PAGE_MAP");
    auto* logWrites = pageMap != nullptr ? &shelvora::bench::LogPageWrites::instance() : nullptr;
    shelvora::bench::BenchStoreCopy copy(handEntryStore(store));
    copy.readDashboardOnce("local-organization", "L1");
    if (store == 2) importIntoL1(*copy.store, 2000);
    copy.flushToDisk();
    shelvora::collection::ItemCreation creation(*copy.store, copy.store->collectionItems().schema());
    const auto pages = [&](int counter) {
        int current = 0, highest = 0;
        copy.store->withConnection(
            [&](shelvora::sqlite::Connection& db) { sqlite3_db_status(db.handle(), counter, &current, &highest, 0); });
        return static_cast<double>(current);
    };
    const double hitsBefore = pages(SQLITE_DBSTATUS_CACHE_HIT);
    const double missesBefore = pages(SQLITE_DBSTATUS_CACHE_MISS);
    const double writesBefore = pages(SQLITE_DBSTATUS_CACHE_WRITE);
    // The timed write's own pages asked, read and written (an edit or deletion without the book's
    // creation).
    const auto cachePages = [&] {
        return std::array<double, 3>{pages(SQLITE_DBSTATUS_CACHE_HIT) + pages(SQLITE_DBSTATUS_CACHE_MISS),
                                     pages(SQLITE_DBSTATUS_CACHE_MISS), pages(SQLITE_DBSTATUS_CACHE_WRITE)};
    };
    std::array<double, 3> timedPages{};
    int book = 0;
    double total = 0, cpu = 0, user = 0, system = 0;
    // The first book also compiles the save's statements (and their triggers), which the
    // connection keeps for every later save: the books after it show a save's steady cost.
    double firstTotal = 0, firstCpu = 0;
    if (logWrites != nullptr) logWrites->start();
    for (auto _ : state) {
        Json payload = {{"tenant_id", "local-organization"},
                        {"libraryIds", Json::array({"L1"})},
                        {"materialTypeKey", "book"},
                        {"materialTypeName", "Book"},
                        {"dataFields", {{"basic", {{"title", "By hand " + std::to_string(++book)}, {"author", "A. Author"}}}}},
                        {"copyRows", Json::array({{{"status", "Available"}, {"shelfLocation", "Stack A"}}})}};
        auto pagesStarted = cachePages();
        auto started = std::chrono::steady_clock::now();
        double cpuStarted = threadCpuMs();
        auto splitStarted = threadUserAndSystemMs();
        const Json created = creation.createCollectionItemRow(payload);
        if (operation == 1) {
            pagesStarted = cachePages();
            started = std::chrono::steady_clock::now();
            cpuStarted = threadCpuMs();
            splitStarted = threadUserAndSystemMs();
            benchmark::DoNotOptimize(shelvora::collection::CatalogRecordUpdate(*copy.store).updateCollectionItemCatalogRow(
                "local-organization", created["id"].get<std::string>(),
                {{"basic", {{"title", "Edited " + std::to_string(book)}, {"author", "A. Author"}}}}, "book",
                std::string("Book")));
        } else if (operation == 2) {
            pagesStarted = cachePages();
            started = std::chrono::steady_clock::now();
            cpuStarted = threadCpuMs();
            splitStarted = threadUserAndSystemMs();
            benchmark::DoNotOptimize(
                shelvora::collection::ItemBatchDeletion(*copy.store, copy.store->collectionItems().schema())
                    .batchDeleteCollectionItemRows("local-organization", {created["id"].get<std::string>()}));
        }
        cpu += threadCpuMs() - cpuStarted;
        const auto split = threadUserAndSystemMs();
        user += split[0] - splitStarted[0];
        system += split[1] - splitStarted[1];
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (book == 1) {
            firstTotal = total;
            firstCpu = cpu;
        }
        const auto pagesNow = cachePages();
        for (std::size_t i = 0; i < timedPages.size(); ++i) timedPages[i] += pagesNow[i] - pagesStarted[i];
    }
    if (logWrites != nullptr) logWrites->stop();
    state.counters["msPerBook"] = total / static_cast<double>(book);
    state.counters["cpuMsPerBook"] = cpu / static_cast<double>(book);
    if (book > 1) {
        state.counters["msPerLaterBook"] = (total - firstTotal) / static_cast<double>(book - 1);
        state.counters["cpuMsPerLaterBook"] = (cpu - firstCpu) / static_cast<double>(book - 1);
    }
    state.counters["userMsPerBook"] = user / static_cast<double>(book);
    state.counters["systemMsPerBook"] = system / static_cast<double>(book);
    // Pages asked of the cache, and those it had to read from the file (a large store's pages are
    // mostly not cached): the first should not grow with the library.
    const double misses = pages(SQLITE_DBSTATUS_CACHE_MISS) - missesBefore;
    state.counters["pagesPerBook"] = (pages(SQLITE_DBSTATUS_CACHE_HIT) - hitsBefore + misses) / book;
    state.counters["pagesReadPerBook"] = misses / book;
    state.counters["pagesWrittenPerBook"] = (pages(SQLITE_DBSTATUS_CACHE_WRITE) - writesBefore) / book;
    state.counters["timedPagesPerBook"] = timedPages[0] / book;
    state.counters["timedPagesReadPerBook"] = timedPages[1] / book;
    state.counters["timedPagesWrittenPerBook"] = timedPages[2] / book;
    // The collections page's search and the desk's lookup over what the books left (untimed
    // above): a word one book has and a word every imported title has.
    const auto searches = searchTimes(*copy.store, book);
    state.counters["searchMs"] = searches.first;
    state.counters["deskLookupMs"] = searches.second;
    // What the books left for the merges at idle, untimed: pages asked, and the longest step.
    const double askedBeforeIdle = pages(SQLITE_DBSTATUS_CACHE_HIT) + pages(SQLITE_DBSTATUS_CACHE_MISS);
    auto& merges = copy.store->collectionItems().searchTextMerges();
    merges.mergeNow();
    state.counters["idlePagesPerBook"] =
        (pages(SQLITE_DBSTATUS_CACHE_HIT) + pages(SQLITE_DBSTATUS_CACHE_MISS) - askedBeforeIdle) / book;
    state.counters["idleSteps"] = static_cast<double>(merges.steps());
    state.counters["idleLongestStepMs"] =
        std::chrono::duration<double, std::milli>(merges.longestStep()).count();
    const auto merged = searchTimes(*copy.store, book);
    state.counters["searchMsAfterIdle"] = merged.first;
    state.counters["deskLookupMsAfterIdle"] = merged.second;
    if (logWrites != nullptr) {
        // The folder keeps the store too (a second name of the copy's file).
        const std::filesystem::path folder = pageMap;
        copy.store->close();
        logWrites->save(folder / "log_pages.txt");
        std::filesystem::remove(folder / "store.sqlite");
        std::filesystem::create_hard_link(copy.file(), folder / "store.sqlite");
    }
}
void BM_OneBookByHand(benchmark::State& state) {
    runBooksByHand(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_OneBookByHand)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(20);

// The same into L1 of the full branch (1M copies, 200k members; a copy of its 7.6 GB kept store),
// the Arg the operation as above.
void BM_OneBookByHandOnTheBranch(benchmark::State& state) { runBooksByHand(state, 3, static_cast<int>(state.range(0))); }
BENCHMARK(BM_OneBookByHandOnTheBranch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
