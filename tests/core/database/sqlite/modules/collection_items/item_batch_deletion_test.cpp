#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/collection_items/batch_seed.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

// Dune is held by L1 (LC1, copies K1, K2) and L2 (LC3, copy K3); Emma by L1 (LC2, no copies).
class ItemBatchDeletionTest : public BatchStoreTest {
protected:
    ItemBatchDeletionTest() {
        addLibraryCatalog("LC3", "L2", "C1", "TC1");
        addCopy("LC1", "K1", "ACC-1", {{"barcode", "B-1"}});
        addCopy("LC1", "K2", "ACC-2");
        addCopy("LC3", "K3", "ACC-3");
    }
    Json remove(const std::vector<std::string>& ids) {
        return collection::ItemBatchDeletion(store(), collectionItems().schema())
            .batchDeleteCollectionItemRows(kTenant, ids);
    }
    // Pages asked of the cache (found there or read) while one record is deleted.
    long long pagesToRemove(const std::string& id) {
        const auto pages = [this](bool reset) {
            long long total = 0;
            store().withConnection([&](sqlite::Connection& db) { total = testing::cachePagesAsked(db, reset); });
            return total;
        };
        pages(true);
        EXPECT_EQ(remove({id})["deleted"], 1);
        return pages(false);
    }
    bool detached(const std::string& tenantCatalogId) {
        return !row("SELECT detached_at FROM tenant_catalogs WHERE id = ?", {tenantCatalogId})
                    ->at("detached_at")
                    .is_null();
    }
};

TEST_F(ItemBatchDeletionTest, RepeatedAndPaddedIdsDeleteARecordOnceWithItsCopies) {
    addRelation("R1", "K1", "K3");
    const auto counter = store().changeCounter();
    const auto result = remove({" LC1 ", "LC1", ""});
    EXPECT_EQ(result, (Json{{"deleted", 1},
                            {"deleted_ids", {"LC1"}},
                            {"copies_deleted", 2},
                            {"skipped", 0},
                            {"skipped_ids", Json::array()}}));
    EXPECT_EQ(store().changeCounter(), counter + 1);

    const auto batch = *row("SELECT * FROM copy_batches");
    EXPECT_EQ(batch["batch_type"], "bulk_delete");
    EXPECT_EQ(batch["status"], "completed");
    EXPECT_EQ(batch["requested_count"], 1);
    EXPECT_EQ(batch["success_count"], 2);
    EXPECT_EQ(batch["library_id"], "L1");
    EXPECT_EQ(Json::parse(batch["criteria_json"].get<std::string>()),
              (Json{{"library_catalog_ids", {"LC1"}}, {"library_ids", {"L1"}}}));
    const auto outcome = Json::parse(batch["result_json"].get<std::string>());
    EXPECT_EQ(outcome["deleted_copy_ids_sample"], Json({"K1", "K2"}));
    EXPECT_EQ(outcome["skip_reason"], "not_deletable_or_unavailable");

    EXPECT_FALSE(row("SELECT deleted_at FROM library_catalogs WHERE id = 'LC1'")->at("deleted_at").is_null());
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE deleted_at IS NOT NULL"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE is_current = 1 AND copy_id IN ('K1','K2')"), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE reason = 'bulk_delete'"), 3);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'deleted' AND batch_id = ?",
                         {batch["id"].get<std::string>()}),
              2);
    // The relation to the other library's copy ends on both sides.
    EXPECT_EQ(row("SELECT is_active FROM copy_relations WHERE id = 'R1'")->at("is_active"), 0);
    EXPECT_EQ(eventTypes("K3").back(), "relation_ended");
    // The record's derived rows are gone; the organization record stays with L2's holding.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM library_catalog_copy_summary WHERE library_catalog_id = 'LC1'"), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_search_index WHERE library_catalog_id = 'LC1'"), 0);
    EXPECT_FALSE(detached("TC1"));

    // The second library's record detaches the organization record; the shared record stays.
    remove({"LC3"});
    EXPECT_TRUE(detached("TC1"));
    EXPECT_EQ(count("catalogs"), 2);
}

// After an import the organization has many attached records; deleting one held by a single library
// detaches it by its id, not by walking every attached record (the store has no planner statistics).
TEST_F(ItemBatchDeletionTest, DeletingABookReadsNoMorePagesAfterManyRecordsArrive) {
    addRecord("C3", "TC3", "LC4", "L1", "Kim", "book");
    addRecord("C4", "TC4", "LC5", "L1", "Ulysses", "book");
    const auto fewRecords = pagesToRemove("LC4");
    EXPECT_TRUE(detached("TC3"));

    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
         " INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at)"
         " SELECT 'IC' || i, 'IC' || i, 'Imported ' || i, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n");
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key,"
         " local_metadata_json, created_at, updated_at)"
         " SELECT 'I' || id, 'I' || id, ?, id, 'book', '{}', created_at, updated_at FROM catalogs WHERE id LIKE 'IC%'",
         {kTenant});
    ASSERT_EQ(countWhere("SELECT COUNT(*) FROM tenant_catalogs WHERE detached_at IS NULL"), 20'003);

    const auto manyRecords = pagesToRemove("LC5");
    EXPECT_TRUE(detached("TC4"));
    // Deeper trees cost a few pages more; a walk of the attached records costs ten times as many.
    EXPECT_LE(manyRecords, 2 * fewRecords) << "few records: " << fewRecords << " pages";
}

// The deleted books' text leaves the holdings' index without a merge; the catalogue's own index,
// which a deletion never writes, keeps its settings and its pages as they were, one book or two,
// a record still held elsewhere (Dune) or detached (Emma).
TEST_F(ItemBatchDeletionTest, ADeletionSetsOnlyTheHoldingsTextIndexApart) {
    exec("CREATE TEMP TABLE merges_seen (holdings INTEGER, records INTEGER)");
    exec("CREATE TEMP TRIGGER deletion_merges AFTER UPDATE OF deleted_at ON library_catalogs BEGIN "
         "INSERT INTO merges_seen SELECT "
         "COALESCE((SELECT v FROM main.holding_search_fts_config WHERE k = 'automerge'), 4), "
         "COALESCE((SELECT v FROM main.catalog_search_fts_config WHERE k = 'automerge'), 4); END");
    const auto recordIndex = [&] {
        return row("SELECT (SELECT COUNT(*) FROM catalog_search_fts_data) AS blocks, "
                   "(SELECT group_concat(k || '=' || v) FROM catalog_search_fts_config) AS settings");
    };
    const auto before = recordIndex();
    for (const std::vector<std::string>& ids : {std::vector<std::string>{"LC3"}, {"LC1", "LC2"}}) {
        exec("DELETE FROM merges_seen");
        EXPECT_EQ(remove(ids)["deleted"], static_cast<int>(ids.size()));
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM merges_seen WHERE holdings = 0 AND records <> 0"),
                  static_cast<long long>(ids.size()));
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM merges_seen"), static_cast<long long>(ids.size()));
        EXPECT_EQ(recordIndex(), before);
    }
    EXPECT_TRUE(detached("TC2"));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_search_fts_config WHERE k = 'automerge' AND v = 0"), 0);
}

TEST_F(ItemBatchDeletionTest, IdsWithoutALiveRecordAreSkippedAndAloneWriteNothing) {
    exec("UPDATE library_catalogs SET deleted_at = '2026-03-01T00:00:00Z' WHERE id = 'LC3'");
    const auto before = snapshot(kCatalogueTables);
    const auto counter = store().changeCounter();
    const auto result = remove({"nope", "LC3", "nope"});
    EXPECT_EQ(result["deleted"], 0);
    EXPECT_EQ(result["skipped"], 2);
    EXPECT_EQ(result["skipped_ids"], Json({"nope", "LC3"}));
    EXPECT_EQ(snapshot(kCatalogueTables), before);
    EXPECT_EQ(store().changeCounter(), counter);
    EXPECT_EQ(remove({"", "  "}), (Json{{"deleted", 0},
                                        {"deleted_ids", Json::array()},
                                        {"copies_deleted", 0},
                                        {"skipped", 0},
                                        {"skipped_ids", Json::array()}}));

    // With one live record among them, the batch notes the skipped ones.
    const auto mixed = remove({"LC2", "nope"});
    EXPECT_EQ(mixed["deleted"], 1);
    EXPECT_EQ(mixed["copies_deleted"], 0);
    const auto batch = *row("SELECT * FROM copy_batches");
    EXPECT_EQ(batch["success_count"], 0);  // Emma had no copies
    EXPECT_EQ(batch["failed_count"], 1);
    EXPECT_EQ(batch["status"], "completed_with_errors");
    EXPECT_TRUE(detached("TC2"));
}

TEST_F(ItemBatchDeletionTest, CopiesDeletedEarlierAreNeitherCountedNorTouchedAgain) {
    softDeleteCopy("K2");
    const auto before = *row("SELECT deleted_at, deleted_by, updated_at FROM copies WHERE id = 'K2'");
    const auto result = remove({"LC1"});
    EXPECT_EQ(result["copies_deleted"], 1);
    const auto batch = *row("SELECT success_count, result_json FROM copy_batches");
    EXPECT_EQ(batch["success_count"], 1);
    EXPECT_EQ(Json::parse(batch["result_json"].get<std::string>())["deleted_copy_ids_sample"], Json({"K1"}));
    EXPECT_EQ(*row("SELECT deleted_at, deleted_by, updated_at FROM copies WHERE id = 'K2'"), before);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE copy_id = 'K2' AND event_type = 'deleted'"), 0);
}

TEST_F(ItemBatchDeletionTest, AtMost500IdsAreTakenCountingRepeats) {
    const std::vector<std::string> repeated(501, "LC1");
    EXPECT_EQ(errorOf([&] { remove(repeated); }), "Collection batch items are limited to 500 per request.");
    EXPECT_EQ(count("copy_batches"), 0);
    std::vector<std::string> distinct = {"LC1"};
    for (int i = 1; i < 500; ++i) distinct.push_back("X" + std::to_string(i));
    const auto result = remove(distinct);
    EXPECT_EQ(result["deleted"], 1);
    EXPECT_EQ(result["skipped"], 499);
}

TEST_F(ItemBatchDeletionTest, RecordsOfTwoLibrariesGiveABatchWithoutLibrary) {
    remove({"LC1", "LC3"});
    EXPECT_TRUE(row("SELECT library_id FROM copy_batches")->at("library_id").is_null());
    EXPECT_TRUE(detached("TC1"));
}

TEST_F(ItemBatchDeletionTest, ACopyInCirculationStopsTheWholeBatch) {
    addCirculation("T1", "K3", "reservation", "reserved");
    const auto before = snapshot(kCatalogueTables);
    EXPECT_EQ(errorOf([&] { remove({"LC1", "LC3"}); }), collection::kCopiesInCirculationMessage);
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(ItemBatchDeletionTest, AFailurePartWayThroughLeavesNoPartialRows) {
    addRelation("R1", "K1", "K2");
    EXPECT_GT(expectNoPartialRows(kCatalogueTables, [&] { remove({"LC1", "LC3", "nope"}); }), 10);
}

TEST_F(ItemBatchDeletionTest, TheActorNeedsTheDeletePermissionAndEveryLibraryOfTheRecords) {
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.update"});
    EXPECT_EQ(errorOf([&] { remove({"LC1"}); }), "The current staff role cannot perform this action.");
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.delete"});
    EXPECT_EQ(errorOf([&] { remove({"LC1", "LC3"}); }), "The current staff account cannot access this library.");
    EXPECT_EQ(count("copy_batches"), 0);
    EXPECT_EQ(remove({"LC1"})["deleted"], 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
