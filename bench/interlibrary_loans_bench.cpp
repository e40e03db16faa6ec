#include <benchmark/benchmark.h>

#include <string>

#include "core/database/sqlite/modules/interlibrary_loans_module.h"
#include "ill_bench_store.h"

// The interlibrary-loan store at library scale (ill_bench_store.h).
namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTenant = bench::kIllBenchTenant;

struct IllStore : bench::BenchStoreCopy {
    IllStore() : BenchStoreCopy(bench::pristineIllStore()) {}
    static IllStore& instance() {
        static IllStore ill;
        return ill;
    }
    InterlibraryLoansModule& module() { return store->interlibraryLoans(); }
    static Json payload(const Json& fields = Json::object()) {
        Json body{{"tenant_id", kTenant}, {"library_id", "L1"}, {"actor_id", "bench-admin"}, {"permissions", Json::array()}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        return body;
    }
};

// Goal: at most 50 ms a page of 25. Arg: 0 borrowing, 1 shipments, 2 fees by partner, 3 history,
// 4 borrowing with a search, 5 lending by status.
void BM_IllListPage(benchmark::State& state) {
    static const char* kResources[] = {"borrowing", "shipments", "fees", "history", "borrowing", "lending"};
    static const Json kFilters[] = {Json::object(), Json{{"page", 200}}, Json{{"partner_id", "p-7"}},
                                    Json::object(), Json{{"search", "ILL-B-17356"}}, Json{{"status", "received"}}};
    auto& ill = IllStore::instance();
    const auto index = state.range(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().queryInterlibraryLoans(kResources[index], IllStore::payload(kFilters[index])));
    }
}
BENCHMARK(BM_IllListPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Goal: at most 120 ms a page. Arg: 0 first page, 1 page 40, 2 status "overdue", 3 renewals
// waiting for a decision, 4 one partner's rows.
void BM_IllWorklistPage(benchmark::State& state) {
    static const Json kFilters[] = {Json::object(), Json{{"page", 40}}, Json{{"status", "overdue"}},
                                    Json{{"status", "requested"}}, Json{{"partner_id", "p-7"}}};
    auto& ill = IllStore::instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().queryInterlibraryLoans("renewals", IllStore::payload(kFilters[state.range(0)])));
    }
}
BENCHMARK(BM_IllWorklistPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Goal: at most 30 ms a command (a new borrowing request with its event, audit entry and
// applied-command row), and at most 10 ms a replay of one.
void BM_IllCommand(benchmark::State& state) {
    auto& ill = IllStore::instance();
    static long long key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().mutateInterlibraryLoan(
            "borrowing", "save", std::nullopt,
            IllStore::payload({{"partner_id", "p-3"}, {"item_title", "New"}, {"priority", "normal"},
                               {"idempotency_key", "bench-" + std::to_string(++key)}})));
    }
}
BENCHMARK(BM_IllCommand)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_IllReplay(benchmark::State& state) {
    auto& ill = IllStore::instance();
    const Json body = IllStore::payload(
        {{"partner_id", "p-3"}, {"item_title", "Replayed"}, {"priority", "normal"}, {"idempotency_key", "bench-replay"}});
    ill.module().mutateInterlibraryLoan("borrowing", "save", std::nullopt, body);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ill.module().mutateInterlibraryLoan("borrowing", "save", std::nullopt, body));
    }
}
BENCHMARK(BM_IllReplay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
