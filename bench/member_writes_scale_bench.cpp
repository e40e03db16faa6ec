// One member written by hand in an organization of 200,000 imported members whose dashboard was
// read once (the member tallies' triggers in place), never analysed: Arg 0 a create (automatic Member ID,
// generated e-mail, registration fee), 1 a status change, 2 a delete, 3 an edit (renamed, its e-mail
// and Member ID kept, so their uniqueness is checked against every other member). Goal: each within 5 ms
// ("msPerWrite"); reports the pages each write asks of the cache, reads from the file and writes,
// and the thread's user and system time per write. With SHELVORA_BENCH_PAGE_MAP=<folder> the
// pages the writes' commits put in the log are left there with the store, for
// scripts/name_log_pages.sh to name by table or index.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "log_page_writes.h"
#include "imported_member_store.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_list_filters.h"
#include "core/database/sqlite/pragma_integer.h"

namespace {

using MemberWritesJson = nlohmann::ordered_json;

void BM_OneMemberWriteAtTwoHundredThousand(benchmark::State& state) {
    const char* pageMap = std::getenv("SHELVORA_BENCH_PAGE_MAP");
    // Before the copy opens: only connections opened later count.
    auto& logWrites = shelvora::bench::LogPageWrites::instance();
    shelvora::bench::BenchStoreCopy copy(shelvora::bench::importedMemberWritesStore());
    copy.readDashboardOnce("org-1", "lib-1");
    copy.flushToDisk();
    auto& store = *copy.store;
    // Members spread over the organization, each written once, looked up by row (no read of the
    // whole table before the timed writes).
    std::vector<std::string> spread;
    store.withConnection([&](shelvora::sqlite::Connection& db) {
        for (int i = 0; i < 40; ++i) {
            const auto id = db.queryValue("SELECT id FROM members WHERE rowid = ?", {static_cast<std::int64_t>(i * 4999 + 7)});
            if (id) spread.push_back(id->toJson().get<std::string>());
        }
    });
    const auto pages = [&](int counter) {
        int current = 0, highest = 0;
        store.withConnection(
            [&](shelvora::sqlite::Connection& db) { sqlite3_db_status(db.handle(), counter, &current, &highest, 0); });
        return static_cast<double>(current);
    };
    const double hitsBefore = pages(SQLITE_DBSTATUS_CACHE_HIT);
    const double missesBefore = pages(SQLITE_DBSTATUS_CACHE_MISS);
    const double writtenBefore = pages(SQLITE_DBSTATUS_CACHE_WRITE);
    int write = 0;
    double total = 0;
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    if (pageMap != nullptr) logWrites.start();
    for (auto _ : state) {
        ++write;
        const std::string& member = spread.at(static_cast<std::size_t>(write - 1) % spread.size());
        // An edit keeps the member's e-mail and Member ID (read before the clock starts) and renames it.
        MemberWritesJson edit;
        if (state.range(0) == 3) {
            store.withConnection([&](shelvora::sqlite::Connection& db) {
                const auto row = db.queryOne("SELECT email, library_card_number FROM members WHERE id = ?", {member});
                const auto field = [](const char* key, const MemberWritesJson& value) {
                    return MemberWritesJson{{"field_key", key}, {"value", value}};
                };
                edit = {{"member_type_id", "type-1"},
                        {"membership_plan_id", "plan-1"},
                        {"library_ids", MemberWritesJson::array({"lib-1"})},
                        {"field_values", MemberWritesJson::array({field("full_name", "Rahim Uddin " + std::to_string(write)),
                                                                  field("email", row->at("email")),
                                                                  field("library_card_number", row->at("library_card_number"))})}};
            });
        }
        const auto started = std::chrono::steady_clock::now();
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(store.members().createMemberRow(
                {{"tenant_id", "org-1"},
                 {"member_type_id", "type-1"},
                 {"membership_plan_id", "plan-1"},
                 {"library_ids", MemberWritesJson::array({"lib-1"})},
                 {"field_values", MemberWritesJson::array({{{"field_key", "full_name"}, {"value", "রহিম উদ্দিন"}}})},
                 {"financial_collection", {{"library_id", "lib-1"}}}}));
            break;
        case 1: benchmark::DoNotOptimize(store.members().updateMemberStatusRow(member, "inactive")); break;
        case 3: benchmark::DoNotOptimize(store.members().updateMemberRow(member, edit)); break;
        default: store.members().deleteMemberRow(member); break;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    logWrites.stop();
    // The thread's time in its own code and the engine's (user) apart from the system's (the
    // log's writes and flushes, reads from the file), which moves with the disk's load.
    const auto ms = [](const timeval& from, const timeval& to) {
        return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 + static_cast<double>(to.tv_usec - from.tv_usec) / 1e3;
    };
    state.counters["userMsPerWrite"] = ms(before.ru_utime, after.ru_utime) / write;
    state.counters["systemMsPerWrite"] = ms(before.ru_stime, after.ru_stime) / write;
    state.counters["msPerWrite"] = total / write;
    const double misses = pages(SQLITE_DBSTATUS_CACHE_MISS) - missesBefore;
    state.counters["pagesPerWrite"] = (pages(SQLITE_DBSTATUS_CACHE_HIT) - hitsBefore + misses) / write;
    state.counters["pagesReadPerWrite"] = misses / write;
    state.counters["pagesWrittenPerWrite"] = (pages(SQLITE_DBSTATUS_CACHE_WRITE) - writtenBefore) / write;
    // The most pages the log held over the writes: its file is reused, never shrunk, while the
    // store is open.
    const auto pageSize = store.withConnection(
        [](shelvora::sqlite::Connection& db) { return shelvora::sqlite::pragmaInteger(db, "page_size"); });
    const auto logFile = std::filesystem::path(copy.file().string() + "-wal");
    std::error_code missing;
    const auto logBytes = std::filesystem::file_size(logFile, missing);
    state.counters["logPagesAtMost"] = missing ? 0.0 : static_cast<double>(logBytes) / static_cast<double>(pageSize + 24);
    if (pageMap != nullptr) {
        // The folder keeps the store too (a second name of the copy's file).
        const std::filesystem::path folder = pageMap;
        store.close();
        logWrites.save(folder / "log_pages.txt");
        std::filesystem::remove(folder / "store.sqlite");
        std::filesystem::create_hard_link(copy.file(), folder / "store.sqlite");
    }
}
BENCHMARK(BM_OneMemberWriteAtTwoHundredThousand)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(30);
// Creates back to back for as long as the log takes to be copied many times over (logPagesAtMost).
BENCHMARK(BM_OneMemberWriteAtTwoHundredThousand)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);

// The member type all 200,000 members hold renamed in the settings (Student/STU and Pupil/PUP in
// turn), then the members list searched in all fields. Reported: the rename's call ("renameMs");
// the page of 25 with its count for the new name and the old one just after the rename's answer,
// while the texts are written ("meanwhileNewMs", "meanwhileOldMs"; "meanwhileFoundNew",
// "meanwhileFoundOld", over the runs); its members' texts following it ("followMs": from the
// rename's answer until the texts are written, on the store's background work); the process's CPU
// time meanwhile ("followCpuMs"); the longest another caller waited for the store meanwhile
// ("longestWaitMs": a one-row read every 2 ms on a thread of its own; goal 100 ms; when it was
// asked, from before the rename, "longestWaitAtMs", and when that run's searches meanwhile ended,
// "longestWaitRunSearchesEndMs"); and, once
// followed, the page and count for the new name ("searchNewMs"; "foundNew", the fewest found:
// every member; "searchNewAgainMs" the same search once more) and the old one ("searchOldMs";
// "foundOld", the most found: none). Arg 1, for
// comparison: the rename as before renames were followed (the type's row written by one
// statement, its note removed), after which the search still finds every member by the old name
// and none by the new.
void BM_MemberTypeRenameAtTwoHundredThousand(benchmark::State& state) {
    shelvora::bench::BenchStoreCopy copy(shelvora::bench::importedMemberWritesStore());
    copy.readDashboardOnce("org-1", "lib-1");
    copy.flushToDisk();
    auto& store = *copy.store;
    const bool followed = state.range(0) == 0;
    const auto search = [&](const std::string& needle, long long& found) {
        shelvora::members::MemberListFilters filters;
        filters.search = needle;
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store.members().getMemberRows(std::nullopt, filters, {.limit = 25}));
        found = store.members().countMemberRows(std::nullopt, filters);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    long long found = 0;
    search("student", found);  // the session's first search prepares the full-text table
    const char* names[][2] = {{"Pupil", "PUP"}, {"Student", "STU"}};
    int renames = 0;
    double renameMs = 0, followMs = 0, followCpuMs = 0, searchNewMs = 0, searchNewAgainMs = 0, searchOldMs = 0;
    double longestWait = 0, longestWaitAt = 0, longestWaitSearches = 0;
    double meanwhileNewMs = 0, meanwhileOldMs = 0, meanwhileFoundNew = 0, meanwhileFoundOld = 0;
    long long foundNew = 0, foundOld = 0;
    const auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    };
    for (auto _ : state) {
        const char* name = names[renames % 2][0];
        const char* code = names[renames % 2][1];
        const char* oldName = names[(renames + 1) % 2][0];
        ++renames;
        std::atomic<bool> done = false;
        std::atomic<double> waited = 0;
        std::atomic<double> waitedAt = 0;
        const auto probeFrom = std::chrono::steady_clock::now();
        std::thread probe([&] {
            while (!done) {
                const auto asked = std::chrono::steady_clock::now();
                store.withConnection([](shelvora::sqlite::Connection& db) { db.queryValue("SELECT 1 FROM tenants LIMIT 1"); });
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                if (ms > waited) {
                    waited = ms;
                    waitedAt = std::chrono::duration<double, std::milli>(asked - probeFrom).count();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const double cpuBefore = cpuMs();
        const auto started = std::chrono::steady_clock::now();
        if (followed) {
            store.memberTypes().updateMemberTypeRow(
                "type-1", {{"name", name}, {"code", code}, {"default_password_hash", "bv_pwd_v1:bench"}});
        } else {
            store.executeTransaction([&](shelvora::sqlite::Connection& db) {
                db.execute("UPDATE member_types SET name = ?, code = ? WHERE id = 'type-1'", {name, code});
                db.execute("DELETE FROM member_search_renames");
            });
        }
        const auto answered = std::chrono::steady_clock::now();
        meanwhileNewMs += search(name, found);
        meanwhileFoundNew += static_cast<double>(found);
        meanwhileOldMs += search(oldName, found);
        meanwhileFoundOld += static_cast<double>(found);
        const auto searchesEnd = std::chrono::steady_clock::now();
        store.members().awaitMemberSearchRenames();
        const auto followed = std::chrono::steady_clock::now();
        followCpuMs += cpuMs() - cpuBefore;
        done = true;
        probe.join();
        if (waited.load() > longestWait) {
            longestWait = waited.load();
            longestWaitAt = waitedAt.load();
            longestWaitSearches = std::chrono::duration<double, std::milli>(searchesEnd - probeFrom).count();
        }
        renameMs += std::chrono::duration<double, std::milli>(answered - started).count();
        followMs += std::chrono::duration<double, std::milli>(followed - answered).count();
        searchNewMs += search(name, found);
        foundNew = renames == 1 ? found : std::min(foundNew, found);
        searchNewAgainMs += search(name, found);
        searchOldMs += search(oldName, found);
        foundOld = std::max(foundOld, found);
    }
    state.counters["renameMs"] = renameMs / renames;
    state.counters["meanwhileNewMs"] = meanwhileNewMs / renames;
    state.counters["meanwhileOldMs"] = meanwhileOldMs / renames;
    state.counters["meanwhileFoundNew"] = meanwhileFoundNew / renames;
    state.counters["meanwhileFoundOld"] = meanwhileFoundOld / renames;
    state.counters["followMs"] = followMs / renames;
    state.counters["followCpuMs"] = followCpuMs / renames;
    state.counters["longestWaitMs"] = longestWait;
    state.counters["longestWaitAtMs"] = longestWaitAt;
    state.counters["longestWaitRunSearchesEndMs"] = longestWaitSearches;
    state.counters["searchNewMs"] = searchNewMs / renames;
    state.counters["searchNewAgainMs"] = searchNewAgainMs / renames;
    state.counters["searchOldMs"] = searchOldMs / renames;
    state.counters["foundNew"] = static_cast<double>(foundNew);
    state.counters["foundOld"] = static_cast<double>(foundOld);
}
BENCHMARK(BM_MemberTypeRenameAtTwoHundredThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
