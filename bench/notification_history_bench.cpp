// The delivery history and the usage sums over 1,000,000 deliveries of one organization (four
// channels, seven statuses, 23 events, 40,000 member names, five libraries, three years of times).
// Goals: a page of 25 with any one of the selects (channel, status, event, library, sort,
// direction) <= 100 ms; with a substring search <= 1.5 s; the overview with its usage sums <= 300 ms.
#include <benchmark/benchmark.h>

#include "bench_store.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/models/notification_models.h"

namespace shelvora {
namespace {

constexpr const char* kTenant = "org-bench";

void seedDeliveries(sqlite::Connection& db) {
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
        "INSERT INTO local_notification_deliveries (id, tenant_id, library_id, member_id, member_name, member_number, "
        "event_key, channel, status, recipient_masked, provider, billable_units, attempts, created_at, sent_at) "
        "SELECT printf('d-%07d', i), ?, 'lib-' || (i % 5), 'm-' || (i % 40000), 'Reader ' || (i % 40000), "
        "'CARD-' || (i % 40000), 'event_' || (i % 23), "
        "CASE i % 4 WHEN 0 THEN 'app' WHEN 1 THEN 'email' WHEN 2 THEN 'sms' ELSE 'whatsapp' END, "
        "CASE i % 7 WHEN 0 THEN 'queued' WHEN 1 THEN 'processing' WHEN 2 THEN 'sent' WHEN 3 THEN 'delivered' "
        "WHEN 4 THEN 'failed' WHEN 5 THEN 'skipped' ELSE 'insufficient_credits' END, "
        "'r***@example.org', 'smtp', 1 + i % 3, 1, "
        "strftime('%Y-%m-%dT%H:%M:%SZ', '2024-01-01', '+' || (i * 94) || ' seconds'), "
        "strftime('%Y-%m-%dT%H:%M:%SZ', '2024-01-01', '+' || (i * 94 + 30) || ' seconds') FROM n",
        {kTenant});
    // The indexes the store keeps, as after its first use.
    NotificationManagementModule::ensureNotificationTables(db);
}

struct HistoryBench {
    bench::BenchStoreCopy copy{bench::pristineBenchStore("notification_history_1m_v4.sqlite", seedDeliveries)};
    NotificationManagementModule& notifications() { return copy.store->notifications(); }
};

NotificationHistoryFilters filtersFor(int variant) {
    NotificationHistoryFilters filters;
    switch (variant) {
        case 1: filters.channel = "sms"; break;
        case 2: filters.status = "failed"; break;
        case 3: filters.event = "event_7"; break;
        case 4: filters.sort = "member"; break;
        case 5: filters.sort = "status"; filters.ascending = true; break;
        case 6: filters.sort = "sent_at"; break;
        case 7: filters.sort = "event"; break;
        case 8: filters.dateFrom = "2025-03-01"; filters.dateTo = "2025-03-07"; break;
        case 9: filters.libraryId = "lib-3"; break;
        case 10:
            filters.libraryId = "lib-3";
            filters.dateFrom = "2025-03-01";
            filters.dateTo = "2025-03-07";
            break;
        default: break;
    }
    return filters;
}

void BM_HistoryPageWithOneSelect(benchmark::State& state) {
    HistoryBench bench;
    const NotificationHistoryFilters filters = filtersFor(static_cast<int>(state.range(0)));
    std::int64_t total = 0;
    for (auto _ : state) {
        const auto page = bench.notifications().getNotificationHistoryData(kTenant, filters);
        total = page.total;
        benchmark::DoNotOptimize(page.items.size());
    }
    state.counters["total"] = static_cast<double>(total);
}
// 0 none, 1 channel, 2 status, 3 event, 4 sort by member, 5 status ascending, 6 sent time,
// 7 event, 8 one week, 9 a library's (with the deliveries of none), 10 a library's week.
BENCHMARK(BM_HistoryPageWithOneSelect)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 1: in one library's history.
void BM_HistoryPageWithASubstringSearch(benchmark::State& state) {
    HistoryBench bench;
    NotificationHistoryFilters filters;
    filters.search = "reader 1234";
    if (state.range(0) == 1) filters.libraryId = "lib-3";
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.notifications().getNotificationHistoryData(kTenant, filters).total);
    }
}
BENCHMARK(BM_HistoryPageWithASubstringSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverviewWithUsageSums(benchmark::State& state) {
    HistoryBench bench;
    bench.notifications().getNotificationManagementData(kTenant);  // seeds the default templates once
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.notifications().getNotificationManagementData(kTenant).size());
    }
}
BENCHMARK(BM_OverviewWithUsageSums)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace shelvora
