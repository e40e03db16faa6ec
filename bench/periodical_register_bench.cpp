// Speed of the periodical register: one page of 100 issue rows, with its total, over the store of
// periodical_register_fixture.h (100k received periodical copies beside 300k copies of books).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "periodical_register_fixture.h"
#include "core/database/sqlite/modules/collection_items/periodical_register.h"

namespace {

using namespace shelvora;

using bench::kRegisterTenant;
using bench::pristineRegisterStore;

struct RegisterStore : bench::BenchStoreCopy {
    RegisterStore() : BenchStoreCopy(pristineRegisterStore()) {}
    static RegisterStore& instance() {
        static RegisterStore registerStore;
        return registerStore;
    }
    collection::Json page(collection::PeriodicalRegisterRequest request) {
        request.tenantId = kRegisterTenant;
        return store->collectionItems().periodicalRegister().getPeriodicalRegisterRows(request);
    }
};

// Goal: at most 400 ms for a page of 100 issue rows with its total.
void BM_PeriodicalRegisterFirstPage(benchmark::State& state) {
    RegisterStore::instance();  // the store copy is made outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(RegisterStore::instance().page({}));
}
BENCHMARK(BM_PeriodicalRegisterFirstPage)->Unit(benchmark::kMillisecond);

// Goal: at most 400 ms: a search of every field, ordered by title. The text is one issue date of
// each holding, so 2,500 of the 20,000 issues match (those keyed "issue-3").
void BM_PeriodicalRegisterSearchByTitle(benchmark::State& state) {
    RegisterStore::instance();
    collection::PeriodicalRegisterRequest request;
    request.search = "2026-04";
    request.sortKey = "title";
    request.sortAsc = true;
    for (auto _ : state) benchmark::DoNotOptimize(RegisterStore::instance().page(request));
}
BENCHMARK(BM_PeriodicalRegisterSearchByTitle)->Unit(benchmark::kMillisecond);

// Goal: at most 400 ms: a search of one issue number, which reads each copy's stored issue members.
void BM_PeriodicalRegisterSearchIssueNumber(benchmark::State& state) {
    RegisterStore::instance();
    collection::PeriodicalRegisterRequest request;
    request.search = "3";
    request.searchField = "issue";
    request.searchMatch = "exact";
    for (auto _ : state) benchmark::DoNotOptimize(RegisterStore::instance().page(request));
}
BENCHMARK(BM_PeriodicalRegisterSearchIssueNumber)->Unit(benchmark::kMillisecond);

// Goal: at most 400 ms for a page deep in the register.
void BM_PeriodicalRegisterLastPage(benchmark::State& state) {
    RegisterStore::instance();
    collection::PeriodicalRegisterRequest request;
    request.offset = 19900;
    for (auto _ : state) benchmark::DoNotOptimize(RegisterStore::instance().page(request));
}
BENCHMARK(BM_PeriodicalRegisterLastPage)->Unit(benchmark::kMillisecond);

// Goal: at most 400 ms for the first page ordered by issue date.
void BM_PeriodicalRegisterByIssueDate(benchmark::State& state) {
    RegisterStore::instance();
    collection::PeriodicalRegisterRequest request;
    request.sortKey = "issueDate";
    for (auto _ : state) benchmark::DoNotOptimize(RegisterStore::instance().page(request));
}
BENCHMARK(BM_PeriodicalRegisterByIssueDate)->Unit(benchmark::kMillisecond);

// The organization's day of every arrival: the register's first and last pages of 100 rows with
// the organization in New York (goals: first page within 80 ms, last page within 120 ms). The
// zone is set on the run's copy before the first timed read.
struct NewYorkRegisterStore : bench::BenchStoreCopy {
    NewYorkRegisterStore() : BenchStoreCopy(pristineRegisterStore()) {
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT INTO library_info (name, timezone) SELECT 'City Library', 'America/New_York' WHERE NOT "
                       "EXISTS (SELECT 1 FROM library_info)");
            db.execute("UPDATE library_info SET timezone = 'America/New_York'");
        });
    }
    static NewYorkRegisterStore& instance() {
        static NewYorkRegisterStore registerStore;
        return registerStore;
    }
};

void BM_PeriodicalRegisterNewYorkDay(benchmark::State& state, long long offset) {
    auto& registerStore = NewYorkRegisterStore::instance();
    collection::PeriodicalRegisterRequest request;
    request.tenantId = kRegisterTenant;
    request.offset = offset;
    for (auto _ : state) {
        const auto page = registerStore.store->collectionItems().periodicalRegister().getPeriodicalRegisterRows(request);
        if (page["items"].empty()) {
            state.SkipWithError("the register page should hold rows");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK_CAPTURE(BM_PeriodicalRegisterNewYorkDay, first_page, 0LL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeriodicalRegisterNewYorkDay, last_page, 19900LL)->Unit(benchmark::kMillisecond);

}  // namespace
