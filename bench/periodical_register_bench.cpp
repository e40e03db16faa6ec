// Speed of the periodical register: one page of 100 issue rows, with its total, over 100k
// received periodical copies (2,500 periodical holdings of 40 copies in 8 issues each) beside
// 300k copies of books that the register must not read. The store is built once in the temporary
// folder; each run works on a copy.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_store.h"
#include "holdings_fixture.h"
#include "core/database/sqlite/modules/collection_items/periodical_register.h"

namespace {

using namespace shelvora;

constexpr int kRegisterHoldings = 10000;
constexpr int kRegisterCopies = 400000;
constexpr int kPeriodicalHoldings = 2500;
constexpr const char* kRegisterTenant = "local-organization";

std::filesystem::path pristineRegisterStore() {
    return bench::pristineBenchStore("shelvora-periodical-register-v2.sqlite", [](sqlite::Connection& db) {
        bench::seedHoldings(db, kRegisterHoldings, kRegisterCopies);
        for (int i = 0; i < 4; ++i) {
            db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, ?, '2026-01-01')",
                       {"L" + std::to_string(i), kRegisterTenant, "Library " + std::to_string(i)});
        }
        db.execute("UPDATE library_catalogs SET material_type_key = CASE WHEN rowid <= ? THEN 'magazine' ELSE "
                   "'book' END",
                   {kPeriodicalHoldings});
        db.execute(
            // Copy i belongs to holding i % 10000 + 1, so a holding's copies lie 10,000 rows apart:
            // rowid / 10000 counts them, and its remainder by 8 spreads them over 8 issues of 5.
            "UPDATE copies SET accession_number = 'ACC-' || substr(id, 4), copy_metadata_json = json_object("
            "'periodicalStatus', 'received', 'receivedAt', printf('2026-%02d-%02dT08:00:00Z', rowid % 12 + 1, "
            "rowid % 28 + 1), 'issueGroupKey', 'issue-' || (rowid / 10000 % 8), 'volumeNumber', rowid / 10000 % 8, "
            "'issueDate', printf('2026-%02d-01', rowid / 10000 % 8 + 1), 'vendor', 'Acme', 'pricePerCopy', '12.50') "
            "WHERE library_catalog_id IN (SELECT id FROM library_catalogs WHERE material_type_key = 'magazine')");
    });
}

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

// Goal: at most 400 ms: a search over the whole metadata text, ordered by title.
void BM_PeriodicalRegisterSearchByTitle(benchmark::State& state) {
    RegisterStore::instance();
    collection::PeriodicalRegisterRequest request;
    request.search = "issue-3";
    request.sortKey = "title";
    request.sortAsc = true;
    for (auto _ : state) benchmark::DoNotOptimize(RegisterStore::instance().page(request));
}
BENCHMARK(BM_PeriodicalRegisterSearchByTitle)->Unit(benchmark::kMillisecond);

// Goal: at most 400 ms: a search of one issue number, which reads each copy's metadata members.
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

}  // namespace
