#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalog_backfills.h"
#include "core/database/sqlite/modules/collection_items/contribution_suggestions.h"
#include "core/database/sqlite/modules/collection_items/repairs_seed.h"
#include "core/utils/text.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::collection;

const std::vector<std::string> kCatalogueTables = {
    "catalogs",         "catalog_publications", "catalog_contributors", "catalog_classifications",
    "tenant_catalogs",  "library_catalogs",     "copies",               "copy_identifiers",
    "copy_events",      "library_catalog_copy_summary", "copy_search_index"};

class CatalogBackfillsTest : public RepairsStoreTest {
protected:
    CatalogBackfillsTest() { clearBackfillMarker(); }

    void runPass() { store().withConnection([](sqlite::Connection& db) { runCollectionAdrBackfillsIfNeeded(db); }); }
    void runSteps() {
        store().withConnection([](sqlite::Connection& db) {
            backfillCatalogContributionSuggestions(db);
            backfillTenantCatalogLinks(db);
            backfillTenantCatalogMetadataBoundaries(db);
            backfillCatalogMetadataBoundaries(db);
            backfillCatalogIsbnColumns(db);
            backfillCatalogRelationRows(db);
            backfillCopyIdentifierColumnsFromMetadata(db);
            backfillCopyMetadataBoundaries(db);
            backfillCopyArchitectureRows(db);
        });
    }
    void moveDefaults() {
        store().withConnection([](sqlite::Connection& db) { moveLibraryCatalogAcquisitionDefaults(db); });
    }
    Json marker() { return value("SELECT value FROM app_settings WHERE key = ?", {kCollectionAdrBackfillMarker}); }
    Json json(const std::string& sql) { return Json::parse(value(sql).get<std::string>()); }

    // Rows as an earlier version of the store wrote them.
    void seedOldLayout() {
        addRecord("cat1", "Old",
                  {{"metadata_json",
                    Json{{"materialTypeKey", "book"},
                         {"dataFields",
                          {{"basic", {{"title", "Old"}, {"author", "A. Writer"}, {"isbn", "978-0-306-40615-7"},
                                      {"barcode", "copy-level"}}},
                           {"publication", {{"edition", "2nd"}}},
                           {"classification", {{"ddcNumber", "510"}, {"category", "x"}}},
                           {"custom", {{"note", "n"}}}}}}
                        .dump()}});
        addAdoption("tc-other", "org-2", "cat1",
                    {{"local_metadata_json", Json{{"materialTypeName", "Book"},
                                                  {"dataFields", {{"basic", {{"title", "Old"}, {"shelfLocation", "A"}}}}},
                                                  {"copyCount", 2}}
                                                 .dump()},
                     {"local_overrides_json", Json{{"note", "n"}}.dump()}});
        addHolding("h1", kTenant, "L1", "cat1");
        addCopy("c1", kTenant, "L1", "h1",
                {{"copy_metadata_json",
                  Json{{"barcode", " B-1 "}, {"accessionNumber", "ACC1"}, {"copyId", "c1"}, {"numberOfPages", "12"}}
                      .dump()}});
        addCopy("c2", kTenant, "L1", "h1",
                {{"accession_number", "ACC2"}, {"barcode", "B-2"}, {"qr_code", "Q2"}, {"rfid_uid", "R2"},
                 {"copy_metadata_json", Json{{"barcode", "other"}}.dump()}});
        addSuggestionRow();
    }
    void addSuggestionRow() {
        insert("catalog_contribution_suggestions",
               Json{{"id", "s1"}, {"tenant_id", kTenant}, {"suggestion_key", "isbn13:9780306406157"},
                    {"payload_json", Json{{"tenant_id", kTenant}, {"dataFields", {{"basic", {{"title", "Old"}}}}}}.dump()},
                    {"created_at", kTime}, {"updated_at", kTime}});
    }
};

TEST_F(CatalogBackfillsTest, OldLayoutReachesTheCurrentLayoutAndASecondRunChangesNothing) {
    seedOldLayout();

    runPass();

    EXPECT_FALSE(shelvora::trim(marker().get<std::string>()).empty());
    // Holding linked to a new organization record of its own organization.
    const std::string adoption = value("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'h1'").get<std::string>();
    EXPECT_EQ(value("SELECT tenant_id FROM tenant_catalogs WHERE id = ?", {adoption}), kTenant);
    // Shared record: bare groups, no copy-level or category keys, ISBN-13 from the generic field.
    EXPECT_EQ(json("SELECT metadata_json FROM catalogs WHERE id = 'cat1'"),
              (Json{{"basic", {{"title", "Old"}, {"author", "A. Writer"}, {"isbn", "978-0-306-40615-7"}}},
                    {"publication", {{"edition", "2nd"}}},
                    {"classification", {{"ddcNumber", "510"}}}}));
    EXPECT_EQ(value("SELECT isbn_13 FROM catalogs WHERE id = 'cat1'"), "9780306406157");
    EXPECT_TRUE(value("SELECT isbn_10 FROM catalogs WHERE id = 'cat1'").is_null());
    EXPECT_EQ(value("SELECT name FROM catalog_contributors WHERE catalog_id = 'cat1'"), "A. Writer");
    EXPECT_EQ(value("SELECT edition FROM catalog_publications WHERE catalog_id = 'cat1'"), "2nd");
    EXPECT_EQ(value("SELECT value FROM catalog_classifications WHERE catalog_id = 'cat1' AND scheme = 'ddc'"), "510");
    // Organization record: only the name and sanitised data fields; overrides gain "dataFields".
    EXPECT_EQ(json("SELECT local_metadata_json FROM tenant_catalogs WHERE id = 'tc-other'"),
              (Json{{"materialTypeName", "Book"}, {"dataFields", {{"basic", {{"title", "Old"}}}}}}));
    EXPECT_EQ(json("SELECT local_overrides_json FROM tenant_catalogs WHERE id = 'tc-other'"),
              (Json{{"note", "n"}, {"dataFields", Json::object()}}));
    // Copy columns filled from metadata, metadata cleaned, history and creation event recorded.
    const auto c1 = *row("SELECT * FROM copies WHERE id = 'c1'");
    EXPECT_EQ(c1["barcode"], "B-1");
    EXPECT_EQ(c1["accession_number"], "ACC1");
    const Json metadata = Json::parse(c1["copy_metadata_json"].get<std::string>());
    EXPECT_FALSE(metadata.contains("copyId"));
    EXPECT_EQ(metadata["numberOfPages"], 12);
    EXPECT_EQ(value("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = 'c1' AND is_current = 1"), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = 'c2' AND is_current = 1"), 3);
    EXPECT_EQ(json("SELECT metadata_json FROM copy_events WHERE copy_id = 'c1' AND event_type = 'created'"),
              (Json{{"source", "local_backfill"}}));
    // A copy with all four columns is not touched by the column step.
    EXPECT_EQ(value("SELECT barcode FROM copies WHERE id = 'c2'"), "B-2");
    EXPECT_EQ(value("SELECT total_copies FROM library_catalog_copy_summary WHERE library_catalog_id = 'h1'"), 2);
    EXPECT_EQ(count("copy_search_index"), 1);
    EXPECT_FALSE(value("SELECT payload_json FROM catalog_contribution_suggestions").get<std::string>().find(
                     "tenant_id") != std::string::npos);

    // Every step over its own output: no stored value changes.
    const std::string after = snapshot(kCatalogueTables);
    runSteps();
    EXPECT_EQ(snapshot(kCatalogueTables), after);
    // And the marked pass does not run again.
    runPass();
    EXPECT_EQ(snapshot(kCatalogueTables), after);
}

TEST_F(CatalogBackfillsTest, MarkerIsWrittenEvenWhenNoProbeFindsWorkAndAnEmptyMarkerCountsAsUnset) {
    // Wrapped metadata that no probe looks for stays as it is.
    const std::string wrapped = Json{{"dataFields", {{"basic", {{"title", "T"}}}}}}.dump();
    addRecord("cat1", "T", {{"metadata_json", wrapped}});
    exec("INSERT INTO app_settings (key, value) VALUES (?, '  ')", {kCollectionAdrBackfillMarker});

    runPass();

    EXPECT_FALSE(shelvora::trim(marker().get<std::string>()).empty());
    EXPECT_EQ(value("SELECT metadata_json FROM catalogs"), wrapped);
}

TEST_F(CatalogBackfillsTest, HoldingThatNamesAMissingAdoptionMakesThePassRunButStaysUnlinked) {
    addRecord("cat1", "T", {{"metadata_json", Json{{"dataFields", {{"basic", {{"title", "T"}}}}}}.dump()}});
    addHolding("h1", kTenant, "L1", "cat1", {{"tenant_catalog_id", "tc-gone"}});
    runPass();
    EXPECT_EQ(value("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'h1'"), "tc-gone");
    EXPECT_EQ(json("SELECT metadata_json FROM catalogs"),
              (Json{{"basic", {{"title", "T"}}}, {"publication", Json::object()}, {"classification", Json::object()}}));
}

TEST_F(CatalogBackfillsTest, RowsThatCannotBeNormalisedAreLeftAloneSoThePassFinishes) {
    addRecord("cat-owner", "Owner", {{"isbn_13", "9780306406157"}});
    addRecord("cat-dup", "Dup", {{"metadata_json", Json{{"basic", {{"title", "Dup"}, {"isbn13", "9780306406157"}}}}.dump()}});
    addRecord("cat-bad", "Bad", {{"metadata_json", Json{{"basic", "not a map"}}.dump()}});
    addHolding("h1", kTenant, "L1", "cat-owner");
    addCopy("c-bad", kTenant, "L1", "h1", {{"copy_metadata_json", Json{{"numberOfPages", "many"}}.dump()}});
    // Two old copies of one library with the same barcode and no history yet.
    addCopy("c-first", kTenant, "L1", "h1", {{"barcode", "SAME"}});
    addCopy("c-second", kTenant, "L1", "h1", {{"barcode", "same "}});
    startSupportLog();

    runPass();

    EXPECT_FALSE(marker().is_null());
    EXPECT_TRUE(value("SELECT isbn_13 FROM catalogs WHERE id = 'cat-dup'").is_null());
    EXPECT_EQ(json("SELECT copy_metadata_json FROM copies WHERE id = 'c-bad'"), (Json{{"numberOfPages", "many"}}));
    EXPECT_EQ(json("SELECT metadata_json FROM catalogs WHERE id = 'cat-bad'"), (Json{{"basic", "not a map"}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM copy_identifiers WHERE is_current = 1 AND normalized_value = 'SAME'"), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM copy_events WHERE event_type = 'created'"), 3);
    EXPECT_NE(supportLog().find("rows unchanged that could not be normalised"), std::string::npos);
}

TEST_F(CatalogBackfillsTest, AcquisitionSettingsMoveOutOfLocalMetadataUnlessTheDefaultsHaveThem) {
    addRecord("cat1", "T");
    addHolding("h-both", kTenant, "L1", "cat1",
               {{"local_metadata_json", Json{{"copyFields", {{"a", 1}}}}.dump()},
                {"acquisition_defaults_json", Json{{"copyFields", {{"b", 2}}}}.dump()}});
    addHolding("h-move", kTenant, "L2", "cat1",
               {{"local_metadata_json", Json{{"barcodeSettings", {{"prefix", "B"}}},
                                             {"accessionSettings", "legacy text"},
                                             {"dataFields", {{"basic", {{"title", "T"}, {"shelf", "S"}}}}}}
                                            .dump()},
                {"deleted_at", kTime}});
    addHolding("h-plain", kTenant, "L3", "cat1", {{"local_metadata_json", Json{{"note", "x"}}.dump()}});

    moveDefaults();

    EXPECT_EQ(json("SELECT local_metadata_json FROM library_catalogs WHERE id = 'h-both'"),
              (Json{{"copyFields", {{"a", 1}}}}));
    EXPECT_EQ(json("SELECT acquisition_defaults_json FROM library_catalogs WHERE id = 'h-both'"),
              (Json{{"copyFields", {{"b", 2}}}}));
    EXPECT_EQ(value("SELECT updated_at FROM library_catalogs WHERE id = 'h-both'"), kTime);
    EXPECT_EQ(json("SELECT local_metadata_json FROM library_catalogs WHERE id = 'h-move'"),
              (Json{{"dataFields", {{"basic", {{"title", "T"}}}}}}));
    EXPECT_EQ(json("SELECT acquisition_defaults_json FROM library_catalogs WHERE id = 'h-move'"),
              (Json{{"accessionSettings", Json::object()}, {"barcodeSettings", {{"prefix", "B"}}}}));
    EXPECT_EQ(value("SELECT updated_at FROM library_catalogs WHERE id = 'h-plain'"), kTime);

    const std::string after = snapshot({"library_catalogs"});
    moveDefaults();
    EXPECT_EQ(snapshot({"library_catalogs"}), after);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
