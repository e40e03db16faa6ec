// Reminders at library size: the desk's library of 1M copies, 200k members and 20k open loans
// (2,000 long overdue) with 1,000,000 earlier deliveries written as the queue writes them (each
// linked to the loan it spoke of, the tally triggers on). The store is never analysed.
// Goals: a return or a renewal of a loan with three queued notices <= 15 ms; the store's part of a
// sending pass of 25 (listing, claims with their still-due checks, recipients, outcomes: the time
// less the log's flushes, which leave the store free) <= 50 ms;
// the day's 4,000 reminders of the overdue loans sent to a gateway on 127.0.0.1 with a desk scan
// every 20 ms: no wait for the store over 100 ms, in each of 10 runs (each run prints its longest
// wait and the statements that took 40 ms or more, a long wait's usual cause). The store is built
// once and kept (reminders_scale_fixture.h); each process works on a copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_store.h"
#include "overdue_sms_reminders.h"
#include "reminders_scale_fixture.h"
#include "store_lock_probe.h"
#include "core/database/sqlite/checkpoint_aside_scope.h"
#include "core/database/sqlite/log_flusher.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/iso_time.h"
#include "support/fake_http_server.h"

namespace {

using namespace shelvora;
using namespace shelvora::bench::startup;
using namespace shelvora::bench::desk_scale;
using collection::Json;
using sqlite::Connection;
using SteadyClock = std::chrono::steady_clock;

struct RemindersStore {
    bench::BenchStoreCopy copy{bench::remindersScaleStore(), kActor};
    testing::FakeHttpServer gateway;
    const std::string started = formatUtcIsoTimeMillis(std::chrono::system_clock::now() - std::chrono::minutes(1));
    std::shared_ptr<SqliteNotificationManagementService> service;

    RemindersStore() {
        gateway.keepRequestBodies(false);
        gateway.on("POST", "/send", testing::FakeHttpResponse::text(200, "ok"));
        service = std::make_shared<SqliteNotificationManagementService>(*copy.store, NotificationSenderSettings{});
        switchOnOverdueSmsReminders(*copy.store, *service, gateway.url("/send"));
        // The copy's gigabytes go to the disk before anything is timed: left in the system's cache,
        // every flush in the first run waited behind their writing (waits of 0.5 to 2.5 s).
        copy.flushToDisk();
    }
    NotificationManagementModule& notifications() { return copy.store->notifications(); }
    collection::CirculationStore& circulation() { return copy.store->collectionItems().circulation(); }
    void exec(const std::string& sql, const sqlite::Params& params = {}) {
        copy.store->withConnection([&](Connection& db) { db.execute(sql, params); });
    }
    long long count(const std::string& sql, const sqlite::Params& params = {}) {
        return copy.store->withConnection([&](Connection& db) {
            const auto value = db.queryValue(sql, params);
            return value ? value->toJson().get<long long>() : 0;
        });
    }
    Json loan(const std::string& id) {
        return copy.store->withConnection(
            [&](Connection& db) { return Json(*db.queryOne("SELECT * FROM circulation_transactions WHERE id = ?", {id})); });
    }
    // The deliveries this process wrote (the earlier ones are older) and the pass's marks go, so
    // that the next run starts from the same day.
    void forgetThisRunsDeliveries() {
        copy.store->executeTransaction([this](Connection& db) {
            db.execute("DELETE FROM local_notification_delivery_links WHERE delivery_id IN (SELECT id FROM "
                       "local_notification_deliveries WHERE tenant_id = ? AND created_at >= ?)",
                       {kTenant, started});
            db.execute("DELETE FROM local_notification_deliveries WHERE tenant_id = ? AND created_at >= ?",
                       {kTenant, started});
            db.execute("DELETE FROM local_notification_schedule_marks WHERE tenant_id = ?", {kTenant});
        });
    }
};

RemindersStore& remindersStore() {
    static RemindersStore store;
    return store;
}

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// A desk scan every 20 ms (a barcode lookup through the desk service) while it lives: the
// slowest scan, and how many ran.
class DeskScans {
public:
    explicit DeskScans(SqliteCirculationService& desk) : _thread([this, &desk] {
        while (!_stop) {
            const auto asked = SteadyClock::now();
            desk.lookupCopies(kTenant, "BC0500000", kLibrary, "issue");
            _slowest = std::max(_slowest.load(), millisecondsSince(asked));
            ++_scans;
            std::this_thread::sleep_until(asked + std::chrono::milliseconds(20));
        }
    }) {}
    ~DeskScans() { stop(); }
    void stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    double slowest() const { return _slowest; }
    long long scans() const { return _scans; }

private:
    std::atomic<bool> _stop{false};
    std::atomic<double> _slowest{0};
    std::atomic<long long> _scans{0};
    std::thread _thread;
};

// The day's reminders of the 2,000 overdue loans (a first overdue notice and the day's reminder
// each, by SMS) sent in passes of 25 while the desk scans; each iteration is one whole day's run.
void BM_TheDaysRemindersWithADeskScanEvery20ms(benchmark::State& state) {
    auto& store = remindersStore();
    SqliteCirculationService desk(*store.copy.store, store.service, std::make_shared<ManualBackgroundExecutor>(),
                                  nullptr);
    double longestWait = 0, slowestScan = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.forgetThisRunsDeliveries();
        const std::size_t sentBefore = store.gateway.requestCount();
        state.ResumeTiming();
        int passes = 0;
        double longestRunWait = 0, slowestRunScan = 0;
        const double unwritten = bench::unwrittenMegabytes();
        std::string slowStatements;
        {
            bench::SlowStatementTrace trace(*store.copy.store, std::chrono::milliseconds(40));
            bench::LockWaitProbe probe(*store.copy.store);
            DeskScans scans(desk);
            do {
                store.service->processPending(kTenant);
                ++passes;
            } while (store.count("SELECT COUNT(*) FROM local_notification_deliveries WHERE tenant_id = ? AND "
                                 "status = 'queued'",
                                 {kTenant}) > 0 &&
                     passes < 1000);
            scans.stop();
            longestRunWait = probe.longest();
            slowestRunScan = scans.slowest();
            slowStatements = trace.summary();
        }
        slowestScan = std::max(slowestScan, slowestRunScan);
        longestWait = std::max(longestWait, longestRunWait);
        state.PauseTiming();
        const auto sent = static_cast<long long>(store.gateway.requestCount() - sentBefore);
        if (sent != 2 * kOverdueLoans) state.SkipWithError("the day's reminders were not all sent");
        state.counters["sent"] = static_cast<double>(sent);
        state.counters["passes"] = passes;
        // Printed for each run; the goal holds for every one of them.
        std::fprintf(stderr,
                     "run: longest wait %.1f ms, slowest scan %.1f ms, %d passes, %lld sent; %.0f MiB unwritten "
                     "at the start; statements over 40 ms: %s\n",
                     longestRunWait, slowestRunScan, passes, sent, unwritten, slowStatements.c_str());
        state.ResumeTiming();
    }
    state.counters["longestLockWaitMs"] = longestWait;
    state.counters["slowestDeskScanMs"] = slowestScan;
}
BENCHMARK(BM_TheDaysRemindersWithADeskScanEvery20ms)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store's part of one sending pass of 25 due-date reminders: the listing, each claim with its
// still-due check, the recipient and the outcome (the network call is left out), committed as the
// pass commits (the log copied aside and flushed off the store's lock).
void BM_StoreTimeOfASendingPassOf25(benchmark::State& state) {
    auto& store = remindersStore();
    auto& notifications = store.notifications();
    sqlite::LogFlusher flusher(*store.copy.store);
    double heldMs = 0, flushMs = 0;
    int next = 12000;  // open loans due far ahead, not used by the other runs
    for (auto _ : state) {
        state.PauseTiming();
        store.forgetThisRunsDeliveries();
        for (int i = 0; i < 25; ++i) {
            const Json loan = store.loan("old" + std::to_string(next++));
            notifications.queueLocalNotificationEvent(kTenant, "due_date_reminder", loan,
                                                      std::vector<std::string>{"sms"});
        }
        state.ResumeTiming();
        sqlite::CheckpointAsideScope asPassesCommit(*store.copy.store, &flusher);
        int sent = 0;
        for (const auto& delivery : notifications.getPendingNotificationDeliveriesData(kTenant)) {
            const std::string id = delivery["id"].get<std::string>();
            const auto claim = notifications.claimNotificationDeliveryForSending(id);
            if (!claim.claimed || claim.cancelled) continue;
            notifications.getNotificationRecipientData(kTenant, delivery["member_id"].get<std::string>(), "sms");
            notifications.completeNotificationTestDeliveryData(id, true);
            ++sent;
        }
        if (sent != 25) state.SkipWithError("a pass did not send its 25");
        const auto figures = asPassesCommit.figures();
        heldMs += std::chrono::duration<double, std::milli>(figures.held).count();
        flushMs += std::chrono::duration<double, std::milli>(figures.flushing).count();
    }
    // Per pass: how long its commits held the store, and how long the flushes after them took
    // (without the store's lock).
    state.counters["commitsHeldMs"] = heldMs / static_cast<double>(state.iterations());
    state.counters["flushesMs"] = flushMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StoreTimeOfASendingPassOf25)->Iterations(10)->Unit(benchmark::kMillisecond);

// Arg 0 a return, 1 a renewal, of an open loan with three queued SMS notices (a first overdue
// notice, an overdue and a due-date reminder), which the write withdraws.
void BM_ReturnOrRenewalWithThreeQueuedNotices(benchmark::State& state) {
    auto& store = remindersStore();
    auto& notifications = store.notifications();
    static int next = 2000;  // open loans due far ahead
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = "old" + std::to_string(next++);
        const Json loan = store.loan(id);
        for (const char* event : {"item_overdue", "overdue_reminder", "due_date_reminder"}) {
            notifications.queueLocalNotificationEvent(kTenant, event, loan, std::vector<std::string>{"sms"});
        }
        state.ResumeTiming();
        try {
            if (state.range(0) == 0) {
                benchmark::DoNotOptimize(store.circulation().returnCollectionCopy(kTenant, id, Json::object()));
            } else {
                benchmark::DoNotOptimize(
                    store.circulation().renewCollectionCopy(kTenant, id, std::nullopt, Json::object()));
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.PauseTiming();
        const long long left = store.count(
            "SELECT COUNT(*) FROM local_notification_delivery_links link JOIN local_notification_deliveries delivery "
            "ON delivery.id = link.delivery_id WHERE link.tenant_id = ? AND link.source_kind = 'loan' AND "
            "link.source_id = ? AND delivery.status = 'queued'",
            {kTenant, id});
        if (left != 0) state.SkipWithError("a queued notice outlived the loan");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReturnOrRenewalWithThreeQueuedNotices)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
