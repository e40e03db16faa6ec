// Issues on a large encrypted store: one library of 1M copies (50k titles of 20 copies), 200k
// members and 200k earlier loans. Goals: a batch issue of 100 copies (100 titles) to one member
// within 150 ms (measured copy by copy, through the one-transaction batch call and through the
// desk service's batch issue, which makes that call); 16 threads
// making 1,000 issue attempts each on 100 copies leave exactly 100 open loans and 100 "issue"
// events. The store is built once and kept in the temporary folder
// ("shelvora-circulation-scale-*.sqlite"); each run works on a copy of it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_store.h"
#include "earlier_loans_seed.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"

namespace {

using shelvora::collection::Json;
using shelvora::sqlite::Connection;

constexpr const char* kCirculationTenant = "org-bench";
constexpr const char* kCirculationLibrary = "LB";
constexpr int kCirculationTitles = 50000;
constexpr int kCirculationCopiesPerTitle = 20;
constexpr int kCirculationMembers = 200000;

void seedCirculationStore(Connection& db) {
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Bench', 'x')",
               {kCirculationLibrary, kCirculationTenant});
    db.execute("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, extend_due_date, "
               "created_at, updated_at) VALUES (?, '[0]', 1, 'x', 'x')",
               {kCirculationTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT 'r' || i, 'r' || i, 'Title ' || i, 'x', 'x' FROM n",
        {kCirculationTitles});
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'h' || substr(id, 2), 'h' || substr(id, 2), ?1, ?2, id, 'book', 'x', 'x' "
        "FROM catalogs WHERE id LIKE 'r%'",
        {kCirculationTenant, kCirculationLibrary});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1 * ?2) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
        "status, copy_metadata_json, created_at, updated_at) "
        "SELECT 'k' || i, 'ku' || i, ?3, ?4, 'h' || (i / ?2 + 1), printf('ACC%07d', i), printf('BC%07d', i), "
        "'Available', '{}', '2026-01-01', '2026-01-01' FROM n",
        {kCirculationTitles, kCirculationCopiesPerTitle, kCirculationTenant, kCirculationLibrary});
    db.execute("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('open', ?, 'Open', 'open', "
               "'active')",
               {kCirculationTenant});
    db.execute("INSERT INTO membership_rule_groups (id, membership_plan_id, group_key) VALUES ('g-open', 'open', 'c')");
    db.execute("INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, value_json) VALUES "
               "('r1', 'g-open', 'unlimited_borrowing', '{\"value\":true}'), "
               "('r2', 'g-open', 'fine_applicable', '{\"value\":true}'), "
               "('r3', 'g-open', 'late_fine_per_day', '{\"value\":\"1.50\"}')");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
        "created_at, updated_at) SELECT 'm' || i, ?2, 'u' || i, 'type', 'open', 'Member ' || i, 'active', 'x', 'x' "
        "FROM n",
        {kCirculationMembers, kCirculationTenant});
    // Earlier loans of the last 10k titles' first copies: closed, plus 10k still open.
    shelvora::bench::seedEarlierLoans(db, {kCirculationTenant, kCirculationLibrary, kCirculationTitles,
                                           kCirculationCopiesPerTitle, kCirculationMembers});
}

constexpr const char* kCirculationActor = "bench-desk";

// This run's copy of the kept store, made on first use.
shelvora::bench::BenchStoreCopy& circulationScaleStore() {
    static shelvora::bench::BenchStoreCopy scale(
        shelvora::bench::pristineBenchStore("shelvora-circulation-scale-v1.sqlite", seedCirculationStore,
                                            kCirculationActor),
        kCirculationActor);
    return scale;
}

// The first copy of title `title` (1-based).
std::string firstCopyOfTitle(int title) { return "k" + std::to_string((title - 1) * kCirculationCopiesPerTitle); }

// Titles whose first copy is free to issue: the last 10k titles' first copies are on loan.
constexpr int kFreshTitles = kCirculationTitles - 10000;

// The first copies of the next 100 titles that no run of this process has issued yet, with the
// member to issue them to. One cursor for every batch benchmark and every repetition of it, so
// no batch meets a copy an earlier one issued; none once the fresh titles are used up.
struct FreshBatch {
    std::vector<std::string> copies;
    std::string member;
};
std::optional<FreshBatch> nextFreshBatch() {
    static int nextTitle = 1;
    if (nextTitle + 100 > kFreshTitles + 1) return std::nullopt;
    FreshBatch batch;
    batch.member = "m" + std::to_string(nextTitle % kCirculationMembers + 1);
    for (int i = 0; i < 100; ++i) batch.copies.push_back(firstCopyOfTitle(nextTitle++));
    return batch;
}

void BM_BatchIssueHundredCopies(benchmark::State& state) {
    auto& scale = circulationScaleStore();
    auto& circulation = scale.store->collectionItems().circulation();
    const Json deskMetadata{{"deskMode", "batch"}};
    for (auto _ : state) {
        state.PauseTiming();
        const auto batch = nextFreshBatch();
        if (!batch) {
            state.SkipWithError("the store has no fresh titles left for another batch");
            state.ResumeTiming();
            break;
        }
        const auto& copies = batch->copies;
        const std::string& member = batch->member;
        state.ResumeTiming();
        for (const auto& copy : copies) {
            benchmark::DoNotOptimize(
                circulation.issueCollectionCopy(kCirculationTenant, copy, std::nullopt, kCirculationLibrary, member,
                                                deskMetadata));
        }
    }
}
BENCHMARK(BM_BatchIssueHundredCopies)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same batch through the store's batch issue: one transaction, a savepoint per copy.
void BM_BatchIssueHundredCopiesInOneCall(benchmark::State& state) {
    auto& scale = circulationScaleStore();
    auto& circulation = scale.store->collectionItems().circulation();
    const Json deskMetadata{{"deskMode", "batch"}};
    for (auto _ : state) {
        state.PauseTiming();
        const auto batch = nextFreshBatch();
        if (!batch) {
            state.SkipWithError("the store has no fresh titles left for another batch");
            state.ResumeTiming();
            break;
        }
        const auto& copies = batch->copies;
        const std::string& member = batch->member;
        state.ResumeTiming();
        const auto outcomes =
            circulation.issueCollectionCopies(kCirculationTenant, copies, kCirculationLibrary, member, deskMetadata);
        state.PauseTiming();
        for (const auto& outcome : outcomes) {
            if (!outcome.item) state.SkipWithError("a copy of the batch was refused");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BatchIssueHundredCopiesInOneCall)->Iterations(20)->Unit(benchmark::kMillisecond);

// The desk's batch issue as the local service runs it: the permission check, one batch call to
// the store and the batch answer. The sending pass it starts waits in a manual executor.
void BM_DeskBatchIssueHundredCopiesThroughService(benchmark::State& state) {
    auto& scale = circulationScaleStore();
    auto notifications = std::make_shared<shelvora::SqliteNotificationManagementService>(
        *scale.store, shelvora::NotificationSenderSettings{});
    auto executor = std::make_shared<shelvora::ManualBackgroundExecutor>();
    shelvora::SqliteCirculationService desk(*scale.store, notifications, executor, nullptr);
    const Json deskMetadata{{"deskMode", "batch"}};
    for (auto _ : state) {
        state.PauseTiming();
        const auto batch = nextFreshBatch();
        if (!batch) {
            state.SkipWithError("the store has no fresh titles left for another batch");
            state.ResumeTiming();
            break;
        }
        const auto& copies = batch->copies;
        const std::string& member = batch->member;
        state.ResumeTiming();
        const Json answer = desk.batchIssue(kCirculationTenant, copies, std::string(kCirculationLibrary), member,
                                            deskMetadata);
        state.PauseTiming();
        if (answer["success"] != 100) state.SkipWithError("a copy of the batch was refused");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeskBatchIssueHundredCopiesThroughService)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ConcurrentIssuesOfHundredCopies(benchmark::State& state) {
    auto& scale = circulationScaleStore();
    auto& circulation = scale.store->collectionItems().circulation();
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Titles 20,001 onwards are untouched by the batch run; each round takes the next 100.
        const int firstTitle = 20001 + 100 * round++;
        std::vector<std::string> copies;
        for (int i = 0; i < 100; ++i) copies.push_back(firstCopyOfTitle(firstTitle + i));
        state.ResumeTiming();
        std::atomic<int> issued{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t) {
            threads.emplace_back([&, t] {
                const std::string member = "m" + std::to_string(5000 + t);
                for (int attempt = 0; attempt < 1000; ++attempt) {
                    try {
                        circulation.issueCollectionCopy(kCirculationTenant, copies[(attempt * 7 + t) % 100],
                                                        std::nullopt, kCirculationLibrary, member, Json::object());
                        ++issued;
                    } catch (const std::exception&) {
                    }
                }
            });
        }
        for (auto& thread : threads) thread.join();
        state.PauseTiming();
        const auto counts = scale.store->withConnection([&](Connection& db) {
            return *db.queryOne(
                "SELECT (SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL "
                "AND copy_id IN (SELECT value FROM json_each(?1))) AS loans, "
                "(SELECT COUNT(*) FROM circulation_events WHERE event_type = 'issue' "
                "AND copy_id IN (SELECT value FROM json_each(?1))) AS events",
                {Json(copies).dump()});
        });
        if (issued.load() != 100 || counts["loans"] != 100 || counts["events"] != 100) {
            state.SkipWithError("the 100 copies do not have exactly 100 loans and 100 issue events");
        }
        state.counters["loans"] = counts["loans"].get<double>();
        state.counters["events"] = counts["events"].get<double>();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConcurrentIssuesOfHundredCopies)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The desk's lookups on the same store, at the service's limit of 10: a scanned barcode, words of a
// title (the trigram index), a lent copy for a return with its borrower's fine and deposit, and a
// member by card id or by name (the member full-text index). Goal: each well under 50 ms.
void BM_DeskCopyLookup(benchmark::State& state, const std::string& query, const std::string& action) {
    auto& scale = circulationScaleStore();
    auto& circulation = scale.store->collectionItems().circulation();
    std::size_t found = 0;
    for (auto _ : state) {
        found = circulation.lookupCirculationCopies(kCirculationTenant, query, action, "", 10).size();
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_DeskCopyLookup, barcode, std::string("BC0500000"), std::string("issue"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeskCopyLookup, title_words, std::string("Title 4242"), std::string("issue"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeskCopyLookup, lent_copy_for_return, std::string("BC0999980"), std::string("return"))
    ->Unit(benchmark::kMillisecond);

void BM_DeskMemberLookup(benchmark::State& state, const std::string& query) {
    auto& scale = circulationScaleStore();
    auto& circulation = scale.store->collectionItems().circulation();
    circulation.lookupCirculationMembers(kCirculationTenant, "warm-up", "", 10);  // fills the full-text index once
    std::size_t found = 0;
    for (auto _ : state) {
        found = circulation.lookupCirculationMembers(kCirculationTenant, query, "", 10).size();
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_DeskMemberLookup, member_id, std::string("m1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeskMemberLookup, name_words, std::string("Member 12345"))->Unit(benchmark::kMillisecond);

}  // namespace
