// The members list as a librarian uses it, on the 200,000 imported members (never analysed): the
// first page of 25 and the count beside it for the default order, each sort column both ways, the
// status, type, plan and library filters, a name word, a Member ID, a phone number and an e-mail
// (in all fields and in their own column), a needle every member holds, and a search that finds
// nothing; then what a librarian types of a phone or an e-mail address. Each run opens the store anew (untimed), so "pageReads" and "countReads" are the pages
// a fresh connection reads from the file; "pagePages" and "countPages" are the pages asked of the
// cache, which do not depend on what is cached. Goal: neither reads on the order of the
// organization's members for a page of 25, and a count reads on the order of what it counts.
// "longestWaitMs": the longest a one-row read on another thread (every 2 ms) waited for the store
// during the page and count read once more from a fresh connection (goal 100 ms; a read of its
// own, so that the probe's pages stay out of the figures above).
//
// Beside the imported members, 60 members written by hand in the Branch library with a type and
// plan of their own ("Farida Yasmin n", farida.yasmin<n>@gmail.com), and 40 imported members
// blocked, so that the filters have a few members to find.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "imported_member_store.h"
#include "page_reads.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_list_filters.h"

namespace {

using CaseJson = nlohmann::ordered_json;

struct ListCase {
    const char* name;
    shelvora::members::MemberListFilters filters;
    std::string sortKey;
    bool sortAsc = true;
};

// One imported member's texts, found by row, to search for.
struct KnownMember {
    std::string card;
    std::string phone;
    std::string email;
};

struct MemberListCasesStore {
    shelvora::bench::BenchStoreCopy copy;
    KnownMember known;

    MemberListCasesStore() : copy(shelvora::bench::importedMemberWritesStore()) {
        auto& store = *copy.store;
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
        store.withConnection([](shelvora::sqlite::Connection& db) {
            db.execute(
                "INSERT OR IGNORE INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
                "('type-2', 'org-1', 'Teacher', 'TCH', 'bv_pwd_v1:bench', 'active');"
                "INSERT OR IGNORE INTO membership_plans (id, tenant_id, name, code, status) VALUES "
                "('plan-2', 'org-1', 'Premium', 'PRM', 'active');"
                "INSERT OR IGNORE INTO member_type_fields (id, member_type_id, field_key, label, input_type, required) "
                "VALUES ('f4', 'type-2', 'full_name', 'Full Name', 'text', 1), ('f5', 'type-2', 'email', 'Email', "
                "'email', 1), ('f6', 'type-2', 'phone', 'Phone', 'phone', 0)");
        });
        for (int i = 0; i < 60; ++i) {
            store.members().createMemberRow(
                {{"tenant_id", "org-1"},
                 {"member_type_id", "type-2"},
                 {"membership_plan_id", "plan-2"},
                 {"library_ids", CaseJson::array({"lib-2"})},
                 {"field_values", CaseJson::array({{{"field_key", "full_name"}, {"value", "Farida Yasmin " + std::to_string(i)}},
                                                   {{"field_key", "email"}, {"value", "farida.yasmin" + std::to_string(i) + "@gmail.com"}},
                                                   {{"field_key", "phone"}, {"value", std::to_string(1819000000 + i)}}})}});
        }
        std::vector<std::string> blocked;
        store.withConnection([&](shelvora::sqlite::Connection& db) {
            for (int i = 0; i < 40; ++i) {
                const auto id = db.queryValue("SELECT id FROM members WHERE rowid = ?", {static_cast<std::int64_t>(i * 4999 + 11)});
                if (id) blocked.push_back(id->toJson().get<std::string>());
            }
            const auto row = db.queryOne("SELECT library_card_number, phone, email FROM members WHERE rowid = 123457");
            if (row) {
                known.card = (*row)["library_card_number"].get<std::string>();
                known.phone = (*row)["phone"].get<std::string>();
                known.email = (*row)["email"].get<std::string>();
            }
        });
        for (const auto& id : blocked) store.members().updateMemberStatusRow(id, "blocked");
        copy.flushToDisk();
        copy.store->close();
    }
};

MemberListCasesStore& memberListCasesStore() {
    static MemberListCasesStore bench;
    return bench;
}

shelvora::members::MemberListFilters searchFor(std::string needle, std::string field = {}) {
    shelvora::members::MemberListFilters filters;
    filters.search = std::move(needle);
    filters.searchField = std::move(field);
    return filters;
}

const std::vector<ListCase>& memberListCases(const KnownMember& known) {
    using Filters = shelvora::members::MemberListFilters;
    static const std::vector<ListCase> cases = [&] {
        std::vector<ListCase> list{{"default order", {}, "", true}, {"default order, newest first", {}, "", false}};
        for (const char* key : {"library_card_number", "full_name", "email", "phone", "member_type", "membership_plan",
                                "libraries", "membership_expiry_date", "status"}) {
            list.push_back({key, {}, key, true});
            list.push_back({key, {}, key, false});
        }
        list.push_back({"status blocked (40)", Filters{.status = "blocked"}});
        list.push_back({"status active", Filters{.status = "active"}});
        list.push_back({"status inactive (none)", Filters{.status = "inactive"}});
        list.push_back({"type Teacher (60)", Filters{.memberTypeId = "type-2"}});
        list.push_back({"plan Premium (60)", Filters{.membershipPlanId = "plan-2"}});
        list.push_back({"library Branch (60)", Filters{.libraryId = "lib-2"}});
        list.push_back({"library Main (every imported)", Filters{.libraryId = "lib-1"}});
        list.push_back({"status blocked, by name", Filters{.status = "blocked"}, "full_name", true});
        list.push_back({"type Teacher, by Member ID desc", Filters{.memberTypeId = "type-2"}, "library_card_number", false});
        list.push_back({"library Branch, by name", Filters{.libraryId = "lib-2"}, "full_name", true});
        list.push_back({"all fields: name word 'yasmin' (60)", searchFor("yasmin")});
        list.push_back({"all fields: Member ID", searchFor(known.card)});
        list.push_back({"all fields: phone", searchFor(known.phone)});
        list.push_back({"all fields: e-mail", searchFor(known.email)});
        list.push_back({"all fields: 'member' (every imported)", searchFor("member")});
        list.push_back({"all fields: finds nothing", searchFor("qqxzzq")});
        list.push_back({"name: 'yasmin'", searchFor("yasmin", "full_name")});
        list.push_back({"Member ID column", searchFor(known.card, "library_card_number")});
        list.push_back({"phone column", searchFor(known.phone, "phone")});
        list.push_back({"e-mail column", searchFor(known.email, "email")});
        list.push_back({"name: finds nothing", searchFor("qqxzzq", "full_name")});
        list.push_back({"all fields 'yasmin', by name", searchFor("yasmin"), "full_name", true});
        // What a librarian types of a phone or an address: a few digits, a common prefix, a
        // domain held by a few (the 60) or by every imported member, the part from the "@".
        const std::string lastDigits = known.phone.size() > 4 ? known.phone.substr(known.phone.size() - 4) : known.phone;
        list.push_back({"all fields: a phone's last 4 digits", searchFor(lastDigits)});
        list.push_back({"all fields: phone prefix '1711' (every imported)", searchFor("1711")});
        list.push_back({"all fields: domain 'gmail' (60)", searchFor("gmail")});
        list.push_back({"all fields: '@gmail.com' (60)", searchFor("@gmail.com")});
        list.push_back({"all fields: domain 'example' (every imported)", searchFor("example")});
        list.push_back({"all fields: a full address of the 60", searchFor("farida.yasmin17@gmail.com")});
        list.push_back({"phone column: last 4 digits", searchFor(lastDigits, "phone")});
        list.push_back({"phone column: '1711' (every imported)", searchFor("1711", "phone")});
        list.push_back({"e-mail column: 'gmail' (60)", searchFor("gmail", "email")});
        list.push_back({"e-mail column: '@example.org' (every imported)", searchFor("@example.org", "email")});
        list.push_back({"e-mail column: a full address of the 60", searchFor("farida.yasmin17@gmail.com", "email")});
        // The same common phone prefix in one library: the library of every imported member, and
        // the library of the 60.
        for (const auto& [library, name] : {std::pair{"lib-1", "phone column: '1711' in library Main"},
                                            std::pair{"lib-2", "phone column: '1711' in library Branch"}}) {
            Filters inLibrary = searchFor("1711", "phone");
            inLibrary.libraryId = library;
            list.push_back({name, inLibrary});
        }
        return list;
    }();
    return cases;
}

using shelvora::bench::measuredReads;
using Measured = shelvora::bench::PageReads;

// The longest a one-row read on another thread waited for the store while `read` ran on a fresh
// connection to `file`.
template <typename Read>
double longestWaitDuring(const std::filesystem::path& file, Read&& read) {
    auto store = shelvora::bench::openBenchStore(file);
    store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
    store->members().markMemberSearchPrepared("org-1");
    std::atomic<bool> done = false;
    double longest = 0;
    std::thread probe([&] {
        while (!done) {
            const auto asked = std::chrono::steady_clock::now();
            store->withConnection([](shelvora::sqlite::Connection& db) { db.queryValue("SELECT 1 FROM tenants LIMIT 1"); });
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    read(*store);
    done = true;
    probe.join();
    store->close();
    return longest;
}

void BM_MemberListCase(benchmark::State& state) {
    auto& bench = memberListCasesStore();
    const auto& cases = memberListCases(bench.known);
    const auto& listCase = cases.at(static_cast<std::size_t>(state.range(0)));
    shelvora::members::MemberListPage page{.sortKey = listCase.sortKey, .sortAsc = listCase.sortAsc, .limit = 25};
    Measured first, count, warmFirst, warmCount;
    long long found = 0;
    std::size_t rows = 0;
    int runs = 0;
    double longestWait = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = shelvora::bench::openBenchStore(bench.copy.file());
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
        store->members().markMemberSearchPrepared("org-1");
        state.ResumeTiming();
        const auto p = measuredReads(*store, [&] { rows = store->members().getMemberRows(std::nullopt, listCase.filters, page).size(); });
        const auto c = measuredReads(*store, [&] { found = store->members().countMemberRows(std::nullopt, listCase.filters); });
        state.PauseTiming();
        const auto wp = measuredReads(*store, [&] { store->members().getMemberRows(std::nullopt, listCase.filters, page); });
        const auto wc = measuredReads(*store, [&] { store->members().countMemberRows(std::nullopt, listCase.filters); });
        store->close();
        longestWait = std::max(longestWait, longestWaitDuring(bench.copy.file(), [&](shelvora::SqliteDatabase& again) {
            again.members().getMemberRows(std::nullopt, listCase.filters, page);
            again.members().countMemberRows(std::nullopt, listCase.filters);
        }));
        state.ResumeTiming();
        ++runs;
        for (auto [sum, one] : {std::pair{&first, p}, {&count, c}, {&warmFirst, wp}, {&warmCount, wc}}) sum->add(one);
    }
    shelvora::bench::reportPageAndCount(state, first, count, runs);
    state.counters["warmPageMs"] = warmFirst.ms / runs;
    state.counters["warmCountMs"] = warmCount.ms / runs;
    state.counters["longestWaitMs"] = longestWait;
    state.counters["found"] = static_cast<double>(found);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel(listCase.name);
}
BENCHMARK(BM_MemberListCase)->DenseRange(0, 54)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
