#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalog_repairs.h"
#include "core/database/sqlite/modules/collection_items/repairs_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

class CatalogRepairsTest : public RepairsStoreTest {
protected:
    void repairOrphans() {
        store().withConnection([&](sqlite::Connection& db) { _repairs.repairOrphanedLocalCollectionCatalogRows(db); });
    }
    void repairStaleCopies() {
        store().withConnection([&](sqlite::Connection& db) { _repairs.repairStaleLocalCollectionCopyRows(db); });
    }
    static Json metadataWithBasic(const Json& basic) { return Json{{"dataFields", {{"basic", basic}}}}; }

    CatalogRepairs _repairs{store()};
};

TEST_F(CatalogRepairsTest, OrphanWithOwnTitleGetsItsRecordBackUnderItsOwnId) {
    startSupportLog();
    addHolding("h1", kTenant, "L1", "cat-missing",
               {{"local_metadata_json", metadataWithBasic({{"title", "  Lost Book "},
                                                           {"subject", "History, Maps"},
                                                           {"coverImage", {{"localPath", "covers/a.webp"},
                                                                           {"mimeType", "image/webp"}}}})
                                            .dump()}});
    const auto counterBefore = store().changeCounter();

    repairOrphans();

    const auto record = row("SELECT * FROM catalogs WHERE id = 'cat-missing'");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["catalog_uuid"], "cat-missing");
    EXPECT_EQ((*record)["primary_title"], "Lost Book");
    EXPECT_EQ((*record)["source"], "shelvora-local-repair");
    EXPECT_EQ((*record)["confidence_score"], 100);
    EXPECT_EQ((*record)["subjects_json"], R"(["History","Maps"])");
    EXPECT_EQ((*record)["cover_url"], "covers/a.webp");
    EXPECT_TRUE((*record)["isbn_10"].is_null());
    // The holding itself is untouched.
    EXPECT_EQ(value("SELECT updated_at FROM library_catalogs WHERE id = 'h1'"), kTime);
    EXPECT_GT(store().changeCounter(), counterBefore);
    EXPECT_NE(supportLog().find("CollectionItems repaired 1 orphaned local catalog rows."), std::string::npos);
}

TEST_F(CatalogRepairsTest, OrphanWhoseIsbnMatchesAnExistingRecordIsRepointedInsteadOfRebuilt) {
    addRecord("cat-existing", "Existing", {{"isbn_13", "9780306406157"}});
    addAdoption("tc-own", kTenant, "cat-missing");
    addHolding("h1", kTenant, "L1", "cat-missing",
               {{"tenant_catalog_id", "tc-own"},
                {"local_metadata_json", metadataWithBasic({{"title", "Dup"}, {"isbn", "978-0-306-40615-7"}}).dump()}});

    repairOrphans();

    EXPECT_EQ(count("catalogs"), 1);
    EXPECT_EQ(value("SELECT catalog_id FROM library_catalogs WHERE id = 'h1'"), "cat-existing");
    // Without an adoption of the existing record, the holding's own adoption is repointed.
    EXPECT_EQ(value("SELECT catalog_id FROM tenant_catalogs WHERE id = 'tc-own'"), "cat-existing");
    EXPECT_EQ(value("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'h1'"), "tc-own");
}

TEST_F(CatalogRepairsTest, OrphanMergesIntoTheHoldingThatAlreadyLinksTheAdoptedRecord) {
    addRecord("cat-existing", "Existing", {{"isbn_13", "9780306406157"}});
    addAdoption("tc-existing", kTenant, "cat-existing", {{"detached_at", kTime}});
    addAdoption("tc-own", kTenant, "cat-missing");
    addHolding("h-other", kTenant, "L1", "cat-old", {{"tenant_catalog_id", "tc-existing"}, {"deleted_at", kTime}});
    addHolding("h1", kTenant, "L1", "cat-missing",
               {{"tenant_catalog_id", "tc-own"},
                {"local_metadata_json", metadataWithBasic({{"title", "Dup"}, {"isbn13", "9780306406157"}}).dump()}});
    addCopy("c-live", kTenant, "L1", "h1");
    addCopy("c-gone", kTenant, "L1", "h1", {{"deleted_at", kTime}});

    repairOrphans();

    const auto other = *row("SELECT * FROM library_catalogs WHERE id = 'h-other'");
    EXPECT_EQ(other["catalog_id"], "cat-existing");
    EXPECT_TRUE(other["deleted_at"].is_null());
    EXPECT_FALSE(value("SELECT deleted_at FROM library_catalogs WHERE id = 'h1'").is_null());
    EXPECT_EQ(value("SELECT library_catalog_id FROM copies WHERE id = 'c-live'"), "h-other");
    EXPECT_EQ(value("SELECT library_catalog_id FROM copies WHERE id = 'c-gone'"), "h1");
    EXPECT_TRUE(value("SELECT detached_at FROM tenant_catalogs WHERE id = 'tc-existing'").is_null());
    EXPECT_FALSE(value("SELECT detached_at FROM tenant_catalogs WHERE id = 'tc-own'").is_null());
}

TEST_F(CatalogRepairsTest, OrphanFallsBackToItsTenantCatalogueDataAndIsSkippedWithoutATitle) {
    addAdoption("tc1", kTenant, "cat-a", {{"local_metadata_json", metadataWithBasic({{"title", "From Org"}}).dump()}});
    addHolding("h-fallback", kTenant, "L1", "cat-a", {{"tenant_catalog_id", "tc1"}});
    addHolding("h-no-data", kTenant, "L1", "cat-b");
    addHolding("h-no-title", kTenant, "L1", "cat-c",
               {{"local_metadata_json", metadataWithBasic({{"subtitle", "only"}}).dump()}});
    const auto counterBefore = store().changeCounter();

    repairOrphans();

    EXPECT_EQ(value("SELECT primary_title FROM catalogs WHERE id = 'cat-a'"), "From Org");
    EXPECT_EQ(count("catalogs"), 1);
    EXPECT_EQ(store().changeCounter(), counterBefore + 1);
    // Nothing left to repair: a second run changes nothing and does not mark the store.
    repairOrphans();
    EXPECT_EQ(store().changeCounter(), counterBefore + 1);
}

TEST_F(CatalogRepairsTest, RecordRebuildReadsBareGroupsAndSplitsTheGenericIsbn) {
    const Json row{{"local_metadata_json",
                    Json{{"basic", {{"title", "T"}, {"isbn", "0-306-40615-2"}, {"publisher", "P"}}},
                         {"publication", {{"publicationYear", 1999}}},
                         {"classification", {{"lccn", " 99-1 "}}}}
                        .dump()}};
    const auto record = CatalogRepairs::repairCatalogMetadataFromOrphan(row);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["isbn_10"], "0306406152");
    EXPECT_TRUE((*record)["isbn_13"].is_null());
    EXPECT_EQ((*record)["publisher_name"], "P");
    EXPECT_EQ((*record)["published_year"], "1999");
    EXPECT_EQ((*record)["lccn"], "99-1");
    EXPECT_EQ(Json::parse((*record)["metadata_json"].get<std::string>())["basic"]["title"], "T");
}

TEST_F(CatalogRepairsTest, StaleCopiesAreSoftDeletedAndTheirCurrentIdentifiersClosed) {
    startSupportLog();
    addRecord("cat1", "T");
    addHolding("h-live", kTenant, "L1", "cat1");
    addHolding("h-deleted", kTenant, "L2", "cat1", {{"deleted_at", kTime}});
    addCopy("c-ok", kTenant, "L1", "h-live");
    addCopy("c-stale", kTenant, "L2", "h-deleted", {{"barcode", "B1"}, {"deleted_by", "someone"}});
    addCopy("c-orphan", kTenant, "L2", "h-missing");
    addIdentifier("i1", "c-stale", kTenant, "L2", "barcode_qr", "B1");
    addIdentifier("i2", "c-ok", kTenant, "L1", "barcode_qr", "B2");

    repairStaleCopies();

    const auto stale = *row("SELECT * FROM copies WHERE id = 'c-stale'");
    EXPECT_FALSE(stale["deleted_at"].is_null());
    EXPECT_TRUE(stale["deleted_by"].is_null());
    EXPECT_FALSE(value("SELECT deleted_at FROM copies WHERE id = 'c-orphan'").is_null());
    EXPECT_TRUE(value("SELECT deleted_at FROM copies WHERE id = 'c-ok'").is_null());
    const auto closed = *row("SELECT * FROM copy_identifiers WHERE id = 'i1'");
    EXPECT_EQ(closed["is_current"], 0);
    EXPECT_TRUE(closed["current_lookup_key"].is_null());
    EXPECT_EQ(closed["reason"], "stale_copy_parent_cleanup");
    EXPECT_FALSE(closed["removed_at"].is_null());
    EXPECT_EQ(value("SELECT is_current FROM copy_identifiers WHERE id = 'i2'"), 1);
    EXPECT_NE(supportLog().find("CollectionItems repaired 2 stale local copy rows with missing library catalog parents."),
              std::string::npos);
}

TEST_F(CatalogRepairsTest, OneRunRepairsAtMostFiveThousandStaleCopiesNewestFirst) {
    startSupportLog();
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5001) "
         "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, created_at, updated_at) "
         "SELECT printf('c%05d', i), printf('c%05d', i), 'local-organization', 'L1', 'gone', 'available', "
         "'2026-01-01', printf('2026-01-01T00:00:%05d', i) FROM n");

    repairStaleCopies();

    EXPECT_EQ(value("SELECT COUNT(*) FROM copies WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(value("SELECT id FROM copies WHERE deleted_at IS NULL"), "c00001");
    EXPECT_NE(supportLog().find("CollectionItems repaired 5000 stale local copy rows"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
