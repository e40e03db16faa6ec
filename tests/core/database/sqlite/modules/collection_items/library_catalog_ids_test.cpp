#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/copytable_seed.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;
using collection::LibraryCatalogIds;

TEST(LibraryCatalogVirtualIdTest, ParsesOnlyTheWholeVirtualForm) {
    const auto parsed = collection::parseVirtualLibraryCatalogId("tenant-catalog:TC1:library:L1");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->tenantCatalogId, "TC1");
    EXPECT_EQ(parsed->libraryId, "L1");
    EXPECT_EQ(collection::makeVirtualLibraryCatalogId("TC1", "L1"), "tenant-catalog:TC1:library:L1");

    for (const char* text : {"tenant-catalog:TC1:library:L1:extra", "Tenant-catalog:TC1:library:L1",
                             "tenant-catalog::library:L1", "tenant-catalog:TC1:library:", "tenant-catalog:TC1:L1",
                             "x-tenant-catalog:TC1:library:L1", "tenant-catalog:T:C1:library:L1", ""}) {
        EXPECT_FALSE(collection::parseVirtualLibraryCatalogId(text)) << text;
        EXPECT_FALSE(collection::isVirtualLibraryCatalogId(text)) << text;
    }
}

class LibraryCatalogIdsTest : public CopyTableStoreTest {
protected:
    std::string findOrCreate(const std::string& library, const std::string& catalogId, const std::string& tenantCatalogId,
                             const Json& payload) {
        std::string id;
        inTransaction([&](sqlite::Connection& db) {
            id = LibraryCatalogIds().findOrCreateLibraryCatalog(db, kTenant, library, catalogId, tenantCatalogId,
                                                                payload);
        });
        return id;
    }
    std::string materialize(const std::string& virtualId, const Json& payload = Json::object()) {
        std::string id;
        inTransaction([&](sqlite::Connection& db) {
            id = LibraryCatalogIds().materializeVirtualLibraryCatalogForCopies(
                db, kTenant, virtualId, Json{{"mode", "auto"}}, Json{{"mode", "manual"}}, 2,
                Json{{"language", "fr"}}, payload);
        });
        return id;
    }
};

TEST_F(LibraryCatalogIdsTest, ExistingIdsAreTheLiveCataloguesOfTheRecordInTheGivenLibraries) {
    addCatalog("C2", "Emma");
    addTenantCatalog("TC2", kTenant, "C2", "{}");
    addLibraryCatalog("LC2", kTenant, "L2", "C2", nullptr, "{}");                          // by shared record
    addLibraryCatalog("LC3", kTenant, "L1", "C2", "TC2", "{}", "2026-02-01T00:00:00Z");  // deleted
    addLibraryCatalog("LC4", "other-org", "L2", "C2", "TC9", "{}");                       // other organization

    std::map<std::string, std::string> ids;
    inTransaction([&](sqlite::Connection& db) {
        ids = collection::existingLibraryCatalogIds(db, kTenant, {"L1", "L2", "L3"}, "C2", "TC2");
        EXPECT_TRUE(collection::existingLibraryCatalogIds(db, kTenant, {}, "C2", "TC2").empty());
    });
    EXPECT_EQ(ids, (std::map<std::string, std::string>{{"L2", "LC2"}}));
}

TEST_F(LibraryCatalogIdsTest, CreatesALibraryCatalogueFromThePayloadAndFindsItAgain) {
    exec("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
         "VALUES ('S1', ?, 'auto', 1, 'x', 'x') ON CONFLICT(tenant_id) DO UPDATE SET mode = 'auto'",
         {kTenant});
    const Json payload{{"materialTypeKey", "book"},
                       {"materialTypeName", "Book"},
                       {"copyCount", 3},
                       {"dataFields", {{"basic", {{"title", "Dune"}, {"barcode", "drop me"}}}}},
                       {"copyFields", {{"language", "en"}}},
                       {"accessionSettings", {{"mode", "manual"}, {"prefix", " ACC "}}},
                       {"barcodeSettings", {{"mode", "auto"}}}};
    const auto id = findOrCreate("L2", "C1", "TC1", payload);
    const auto created = *row("SELECT * FROM library_catalogs WHERE id = ?", {id});
    EXPECT_EQ(created["library_catalog_uuid"], id);
    EXPECT_EQ(created["tenant_catalog_id"], "TC1");
    EXPECT_EQ(created["catalog_id"], "C1");
    EXPECT_EQ(created["library_id"], "L2");
    // The metadata keys in their order, data fields sanitised for the organization's record.
    EXPECT_EQ(created["local_metadata_json"],
              R"({"materialTypeName":"Book","copyCount":3,"dataFields":{"basic":{"title":"Dune"}}})");
    const auto defaults = Json::parse(created["acquisition_defaults_json"].get<std::string>());
    EXPECT_EQ(defaults["copyFields"], (Json{{"language", "en"}}));
    EXPECT_EQ(defaults["accessionSettings"]["mode"], "auto") << "the organization's mode wins";
    EXPECT_EQ(defaults["accessionSettings"]["prefix"], "ACC");
    EXPECT_EQ(defaults["barcodeSettings"], (Json{{"mode", "auto"}}));

    EXPECT_EQ(findOrCreate("L2", "C1", "TC1", payload), id);
    EXPECT_EQ(count("library_catalogs"), 2);
}

TEST_F(LibraryCatalogIdsTest, RevivesADeletedCatalogueUnderItsOldIdWithNewMetadata) {
    exec("UPDATE library_catalogs SET deleted_at = '2026-03-01T00:00:00Z', acquisition_defaults_json = '{\"old\":1}' "
         "WHERE id = 'LC1'");
    const auto id = findOrCreate("L1", "C1", "TC1", Json{{"materialTypeKey", "dvd"}, {"copyCount", 1}});
    EXPECT_EQ(id, "LC1");
    const auto revived = *row("SELECT * FROM library_catalogs WHERE id = 'LC1'");
    EXPECT_TRUE(revived["deleted_at"].is_null());
    EXPECT_EQ(revived["material_type_key"], "dvd");
    EXPECT_EQ(revived["local_metadata_json"], R"({"materialTypeName":null,"copyCount":1,"dataFields":{}})");
    EXPECT_EQ(Json::parse(revived["acquisition_defaults_json"].get<std::string>()).count("old"), 0u);
    EXPECT_EQ(count("library_catalogs"), 1);
}

TEST_F(LibraryCatalogIdsTest, ReviveKeepsTheSharedRecordAndFillsAMissingUuid) {
    exec("UPDATE library_catalogs SET deleted_at = '2026-03-01T00:00:00Z', library_catalog_uuid = NULL "
         "WHERE id = 'LC1'");
    // Found through the organization record; the shared record it was created for stays.
    EXPECT_EQ(findOrCreate("L1", "C-other", "TC1", Json::object()), "LC1");
    const auto revived = *row("SELECT * FROM library_catalogs WHERE id = 'LC1'");
    EXPECT_TRUE(revived["deleted_at"].is_null());
    EXPECT_EQ(revived["catalog_id"], "C1");
    EXPECT_EQ(revived["library_catalog_uuid"], "LC1");
    EXPECT_EQ(revived["material_type_key"], "book");
    EXPECT_EQ(count("library_catalogs"), 1);
}

TEST_F(LibraryCatalogIdsTest, ACatalogueOfTheSharedRecordUnderAnotherOrganizationRecordIsRepointed) {
    exec("UPDATE library_catalogs SET tenant_catalog_id = 'TC-OLD' WHERE id = 'LC1'");
    EXPECT_EQ(findOrCreate("L1", "C1", "TC1", Json::object()), "LC1");
    EXPECT_EQ((*row("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'LC1'"))["tenant_catalog_id"], "TC1");
}

TEST_F(LibraryCatalogIdsTest, MaterialisingTheSameVirtualIdTwiceReachesTheSameCatalogue) {
    const auto first = materialize("tenant-catalog:TC1:library:L2");
    const auto second = materialize("tenant-catalog:TC1:library:L2");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, "LC1");
    const auto created = *row("SELECT * FROM library_catalogs WHERE id = ?", {first});
    EXPECT_EQ(created["library_id"], "L2");
    EXPECT_EQ(created["tenant_catalog_id"], "TC1");
    // Without data fields in the payload the organization record's own are used.
    EXPECT_EQ(created["local_metadata_json"],
              R"({"materialTypeName":"Book","copyCount":2,"dataFields":{"basic":{"title":"Dune"}}})");
    EXPECT_EQ(Json::parse(created["acquisition_defaults_json"].get<std::string>())["copyFields"],
              (Json{{"language", "fr"}}));
}

TEST_F(LibraryCatalogIdsTest, VirtualIdsThatNameNoUsableRecordAreNotFound) {
    addCatalog("C3", "Gone");
    addTenantCatalog("TC3", kTenant, "C3", "{}", "2026-02-01T00:00:00Z");
    for (const char* id : {"tenant-catalog:TC3:library:L2",  // detached
                           "tenant-catalog:TC1:library:L9",  // library of another organization
                           "tenant-catalog:TC404:library:L2", "tenant-catalog:TC1:library:L404",
                           "tenant-catalog:TC1:library:L2:x"}) {
        const auto before = snapshot(kCatalogueTables);
        EXPECT_EQ(errorOf([&] { materialize(id); }), "Collection item was not found.") << id;
        EXPECT_EQ(snapshot(kCatalogueTables), before);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
