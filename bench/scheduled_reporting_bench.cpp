// The scheduled report store over 1,000 schedules of 200 owners with 100,000 runs and 1,000,000
// deliveries. Goals: a "listRuns" or "listDownloads" page of 100 <= 150 ms; a tick with nothing due
// <= 20 ms; a tick that queues 25 due schedules of 100 recipients each <= 500 ms; the recurrence's
// next occurrence at its 370-day worst case <= 5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "scheduled_reporting_seed.h"
#include "core/database/sqlite/modules/scheduled_reporting_module.h"
#include "core/utils/iso_time.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"
#include "support/fake_clock.h"

namespace {

using Json = nlohmann::ordered_json;
using shelvora::sqlite::Connection;

constexpr const char* kActor = shelvora::bench::kScheduledActor;

struct ScheduledStore {
    shelvora::testing::IsolatedDataFolder data;
    std::shared_ptr<shelvora::testing::FakeClock> clock =
        std::make_shared<shelvora::testing::FakeClock>(std::chrono::system_clock::time_point(
            std::chrono::seconds(1773136800)));  // 2026-03-10T10:00:00Z
    std::unique_ptr<shelvora::SqliteDatabase> store;

    ScheduledStore() {
        const auto pristine = shelvora::bench::scheduledPristineStore();
        const auto file = data.root() / "store" / "bench.sqlite";
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(pristine, file);
        auto options = shelvora::testing::storeOptions(
            file, std::make_shared<shelvora::testing::FixedKeyProvider>(shelvora::testing::kKeyA));
        options.clock = clock;
        store = std::make_unique<shelvora::SqliteDatabase>(std::move(options));
        store->init();
        store->setCurrentActorContext(true, {}, std::string(kActor));
    }

    Json call(const std::string& action, Json payload = Json::object()) {
        payload["tenant_id"] = "local-organization";
        return store->scheduledReporting().scheduledReporting(action, payload);
    }
};

void BM_ScheduledListRunsPage(benchmark::State& state) {
    ScheduledStore fixture;
    for (auto _ : state) {
        const Json page = fixture.call("listRuns", {{"page", 2}, {"perPage", 100}});
        if (page["items"].size() != 100) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_ScheduledListRunsPage)->Unit(benchmark::kMillisecond);

void BM_ScheduledListDownloadsPage(benchmark::State& state) {
    ScheduledStore fixture;
    for (auto _ : state) {
        const Json page = fixture.call("listDownloads", {{"page", 3}, {"perPage", 100}});
        if (page["items"].size() != 100 || page["items"][0]["downloadAvailable"] != true) {
            state.SkipWithError("short page");
        }
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_ScheduledListDownloadsPage)->Unit(benchmark::kMillisecond);

void BM_ScheduledTickWithNothingDue(benchmark::State& state) {
    ScheduledStore fixture;
    for (auto _ : state) {
        const Json answer = fixture.call("tick");
        if (answer["queued"] != 0) state.SkipWithError("something was due");
    }
}
BENCHMARK(BM_ScheduledTickWithNothingDue)->Unit(benchmark::kMillisecond);

void BM_ScheduledTickQueueing25Schedules(benchmark::State& state) {
    ScheduledStore fixture;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.clock->advance(std::chrono::hours(24));
        fixture.store->withConnection([&](Connection& db) {
            db.execute("UPDATE scheduled_reports SET enabled = 1, next_run_at = ? WHERE id LIKE 'due-%'",
                       {shelvora::formatUtcIsoTimeMillis(fixture.clock->now() - std::chrono::hours(2))});
        });
        state.ResumeTiming();
        const Json answer = fixture.call("tick");
        if (answer["queued"] != 25) state.SkipWithError("not 25 due");
    }
}
BENCHMARK(BM_ScheduledTickQueueing25Schedules)->Unit(benchmark::kMillisecond);

void BM_ScheduledNextWorstCase(benchmark::State& state) {
    // A weekday that never comes: all 370 days are looked at before the refusal.
    const Json never = {{"frequency", "weekly"}, {"time", "09:00"}, {"weekday", 0}};
    const auto from = std::chrono::system_clock::time_point(std::chrono::seconds(1773136800));
    for (auto _ : state) {
        try {
            shelvora::ScheduledReportRecurrence::next(never, "America/New_York", from);
            state.SkipWithError("found an occurrence");
        } catch (const shelvora::ScheduledReportingException&) {
        }
    }
}
BENCHMARK(BM_ScheduledNextWorstCase)->Unit(benchmark::kMillisecond);

void BM_ScheduledNextMonthlyLastDay(benchmark::State& state) {
    // The 31st, from the 1st of August: a month of days looked at, with a summer-time zone.
    const Json monthly = {{"frequency", "monthly"}, {"time", "02:30"}, {"monthDay", 31}};
    const auto from = std::chrono::system_clock::time_point(std::chrono::seconds(1785542400));
    for (auto _ : state) {
        benchmark::DoNotOptimize(shelvora::ScheduledReportRecurrence::next(monthly, "America/New_York", from));
    }
}
BENCHMARK(BM_ScheduledNextMonthlyLastDay)->Unit(benchmark::kMicrosecond);

}  // namespace
