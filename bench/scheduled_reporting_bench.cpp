// The scheduled report store over 1,000 schedules of 200 owners with 100,000 runs and 1,000,000
// deliveries. Goals: a "listRuns" or "listDownloads" page of 100 <= 150 ms; a tick with nothing due
// <= 20 ms; a tick that queues 25 due schedules of 100 recipients each <= 500 ms; the recurrence's
// next occurrence at its 370-day worst case <= 5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/database/sqlite/modules/scheduled_reporting_module.h"
#include "core/utils/iso_time.h"
#include "features/scheduled_reporting/domain/scheduled_report_recurrence.h"
#include "features/scheduled_reporting/domain/scheduled_reporting_exception.h"
#include "support/fake_clock.h"

namespace {

using Json = nlohmann::ordered_json;
using shelvora::sqlite::Connection;

constexpr const char* kActor = "owner-000";

void seedSchedules(Connection& db) {
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
        "INSERT INTO users (uuid, name, role, is_system_admin, email) "
        "SELECT printf('owner-%03d', i), 'Owner ' || i, 'admin', 0, printf('owner%03d@example.org', i) FROM n");
    db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 't1', 'Main')");
    // Ten recipients per schedule; the 25 "due-" schedules of the signed-in owner have 100.
    const std::string recipients10 =
        "(SELECT json_group_array(printf('owner-%03d', (s.i + 20 * m.k) % 200)) FROM "
        "(WITH RECURSIVE k(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM k WHERE k < 9) SELECT k FROM k) m)";
    const std::string columns =
        "id, tenant_id, owner_id, name, saved_view_id, saved_view_version, module, report_key, configuration_json, "
        "library_ids_json, recipient_ids_json, recurrence_json, period_policy_json, timezone, format, delivery, "
        "export_options_json, next_run_at, creation_key, created_at, updated_at";
    db.execute(
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 999) "
        "INSERT INTO scheduled_reports (" + columns + ") "
        "SELECT printf('s-%04d', i), 't1', printf('owner-%03d', i % 200), 'Schedule ' || i, 'view', 1, 'circulation', "
        "'circulation.current_loans', '{}', '[\"lib-1\"]', " + recipients10 + ", "
        "'{\"frequency\":\"daily\",\"time\":\"09:00\"}', '{\"mode\":\"rolling\",\"preset\":\"yesterday\"}', 'UTC', "
        "'xlsx', 'download', '{}', '2027-01-01T09:00:00.000Z', 'key-' || i, '2026-01-01T00:00:00.000Z', "
        "'2026-01-01T00:00:00.000Z' FROM s");
    db.execute(
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 24) "
        "INSERT INTO scheduled_reports (" + columns + ") "
        "SELECT printf('due-%02d', i), 't1', 'owner-000', 'Due ' || i, 'view', 1, 'circulation', "
        "'circulation.current_loans', '{}', '[\"lib-1\"]', "
        "(SELECT json_group_array(uuid) FROM (SELECT uuid FROM users WHERE uuid LIKE 'owner-%' ORDER BY uuid LIMIT 100)), "
        "'{\"frequency\":\"daily\",\"time\":\"09:00\"}', '{\"mode\":\"rolling\",\"preset\":\"yesterday\"}', 'UTC', "
        "'xlsx', 'download', '{}', NULL, 'due-key-' || i, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM s");
    db.execute("UPDATE scheduled_reports SET enabled = 0 WHERE id LIKE 'due-%'");
    db.execute(
        "WITH RECURSIVE r(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM r WHERE j < 99999) "
        "INSERT INTO scheduled_report_runs (id, tenant_id, schedule_id, scheduled_for, \"trigger\", snapshot_json, "
        "status, attempts, created_at, updated_at) "
        "SELECT printf('r-%06d', j), 't1', printf('s-%04d', j % 1000), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || j || ' minutes'), 'scheduled', "
        "json_object('id', printf('s-%04d', j % 1000), 'tenant_id', 't1', 'name', 'Schedule ' || (j % 1000), "
        "'owner_id', printf('owner-%03d', (j % 1000) % 200), 'module', 'circulation', "
        "'library_ids_json', '[\"lib-1\"]'), 'completed', 1, "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || j || ' minutes'), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || j || ' minutes') FROM r");
    db.execute(
        "WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 999999) "
        "INSERT INTO scheduled_report_deliveries (id, tenant_id, run_id, recipient_id, library_ids_json, status, "
        "email_status, artifact_path, filename, mime, format, size_bytes, sha256, row_count, generated_at, expires_at, "
        "created_at, updated_at) "
        "SELECT printf('d-%07d', k), 't1', printf('r-%06d', k / 10), "
        "printf('owner-%03d', (((k / 10) % 1000) + 20 * (k % 10)) % 200), '[\"lib-1\"]', 'ready', 'not_requested', "
        "'/files/r-' || (k / 10) || '/report.xlsx', 'report.xlsx', 'application/xlsx', 'xlsx', 1000, "
        "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 10, "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || (k / 10) || ' minutes'), '2027-06-01T00:00:00.000Z', "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || (k / 10) || ' minutes'), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-01-01', '+' || (k / 10) || ' minutes') FROM d");
}

struct ScheduledStore {
    shelvora::testing::IsolatedDataFolder data;
    std::shared_ptr<shelvora::testing::FakeClock> clock =
        std::make_shared<shelvora::testing::FakeClock>(std::chrono::system_clock::time_point(
            std::chrono::seconds(1773136800)));  // 2026-03-10T10:00:00Z
    std::unique_ptr<shelvora::SqliteDatabase> store;

    ScheduledStore() {
        const auto pristine = shelvora::bench::pristineBenchStore("scheduled_reporting_v1.sqlite", seedSchedules, kActor);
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
        payload["tenant_id"] = "t1";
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
