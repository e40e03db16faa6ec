// The desk at library size: the set-based library of 1M copies and 200k members (the start-up
// fixture) with 200k returned and 20k open loans, 2,000 of them overdue, and 50k unpaid fines.
// Goals: the desk summary within 100 ms with no wait for the store's lock above 100 ms while it
// runs; a reminder pass within 20 ms when every rule is off and within 50 ms when the 2,000
// overdue loans were reminded earlier today; while the day's first pass queues their 4,000
// notices, no wait for the store's lock above 100 ms; an issue, a renewal and a return within 15 ms each;
// ten issues through the desk service 300 ms apart with reminders on, each within 50 ms, and the
// barcode lookup after each within 50 ms. On the same store without its dashboard tallies (as a
// legacy migration, an import or a trigger-version change leaves it), the first summary within
// 100 ms and no wait for the lock above 100 ms while the tallies are counted in the background;
// the count's time is reported. The store is built once and kept in the temporary
// folder ("shelvora-desk-scale-v1.sqlite"); each run works on a copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_store.h"
#include "dashboard_tally_reset.h"
#include "core/database/sqlite/checkpoint_aside_scope.h"
#include "core/database/sqlite/log_flusher.h"
#include "desk_scale_fixture.h"
#include "store_lock_probe.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"

namespace {

using namespace shelvora;
using namespace shelvora::bench::startup;
using namespace shelvora::bench::desk_scale;
using collection::Json;
using sqlite::Connection;
using SteadyClock = std::chrono::steady_clock;

bench::BenchStoreCopy& deskStore() {
    static bench::BenchStoreCopy copy(bench::pristineBenchStore("shelvora-desk-scale-v1.sqlite", seedDeskScaleStore, kActor),
                                      kActor);
    // The kept store's copy tally was begun after its copies were written and never walked:
    // counted here (untimed), so the summaries are timed with every figure counted.
    static const bool counted = [] {
        copy.store->executeTransaction([](Connection& db) { dashboard::ensureDashboardTallies(db); });
        return true;
    }();
    (void)counted;
    return copy;
}

collection::CirculationStore& circulation() { return deskStore().store->collectionItems().circulation(); }

void BM_DeskSummaryAtLibrarySize(benchmark::State& state) {
    auto& store = *deskStore().store;
    circulation().getCirculationManagerSummary(kTenant, kLibrary);  // the session's first summary
    bench::LockWaitProbe probe(store);
    for (auto _ : state) benchmark::DoNotOptimize(circulation().getCirculationManagerSummary(kTenant, kLibrary));
    state.counters["longestLockWaitMs"] = probe.longest();
}
BENCHMARK(BM_DeskSummaryAtLibrarySize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store as a legacy migration or an import leaves it: no dashboard tally tables, no triggers.
void forgetDashboardTallies(SqliteDatabase& store) {
    store.executeTransaction([](Connection& db) {
        bench::dropDashboardTallyTriggers(db);
        for (const char* table : {"dashboard_copy_tally", "dashboard_copy_hour_tally", "dashboard_member_tally",
                                  "dashboard_member_hour_tally", "dashboard_event_hour_tally", "dashboard_tally_walk"}) {
            db.execute(std::string("DROP TABLE IF EXISTS ") + table);
        }
    });
}

// Run once: the first summary (timed), then the background count to its end ("buildMs"), with a
// summary every 100 ms meanwhile ("slowestSummaryWhileCountingMs") and the longest wait for the
// lock over both ("longestLockWaitMs"). The walked figures must equal a whole recount.
void BM_FirstDeskSummaryWithoutTallies(benchmark::State& state) {
    auto& store = *deskStore().store;
    const Json before = circulation().getCirculationManagerSummary(kTenant, kLibrary);
    for (auto _ : state) {
        state.PauseTiming();
        forgetDashboardTallies(store);
        state.ResumeTiming();
        state.counters["unwrittenMbAtStart"] = bench::unwrittenMegabytes();
        bench::LockWaitProbe probe(store);
        std::string firstSlowest;
        const auto asked = SteadyClock::now();
        Json first;
        {
            // What the first summary's longest statements were (a commit, a read).
            const bench::SlowStatementTrace firstTrace(store, std::chrono::milliseconds(10));
            first = circulation().getCirculationManagerSummary(kTenant, kLibrary);
            firstSlowest = firstTrace.summary(3);
        }
        const auto answered = SteadyClock::now();
        // One trace at a time: the connection has one trace hook.
        bench::SlowStatementTrace trace(store, std::chrono::milliseconds(50));
        state.counters["firstSummaryMs"] = std::chrono::duration<double, std::milli>(answered - asked).count();
        state.counters["countingFigures"] = static_cast<double>(first["countingFigures"].size());
        if (first["countingTallies"].empty()) state.SkipWithError("the first summary counted the tallies itself");

        auto executor = std::make_shared<ThreadBackgroundExecutor>("bench tally walk");
        auto walker = std::make_shared<dashboard::DashboardTallyWalker>(store, executor);
        walker->start();
        double slowestSummary = 0;
        int summaries = 0;
        Json last;
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto summaryAsked = SteadyClock::now();
            last = circulation().getCirculationManagerSummary(kTenant, kLibrary);
            slowestSummary = std::max(
                slowestSummary, std::chrono::duration<double, std::milli>(SteadyClock::now() - summaryAsked).count());
            ++summaries;
            if (last["countingTallies"].empty()) break;
        }
        state.counters["buildMs"] = std::chrono::duration<double, std::milli>(SteadyClock::now() - answered).count();
        walker->stop();
        executor->waitUntilIdle();
        state.counters["slowestSummaryWhileCountingMs"] = slowestSummary;
        state.counters["summariesWhileCounting"] = summaries;
        state.counters["longestLockWaitMs"] = probe.longest();
        std::string label = "first summary's statements over 10 ms: " + firstSlowest +
                            "; statements over 50 ms: " + trace.summary(5);
        // The walked figures against a whole recount in one go (untimed).
        state.PauseTiming();
        forgetDashboardTallies(store);
        store.executeTransaction([](Connection& db) { dashboard::ensureDashboardTallies(db); });
        const Json recounted = circulation().getCirculationManagerSummary(kTenant, kLibrary);
        std::string differences;
        for (const char* figure : {"totalCollection", "totalPeriodicals", "totalMembers", "activeMembers",
                                   "expiredMemberships"}) {
            if (last[figure] != recounted[figure]) {
                differences += std::string(" ") + figure + " walked " + last[figure].dump() + ", recounted " +
                               recounted[figure].dump() + ", before " + before[figure].dump() + ";";
            }
        }
        if (!differences.empty()) state.SkipWithError(("the walked count differs from a recount:" + differences).c_str());
        std::string keptBefore;
        for (const char* figure : {"totalCollection", "totalPeriodicals", "totalMembers", "activeMembers",
                                   "expiredMemberships"}) {
            if (before[figure] != recounted[figure]) {
                keptBefore += std::string(" ") + figure + " " + before[figure].dump() + " against " +
                              recounted[figure].dump() + ";";
            }
        }
        // The kept store's tallies may still be counting (a figure shown null) when it was built.
        if (!keptBefore.empty()) label += "; the store's tallies before the run against a recount:" + keptBefore;
        state.SetLabel(label);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstDeskSummaryWithoutTallies)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void saveLoanReminderRules(bool enabled) {
    std::vector<NotificationRulePayload> rules;
    for (const char* event : {"item_overdue", "due_date_reminder", "overdue_reminder"}) {
        rules.push_back({event, "sms", enabled, std::string(kTenant) + ":" + event + ":sms"});
    }
    deskStore().store->notifications().saveNotificationRulesData(kTenant, rules, std::nullopt);
}

// Arg 0: every rule off. Arg 1: the loan reminders on and today's reminders of the 2,000 overdue
// loans already queued by the day's first pass (timed once, as "firstPassMs" and "firstPassQueued").
// The library calls a benchmark several times while it settles on an iteration count: the rules
// are saved and the first pass run only at the first call, as a later call would find every
// reminder already queued and report none.
void BM_ReminderPassAtLibrarySize(benchmark::State& state) {
    struct FirstPass {
        double ms = 0;
        int queued = 0;
        double longestWaitMs = 0;
        double longestHoldMs = 0;
        int transactions = 0;
    };
    static std::map<std::int64_t, FirstPass> firstPasses;
    auto& notifications = deskStore().store->notifications();
    auto found = firstPasses.find(state.range(0));
    // With every rule off, saving them again changes nothing a pass reads.
    if (state.range(0) == 0) saveLoanReminderRules(false);
    if (found == firstPasses.end()) {
        if (state.range(0) == 1) saveLoanReminderRules(true);
        FirstPass first;
        std::string slowStatements;
        {
            // As the application's sending pass runs it: the log copied aside, never in its commits.
            sqlite::LogFlusher flusher(*deskStore().store);
            sqlite::CheckpointAsideScope asThePassCommits(*deskStore().store, &flusher);
            bench::SlowStatementTrace trace(*deskStore().store, std::chrono::milliseconds(20));
            bench::LockWaitProbe probe(*deskStore().store);
            const auto started = SteadyClock::now();
            first.queued = notifications.queueScheduledLocalNotifications(kTenant);
            first.ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
            first.longestWaitMs = probe.longest();
            const auto figures = asThePassCommits.figures();
            first.longestHoldMs = std::chrono::duration<double, std::milli>(figures.longestCommit).count();
            first.transactions = figures.commits;
            slowStatements = trace.summary();
        }
        std::fprintf(stderr,
                     "first pass: %d queued in %.0f ms, %d transactions, the longest held the store %.1f ms; "
                     "longest lock wait %.1f ms; statements over 20 ms: %s\n",
                     first.queued, first.ms, first.transactions, first.longestHoldMs, first.longestWaitMs,
                     slowStatements.c_str());
        found = firstPasses.emplace(state.range(0), first).first;
    }
    state.counters["firstPassMs"] = found->second.ms;
    state.counters["firstPassQueued"] = found->second.queued;
    state.counters["firstPassLongestLockWaitMs"] = found->second.longestWaitMs;
    state.counters["firstPassLongestHoldMs"] = found->second.longestHoldMs;
    for (auto _ : state) benchmark::DoNotOptimize(notifications.queueScheduledLocalNotifications(kTenant));
}
BENCHMARK(BM_ReminderPassAtLibrarySize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first copy of the next title that no run of this process has lent (the last 20k titles'
// first copies are on loan).
std::string nextFreeCopy() {
    static int title = 1;
    return "k" + std::to_string((title++ - 1) * kCopiesPerTitle);
}
std::string memberFor(int n) { return "m" + std::to_string(n % kMembers + 1); }

// Arg 0 an issue, 1 a renewal of a loan issued before, 2 a return of a renewed loan.
void BM_DeskWriteAtLibrarySize(benchmark::State& state) {
    static std::deque<std::string> issued, renewed;
    auto& desk = circulation();
    int n = 0;
    for (auto _ : state) {
        try {
            if (state.range(0) == 0) {
                const std::string copy = nextFreeCopy();
                const Json loan = desk.issueCollectionCopy(kTenant, copy, std::nullopt, kLibrary, memberFor(++n),
                                                           Json::object());
                state.PauseTiming();
                issued.push_back(loan["id"].get<std::string>());
                state.ResumeTiming();
            } else if (state.range(0) == 1) {
                state.PauseTiming();
                if (issued.empty()) {
                    state.SkipWithError("no issued loan is left to renew");
                    state.ResumeTiming();
                    break;
                }
                const std::string loan = issued.front();
                issued.pop_front();
                state.ResumeTiming();
                const Json next = desk.renewCollectionCopy(kTenant, loan, std::nullopt, Json::object());
                state.PauseTiming();
                renewed.push_back(next["id"].get<std::string>());
                state.ResumeTiming();
            } else {
                state.PauseTiming();
                if (renewed.empty()) {
                    state.SkipWithError("no renewed loan is left to return");
                    state.ResumeTiming();
                    break;
                }
                const std::string loan = renewed.front();
                renewed.pop_front();
                state.ResumeTiming();
                benchmark::DoNotOptimize(desk.returnCollectionCopy(kTenant, loan, Json::object()));
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}
BENCHMARK(BM_DeskWriteAtLibrarySize)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskWriteAtLibrarySize)->Arg(1)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskWriteAtLibrarySize)->Arg(2)->Iterations(100)->Unit(benchmark::kMillisecond);

// Ten issues through the desk service 300 ms apart with the loan reminders on, each followed by a
// barcode lookup, while the sending passes they start run on the real background worker.
void BM_DeskIssuesWithRemindersOn(benchmark::State& state) {
    auto& store = *deskStore().store;
    saveLoanReminderRules(true);
    auto notifications = std::make_shared<SqliteNotificationManagementService>(store, NotificationSenderSettings{});
    auto executor = std::make_shared<ThreadBackgroundExecutor>();
    SqliteCirculationService desk(store, notifications, executor, nullptr);
    int n = 1000;
    for (auto _ : state) {
        double slowestIssue = 0;
        double slowestLookup = 0;
        for (int i = 0; i < 10; ++i) {
            const std::string copy = nextFreeCopy();
            const auto issuing = SteadyClock::now();
            const Json answer = desk.batchIssue(kTenant, {copy}, std::string(kLibrary), memberFor(++n), Json::object());
            const auto issuedAt = SteadyClock::now();
            desk.lookupCopies(kTenant, "BC0500000", kLibrary, "issue");
            const auto lookedUp = SteadyClock::now();
            if (answer["success"] != 1) state.SkipWithError("an issue was refused");
            slowestIssue = std::max(slowestIssue, std::chrono::duration<double, std::milli>(issuedAt - issuing).count());
            slowestLookup = std::max(slowestLookup, std::chrono::duration<double, std::milli>(lookedUp - issuedAt).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        executor->waitUntilIdle();
        state.counters["slowestIssueMs"] = slowestIssue;
        state.counters["slowestLookupMs"] = slowestLookup;
    }
}
BENCHMARK(BM_DeskIssuesWithRemindersOn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
