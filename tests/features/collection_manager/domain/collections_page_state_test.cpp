#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_batch_delete_outcome.h"
#include "features/collection_manager/domain/collection_batch_slices.h"
#include "features/collection_manager/domain/collection_column_order.h"
#include "features/collection_manager/domain/collection_item_load_state.h"
#include "features/collection_manager/domain/collection_select_all.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/collections_query.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

SessionCollectionRow pageRow(const std::string& id, const std::string& title) {
    return sessionRowFromPersisted(Json{{"id", id}, {"title", title}, {"libraryIds", {"L1"}}});
}

std::vector<std::string> numberedIds(int from, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) ids.push_back("id-" + std::to_string(from + i));
    return ids;
}

}  // namespace

TEST(CollectionColumnOrderTest, SavedOrdersAreCleanedOnLoad) {
    const std::vector<std::pair<Keys, Keys>> cases = {
        {{"status", " title", "title", ""}, {"title"}},
        {{}, {"title", "identifiers", "type", "copies", "actions"}},
        {{"status"}, {"title", "identifiers", "type", "copies", "actions"}},
        {{"actions", "copies ", "copies"}, {"actions", "copies"}},
    };
    for (const auto& [saved, expected] : cases) EXPECT_EQ(normalizePersistedCollectionColumnOrder(saved), expected);
    // Only an order that still names "status" is written back.
    EXPECT_TRUE(collectionColumnOrderNeedsMigration({"status", " title"}));
    EXPECT_FALSE(collectionColumnOrderNeedsMigration({" title", "title"}));
}

TEST(CollectionColumnOrderTest, TheTableShowsTitleFirstActionsLastAndUnknownColumnsBeforeActions) {
    const Keys available = {"title", "identifiers", "type", "copies", "actions", "data:basic:title", "data:publication:publisher"};
    const std::vector<std::pair<Keys, Keys>> cases = {
        {{}, {"title", "identifiers", "type", "copies", "data:basic:title", "data:publication:publisher", "actions"}},
        {{"copies", "title"},
         {"title", "copies", "identifiers", "type", "data:basic:title", "data:publication:publisher", "actions"}},
        // A saved order starting with "actions" still shows it last; removed and blank-padded keys are ignored.
        {{"actions", "type", "data:basic:removed", " copies", "identifiers"},
         {"title", "type", "identifiers", "copies", "data:basic:title", "data:publication:publisher", "actions"}},
    };
    for (const auto& [saved, expected] : cases) EXPECT_EQ(orderedCollectionColumnKeys(available, saved), expected);
}

TEST(CollectionColumnOrderTest, DraggingPlacesTheColumnBeforeOrAfterItsTarget) {
    const Keys order = {"title", "identifiers", "type", "copies", "actions"};
    EXPECT_EQ(moveCollectionColumn(order, "copies", "identifiers"), (Keys{"title", "copies", "identifiers", "type", "actions"}));
    EXPECT_EQ(moveCollectionColumn(order, "identifiers", "copies"), (Keys{"title", "type", "copies", "identifiers", "actions"}));
    EXPECT_EQ(moveCollectionColumn(order, "missing", "copies"), order);
    EXPECT_FALSE(collectionColumnAcceptsDrop(order, "copies", "title"));
    EXPECT_FALSE(collectionColumnAcceptsDrop(order, "title", "copies"));
    EXPECT_FALSE(collectionColumnAcceptsDrop(order, "copies", "copies"));
    EXPECT_FALSE(collectionColumnAcceptsDrop(order, "data:basic:gone", "copies"));
    EXPECT_TRUE(collectionColumnAcceptsDrop(order, "actions", "type"));
}

// Two quick filter changes: the first answer arriving last changes nothing, not even the flags of
// the second load.
TEST(CollectionItemLoadStateTest, AnOlderLoadAnsweringLastChangesNothing) {
    CollectionItemLoadState state;
    const auto first = state.begin(false);
    const auto second = state.begin(false);
    EXPECT_TRUE(state.applyRows(second, {pageRow("b", "Emma")}, -1, 12));
    EXPECT_TRUE(state.loadIndicator());
    EXPECT_FALSE(state.applyRows(first, {pageRow("a", "Dune"), pageRow("c", "Ulysses")}, 2, 40));
    EXPECT_FALSE(state.applyCount(first, 99));
    state.finish(first);
    ASSERT_EQ(state.rows().size(), 1u);
    EXPECT_EQ(state.rows()[0].id, "b");
    EXPECT_EQ(state.totalCount(), 1);  // not counted yet: the rows received
    EXPECT_EQ(state.lastLoadMs(), 12);
    EXPECT_TRUE(state.loadIndicator());
    EXPECT_TRUE(state.applyCount(second, 31));
    state.finish(second);
    EXPECT_EQ(state.totalCount(), 31);
    EXPECT_FALSE(state.loading());
    EXPECT_FALSE(state.loadIndicator());
    // A failed silent reload warns only after a change and only while it is the newest.
    const auto reload = state.begin(true);
    EXPECT_FALSE(state.loadIndicator());
    EXPECT_TRUE(state.warnsAfterFailure(reload, true));
    EXPECT_FALSE(state.warnsAfterFailure(reload, false));
    EXPECT_FALSE(state.warnsAfterFailure(second, true));
}

TEST(CollectionItemLoadStateTest, SavedRowsReplaceByIdOrCatalogueAndLibrary) {
    CollectionItemLoadState state;
    const auto load = state.begin(false);
    auto listed = sessionRowFromPersisted(Json{{"id", "lc-1"}, {"catalogId", "cat-1"}, {"libraryIds", {"L1"}}, {"copies", 1}});
    state.applyRows(load, {listed, pageRow("lc-2", "Emma")}, 2, 5);
    const auto saved = sessionRowFromPersisted(Json{{"id", "other"}, {"catalogId", "cat-1"}, {"libraryIds", {"L1"}}, {"copies", 2}});
    EXPECT_TRUE(state.replaceRow(saved));
    EXPECT_EQ(state.rows()[0].copies, 2);
    const auto stranger = sessionRowFromPersisted(Json{{"id", "x"}, {"catalogId", ""}, {"libraryIds", {"L1"}}});
    EXPECT_FALSE(state.replaceRow(stranger));
    EXPECT_EQ(state.rows().size(), 2u);
    state.removeRows({"lc-2"}, 1);
    EXPECT_EQ(state.rows().size(), 1u);
    EXPECT_EQ(state.totalCount(), 1);
}

TEST(CollectionSelectAllRunTest, TwelveThousandIdsComeInThreeRequests) {
    CollectionsQuery query;
    query.search = "dune";
    CollectionSelectAllRun run(query, 12000);
    std::vector<int> offsets;
    auto step = CollectionSelectAllRun::Step::next;
    while (step == CollectionSelectAllRun::Step::next) {
        offsets.push_back(run.offset());
        const int count = std::min(5000, 12000 - run.offset());
        step = run.accept(query, numberedIds(run.offset(), count), 12000);
    }
    EXPECT_EQ(step, CollectionSelectAllRun::Step::done);
    EXPECT_EQ(offsets, (std::vector<int>{0, 5000, 10000}));
    EXPECT_EQ(run.ids().size(), 12000u);
}

// Any change of the query while ids are collected ends the run, not only a category change.
TEST(CollectionSelectAllRunTest, AnyQueryChangeStopsTheRun) {
    CollectionsQuery query;
    query.materialType = "book";
    std::vector<CollectionsQuery> changed(5, query);
    changed[0].category = "\"Science\"";
    changed[1].smartList = "no_copies";
    changed[2].search = "emma";
    changed[3].libraryId = "L2";
    changed[4].sortAscending = false;
    for (const auto& current : changed) {
        CollectionSelectAllRun run(query, 8000);
        ASSERT_EQ(run.accept(query, numberedIds(0, 5000), 8000), CollectionSelectAllRun::Step::next);
        EXPECT_EQ(run.accept(current, numberedIds(5000, 3000), 8000), CollectionSelectAllRun::Step::stopped);
    }
}

TEST(CollectionBatchSlicesTest, SelectionsGoOutInThousandsAndTheAnswersAddUp) {
    const auto slices = sliceCollectionIds(numberedIds(0, 2500));
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].size(), 1000u);
    EXPECT_EQ(slices[2].size(), 500u);
    EXPECT_EQ(slices[1].front(), "id-1000");
    EXPECT_TRUE(sliceCollectionIds({}).empty());
    EXPECT_EQ(sliceCollectionIds(numberedIds(0, 1000)).size(), 1u);

    CollectionBatchTotals totals;
    totals.add(Json{{"affected", 7}, {"skippedCopyIds", {"c1", "c2"}}});
    totals.add(Json{{"affected", 3}, {"skipped", 1}});
    totals.add(Json{{"skipped_copy_ids", {"c3"}}});
    totals.add(Json::array());
    EXPECT_EQ(totals.affected, 10);
    EXPECT_EQ(totals.skipped, 4);
}

TEST(CollectionBatchDeleteOutcomeTest, TheTypedCountMustBeExact) {
    EXPECT_TRUE(collectionDeleteConfirmationMatches("7", 7));
    EXPECT_TRUE(collectionDeleteConfirmationMatches("  7 ", 7));
    EXPECT_FALSE(collectionDeleteConfirmationMatches("07", 7));
    EXPECT_FALSE(collectionDeleteConfirmationMatches("", 7));
    EXPECT_FALSE(collectionDeleteConfirmationMatches("7.0", 7));
}

TEST(CollectionBatchDeleteOutcomeTest, MessagesForEachOutcome) {
    const auto& texts = collectionsPageTextsEnglish();
    struct Case {
        CollectionDeleteSummary summary;
        std::size_t selected;
        std::string message;
        bool error;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0, 0, {}}, 1, "Collection deleted successfully.", false},
        {{4, 0, 0, 0, {}}, 4, "Selected collections deleted successfully.", false},
        {{3, 2, 2, 0, {}}, 5,
         "3 collections deleted. 2 skipped. 2 skipped because they are unavailable or outside your access.", false},
        {{0, 0, 0, 3, std::string("Copy is currently in circulation.")}, 3,
         "Cannot delete item(s) because they are currently issued.", true},
        {{2, 0, 0, 1, std::string("Copy is currently in circulation.")}, 3,
         "2 collections deleted. 0 skipped. Cannot delete item(s) because they are currently issued.", true},
        {{1, 0, 0, 1, std::string("Disk is full.")}, 2,
         "1 collections deleted. 0 skipped. Some selected collections could not be deleted: Disk is full.", true},
        {{1, 0, 0, 1, std::nullopt}, 2,
         "1 collections deleted. 0 skipped. Some selected collections could not be deleted: Unable to complete this "
         "collection action.",
         true},
    };
    for (const auto& c : cases) {
        const auto outcome = collectionDeleteOutcome(c.summary, c.selected, texts);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.error, c.error) << c.message;
    }
}

TEST(CollectionBatchDeleteOutcomeTest, RecordsHeldOnlyByOtherLibrariesNameTheirOwners) {
    auto held = sessionRowFromPersisted(Json{{"id", "tenant-catalog:9"},
                                             {"owningLibraries", {{{"id", "a"}, {"name", " A "}}, {{"id", "b"}, {"name", "B"}},
                                                                  {{"id", "a2"}, {"name", "A"}}}}});
    const std::vector<SessionCollectionRow> rows = {pageRow("lc-1", "Dune"), held};
    EXPECT_EQ(collectionOtherLibraryDeleteOwnerNames(rows, {"lc-1", " tenant-catalog:9 "}), "A, B");
    EXPECT_EQ(collectionOtherLibraryDeleteOwnerNames(rows, {"lc-1"}), std::nullopt);
    // A selected organization record on another page does not block.
    EXPECT_EQ(collectionOtherLibraryDeleteOwnerNames(rows, {"tenant-catalog:7"}), std::nullopt);
    const auto message = fillCollectionsText(collectionsPageTextsEnglish().deleteBlockedByOwner, {{"names", "A, B"}});
    EXPECT_EQ(message, "This book currently belongs to A, B. To delete it, please switch to A, B and delete it from there.");
}

TEST(CollectionsQueryTest, FiltersSortAndPages) {
    CollectionsQuery query;
    query.libraryId = collectionEffectiveLibraryId("  ", " L1 ");
    EXPECT_EQ(query.libraryId, "L1");
    EXPECT_EQ(collectionActiveFilterCount(query), 1);  // the active library counts
    query.category = "\"\"";
    EXPECT_EQ(collectionActiveFilterCount(query), 2);
    applyCollectionSort(query, "title");
    EXPECT_FALSE(query.sortAscending);
    applyCollectionSort(query, "title");
    EXPECT_TRUE(query.sortAscending);
    applyCollectionSort(query, "copies");
    applyCollectionSort(query, "copies");
    applyCollectionSort(query, "type");
    EXPECT_EQ(query.sortKey, "type");
    EXPECT_TRUE(query.sortAscending);
    EXPECT_EQ(collectionPageCount(0, 0, 25), 1);
    EXPECT_EQ(collectionPageCount(0, 7, 5), 2);
    EXPECT_EQ(collectionPageCount(51, 25, 25), 3);
    EXPECT_EQ(formatCollectionLoadTime(61234), "01:01:234");
    EXPECT_EQ(formatCollectionLoadTime(3600000), "60:00:000");
    EXPECT_EQ(formatCollectionLoadTime(-5), "00:00:000");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
