#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CollectionListFilter;

// One library's list (L1) over the awkward rows: its own holdings, the organization's records it
// does not hold (virtual rows), a deleted holding, a detached record held by L1 and one held by
// L2 only, a library's own title over the record's, and titles shared by holdings and virtual rows.
class LibraryTitlePageTest : public CatalogueQueryTest {
protected:
    LibraryTitlePageTest() {
        itemWithTitle("Same", {"L1"}, copyRows(1, "S1-"));
        retitleRecord(itemWithTitle("Babel", {"L1"}), "");
        retitleRecord(itemWithTitle("Same 2", {"L2"}), "Same");
        retitleRecord(itemWithTitle("Same 3", {"L2"}, Json::array(), "journal"), "Same");
        retitleRecord(itemWithTitle("Same 4", {"L1", "L2"}, copyRows(2, "S4-")), "Same");
        itemWithTitle("Atlas", {"L1"});
        itemWithTitle("Zephyr", {"L2"}, copyRows(1, "Z-"));
        itemWithTitle("Mosaic", {"L1"}, Json::array(), "dvd");
        const Json gone = itemWithTitle("Gone", {"L1"});
        exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?", {gone["id"].get<std::string>()});
        detach(itemWithTitle("Detached held", {"L1"}));
        detach(itemWithTitle("Detached branch", {"L2"}));
        for (int i = 0; i < 6; ++i) itemWithTitle("Title " + std::to_string(i), {i % 2 == 0 ? "L1" : "L2"});
    }

    // An empty title gives the holding of L1 its own title "Same" over the record's.
    void retitleRecord(const Json& item, const std::string& title) {
        if (title.empty()) {
            exec("UPDATE library_catalogs SET local_metadata_json = json_set(COALESCE(local_metadata_json, '{}'), "
                 "'$.dataFields.basic.title', 'Same') WHERE id = ?",
                 {item["id"].get<std::string>()});
        } else {
            exec("UPDATE catalogs SET primary_title = ? WHERE id = ?", {title, item["catalogId"].get<std::string>()});
        }
    }
    void detach(const Json& item) {
        exec("UPDATE tenant_catalogs SET detached_at = '2026-02-01T00:00:00Z' WHERE id = ?",
             {item["tenantCatalogId"].get<std::string>()});
    }

    static CollectionListFilter library(CollectionListFilter filter = {}) {
        filter.libraryId = "L1";
        return filter;
    }

    Json pageOf(const CollectionListFilter& filter, int limit, int offset, bool ascending) {
        collection::CollectionItemPageRequest request;
        request.tenantId = kTenant;
        request.limit = limit;
        request.offset = offset;
        request.sortKey = "title";
        request.sortAsc = ascending;
        request.filter = filter;
        return collectionItems().itemList().getCollectionItemRows(request);
    }
};

// The whole list (no limit) still sorts every row; each page, cut from the title walks, must be
// its slice (the same rows, fields and order, ties included), for one library and for all.
TEST_F(LibraryTitlePageTest, PagesAreSlicesOfTheWholeSortedList) {
    CollectionListFilter noPeriodicals;
    noPeriodicals.materialTypeKeys = {"journal", "magazine"};
    noPeriodicals.materialTypeMode = "exclude";
    CollectionListFilter noCopies;
    noCopies.smartList = "no_copies";
    CollectionListFilter dvds;
    dvds.materialType = "dvd";
    const std::vector<std::pair<std::string, CollectionListFilter>> filters{
        {"none", {}}, {"no periodicals", noPeriodicals}, {"no copies", noCopies}, {"dvd", dvds}};
    for (const auto& [name, base] : filters) {
        for (const bool oneLibrary : {true, false}) {
            const auto filter = oneLibrary ? library(base) : base;
            for (const bool ascending : {true, false}) {
                const Json whole = pageOf(filter, 0, 0, ascending);
                ASSERT_GT(whole.size(), 0u) << name;
                EXPECT_EQ(count(filter), static_cast<std::int64_t>(whole.size())) << name;
                for (const int limit : {1, 3, 100}) {
                    Json joined = Json::array();
                    for (int offset = 0; offset < static_cast<int>(whole.size()) + limit; offset += limit) {
                        for (auto& row : pageOf(filter, limit, offset, ascending)) joined.push_back(std::move(row));
                    }
                    EXPECT_EQ(joined, whole) << name << (oneLibrary ? " L1" : " every library")
                                             << (ascending ? " ascending" : " descending") << " limit " << limit;
                }
            }
        }
    }

    // What the list shows: L1's holdings (the one of a detached record too) and the records it does
    // not hold (the deleted holding's among them, the detached branch record not at all). A row
    // shows its own title and sorts by its list key: records "Same 2" and "Same 3" are titled
    // "Same", the holding "Babel" has its own title "Same", and the holding "Same 4" keeps its own
    // title over the record's new one. Equal keys: holdings first, each part in the order made.
    const Json whole = pageOf(library(), 0, 0, true);
    std::vector<std::string> shown;
    for (const auto& row : whole) {
        const bool virtualRow = row["id"].get<std::string>().rfind("tenant-catalog:", 0) == 0;
        shown.push_back(row["title"].get<std::string>() + (virtualRow ? " (virtual)" : ""));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Atlas", "Detached held", "Gone (virtual)", "Mosaic", "Same", "Same",
                                               "Same 2 (virtual)", "Same 3 (virtual)", "Same 4", "Title 0",
                                               "Title 1 (virtual)", "Title 2", "Title 3 (virtual)", "Title 4",
                                               "Title 5 (virtual)", "Zephyr (virtual)"}));
}

// The page's statements walk indexes, never a whole catalogue table, and sort no more than the
// page's candidates: on a store without statistics, with the figures of a small store (as a new
// library's store analysed before its first import), and at the size of a large library.
TEST_F(LibraryTitlePageTest, ThePageReadsThroughIndexesWhateverTheStatistics) {
    const std::set<std::string> tables{"library_catalogs", "tenant_catalogs", "catalogs", "libraries",
                                       "library_catalog_copy_summary", "copies"};
    const auto check = [&](const std::string& state) {
        StatementTrace trace(store());
        CollectionListFilter noPeriodicals = library();
        noPeriodicals.materialTypeKeys = {"journal"};
        noPeriodicals.materialTypeMode = "exclude";
        pageOf(noPeriodicals, 25, 0, true);
        pageOf(library(), 2, 4, false);
        CollectionListFilter everyLibrary = noPeriodicals;
        everyLibrary.libraryId.reset();
        pageOf(everyLibrary, 25, 0, true);  // the list of every library walks its own title index
        // The walks of the two title indexes stop at the page's candidates; nothing else scans.
        std::vector<std::string> found;
        forEachPlanStep(store(), trace.statements(), tables, "SCAN ",
                        [&](sqlite::Connection&, const std::string& step, const std::string& sql) {
                            if (step != "SCAN c USING INDEX idx_catalogs_title_lookup" &&
                                step != "SCAN lc USING INDEX library_catalogs_library_list_title") {
                                found.push_back(step + ": " + sql);
                            }
                        });
        // The walks that cut the page sort nothing (the page's candidates, over the listed slots, are sorted).
        const auto sortsTheListedSlots = [](const std::string& sql) { return sql.find("json_each") != std::string::npos; };
        for (auto& sort : temporarySortsOfPages(store(), trace.statements(), sortsTheListedSlots)) {
            found.push_back(std::move(sort));
        }
        EXPECT_EQ(found, std::vector<std::string>{}) << state;
    };
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    check("no statistics");
    exec("ANALYZE");
    check("statistics of a small store");
    planAsAtScale(store(), {{"library_catalogs", 1'000'000, {{"tenant_id", 1'000'000}, {"library_id", 250'000}}},
                            {"tenant_catalogs", 1'000'000, {{"tenant_id", 1'000'000}}},
                            {"catalogs", 1'000'000, {}}});
    check("a large library");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
