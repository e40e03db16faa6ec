// The collections list and the copies list (the accession register) as a librarian uses them, on a
// private copy of the bulk import's store (250,000 holdings, 600,000 copies in four libraries, never
// analysed), whose copies are numbered and shelved first: the first page of 25 (for some sorts also
// the 41st and the 200th) and then its count, for each sort column both ways, the filters, one
// library, and a librarian limited to two of the four libraries. Each run opens the store anew
// (untimed), so "pageReads" and "countReads" are the pages a fresh connection reads from the file;
// "pagePages" and "countPages" are the pages asked of the cache, which do not depend on what is
// cached. The register answers its count with its page ("total"). Goal: a page of 25 reads on the
// order of the page, never on the order of the organization's holdings or copies, and a count reads
// on the order of what it counts.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bench_store.h"
#include "holdings_fixture.h"
#include "page_reads.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"

namespace {

using namespace shelvora;

constexpr const char* kTenant = "local-organization";
const std::vector<std::string> kLimitedLibraries = {"L1", "L2"};

std::filesystem::path catalogueListStore() {
    if (true) return std::filesystem::path("/tmp/shelvora-bulk-import-250k-v1.sqlite");
    return bench::pristineBenchStore("shelvora-bulk-import-250k-v1.sqlite", [](sqlite::Connection& db) {
        bench::seedLibrariesWithHoldings(db, 250000, 600000);
    });
}

// The private copy every case opens, written out and closed once.
struct CatalogueListCopy : bench::BenchStoreCopy {
    CatalogueListCopy() : BenchStoreCopy(catalogueListStore()) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
        store->withConnection([](sqlite::Connection& db) {
            // The import leaves its copies unnumbered and unshelved, where a library numbers and
            // shelves every copy: the register lists only numbered copies.
            sqlite::Transaction numbering(db);
            db.execute("UPDATE copies SET accession_number = printf('A-%07d', rowid) WHERE accession_number IS NULL");
            db.execute("UPDATE copies SET shelf_location = 'S-' || (rowid % 500) WHERE shelf_location IS NULL");
            // The store was seeded set-based: its holdings' copy summaries and search rows are
            // written here as an import leaves them.
            bench::refreshHoldingSummaries(db);
            numbering.commit();
        });
        flushToDisk();
        store->close();
    }
};

CatalogueListCopy& catalogueListCopy() {
    static CatalogueListCopy copy;
    return copy;
}

void openAs(SqliteDatabase& store, bool limited) {
    if (limited) {
        store.setCurrentActorContext(false, kLimitedLibraries, std::string("bench-librarian"), std::nullopt,
                                     std::string(kTenant));
    } else {
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    }
}

struct CollectionCase {
    std::string name;
    collection::CollectionListFilter filter;
    std::optional<std::string> sortKey;
    bool sortAsc = true;
    bool limited = false;
    int offset = 0;
};

const std::vector<CollectionCase>& collectionCases() {
    static const std::vector<CollectionCase> cases = [] {
        using Filter = collection::CollectionListFilter;
        std::vector<CollectionCase> list;
        for (const char* key : {"title", "type", "libraryAccess", "isbn13", "isbn10", "identifiers", "copies", "status"}) {
            list.push_back({key, {}, key, true});
            list.push_back({std::string(key) + " desc", {}, key, false});
        }
        list.push_back({"library L1, title", Filter{.libraryId = "L1"}, "title", true});
        list.push_back({"library L1, title desc", Filter{.libraryId = "L1"}, "title", false});
        list.push_back({"library L1, copies desc", Filter{.libraryId = "L1"}, "copies", false});
        list.push_back({"library L1, status", Filter{.libraryId = "L1"}, "status", true});
        list.push_back({"status available", Filter{.status = "available"}, "title", true});
        list.push_back({"status issued (none)", Filter{.status = "issued"}, "title", true});
        list.push_back({"type book", Filter{.materialType = "book"}, "title", true});
        list.push_back({"smart list no copies", Filter{.smartList = "no_copies"}, "title", true});
        list.push_back({"smart list recent", Filter{.smartList = "recent"}, "title", true});
        list.push_back({"smart list missing identifiers", Filter{.smartList = "missing_identifiers"}, "title", true});
        list.push_back({"search 'Title 12345'", Filter{.search = "Title 12345"}, "title", true});
        list.push_back({"limited, title", {}, "title", true, true});
        list.push_back({"limited, title desc", {}, "title", false, true});
        list.push_back({"limited, copies desc", {}, "copies", false, true});
        list.push_back({"limited, type", {}, "type", true, true});
        // Later pages: the 41st page of 25.
        for (const char* key : {"type", "libraryAccess", "status", "copies", "isbn13"}) {
            list.push_back({std::string(key) + ", offset 1000", {}, key, true, false, 1000});
            list.push_back({std::string(key) + " desc, offset 1000", {}, key, false, false, 1000});
        }
        list.push_back({"limited, libraryAccess desc", {}, "libraryAccess", false, true});
        // The last page a walk serves (the 200th).
        list.push_back({"type, offset 4975", {}, "type", true, false, 4975});
        list.push_back({"libraryAccess desc, offset 4975", {}, "libraryAccess", false, false, 4975});
        // A filter that matches nothing walks every value to its end.
        list.push_back({"status issued (none), type", Filter{.status = "issued"}, "type", true});
        list.push_back({"status issued (none), libraryAccess desc", Filter{.status = "issued"}, "libraryAccess", false});
        return list;
    }();
    return cases;
}

struct CopyCase {
    std::string name;
    collection::AccessionRegisterRequest request;
    bool limited = false;
};

const std::vector<CopyCase>& copyCases() {
    static const std::vector<CopyCase> cases = [] {
        std::vector<CopyCase> list;
        auto add = [&](std::string name, auto&& edit, bool limited = false) {
            collection::AccessionRegisterRequest request;
            request.tenantId = kTenant;
            request.limit = 25;
            edit(request);
            list.push_back({std::move(name), std::move(request), limited});
        };
        add("accession number", [](auto&) {});
        add("accession number desc", [](auto& r) { r.sortAsc = false; });
        for (const char* key : {"title", "library", "shelfLocation", "status", "materialType",
                                "createdAt", "lastTransaction"}) {
            add(key, [&](auto& r) { r.sortKey = key; });
            add(std::string(key) + " desc", [&](auto& r) {
                r.sortKey = key;
                r.sortAsc = false;
            });
        }
        add("library L1", [](auto& r) { r.libraryId = "L1"; });
        add("library L1, title desc", [](auto& r) {
            r.libraryId = "L1";
            r.sortKey = "title";
            r.sortAsc = false;
        });
        add("status available", [](auto& r) { r.status = "available"; });
        add("status lost (none)", [](auto& r) { r.status = "lost"; });
        add("type book", [](auto& r) { r.materialType = "book"; });
        add("search 'Title 12345'", [](auto& r) { r.search = "Title 12345"; });
        add("limited", [](auto&) {}, true);
        add("limited, title desc", [](auto& r) {
            r.sortKey = "title";
            r.sortAsc = false;
        }, true);
        add("limited, status", [](auto& r) { r.sortKey = "status"; }, true);
        return list;
    }();
    return cases;
}

// Each run opens the copy anew as the case's librarian (untimed) and times `read` on it; the
// sums of what the page and the count cost are reported per run.
template <typename Read>
void runFreshCase(benchmark::State& state, const std::string& name, bool limited, Read&& read) {
    auto& copy = catalogueListCopy();
    bench::PageReads page, count;
    long long found = 0;
    std::size_t rows = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = bench::openBenchStore(copy.file());
        openAs(*store, limited);
        state.ResumeTiming();
        try {
            read(*store, page, count, found, rows);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.PauseTiming();
        store->close();
        state.ResumeTiming();
        ++runs;
    }
    if (runs == 0) return;
    bench::reportPageAndCount(state, page, count, runs);
    state.counters["found"] = static_cast<double>(found);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel(name);
}

void BM_CollectionListCase(benchmark::State& state) {
    const auto& listCase = collectionCases().at(static_cast<std::size_t>(state.range(0)));
    collection::CollectionItemPageRequest request{.tenantId = kTenant, .limit = 25, .offset = listCase.offset,
                                                  .sortKey = listCase.sortKey,
                                                  .sortAsc = listCase.sortAsc, .filter = listCase.filter};
    runFreshCase(state, listCase.name, listCase.limited,
                 [&](SqliteDatabase& store, bench::PageReads& page, bench::PageReads& count, long long& found,
                     std::size_t& rows) {
                     auto& list = store.collectionItems().itemList();
                     page.add(bench::measuredReads(store, [&] { rows = list.getCollectionItemRows(request).size(); }));
                     count.add(bench::measuredReads(store, [&] { found = list.countCollectionItemRows(kTenant, request.filter); }));
                 });
}
BENCHMARK(BM_CollectionListCase)->DenseRange(0, 45)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_CopyListCase(benchmark::State& state) {
    const auto& listCase = copyCases().at(static_cast<std::size_t>(state.range(0)));
    runFreshCase(state, listCase.name, listCase.limited,
                 [&](SqliteDatabase& store, bench::PageReads& page, bench::PageReads&, long long& found,
                     std::size_t& rows) {
                     page.add(bench::measuredReads(store, [&] {
                         const auto answer =
                             store.collectionItems().accessionRegister().getAccessionRegisterRows(listCase.request);
                         rows = answer["items"].size();
                         found = answer["total"].get<long long>();
                     }));
                 });
}
BENCHMARK(BM_CopyListCase)->DenseRange(0, 24)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
