#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <functional>

#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

constexpr const char* kTenant = "local-organization";

// ---- Sanitising rules (no database) --------------------------------------------------------

TEST(CatalogRecordSanitising, SharedRecordKeepsThreeGroupsWithoutCategory) {
    const Json dataFields = {
        {"custom", {{"note", "n"}}},
        {"classification", {{"ddcNumber", "823"}, {"category", "x"}}},
        {"basic", {{"title", "T"}, {"Category", "Fiction"}, {"series", Json::array({{{"category", "c"}, {"n", 1}}})}}},
        {"category", {{"category", "Fiction"}}},
    };
    const auto shared = collection::sanitizeCommonCatalogDataFields(dataFields);
    EXPECT_EQ(shared, (Json{{"basic", {{"title", "T"}, {"series", Json::array({{{"n", 1}}})}}},
                            {"publication", Json::object()},
                            {"classification", {{"ddcNumber", "823"}}}}));

    const auto tenant = collection::sanitizeTenantCatalogDataFields(dataFields);
    std::vector<std::string> groups;
    for (const auto& [key, value] : tenant.items()) groups.push_back(key);
    EXPECT_EQ(groups, (std::vector<std::string>{"custom", "classification", "basic", "category"}));
    EXPECT_EQ(tenant["category"], (Json{{"category", "Fiction"}}));
    EXPECT_EQ(tenant["basic"]["Category"], "Fiction");
}

TEST(CatalogRecordSanitising, CopyAndLibraryKeysLeaveBothLayersAtAnyDepth) {
    const Json basic = {{"title", "T"},
                        {"shelf_location", "a"},
                        {"shelfLocation", "b"},
                        {"Shelf Location", "c"},
                        {"accessionNotes", "kept"},
                        {"--", "empty key kept"},
                        {"nested", {{"Library IDs", Json::array({"l"})}, {"list", Json::array({{{"Remarks", "r"}, {"x", 1}}})}}}};
    const Json expected = {{"title", "T"},
                           {"accessionNotes", "kept"},
                           {"--", "empty key kept"},
                           {"nested", {{"list", Json::array({{{"x", 1}}})}}}};
    EXPECT_EQ(collection::sanitizeCommonCatalogDataFields(Json{{"basic", basic}})["basic"], expected);
    EXPECT_EQ(collection::sanitizeTenantCatalogDataFields(Json{{"basic", basic}})["basic"], expected);
}

TEST(CatalogRecordSanitising, ImageValuesKeepTheirPathsOnlyInTheOrganizationRecord) {
    const Json image = {{"localPath", "covers/a.webp"}, {"storagePath", "s/a.webp"}, {"mimeType", "image/webp"}};
    const Json bare = {{"localPath", "covers/a.webp"}, {"storage_path", "s/a.webp"}, {"width", 10}};
    const Json dataFields = {{"basic", {{"coverImage", image}, {"other", bare}, {"localClassification", "L"}}}};

    const auto tenant = collection::sanitizeTenantCatalogDataFields(dataFields)["basic"];
    EXPECT_EQ(tenant["coverImage"], image);
    EXPECT_EQ(tenant["other"], (Json{{"width", 10}}));
    EXPECT_FALSE(tenant.contains("localClassification"));

    const auto shared = collection::sanitizeCommonCatalogDataFields(dataFields)["basic"];
    EXPECT_EQ(shared["coverImage"], image);
    EXPECT_EQ(shared["other"], bare);
    EXPECT_EQ(shared["localClassification"], "L");
}

TEST(CatalogRecordSanitising, DiscoveryMetadataIsNotNormalised) {
    const Json discovery = {{"numberOfPages", "abc"}, {"issueDate", "2024-05-06T10:00:00Z"}, {"barcode", "x"}};
    const auto tenant = collection::sanitizeTenantCatalogDataFields(
        Json{{"discoveryMetadata", discovery},
             {"basic", {{"numberOfPages", "250"}, {"discovery_metadata", discovery}, {"publishDate", "2024-05-06T1"}}}});
    const Json unnormalised = {{"numberOfPages", "abc"}, {"issueDate", "2024-05-06T10:00:00Z"}};
    EXPECT_EQ(tenant["discoveryMetadata"], unnormalised);
    EXPECT_EQ(tenant["basic"]["discovery_metadata"], unnormalised);
    EXPECT_EQ(tenant["basic"]["numberOfPages"], 250);
    EXPECT_EQ(tenant["basic"]["publishDate"], "2024-05-06");

    try {
        collection::sanitizeTenantCatalogDataFields(Json{{"basic", {{"numberOfPages", "abc"}}}});
        ADD_FAILURE() << "a non-numeric page count was accepted";
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "Number of Pages must be a whole number from 1 to 100,000.");
    }
}

TEST(CatalogRecordSanitising, GroupShapes) {
    EXPECT_THROW(collection::sanitizeCommonCatalogDataFields(Json{{"publication", "text"}}), FormatError);
    EXPECT_THROW(collection::sanitizeCommonCatalogDataFields(Json{{"basic", Json::array()}}), FormatError);
    EXPECT_EQ(collection::sanitizeCommonCatalogDataFields(Json{{"basic", nullptr}})["basic"], Json::object());
    EXPECT_EQ(collection::sanitizeTenantCatalogDataFields(Json("text")), Json::object());
    EXPECT_EQ(collection::tenantCatalogMetadata(nullptr, "Book").dump(), R"({"materialTypeName":"Book","dataFields":{}})");
}

TEST(CatalogRecordSanitising, UniqueConstraintErrors) {
    EXPECT_TRUE(collection::isUniqueConstraintError(sqlite::SqliteError(19, 2067, "UNIQUE constraint failed: t.a")));
    EXPECT_TRUE(collection::isUniqueConstraintError(std::runtime_error("DatabaseException(UNIQUE constraint)")));
    EXPECT_FALSE(collection::isUniqueConstraintError(sqlite::SqliteError(19, 1299, "NOT NULL constraint failed: t.a")));
    EXPECT_FALSE(collection::isUniqueConstraintError(std::runtime_error("disk I/O error")));
}

// ---- Organization record -------------------------------------------------------------------

class CatalogRecordLayersTest : public CollectionStoreTest {
protected:
    std::string findOrCreate(const std::string& catalogId, const Json& payload) {
        std::string id;
        inTransaction([&](sqlite::Connection& db) {
            id = collection::findOrCreateTenantCatalog(db, kTenant, catalogId, payload);
        });
        return id;
    }
    Json tenantCatalog(const std::string& id) {
        return row("SELECT * FROM tenant_catalogs WHERE id = ?", {id}).value();
    }
    static Json metadataOf(const Json& r) { return Json::parse(r["local_metadata_json"].get<std::string>()); }
};

TEST_F(CatalogRecordLayersTest, CreatesTheOrganizationRecord) {
    const auto id = findOrCreate("cat-1", Json{{"materialTypeKey", "journal"},
                                                {"materialTypeName", "Journal"},
                                                {"dataFields", {{"basic", {{"title", "T"}, {"barcode", "B"}}}}},
                                                {"copyRows", Json::array()}});
    const auto created = tenantCatalog(id);
    EXPECT_EQ(created["tenant_catalog_uuid"], id);
    EXPECT_EQ(created["tenant_id"], kTenant);
    EXPECT_EQ(created["catalog_id"], "cat-1");
    EXPECT_EQ(created["material_type_key"], "journal");
    EXPECT_TRUE(created["local_overrides_json"].is_null());
    EXPECT_TRUE(created["detached_at"].is_null());
    EXPECT_EQ(created["local_metadata_json"], R"({"materialTypeName":"Journal","dataFields":{"basic":{"title":"T"}}})");
    EXPECT_EQ(created["created_at"], created["updated_at"]);

    EXPECT_EQ(tenantCatalog(findOrCreate("cat-2", Json::object()))["material_type_key"], "book");
}

TEST_F(CatalogRecordLayersTest, ExistingRecordMergesOnlyWhatItLacks) {
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
         "local_metadata_json, detached_at, created_at, updated_at) VALUES "
         "('tc-empty', NULL, ?, 'cat-1', ' map ', ?, '2025-01-01', 't', 't'),"
         "('tc-full', 'tc-full', ?, 'cat-2', NULL, ?, NULL, 't', 't')",
         {kTenant, R"({"materialTypeName":" ","dataFields":{},"extra":1})", kTenant,
          R"({"materialTypeName":"Old","dataFields":{"basic":{"title":"Old","status":"x"}}})"});
    const Json payload = {{"materialTypeKey", "book"},
                          {"materialTypeName", "New"},
                          {"dataFields", {{"basic", {{"title", "New"}}}}}};

    EXPECT_EQ(findOrCreate("cat-1", payload), "tc-empty");
    const auto empty = tenantCatalog("tc-empty");
    EXPECT_EQ(empty["local_metadata_json"], R"({"materialTypeName":"New","dataFields":{"basic":{"title":"New"}}})");
    EXPECT_EQ(empty["tenant_catalog_uuid"], "tc-empty");
    EXPECT_EQ(empty["material_type_key"], "map");
    EXPECT_TRUE(empty["detached_at"].is_null());

    EXPECT_EQ(findOrCreate("cat-2", payload), "tc-full");
    const auto full = tenantCatalog("tc-full");
    // Re-sanitised, otherwise unchanged.
    EXPECT_EQ(full["local_metadata_json"], R"({"materialTypeName":"Old","dataFields":{"basic":{"title":"Old"}}})");
    EXPECT_EQ(full["material_type_key"], "book");
    EXPECT_EQ(count("tenant_catalogs"), 2);
}

TEST_F(CatalogRecordLayersTest, MarcImportOnlyReattachesTheRecord) {
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
         "local_metadata_json, detached_at, created_at, updated_at) VALUES "
         "('tc-1', 'tc-1', ?, 'cat-1', 'map', '{\"dataFields\":{}}', '2025-01-01', 't', 't')",
         {kTenant});
    const Json payload = {{"materialTypeKey", "book"},
                          {"materialTypeName", "Book"},
                          {"dataFields", {{"basic", {{"title", "New"}}}}},
                          {"marcSource", {{"format", "marc21"}}}};
    EXPECT_EQ(findOrCreate("cat-1", payload), "tc-1");
    const auto reattached = tenantCatalog("tc-1");
    EXPECT_TRUE(reattached["detached_at"].is_null());
    EXPECT_NE(reattached["updated_at"], "t");
    EXPECT_EQ(reattached["local_metadata_json"], R"({"dataFields":{}})");
    EXPECT_EQ(reattached["material_type_key"], "map");

    // Already attached: nothing to write.
    const auto before = snapshot({"tenant_catalogs"});
    EXPECT_EQ(findOrCreate("cat-1", payload), "tc-1");
    EXPECT_EQ(snapshot({"tenant_catalogs"}), before);
}

// Runs a callback the first time the watched connection prepares an INSERT into a table.
struct InsertWatch {
    std::string table;
    std::function<void()> onFirstInsert;
    bool fired = false;

    static int authorize(void* self, int action, const char* table, const char*, const char*, const char*) {
        auto* watch = static_cast<InsertWatch*>(self);
        if (action == SQLITE_INSERT && table && watch->table == table && !watch->fired) {
            watch->fired = true;
            watch->onFirstInsert();
        }
        return SQLITE_OK;
    }
};

TEST_F(CatalogRecordLayersTest, LosingTheCreationRaceMergesIntoTheWinner) {
    // A second writer creates the record between this writer's look-up and its insert.
    auto other = sqlite::Connection::open(_data.root() / "store" / "s.sqlite", sqlite::Connection::OpenMode::ReadWrite);
    other.key(kKeyA);
    std::string winner;
    InsertWatch watch{"tenant_catalogs", [&] {
                          winner = collection::findOrCreateTenantCatalog(other, kTenant, "cat-1",
                                                                Json{{"materialTypeKey", "book"}, {"dataFields", nullptr}});
                      }};
    std::string id;
    store().withConnection([&](sqlite::Connection& db) {
        sqlite3_set_authorizer(db.handle(), &InsertWatch::authorize, &watch);
        try {
            id = collection::findOrCreateTenantCatalog(
                db, kTenant, "cat-1",
                Json{{"materialTypeName", "Book"}, {"dataFields", {{"basic", {{"title", "Winner?"}}}}}});
        } catch (...) {
            sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
            throw;
        }
        sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    });
    ASSERT_TRUE(watch.fired);
    EXPECT_EQ(id, winner);
    EXPECT_EQ(count("tenant_catalogs"), 1);
    const auto merged = tenantCatalog(id);
    EXPECT_EQ(merged["local_metadata_json"],
              R"({"materialTypeName":"Book","dataFields":{"basic":{"title":"Winner?"}}})");
}

TEST_F(CatalogRecordLayersTest, LinksALibraryCatalogueToItsOrganizationRecord) {
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
         "local_metadata_json, detached_at, created_at, updated_at) VALUES "
         "('tc-1', 'tc-1', ?, 'cat-1', 'book', '{\"materialTypeName\":\"Book\"}', '2025-01-01', 't', 't')",
         {kTenant});
    exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
         "material_type_key, created_at, updated_at) VALUES "
         "('lc-1', 'lc-1', ?, 'lib-1', 'cat-1', 'book', 't', 't'), ('lc-2', 'lc-2', ?, 'lib-1', 'cat-2', 'dvd', 't', 't')",
         {kTenant, kTenant});

    std::vector<std::string> answers;
    inTransaction([&](sqlite::Connection& db) {
        for (const auto& id : {"lc-1", "lc-2"}) {
            answers.push_back(collection::ensureTenantCatalogForLibraryCatalog(
                db, db.queryOne("SELECT * FROM library_catalogs WHERE id = ?", {id}).value()));
        }
        answers.push_back(collection::ensureTenantCatalogForLibraryCatalog(
            db, Json{{"id", "lc-x"}, {"tenant_id", kTenant}, {"catalog_id", "c"}, {"tenant_catalog_id", "elsewhere"}}));
        answers.push_back(collection::ensureTenantCatalogForLibraryCatalog(
            db, Json{{"id", "lc-y"}, {"tenant_id", nullptr}, {"catalog_id", "c"}}));
    });

    EXPECT_EQ(answers[0], "tc-1");
    EXPECT_EQ(row("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'lc-1'").value()["tenant_catalog_id"], "tc-1");
    const auto existing = tenantCatalog("tc-1");
    EXPECT_TRUE(existing["detached_at"].is_null());
    EXPECT_EQ(existing["local_metadata_json"], R"({"materialTypeName":"Book","dataFields":{}})");

    const auto created = tenantCatalog(answers[1]);
    EXPECT_EQ(created["catalog_id"], "cat-2");
    EXPECT_EQ(created["material_type_key"], "dvd");
    EXPECT_EQ(row("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'lc-2'").value()["tenant_catalog_id"],
              answers[1]);

    EXPECT_EQ(answers[2], "elsewhere");
    EXPECT_EQ(answers[3], "");
    EXPECT_EQ(count("tenant_catalogs"), 2);
}

// ---- Related rows --------------------------------------------------------------------------

TEST_F(CatalogRecordLayersTest, ContributorsAreGatheredOnceInOrder) {
    inTransaction([&](sqlite::Connection& db) {
        collection::upsertLocalCatalogRelatedRows(
            db, "cat-1", Json{{"author", " Ann Lee , Bo Chen"}, {"contributors", Json::array({"Bo Chen", " Cy Dunn "})}},
            Json::object(), Json::object());
    });
    const auto contributors = rows("SELECT name, role, display_order, metadata_json FROM catalog_contributors "
                                   "WHERE catalog_id = 'cat-1' ORDER BY display_order");
    ASSERT_EQ(contributors.size(), 3u);
    EXPECT_EQ(contributors[0], (Json{{"name", "Ann Lee"}, {"role", "author"}, {"display_order", 0}, {"metadata_json", nullptr}}));
    EXPECT_EQ(contributors[1], (Json{{"name", "Bo Chen"}, {"role", "contributor"}, {"display_order", 1}, {"metadata_json", nullptr}}));
    EXPECT_EQ(contributors[2], (Json{{"name", "Cy Dunn"}, {"role", "contributor"}, {"display_order", 2}, {"metadata_json", nullptr}}));
}

TEST_F(CatalogRecordLayersTest, RelatedRowsAreOnlyAdded) {
    const Json basic = {{"author", "Ann Lee"}};
    const Json publication = {{"edition", " 2nd "}, {"publicationPlace", " Oslo "}, {"publicationYear", 2020}};
    const Json classification = {{"classification", "L-1"}, {"ddcNumber", "823.9"}, {"lccNumber", " "},
                                 {"udcNumber", 82}, {"cutterNumber", "C12"}, {"callNumber", "823 LEE"}};
    auto run = [&](const Json& b, const Json& p, const Json& c) {
        inTransaction([&](sqlite::Connection& db) { collection::upsertLocalCatalogRelatedRows(db, "cat-1", b, p, c); });
    };
    run(basic, publication, classification);
    const auto first = snapshot({"catalog_publications", "catalog_contributors", "catalog_classifications"});
    run(basic, publication, classification);
    EXPECT_EQ(snapshot({"catalog_publications", "catalog_contributors", "catalog_classifications"}), first);

    const auto publicationRow = row("SELECT * FROM catalog_publications").value();
    EXPECT_EQ(publicationRow["edition"], "2nd");
    EXPECT_TRUE(publicationRow["volume"].is_null());
    EXPECT_EQ(publicationRow["publication_place"], "Oslo");
    EXPECT_EQ(Json::parse(publicationRow["metadata_json"].get<std::string>()), publication);

    const auto schemes = rows("SELECT scheme, value, source, confidence_score FROM catalog_classifications ORDER BY rowid");
    ASSERT_EQ(schemes.size(), 5u);
    EXPECT_EQ(schemes[0], (Json{{"scheme", "local"}, {"value", "L-1"}, {"source", "shelvora"}, {"confidence_score", 100}}));
    EXPECT_EQ(schemes[2]["scheme"], "udc");
    EXPECT_EQ(schemes[2]["value"], "82");
    EXPECT_EQ(schemes[4]["scheme"], "call");

    // A new edition adds a second row; the first stays.
    run(Json::object(), Json{{"edition", "3rd"}}, Json::object());
    EXPECT_EQ(count("catalog_publications"), 2);
}

TEST_F(CatalogRecordLayersTest, PublicationWithOnlyAPlace) {
    const auto run = [&](const Json& publication) {
        inTransaction([&](sqlite::Connection& db) {
            collection::upsertLocalCatalogPublication(db, "cat-1", publication, "2025-01-01T00:00:00.000Z");
        });
    };
    run(Json{{"edition", " "}, {"volume", nullptr}});
    run(Json::object());
    EXPECT_EQ(count("catalog_publications"), 0);

    run(Json{{"publicationPlace", "Oslo"}, {"edition", ""}});
    run(Json{{"publicationPlace", "Bergen"}});
    const auto publications = rows("SELECT * FROM catalog_publications");
    ASSERT_EQ(publications.size(), 1u);
    for (const char* column : {"edition", "volume", "issue", "publication_date"}) {
        EXPECT_TRUE(publications[0][column].is_null()) << column;
    }
    EXPECT_EQ(publications[0]["publication_place"], "Oslo");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
