// A morning start at library size: one library of 1M copies (50k titles of 20 copies), 200k
// members with their 200k sign-ins and 200k earlier loans. The store is built once with set-based
// inserts and kept in the temporary folder ("shelvora-library-startup-v1.sqlite"); each run works
// on a copy. Goals: the store ready within 1 s (an ordinary opening; Arg 1 times the whole-file
// check that follows a session that did not close), the first catalogue page within 300 ms, the
// first members page with its count within 300 ms, a sign-in lookup and a preference read within
// 1 ms, a member "contains" page with its count within 100 ms, desk card and barcode lookups
// within 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_store.h"
#include "earlier_loans_seed.h"
#include "library_startup_fixture.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/store_soundness.h"

namespace {

namespace fs = std::filesystem;

shelvora::members::MemberListPage firstPage() {
    shelvora::members::MemberListPage page;
    page.limit = 25;
    return page;
}
using namespace shelvora;
using sqlite::Connection;

using namespace bench::startup;
constexpr const char* kActor = "bench-start";

void seedStartupStore(Connection& db) {
    seedStartupLibrary(db);
    bench::seedEarlierLoans(db, {kTenant, kLibrary, kTitles, kCopiesPerTitle, kMembers});
}

fs::path pristine() {
    static const fs::path file = bench::pristineBenchStore("shelvora-library-startup-v1.sqlite", seedStartupStore, kActor);
    return file;
}

// A copy of the kept store in an isolated folder, not opened.
struct StartupCopy {
    testing::IsolatedDataFolder data;
    fs::path file;
    StartupCopy() : file(data.root() / "store" / "bench.sqlite") {
        fs::create_directories(file.parent_path());
        fs::copy_file(pristine(), file);
    }
    std::unique_ptr<SqliteDatabase> open() const {
        auto store = std::make_unique<SqliteDatabase>(
            testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, std::string(kActor));
        return store;
    }
};

StartupCopy& startupCopy() {
    static StartupCopy copy;
    return copy;
}

// The store ready: the opening with its checks and the migrations check. Arg 1: after a session
// that did not close (its marker left), which reads every page of the file.
void BM_StoreReadyAtLibrarySize(benchmark::State& state) {
    auto& copy = startupCopy();
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            std::ofstream(store_soundness::sessionMarkerPath(copy.file));
            state.ResumeTiming();
        }
        auto store = copy.open();
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreReadyAtLibrarySize)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The first call of a session: Arg 0 the catalogue's first page, 1 the members' first page with
// its count, 2 a member "contains" page with its count. Every iteration opens the store anew.
void BM_FirstCallAfterOpening(benchmark::State& state) {
    auto& copy = startupCopy();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = copy.open();
        state.ResumeTiming();
        if (state.range(0) == 0) {
            collection::CollectionItemPageRequest request;
            request.tenantId = kTenant;
            request.limit = 50;
            benchmark::DoNotOptimize(store->collectionItems().itemList().getCollectionItemRows(request));
        } else {
            members::MemberListFilters filters;
            if (state.range(0) == 2) filters.search = "min";
            benchmark::DoNotOptimize(store->members().getMemberRows(std::string(kTenant), filters, firstPage()));
            benchmark::DoNotOptimize(store->members().countMemberRows(std::string(kTenant), filters));
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstCallAfterOpening)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

struct OpenStartupStore {
    std::unique_ptr<SqliteDatabase> store = startupCopy().open();
    static OpenStartupStore& instance() {
        static OpenStartupStore open;
        return open;
    }
};

// A sign-in lookup (e-mail, then phone) and a preference read among 200k users.
void BM_SignInLookupAndPreference(benchmark::State& state) {
    auto& store = *OpenStartupStore::instance().store;
    int i = 0;
    for (auto _ : state) {
        const std::string n = std::to_string(++i % kMembers + 1);
        benchmark::DoNotOptimize(store.users().findUserByIdentifier("Member" + n + "@example.org"));
        benchmark::DoNotOptimize(store.users().findUserByIdentifier("+1 2025550199"));
        benchmark::DoNotOptimize(store.users().getUserPreference("u" + n, "members.columns"));
    }
}
BENCHMARK(BM_SignInLookupAndPreference)->Unit(benchmark::kMicrosecond);

// A member "contains" page with its count, later in the session: inside a name, inside a phone,
// inside a name newest first (the name's members lie unevenly in that order: the page reads a
// quarter of the members before its 25th), and inside a name in the library that holds them all.
void BM_MemberContainsPageWithCount(benchmark::State& state) {
    auto& store = *OpenStartupStore::instance().store;
    members::MemberListFilters filters;
    filters.search = state.range(0) == 1 ? "5550199" : "min";
    if (state.range(0) == 3) filters.libraryId = kLibrary;
    auto page = firstPage();
    page.sortAsc = state.range(0) != 2;
    store.members().countMemberRows(std::string(kTenant), filters);  // the session's first search
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.members().getMemberRows(std::string(kTenant), filters, page));
        benchmark::DoNotOptimize(store.members().countMemberRows(std::string(kTenant), filters));
    }
}
BENCHMARK(BM_MemberContainsPageWithCount)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The desk: a member card scan and a copy barcode scan.
void BM_DeskCardAndBarcodeLookups(benchmark::State& state) {
    auto& store = *OpenStartupStore::instance().store;
    auto& circulation = store.collectionItems().circulation();
    circulation.lookupCirculationMembers(kTenant, "C0000001", "", 10);  // the session's first scan
    int i = 0;
    for (auto _ : state) {
        ++i;
        char card[16];
        std::snprintf(card, sizeof card, "C%07d", i % kMembers + 1);
        char barcode[16];
        std::snprintf(barcode, sizeof barcode, "BC%07d", (i * 37) % (kTitles * kCopiesPerTitle));
        benchmark::DoNotOptimize(circulation.lookupCirculationMembers(kTenant, card, "", 10));
        benchmark::DoNotOptimize(circulation.lookupCirculationCopies(kTenant, barcode, "issue", "", 10));
    }
}
BENCHMARK(BM_DeskCardAndBarcodeLookups)->Unit(benchmark::kMillisecond);

}  // namespace
