// The member list at 200,000 members of one organization: one page (25 rows) of the default
// order, of a column sort, of an all-fields search through the full-text table and of a field
// search, and the count beside it. Goal: every page and count within 300 ms on a migrated,
// encrypted store. Also one member edit at that size, which must not read the whole full-text
// table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "member_bench_organization.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "member_search_fill.h"
#include "store_lock_probe.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/models/member.h"
#include "features/members/domain/member_export.h"
#include "features/members/domain/member_table_columns.h"

namespace {

constexpr int kMemberListBenchMembers = 200000;

// 200,000 members of org-1 in two libraries, each with its login, library link, Member ID value,
// search text and full-text row.
void seedMemberListFixture(shelvora::sqlite::Connection& db) {
    shelvora::bench::seedMemberBenchOrganization(db);
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(kMemberListBenchMembers) +
               ") INSERT INTO users (uuid, name, email, role, phone_identity) SELECT 'u' || i, 'Member ' || i || ' ' || "
               "(CASE i % 4 WHEN 0 THEN 'Rahman' WHEN 1 THEN 'Smith' WHEN 2 THEN 'Akter' ELSE 'Hossain' END), "
               "'member' || i || '@example.org', 'member', '88017' || i FROM n");
    db.execute(
        "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
        "full_name, email, phone, status, membership_expiry_date, created_at, search_index) SELECT "
        "printf('m%07d', id), 'org-1', CAST(id AS TEXT), printf('LIB%06d', id), 'type-1', 'plan-1', name, email, "
        "phone_identity, CASE id % 10 WHEN 0 THEN 'blocked' ELSE 'active' END, date('2025-01-01', '+' || (id % 730) || "
        "' days'), strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || id || ' minutes'), LOWER(name || ' ' || email || "
        "' ' || phone_identity || ' active student stu std std') FROM users WHERE role = 'member'");
    db.execute(
        "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml' || id, 'org-1', id, "
        "CASE WHEN CAST(substr(id, 2) AS INTEGER) % 2 = 0 THEN 'lib-1' ELSE 'lib-2' END FROM members");
    db.execute(
        "INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value, unique_value) "
        "SELECT 'fv' || id, 'org-1', id, 'library_card_number', library_card_number, LOWER(library_card_number) "
        "FROM members");
    shelvora::bench::fillWholeMemberSearchFts(db, "org-1");
}

// The seeded store is kept in the temporary folder (see bench_store.h) and copied for each run.
struct MemberListBenchStore : shelvora::bench::BenchStoreCopy {
    shelvora::SqliteDatabase& store;

    MemberListBenchStore()
        : BenchStoreCopy(shelvora::bench::pristineBenchStore("shelvora-member-list-v1.sqlite", seedMemberListFixture)),
          store(*BenchStoreCopy::store) {
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
        store.members().markMemberSearchPrepared("org-1");
    }
};

MemberListBenchStore& memberListBenchStore() {
    static MemberListBenchStore bench;
    return bench;
}

void runMemberListPage(benchmark::State& state, const shelvora::members::MemberListFilters& filters,
                       shelvora::members::MemberListPage page) {
    auto& bench = memberListBenchStore();
    page.limit = 25;
    page.offset = 25 * 40;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store.members().getMemberRows(std::nullopt, filters, page));
        benchmark::DoNotOptimize(bench.store.members().countMemberRows(std::nullopt, filters));
    }
}

// An all-fields search (the full-text path) and a Member ID prefix search (the pattern path).
shelvora::members::MemberListFilters memberListFullTextSearch() {
    shelvora::members::MemberListFilters filters;
    filters.search = "member 1999";
    return filters;
}

shelvora::members::MemberListFilters memberListFieldSearch() {
    shelvora::members::MemberListFilters filters;
    filters.search = "lib0199";
    filters.searchField = "library_card_number";
    filters.searchMatch = "starts_with";
    return filters;
}

void BM_MemberListDefaultPage(benchmark::State& state) {
    shelvora::members::MemberListPage page;
    page.sortAsc = false;
    runMemberListPage(state, {}, page);
}
BENCHMARK(BM_MemberListDefaultPage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemberListSortedByName(benchmark::State& state) {
    shelvora::members::MemberListPage page;
    page.sortKey = "full_name";
    runMemberListPage(state, {}, page);
}
BENCHMARK(BM_MemberListSortedByName)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemberListFullTextSearch(benchmark::State& state) {
    runMemberListPage(state, memberListFullTextSearch(), {});
}
BENCHMARK(BM_MemberListFullTextSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemberListFieldSearch(benchmark::State& state) {
    runMemberListPage(state, memberListFieldSearch(), {});
}
BENCHMARK(BM_MemberListFieldSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

// The pages of a staff member limited to one of the two libraries (half the members).
void runOneLibraryStaffPage(benchmark::State& state, const shelvora::members::MemberListFilters& filters,
                            const shelvora::members::MemberListPage& page) {
    auto& bench = memberListBenchStore();
    bench.store.setCurrentActorContext(false, {"lib-2"}, std::string("bench-staff"),
                                       std::vector<std::string>{"members.view"}, std::string("org-1"));
    runMemberListPage(state, filters, page);
    bench.store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
}

void BM_MemberListOneLibraryStaff(benchmark::State& state) {
    runOneLibraryStaffPage(state, {}, shelvora::members::MemberListPage{.sortAsc = false});
}
BENCHMARK(BM_MemberListOneLibraryStaff)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemberListOneLibraryStaffSortedByName(benchmark::State& state) {
    runOneLibraryStaffPage(state, {}, shelvora::members::MemberListPage{.sortKey = "full_name"});
}
BENCHMARK(BM_MemberListOneLibraryStaffSortedByName)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemberListOneLibraryStaffFullTextSearch(benchmark::State& state) {
    runOneLibraryStaffPage(state, memberListFullTextSearch(), {});
}
BENCHMARK(BM_MemberListOneLibraryStaffFullTextSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemberListOneLibraryStaffFieldSearch(benchmark::State& state) {
    runOneLibraryStaffPage(state, memberListFieldSearch(), {});
}
BENCHMARK(BM_MemberListOneLibraryStaffFieldSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

// What the members page does for one page of 100: the rows and the count, each row read as a
// member and every cell of the default columns written as the table shows it. Goals at 100,000
// members (this fixture holds twice as many): a page of 100 shown within 400 ms, a "contains"
// search within 300 ms.
// One page shown as the members page shows it: the rows, the count and every default cell.
void showMembersPage(shelvora::SqliteDatabase& store, const shelvora::members::MemberListFilters& filters,
                     const shelvora::members::MemberListPage& page) {
    static const auto columns = shelvora::memberExportColumns({}, shelvora::memberAvailableColumnKeys({}),
                                                              shelvora::AppLanguage::English);
    const auto rows = store.members().getMemberRows(std::nullopt, filters, page);
    benchmark::DoNotOptimize(store.members().countMemberRows(std::nullopt, filters));
    std::size_t cells = 0;
    for (const auto& row : rows) {
        const auto member = shelvora::Member::fromJson(row);
        for (const auto& column : columns) cells += shelvora::memberExportValue("d/m/Y", member, column).size();
    }
    benchmark::DoNotOptimize(cells);
}

void runMembersPageOfHundred(benchmark::State& state, const shelvora::members::MemberListFilters& filters) {
    auto& bench = memberListBenchStore();
    shelvora::members::MemberListPage page;
    page.limit = 100;
    page.offset = 100 * 10;
    page.sortAsc = false;
    for (auto _ : state) showMembersPage(bench.store, filters, page);
}

void BM_MembersPageHundredShown(benchmark::State& state) { runMembersPageOfHundred(state, {}); }
BENCHMARK(BM_MembersPageHundredShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MembersPageContainsSearch(benchmark::State& state) {
    shelvora::members::MemberListFilters filters;
    filters.search = "ber 19";
    filters.searchField = "full_name";
    filters.searchMatch = "contains";
    runMembersPageOfHundred(state, filters);
}
BENCHMARK(BM_MembersPageContainsSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MembersPageContainsSearchAllFields(benchmark::State& state) {
    shelvora::members::MemberListFilters filters;
    filters.search = "ber 19";
    runMembersPageOfHundred(state, filters);
}
BENCHMARK(BM_MembersPageContainsSearchAllFields)->Unit(benchmark::kMillisecond)->Iterations(10);

// The members page of a librarian of one library (half the members), page of 100 and count, as
// it first opens after sign-in: each run opens the store anew (untimed), so its first page finds
// a connection without kept schema names or cached pages of its own. "laterMs" is the same page
// opened again. Goals: first open within 300 ms, later within 150 ms.
void BM_MembersPageOneLibraryFirstOpen(benchmark::State& state) {
    auto& bench = memberListBenchStore();
    shelvora::members::MemberListPage page;
    page.limit = 100;
    page.sortAsc = false;
    double later = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = shelvora::bench::openBenchStore(bench.file(), "bench-staff");
        store->setCurrentActorContext(false, {"lib-2"}, std::string("bench-staff"),
                                      std::vector<std::string>{"members.view"}, std::string("org-1"));
        state.ResumeTiming();
        showMembersPage(*store, {}, page);
        state.PauseTiming();
        const auto again = std::chrono::steady_clock::now();
        showMembersPage(*store, {}, page);
        later = std::max(later, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again).count());
        store->close();
        state.ResumeTiming();
    }
    state.counters["laterMs"] = later;
}
BENCHMARK(BM_MembersPageOneLibraryFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One column searched with "contains", a page of 25 and its count, by field: the name, the phone
// and the e-mail, each narrowed through the column index. Goal: within 100 ms with no wait for
// the store's lock above 50 ms meanwhile.
void BM_MembersPageColumnContains(benchmark::State& state) {
    static const std::pair<const char*, const char*> kSearches[] = {
        {"full_name", "ber 1999"}, {"full_name", "ahma"}, {"phone", "8801719"}, {"email", "R1999@EXAMPLE"}};
    const auto& [field, needle] = kSearches[state.range(0)];
    auto& bench = memberListBenchStore();
    shelvora::members::MemberListFilters filters;
    filters.search = needle;
    filters.searchField = field;
    filters.searchMatch = "contains";
    shelvora::members::MemberListPage page;
    page.limit = 25;
    page.sortAsc = false;
    const shelvora::bench::LockWaitProbe probe(bench.store);
    const shelvora::bench::SlowStatementTrace trace(bench.store, std::chrono::milliseconds(20));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store.members().getMemberRows(std::nullopt, filters, page));
        benchmark::DoNotOptimize(bench.store.members().countMemberRows(std::nullopt, filters));
    }
    state.counters["longestLockWaitMs"] = probe.longest();
    state.SetLabel(std::string(field) + " '" + needle + "'; statements over 20 ms: " + trace.summary(2));
}
BENCHMARK(BM_MembersPageColumnContains)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(10);

// One member edit (name changed, so its search text and full-text row are rewritten).
void BM_MemberUpdateAtTwoHundredThousand(benchmark::State& state) {
    auto& bench = memberListBenchStore();
    const nlohmann::ordered_json unchanged = bench.store.members().getMemberRows(
        std::nullopt, {}, shelvora::members::MemberListPage{.limit = 1})[0];
    const std::string memberId = unchanged["id"].get<std::string>();
    long long round = 0;
    for (auto _ : state) {
        nlohmann::ordered_json payload{{"member_type_id", "type-1"},
                                       {"membership_plan_id", "plan-1"},
                                       {"status", "active"},
                                       {"library_ids", unchanged["library_ids"]},
                                       {"field_values",
                                        {{{"field_key", "full_name"}, {"value", "Edited Member " + std::to_string(++round)}},
                                         {{"field_key", "email"}, {"value", unchanged["email"]}},
                                         {{"field_key", "library_card_number"}, {"value", unchanged["library_card_number"]}}}}};
        benchmark::DoNotOptimize(bench.store.members().updateMemberRow(memberId, payload));
    }
}
BENCHMARK(BM_MemberUpdateAtTwoHundredThousand)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
