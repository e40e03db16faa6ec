#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CollectionListFilter;

// The every-library list over the awkward rows of the type and library orders: several types,
// ties of type and library made out of order, two libraries of one name (L2 and L3), a deleted
// holding, and a holding whose library is gone.
class CollectionValueWalkTest : public CatalogueQueryTest {
protected:
    CollectionValueWalkTest() {
        addLibrary("L3", kTenant, "Branch", "2026-01-05T00:00:00Z");
        addLibrary("L4", kTenant, "Annex", "2026-01-06T00:00:00Z");
        itemWithTitle("Zeta", {"L3"});
        itemWithTitle("Atlas", {"L1"}, copyRows(1, "A-"));
        itemWithTitle("Babel", {"L2"}, Json::array(), "dvd");
        itemWithTitle("Codex", {"L2", "L1"}, copyRows(2, "C-"));
        itemWithTitle("Dune", {"L2"}, Json::array(), "journal");
        faust = itemWithTitle("Faust", {"L1"}, Json::array(), "map");
        itemWithTitle("Hamlet", {"L1"}, copyRows(1, "H-"), "dvd");
        const Json gone = itemWithTitle("Gone", {"L1"});
        exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?", {gone["id"].get<std::string>()});
        itemWithTitle("Orphan", {"L4"});
        exec("DELETE FROM libraries WHERE id = 'L4'");
        for (int i = 5; i >= 0; --i) itemWithTitle("Title " + std::to_string(i), {i % 3 == 0 ? "L1" : i % 3 == 1 ? "L2" : "L3"});
    }

    Json pageOf(const std::string& sortKey, const CollectionListFilter& filter, int limit, int offset, bool ascending) {
        collection::CollectionItemPageRequest request;
        request.tenantId = kTenant;
        request.limit = limit;
        request.offset = offset;
        request.sortKey = sortKey;
        request.sortAsc = ascending;
        request.filter = filter;
        return collectionItems().itemList().getCollectionItemRows(request);
    }

    static std::vector<std::string> shown(const Json& rows) {
        std::vector<std::string> list;
        for (const auto& row : rows) {
            list.push_back(row["title"].get<std::string>() + " " + row["libraryIds"][0].get<std::string>());
        }
        return list;
    }

    // Each page of the walk is its slice of the whole sorted list (the same rows, fields and
    // order, ties included), for each sort both ways and each filter.
    void expectPagesAreSlices(const std::string& state) {
        CollectionListFilter dvds;
        dvds.materialType = "dvd";
        CollectionListFilter noJournals;
        noJournals.materialTypeKeys = {"journal", "magazine"};
        noJournals.materialTypeMode = "exclude";
        CollectionListFilter booksAndMaps;
        booksAndMaps.materialTypeKeys = {"map", "book"};
        CollectionListFilter available;
        available.status = "Available";
        CollectionListFilter noCopies;
        noCopies.smartList = "no_copies";
        const std::vector<std::pair<std::string, CollectionListFilter>> filters{
            {"none", {}},           {"dvd", dvds},           {"no journals", noJournals},
            {"books and maps", booksAndMaps}, {"available", available}, {"no copies", noCopies}};
        for (const char* sortKey : {"type", "libraryAccess"}) {
            for (const auto& [name, filter] : filters) {
                for (const bool ascending : {true, false}) {
                    const std::string label = state + ", " + sortKey + (ascending ? " asc, " : " desc, ") + name;
                    const Json whole = pageOf(sortKey, filter, 0, 0, ascending);
                    ASSERT_GT(whole.size(), 0u) << label;
                    for (const int limit : {1, 3, 100}) {
                        Json joined = Json::array();
                        for (int offset = 0; offset < static_cast<int>(whole.size()) + limit; offset += limit) {
                            for (auto& row : pageOf(sortKey, filter, limit, offset, ascending)) {
                                joined.push_back(std::move(row));
                            }
                        }
                        EXPECT_EQ(joined, whole) << label << ", limit " << limit;
                    }
                }
            }
        }
    }

    Json faust;
};

TEST_F(CollectionValueWalkTest, PagesAreSlicesOfTheWholeSortedList) {
    expectPagesAreSlices("every library");
    restrictTo({"L2", "L3"});
    expectPagesAreSlices("a librarian of L2 and L3");
}

// Ties keep one order between pages: one type's holdings by library, then as made; one library's
// by title; libraries of one name by id, and a gone library's holdings (no name) first.
TEST_F(CollectionValueWalkTest, TiesFollowTheLibraryAndThenTheMakingOrTitle) {
    EXPECT_EQ(shown(pageOf("type", {}, 25, 0, true)),
              (std::vector<std::string>{"Atlas L1", "Codex L1", "Title 3 L1", "Title 0 L1", "Codex L2", "Title 4 L2",
                                        "Title 1 L2", "Zeta L3", "Title 5 L3", "Title 2 L3", "Orphan L4", "Hamlet L1",
                                        "Babel L2", "Dune L2", "Faust L1"}));
    EXPECT_EQ(shown(pageOf("libraryAccess", {}, 6, 0, true)),
              (std::vector<std::string>{"Orphan L4", "Babel L2", "Codex L2", "Dune L2", "Title 1 L2", "Title 4 L2"}));
    EXPECT_EQ(shown(pageOf("libraryAccess", {}, 4, 0, false)),
              (std::vector<std::string>{"Title 3 L1", "Title 0 L1", "Hamlet L1", "Faust L1"}));
}

// A holding without a type of its own shows its record's, which the type index cannot order: that
// list is sorted whole, in the same order.
TEST_F(CollectionValueWalkTest, AHoldingWithoutItsOwnTypeStillPagesInOrder) {
    exec("UPDATE library_catalogs SET material_type_key = NULL WHERE id = ?", {faust["id"].get<std::string>()});
    exec("UPDATE tenant_catalogs SET material_type_key = 'atlas' WHERE id = ?", {faust["tenantCatalogId"].get<std::string>()});
    const auto first = shown(pageOf("type", {}, 2, 0, true));
    EXPECT_EQ(first, (std::vector<std::string>{"Faust L1", "Atlas L1"}));
    expectPagesAreSlices("a holding typed by its record");
}

// The walk's statements read through indexes, never a whole catalogue table, and sort nothing, on
// a store without statistics, with a small store's figures and at the size of a large library.
TEST_F(CollectionValueWalkTest, TheWalkReadsThroughIndexesWhateverTheStatistics) {
    const std::set<std::string> tables{"library_catalogs", "tenant_catalogs", "catalogs", "libraries",
                                       "library_catalog_copy_summary", "copies"};
    const auto check = [&](const std::string& state) {
        StatementTrace trace(store());
        CollectionListFilter noJournals;
        noJournals.materialTypeKeys = {"journal"};
        noJournals.materialTypeMode = "exclude";
        for (const bool ascending : {true, false}) {
            pageOf("type", noJournals, 25, 0, ascending);
            pageOf("libraryAccess", noJournals, 3, 4, ascending);
        }
        restrictTo({"L2", "L3"});
        pageOf("type", {}, 3, 2, true);
        pageOf("libraryAccess", {}, 3, 2, false);
        store().setCurrentActorContext(true, {}, std::string("admin"), std::nullopt, std::string(kTenant));
        std::vector<std::string> found;
        forEachPlanStep(store(), trace.statements(), tables, "SCAN ",
                        [&](sqlite::Connection&, const std::string& step, const std::string& sql) {
                            // The libraries are listed from the page's own few ids.
                            if (step.find("json_each") == std::string::npos) found.push_back(step + ": " + sql);
                        });
        for (auto& sort : temporarySortsOfPages(store(), trace.statements(), [](const std::string&) { return false; })) {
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
