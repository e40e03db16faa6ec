// Bulk import of a large catalogue into a library that already holds one: 100,000 qualifying rows
// (ISBN-13, title, author, one automatically numbered copy; every seventh row for two libraries)
// processed in calls of 2,000 rows on the 250k holdings / 600k copies store. Goals: at least 1,000
// rows per second over the whole import (on 2 cores), and no call above 2 seconds with its
// derived refresh. The counters report the import's rate and its slowest call. The store is built
// once with set-based inserts and kept in the temporary folder ("shelvora-bulk-import-*.sqlite");
// each run works on a copy of it, written out to the disk before the timed part. The 10,000-row
// run is a quick look. The statements counter is the most statements one call ran (triggers'
// statements not counted): it grows with the groups of 400 values a chunk reads and with the rows
// it writes, never with a query per row. The pages counters are the store pages the import wrote
// (to the write-ahead log) and read from the file (cache misses) per imported row, figures the
// machine's load does not move. Each call's time and pages read are printed, and the mean of the
// last ten calls set against the first ten's (goal: within 1.5 times). The longest wait a tiny
// read had for the store's lock meanwhile is the import's longest hold (goal: about 100 ms). The
// same 100,000 rows run into the full branch of 1M copies and 200k members the imports themselves
// filled (branch_scale_store.h), its dashboard and desk read once before, never analysed. Each
// runs twice: with the calls' usual hold target (second argument 0) and with an hour's target, one
// hold per call, which sets the short holds' cost in rows a second and pages written beside the
// longest wait they save. SHELVORA_BENCH_PAGE_MAP names a folder that then receives the pages the
// import wrote to the log and the store after the run, for the command-line tool to name each
// page's table or index (scripts/name_log_pages.sh). The log flushes counters are the flushes of
// the store's log on any connection meanwhile (with or without the store's lock), their time and
// the longest. The transactions counters count the store connection's transactions (BEGIN to
// COMMIT) and those of 60 and 100 ms or more; the longest are printed with the pages they read and
// their slowest statement.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_store.h"
#include "branch_scale_store.h"
#include "holdings_fixture.h"
#include "log_page_writes.h"
#include "store_lock_probe.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"

namespace {

using shelvora::collection::Json;
using shelvora::sqlite::Connection;

constexpr const char* kTenant = "local-organization";

// The statements the connection finishes (triggers' own statements aside), and the slow ones:
// beside a long wait, they tell a long statement (a commit, a read) from a hold that was no statement.
struct ImportStatements {
    struct Finished {
        std::chrono::steady_clock::time_point end;
        double ms = 0;
        int call = 0;
        std::string text;  // only for those of a millisecond or more
        int misses = 0;    // pages read from the file meanwhile (and since the statement before)
        int spills = 0;    // pages written out of the cache before the commit meanwhile
        int steps = 0;     // its program's steps, its triggers' with them
    };
    sqlite3* handle = nullptr;
    int misses = 0, spills = 0;  // the connection's counts at the statement before
    // The running statement's start and each of its triggers' starts ("-- TRIGGER name"): the time
    // to the next start is that trigger's (or the statement's own work before the first).
    // The text is copied: an inner statement's (a text index's own, run at the commit) is gone by
    // the time the outer one ends.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> starts;
    long long count = 0;
    int call = 0;  // the processing call running
    std::vector<std::pair<double, std::string>> closing;  // of the call that finished the job
    std::vector<Finished> all;  // every statement, to set beside the longest wait
    // Each transaction of the connection, from its BEGIN's start to its COMMIT's (or ROLLBACK's)
    // end: the store's lock is held at least that long, and a long one names what kept it.
    struct Transaction {
        std::chrono::steady_clock::time_point began;
        double ms = 0;
        int call = 0;
        int statements = 0;
        int misses = 0;
        std::size_t slowest = 0;  // index in `all`
        bool logStart = false;    // the commit that changes nothing, made to start the log anew
    };
    std::optional<Transaction> open;
    std::vector<Transaction> transactions;
};

// The part of a slow statement that took longest: the time from one start (the statement's own,
// or one of its trigger steps') to the next start or its end, and how long. A multi-row insert
// runs its triggers' steps once per row, so the time after a row's last step holds the next row's
// own insert (into the table and each of its indexes): the part names both ends and which run of
// its step it was.
std::string longestPart(const ImportStatements& statements, std::chrono::steady_clock::time_point end) {
    const auto& starts = statements.starts;
    double longest = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const auto next = i + 1 < starts.size() ? starts[i + 1].first : end;
        const double ms = std::chrono::duration<double, std::milli>(next - starts[i].first).count();
        if (ms > longest) {
            longest = ms;
            at = i;
        }
    }
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.1f ms", longest);
    if (starts.empty()) return std::string(" [longest: ") + figure + "]";
    const auto until = at + 1 < starts.size() ? starts[at + 1].second.substr(0, 60) : std::string("its end");
    if (at == 0) return " [longest: its own work, until " + until + ", " + figure + "]";
    const auto& step = starts[at].second;
    const auto same = [&](const auto& start) { return start.second == step; };
    const auto run = std::count_if(starts.begin() + 1, starts.begin() + static_cast<std::ptrdiff_t>(at) + 1, same);
    const auto runs = std::count_if(starts.begin() + 1, starts.end(), same);
    return " [longest: from " + step.substr(0, 60) + " (run " + std::to_string(run) + " of " + std::to_string(runs) +
           ") until " + until + ", " + figure + "]";
}

// Opens and closes the transaction spans of `statements` at each BEGIN and COMMIT or ROLLBACK.
void noteTransaction(ImportStatements& statements, const char* sql) {
    auto& finished = statements.all.back();
    const auto began = finished.end - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double, std::milli>(finished.ms));
    if (sql != nullptr && std::strncmp(sql, "BEGIN", 5) == 0) {
        statements.open = ImportStatements::Transaction{began, 0, statements.call, 0, 0, statements.all.size() - 1};
    }
    if (!statements.open) return;
    auto& open = *statements.open;
    ++open.statements;
    open.misses += finished.misses;
    if (sql != nullptr && std::strncmp(sql, "PRAGMA user_version =", 21) == 0) open.logStart = true;
    if (finished.ms > statements.all[open.slowest].ms) open.slowest = statements.all.size() - 1;
    if (sql != nullptr && (std::strncmp(sql, "COMMIT", 6) == 0 || std::strncmp(sql, "ROLLBACK", 8) == 0)) {
        open.ms = std::chrono::duration<double, std::milli>(finished.end - open.began).count();
        statements.transactions.push_back(open);
        statements.open.reset();
    }
}

int countStatement(unsigned type, void* context, void* statement, void* detail) {
    auto* statements = static_cast<ImportStatements*>(context);
    if (type == SQLITE_TRACE_STMT) {
        const char* text = static_cast<const char*>(detail);
        if (text == nullptr || std::strncmp(text, "--", 2) != 0) statements->starts.clear();
        statements->starts.emplace_back(std::chrono::steady_clock::now(), std::string(text ? text : "").substr(0, 80));
        return 0;
    }
    void* nanoseconds = detail;
    ++statements->count;
    const double ms = static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    int misses = 0, spills = 0, unused = 0;
    sqlite3_db_status(statements->handle, SQLITE_DBSTATUS_CACHE_MISS, &misses, &unused, 0);
    sqlite3_db_status(statements->handle, SQLITE_DBSTATUS_CACHE_SPILL, &spills, &unused, 0);
    const auto end = std::chrono::steady_clock::now();
    statements->all.push_back({end, ms, statements->call,
                               ms >= 1 ? std::string(sql ? sql : "").substr(0, 110) +
                                             (ms >= 20 ? longestPart(*statements, end) : std::string())
                                       : std::string(),
                               misses - statements->misses, spills - statements->spills,
                               sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1)});
    statements->misses = misses;
    statements->spills = spills;
    noteTransaction(*statements, sql);
    if (ms >= 50) {
        const std::string text = std::string(sql ? sql : "").substr(0, 90);
        // The closing call's holds (its merges, the job's close, the statistics' refresh) apart.
        statements->closing.emplace_back(ms, "call " + std::to_string(statements->call) + ": " + text);
    }
    return 0;
}

// What the store ran while the longest wait lasted: each statement of a millisecond or more (its
// call, its start from the wait's and its time), the rest as a count and a sum, and the time in no
// statement (our own work inside the hold, or the hold before it ending).
void printLongestWait(const shelvora::bench::LockWaitProbe& probe, const ImportStatements& statements) {
    const auto from = probe.longestAsked();
    const auto to = from + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double, std::milli>(probe.longest()));
    double small = 0, inStatements = 0;
    int smallCount = 0;
    std::fprintf(stderr, "longest wait: %.1f ms\n", probe.longest());
    for (const auto& statement : statements.all) {
        const auto began = statement.end - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double, std::milli>(statement.ms));
        if (statement.end <= from || began >= to) continue;
        inStatements += statement.ms;
        if (statement.text.empty()) {
            small += statement.ms;
            ++smallCount;
            continue;
        }
        std::fprintf(stderr, "  call %d, at %+.1f ms: %.1f ms (%d pages read, %d spilled, %d steps) %s\n",
                     statement.call, std::chrono::duration<double, std::milli>(began - from).count(), statement.ms,
                     statement.misses, statement.spills, statement.steps, statement.text.c_str());
    }
    std::fprintf(stderr, "  %d statements under 1 ms: %.1f ms; outside statements: %.1f ms\n", smallCount, small,
                 probe.longest() - inStatements);
}

void seedStore(Connection& db) { shelvora::bench::seedLibrariesWithHoldings(db, 250000, 600000); }

Json importRow(int i) {
    char isbn[16];
    std::snprintf(isbn, sizeof isbn, "979%010d", i);
    Json libraries = Json::array({"L" + std::to_string(1 + i % 3)});
    if (i % 7 == 0) libraries.push_back("L0");
    return Json{{"libraryIds", libraries},
                {"materialTypeKey", "book"},
                {"materialTypeName", "Book"},
                {"dataFields",
                 {{"basic", {{"title", "Imported title " + std::to_string(i)}, {"author", "Author " + std::to_string(i % 997)},
                             {"isbn13", isbn}}},
                  {"publication", {{"publicationYear", std::to_string(1950 + i % 70)}, {"publisher", "Press"}}},
                  {"classification", {{"ddcNumber", std::to_string(i % 1000)}}}}},
                {"copyRows", Json::array({{{"status", "Available"}, {"shelfLocation", "Shelf " + std::to_string(i % 40)}}})}};
}

// The import of `total` rows made by `row` into a copy of `pristine`, timed from the first
// processing call to the last.
void runBulkImport(benchmark::State& state, const std::filesystem::path& pristine, Json (*row)(int)) {
    const int total = static_cast<int>(state.range(0));
    const bool pageMap = std::getenv("SHELVORA_BENCH_PAGE_MAP") != nullptr;
    // Before the copy opens: only connections opened later count.
    auto& logWrites = shelvora::bench::LogPageWrites::instance();
    for (auto _ : state) {
        state.PauseTiming();
        shelvora::bench::BenchStoreCopy copy(pristine);
        copy.readDashboardOnce(kTenant, "L1");
        copy.store->collectionItems().circulation().getCirculationManagerSummary(kTenant, "L1");
        auto& jobs = copy.store->collectionItems().importJobs();
        // A second argument sets the calls' hold target in milliseconds (a long one: a hold per call).
        if (state.range(1) > 0) jobs.setProcessingHoldTarget(std::chrono::milliseconds(state.range(1)));
        const std::string id = jobs.createCollectionImportJob(kTenant, false, total, "", "create")["job"]["id"];
        for (int start = 1; start <= total; start += 1000) {
            Json rows = Json::array();
            for (int i = start; i < std::min(total + 1, start + 1000); ++i) rows.push_back(row(i));
            jobs.appendCollectionImportJobRows(kTenant, id, rows, start);
        }
        jobs.startCollectionImportJob(kTenant, id);
        copy.flushToDisk();
        state.ResumeTiming();

        ImportStatements statements;
        copy.store->withConnection([&](Connection& db) {
            statements.handle = db.handle();
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE | SQLITE_TRACE_STMT, countStatement, &statements);
            int current = 0, highest = 0;
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        });
        // The longest another screen waited for the store while the import ran.
        auto probe = std::make_unique<shelvora::bench::LockWaitProbe>(*copy.store);
        logWrites.start();
        const auto started = std::chrono::steady_clock::now();
        double slowest = 0;
        long long mostStatements = 0;
        std::vector<double> calls;
        Json answer;
        do {
            const auto call = std::chrono::steady_clock::now();
            statements.count = 0;
            ++statements.call;
            statements.closing.clear();
            answer = jobs.processCollectionImportJob(kTenant, id, 2000);
            calls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - call).count());
            slowest = std::max(slowest, calls.back());
            mostStatements = std::max(mostStatements, statements.count);
        } while (answer["hasMore"] == true);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        logWrites.stop();
        const auto flushes = logWrites.flushes();
        const auto slowCalls = logWrites.slowCalls();
        const auto slowOf = [&](bool write) {
            return static_cast<double>(std::count_if(slowCalls.begin(), slowCalls.end(), [&](const auto& c) { return c.write == write; }));
        };
        state.counters["fileReadsOver20Ms"] = slowOf(false);
        state.counters["fileWritesOver20Ms"] = slowOf(true);
        state.counters["logFlushes"] = static_cast<double>(flushes.count);
        state.counters["longestLogFlushMs"] = flushes.longestMs;
        state.counters["logFlushMs"] = flushes.totalMs;
        // Every connection's, the reads ahead of a hold included.
        state.counters["fileReadsPerRow"] = static_cast<double>(logWrites.readsFromFile()) / total;
        state.counters["longestLockWaitMs"] = probe->longest();
        printLongestWait(*probe, statements);
        probe.reset();
        if (answer["summary"]["imported"] != total) state.SkipWithError(("not all imported: " + answer["summary"].dump()).c_str());
        state.counters["rowsPerSecond"] = total / seconds;
        state.counters["slowestCallSeconds"] = slowest;
        state.counters["statementsPerCall"] = static_cast<double>(mostStatements);
        // The import runs as fast at its last rows as at its first: the last ten calls against the
        // first ten (the last call, which finishes the job, left out).
        const std::size_t counted = calls.size() > 1 ? calls.size() - 1 : calls.size();
        const std::size_t ten = std::min<std::size_t>(10, counted);
        double first = 0, last = 0;
        for (std::size_t i = 0; i < ten; ++i) {
            first += calls[i] / static_cast<double>(ten);
            last += calls[counted - ten + i] / static_cast<double>(ten);
        }
        state.counters["firstTenCallsSeconds"] = first;
        state.counters["lastTenCallsSeconds"] = last;
        state.counters["lastToFirstTen"] = first > 0 ? last / first : 0;
        std::string each;
        for (const double seconds : calls) each += (each.empty() ? "" : " ") + std::to_string(seconds).substr(0, 5);
        std::fprintf(stderr, "call seconds (%zu rows each): %s\n", static_cast<std::size_t>(2000), each.c_str());
        // Pages each call read from the file: a call whose cache was let go reads its working set again.
        std::vector<long long> callReads(calls.size() + 1, 0);
        for (const auto& statement : statements.all) {
            if (statement.call >= 1 && statement.call <= static_cast<int>(calls.size())) callReads[statement.call] += statement.misses;
        }
        each.clear();
        for (std::size_t call = 1; call < callReads.size(); ++call) each += (each.empty() ? "" : " ") + std::to_string(callReads[call]);
        std::fprintf(stderr, "call pages read: %s\n", each.c_str());
        std::vector<const ImportStatements::Finished*> slowStatements;
        for (const auto& statement : statements.all) {
            if (statement.ms >= 50) slowStatements.push_back(&statement);
        }
        std::sort(slowStatements.begin(), slowStatements.end(), [](const auto* a, const auto* b) { return a->ms > b->ms; });
        for (std::size_t i = 0; i < std::min<std::size_t>(8, slowStatements.size()); ++i) {
            std::fprintf(stderr, "slow statement: call %d, %.1f ms (%d pages read, %d spilled, %d steps) %s\n",
                         slowStatements[i]->call, slowStatements[i]->ms, slowStatements[i]->misses, slowStatements[i]->spills, slowStatements[i]->steps,
                         slowStatements[i]->text.c_str());
        }
        for (const auto& [ms, text] : statements.closing) std::fprintf(stderr, "closing call's slow statement: %.1f ms %s\n", ms, text.c_str());
        // The long transactions, each with the pages it read and its slowest statement: a hold that
        // read a few pages and spent most of its time in one of them waited on the system, which
        // no smaller hold avoids; one of many pages or statements, on its own size.
        auto transactions = statements.transactions;
        const auto readBefore = [](const shelvora::bench::LogPageWrites::SlowCall& c) {
            if (c.write || c.log || c.sinceEarlierReadMs < 0) return std::string();
            char text[64];
            std::snprintf(text, sizeof text, " (read before, %.0f ms earlier)", c.sinceEarlierReadMs);
            return std::string(text);
        };
        const auto over = [&](double ms) {
            return static_cast<double>(std::count_if(transactions.begin(), transactions.end(), [&](const auto& t) { return t.ms >= ms; }));
        };
        state.counters["transactions"] = static_cast<double>(transactions.size());
        state.counters["transactionsOver60Ms"] = over(60);
        state.counters["transactionsOver100Ms"] = over(100);
        state.counters["transactionsOver80Ms"] = over(80);
        // How the transactions of 40 ms or more spread, in steps of 10 ms: a hold target that the
        // holds overshoot shows as a tail here, one slow read or write as a lone far bucket.
        std::map<int, int> spread;
        for (const auto& t : transactions) {
            if (t.ms >= 40) ++spread[std::min(static_cast<int>(t.ms) / 10 * 10, 200)];
        }
        std::string buckets;
        for (const auto& [from, count] : spread) buckets += " " + std::to_string(from) + "+:" + std::to_string(count);
        std::fprintf(stderr, "transactions of 40 ms or more by 10 ms:%s\n", buckets.c_str());
        // The transactions that read many pages (a hold whose connection let go of its cache, the
        // first hold of a job) by how long they held: whether the long holds are these, and what
        // reading the pages again costs beside the hold's rows.
        std::vector<const ImportStatements::Transaction*> reading;
        for (const auto& t : transactions) {
            if (t.misses >= 300) reading.push_back(&t);
        }
        std::sort(reading.begin(), reading.end(), [](const auto* a, const auto* b) { return a->ms > b->ms; });
        state.counters["transactionsReading300Pages"] = static_cast<double>(reading.size());
        // The log's starts anew made by the store's own connection, each its own short hold.
        double longestStart = 0, starts = 0;
        for (const auto& t : transactions) {
            if (!t.logStart) continue;
            ++starts;
            longestStart = std::max(longestStart, t.ms);
        }
        state.counters["logStartsInStore"] = starts;
        state.counters["longestLogStartInStoreMs"] = longestStart;
        for (std::size_t i = 0; i < std::min<std::size_t>(12, reading.size()); ++i) {
            std::fprintf(stderr, "transaction reading many pages: call %d, %.1f ms, %d statements, %d pages read\n",
                         reading[i]->call, reading[i]->ms, reading[i]->statements, reading[i]->misses);
        }
        std::sort(transactions.begin(), transactions.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
        // Those of 100 ms or more by their slowest statement's first words, and how many of them
        // had a read of the database file of 20 ms or more inside.
        std::map<std::string, std::pair<int, int>> kinds;
        for (const auto& t : transactions) {
            if (t.ms < 100) break;
            const auto& text = statements.all[t.slowest].text;
            auto& kind = kinds[text.empty() ? std::string("(none of 1 ms)") : text.substr(0, 48)];
            ++kind.first;
            const auto ended = t.began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double, std::milli>(t.ms));
            if (std::any_of(slowCalls.begin(), slowCalls.end(),
                            [&](const auto& c) { return !c.write && c.end >= t.began && c.end <= ended; })) {
                ++kind.second;
            }
        }
        for (const auto& [kind, counts] : kinds) {
            std::fprintf(stderr, "transactions of 100 ms or more: %d (%d with a slow read) slowest in %s\n", counts.first,
                         counts.second, kind.c_str());
        }
        for (std::size_t i = 0; i < std::min<std::size_t>(8, transactions.size()); ++i) {
            const auto& t = transactions[i];
            const auto& slowest = statements.all[t.slowest];
            std::fprintf(stderr, "long transaction: call %d, %.1f ms, %d statements, %d pages read; slowest %.1f ms (%d pages read) %s\n",
                         t.call, t.ms, t.statements, t.misses, slowest.ms, slowest.misses,
                         slowest.text.empty() ? "(under 1 ms)" : slowest.text.c_str());
            // The file calls of 20 ms or more that ended inside it (on any connection).
            const auto ended = t.began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double, std::milli>(t.ms));
            for (const auto& c : slowCalls) {
                if (c.end < t.began || c.end > ended) continue;
                std::fprintf(stderr, "  slow %s of the %s at %lld (%d bytes): %.1f ms%s\n", c.write ? "write" : "read",
                             c.log ? "log" : "database file", static_cast<long long>(c.offset), c.size, c.ms,
                             readBefore(c).c_str());
            }
        }
        // Every slow read of the database file, and whether a hold was open when it ended: a page
        // read before (ahead of its hold) and slow again was let go by the system's cache between.
        for (const auto& c : slowCalls) {
            if (c.write || c.log) continue;
            const bool inHold = std::any_of(transactions.begin(), transactions.end(), [&](const auto& t) {
                return c.end >= t.began && c.end <= t.began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  std::chrono::duration<double, std::milli>(t.ms));
            });
            std::fprintf(stderr, "slow file read: page %lld, %.1f ms, %s%s\n", static_cast<long long>(c.offset), c.ms,
                         inHold ? "in a hold" : "outside holds", readBefore(c).c_str());
        }
        copy.store->withConnection([&](Connection& db) {
            int written = 0, read = 0, highest = 0;
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 0);
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 0);
            state.counters["pagesWrittenPerRow"] = static_cast<double>(written) / total;
            state.counters["pagesReadPerRow"] = static_cast<double>(read) / total;
        });
        state.PauseTiming();
        copy.store->withConnection([](Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
        copy.store->close();
        if (pageMap) {
            // The folder the pages go to keeps the store too (a second name of the copy's file).
            const std::filesystem::path folder = std::getenv("SHELVORA_BENCH_PAGE_MAP");
            logWrites.save(folder / "log_pages.txt");
            logWrites.saveReads(folder / "read_pages.txt");
            std::filesystem::remove(folder / "store.sqlite");
            std::filesystem::create_hard_link(copy.file(), folder / "store.sqlite");
        }
        state.ResumeTiming();
    }
}
void BM_BulkImportIntoLargeLibrary(benchmark::State& state) {
    runBulkImport(state, shelvora::bench::pristineBenchStore("shelvora-bulk-import-250k-v1.sqlite", seedStore), importRow);
}
BENCHMARK(BM_BulkImportIntoLargeLibrary)
    ->Args({10000, 0})
    ->Args({10000, 3600000})
    ->Args({100000, 0})
    ->Args({100000, 3600000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A new catalogue of one-copy titles, all for the branch's one library.
Json branchImportRow(int i) {
    Json row = importRow(i);
    row["libraryIds"] = Json::array({"L1"});
    return row;
}

void BM_BulkImportIntoFullBranch(benchmark::State& state) {
    runBulkImport(state, shelvora::bench::branch_scale::branchScaleStore(), branchImportRow);
}
BENCHMARK(BM_BulkImportIntoFullBranch)->Args({100000, 0})->Args({100000, 3600000})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
