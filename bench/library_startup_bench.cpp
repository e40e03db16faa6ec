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
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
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

constexpr const char* kTenant = "org-start";
constexpr const char* kLibrary = "LS";
constexpr const char* kActor = "bench-start";
constexpr int kTitles = 50000;
constexpr int kCopiesPerTitle = 20;
constexpr int kMembers = 200000;

void seedStartupStore(Connection& db) {
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Start', 'x')", {kLibrary, kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT 'r' || i, 'r' || i, 'Title ' || i, 'x', 'x' FROM n",
        {kTitles});
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'h' || substr(id, 2), 'h' || substr(id, 2), ?1, ?2, id, 'book', 'x', 'x' "
        "FROM catalogs WHERE id LIKE 'r%'",
        {kTenant, kLibrary});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1 * ?2) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
        "status, copy_metadata_json, created_at, updated_at) "
        "SELECT 'k' || i, 'ku' || i, ?3, ?4, 'h' || (i / ?2 + 1), printf('ACC%07d', i), printf('BC%07d', i), "
        "'Available', '{}', '2026-01-01', '2026-01-01' FROM n",
        {kTitles, kCopiesPerTitle, kTenant, kLibrary});
    db.execute("INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('open', ?, 'Open', 'open', "
               "'active')",
               {kTenant});
    // Sign-ins first, so that each member can name its own.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO users (uuid, name, email, phone, dialing_code, role, is_system_admin, global_prefs) "
        "SELECT 'u' || i, 'Member ' || i, 'member' || i || '@example.org', printf('20255%05d', i), '+1', 'member', 0, "
        "'{\"members.columns\":[\"name\",\"phone\"]}' FROM n",
        {kMembers});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, library_card_number, "
        "full_name, email, phone, dialing_code, status, created_at, updated_at) "
        "SELECT 'm' || i, ?2, i, 'type', 'open', printf('C%07d', i), "
        "CASE i % 8 WHEN 0 THEN 'Amina' WHEN 1 THEN 'Rahim' WHEN 2 THEN 'John' WHEN 3 THEN 'Karim' WHEN 4 THEN "
        "'Nadia' WHEN 5 THEN 'Omar' WHEN 6 THEN 'Sara' ELSE 'Tariq' END || ' Member ' || i, "
        "'member' || i || '@example.org', printf('20255%05d', i), '+1', 'active', "
        "printf('2025-%02d-%02dT10:00:00.000Z', i % 12 + 1, i % 28 + 1), 'x' FROM n",
        {kMembers, kTenant});
    db.execute(
        "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT id || '-ls', ?1, id, ?2 FROM members",
        {kTenant, kLibrary});
    members::backfillMissingMemberSearchIndex(db, kTenant);
    if (!members::memberSearchFtsComplete(db, kTenant)) {
        for (long long after = 0;;) {
            const auto step = members::fillMemberSearchFtsBatch(db, kTenant, after, kMembers);
            if (!step.next) break;
            after = *step.next;
        }
    }
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 200000) "
        "INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
        "copy_uuid, library_catalog_id, member_id, transaction_type, status, active_copy_lookup_key, opened_at, due_at, "
        "closed_at, created_at, updated_at) "
        "SELECT 'old' || i, 'old' || i, ?1, ?2, 'k' || c, 'ku' || c, 'h' || (c / ?3 + 1), 'm' || (i % ?4 + 1), "
        "'issue', CASE WHEN i < 10000 THEN 'issued' ELSE 'returned' END, "
        "CASE WHEN i < 10000 THEN ?1 || ':' || ?2 || ':k' || c END, '2026-01-01T00:00:00.000Z', "
        "'2026-01-15T00:00:00.000Z', CASE WHEN i < 10000 THEN NULL ELSE '2026-01-10T00:00:00.000Z' END, 'x', 'x' "
        "FROM (SELECT i, (?5 - 1 - (i % 10000)) * ?3 + (i / 10000) AS c FROM n)",
        {kTenant, kLibrary, kCopiesPerTitle, kMembers, kTitles});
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

// A member "contains" page with its count, later in the session: inside a name, inside a phone.
void BM_MemberContainsPageWithCount(benchmark::State& state) {
    auto& store = *OpenStartupStore::instance().store;
    members::MemberListFilters filters;
    filters.search = state.range(0) == 0 ? "min" : "5550199";
    store.members().countMemberRows(std::string(kTenant), filters);  // the session's first search
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.members().getMemberRows(std::string(kTenant), filters, firstPage()));
        benchmark::DoNotOptimize(store.members().countMemberRows(std::string(kTenant), filters));
    }
}
BENCHMARK(BM_MemberContainsPageWithCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
