// The desk's two lookups through the local service, on the desk store (100k members, 600k
// copies; desk_lookup_fixture.h). Goals: a member by card number within 50 ms, a copy by barcode
// within 0.5 ms in at most three statements; the batch issue of 100 copies that the desk sends, within 150 ms. Each case looks up a different member or copy every iteration, so no answer is
// read twice from a warm page cache of one row. The "statements" counter says how many statements
// one more scan runs (goal: at most three for a copy or member without loans).
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "desk_lookup_fixture.h"

namespace {

namespace desk = shelvora::bench::desk;

struct DeskLookupBench {
    shelvora::bench::BenchStoreCopy scale{desk::deskLookupStore(), desk::kActor};
    std::shared_ptr<shelvora::ManualBackgroundExecutor> executor = std::make_shared<shelvora::ManualBackgroundExecutor>();
    shelvora::SqliteCirculationService service{
        *scale.store,
        std::make_shared<shelvora::SqliteNotificationManagementService>(*scale.store,
                                                                         shelvora::NotificationSenderSettings{}),
        executor, nullptr};
};

DeskLookupBench& deskLookupBench() {
    static DeskLookupBench bench;
    return bench;
}

// How many statements the store's connection starts while `scan` runs (trigger steps not counted).
double deskScanStatements(DeskLookupBench& bench, const std::function<void()>& scan) {
    int statements = 0;
    const auto count = [](unsigned, void* counter, void*, void* text) {
        const char* sql = static_cast<const char*>(text);
        if (sql != nullptr && std::string(sql).rfind("--", 0) != 0) ++*static_cast<int*>(counter);
        return 0;
    };
    bench.scale.store->withConnection(
        [&](shelvora::sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, count, &statements); });
    scan();
    bench.scale.store->withConnection(
        [](shelvora::sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    return statements;
}

// Members 1..10,000 hold three open loans each, so their answer carries the loans, fines and
// deposits the card shows; the others have none.
void BM_DeskCardNumberLookup(benchmark::State& state) {
    auto& bench = deskLookupBench();
    const bool withLoans = state.range(0) != 0;
    bench.service.lookupMembers(desk::kTenant, "warm-up", desk::kLibrary, 10);  // fills the member text index once
    int next = 0;
    std::size_t found = 0;
    std::size_t loans = 0;
    for (auto _ : state) {
        const int memberNumber = withLoans ? 1 + (next * 37) % desk::kMembersWithLoans
                                           : desk::kMembersWithLoans + 1 + (next * 7919) % (desk::kMembers - desk::kMembersWithLoans);
        ++next;
        const auto rows = bench.service.lookupMembers(desk::kTenant, desk::cardNumber(memberNumber), desk::kLibrary, 10);
        found = rows.size();
        loans = rows.empty() ? 0 : rows.front()["activeLoanItems"].size();
    }
    if (found != 1) state.SkipWithError("the card number did not find exactly one member");
    state.counters["statements"] = deskScanStatements(bench, [&] {
        bench.service.lookupMembers(desk::kTenant, desk::cardNumber(withLoans ? 1 : desk::kMembersWithLoans + 1),
                                    desk::kLibrary, 10);
    });
    state.counters["rows"] = static_cast<double>(found);
    state.counters["loans"] = static_cast<double>(loans);
}
BENCHMARK(BM_DeskCardNumberLookup)->ArgName("withLoans")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A scanned barcode in each desk mode: an available copy for issue and reserve, a lent copy for
// return and renew (with its borrower, due state, fine and deposit).
void BM_DeskBarcodeLookup(benchmark::State& state, const std::string& mode) {
    auto& bench = deskLookupBench();
    const bool lent = mode == "return" || mode == "renew";
    int next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const int copy = lent ? ((next * 13) % desk::kTitles) * desk::kCopiesPerTitle : desk::availableCopy((next * 7919) % 360000);
        ++next;
        found = bench.service.lookupCopies(desk::kTenant, desk::copyBarcode(copy), desk::kLibrary, mode).size();
    }
    if (found != 1) state.SkipWithError("the barcode did not find exactly one copy");
    state.counters["statements"] = deskScanStatements(bench, [&] {
        bench.service.lookupCopies(desk::kTenant, desk::copyBarcode(lent ? 0 : desk::availableCopy(1)), desk::kLibrary,
                                   mode);
    });
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_DeskBarcodeLookup, issue, std::string("issue"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeskBarcodeLookup, return, std::string("return"))->Unit(benchmark::kMillisecond);

// The desk's "Issue all" of 100 copies (different titles) to one member, as the service answers it.
void BM_DeskBatchIssueHundredOnDeskStore(benchmark::State& state) {
    auto& bench = deskLookupBench();
    static int nextCopy = 200000;  // clear of the copies the lookup cases read
    int member = desk::kMembersWithLoans + 5000;
    const shelvora::collection::Json metadata{{"deskMode", "issue"}};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copies;
        for (int i = 0; i < 100; ++i) copies.push_back("dk" + std::to_string(desk::availableCopy(nextCopy++)));
        const std::string memberId = "dm" + std::to_string(member++);
        state.ResumeTiming();
        const auto answer = bench.service.batchIssue(desk::kTenant, copies, std::string(desk::kLibrary), memberId, metadata);
        if (answer["success"] != 100) {
            state.SkipWithError("a copy of the batch was refused");
            break;
        }
    }
}
BENCHMARK(BM_DeskBatchIssueHundredOnDeskStore)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
