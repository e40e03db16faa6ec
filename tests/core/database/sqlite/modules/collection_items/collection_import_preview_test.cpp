#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/create_seed.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// The dry run answers what an import of each row would find, with automatic accession numbering
// so that rows without identifiers pass validation.
class CollectionImportPreviewTest : public testing::ItemCreationStoreTest {
protected:
    CollectionImportPreviewTest() {
        addLibrary("L3", kTenant, "Annex", "2026-01-05T00:00:00Z");
        setAccessionModeAuto();
    }

    // A book row with copies carrying only a shelf location (and the given accession, if any).
    static Json row(const std::string& title, const std::vector<std::string>& libraries, const std::string& isbn,
                    const std::string& accession = "") {
        Json copy = {{"shelfLocation", "Stack A"}, {"status", "Available"}};
        if (!accession.empty()) copy["accessionNumber"] = accession;
        Json result = payload(title, libraries, Json::array({copy}));
        result.erase("tenant_id");
        if (!isbn.empty()) result["dataFields"]["basic"]["isbn13"] = isbn;
        return result;
    }
    // Creates the record in the libraries through the catalogue store.
    std::string seedRecord(const std::string& title, const std::vector<std::string>& libraries,
                           const std::string& isbn) {
        Json item = row(title, libraries, isbn, "SEED-" + title);
        item["tenant_id"] = kTenant;
        return collectionItems().creation().createCollectionItemRow(item)["catalogId"].get<std::string>();
    }
    Json preview(const Json& rows) { return collectionItems().importJobs().previewCollectionItemImportRows(kTenant, rows); }
};

TEST_F(CollectionImportPreviewTest, ARecordFoundInEveryChosenLibraryIsADuplicateUnlessTheRowBringsItsOwnCopies) {
    const std::string catalogId = seedRecord("Dune", {"L1", "L2"}, "9780441013593");
    const Json answer = preview(Json::array({row("Dune", {"L1", "L2", " L1 "}, "9780441013593"),
                                             row("Dune", {"L1", "L2"}, "9780441013593", "NEW-1")}));
    const Json& duplicate = answer["results"][0];
    EXPECT_EQ(duplicate["status"], "duplicate");
    EXPECT_EQ(duplicate["duplicate"], true);
    EXPECT_EQ(duplicate["existingCount"], 2);
    EXPECT_EQ(duplicate["createCount"], 0);
    EXPECT_EQ(duplicate["catalogId"], catalogId);
    EXPECT_EQ(duplicate["libraryCatalogIds"].size(), 2u);
    EXPECT_EQ(duplicate["message"], "Catalogue already exists.");
    const Json& partial = answer["results"][1];
    EXPECT_EQ(partial["status"], "partial_duplicate");
    EXPECT_EQ(partial["existingCount"], 2);
    EXPECT_EQ(partial["createCount"], 0);
    EXPECT_EQ(partial["message"], "Catalogue exists in some selected libraries.");
    EXPECT_EQ(answer["summary"], Json::parse(R"({"requested":2,"imported":1,"duplicates":1,"failed":0,"dryRun":true})"));
}

TEST_F(CollectionImportPreviewTest, ARecordHeldByOneOfThreeLibrariesIsAPartialDuplicate) {
    seedRecord("Emma", {"L1"}, "9780141439587");
    const Json result = preview(Json::array({row("Emma", {"L1", "L2", "L3"}, "9780141439587")}))["results"][0];
    EXPECT_EQ(result["status"], "partial_duplicate");
    EXPECT_EQ(result["existingCount"], 1);
    EXPECT_EQ(result["createCount"], 2);
    EXPECT_EQ(result["message"], "Catalogue exists in some selected libraries.");
}

TEST_F(CollectionImportPreviewTest, WithoutAnIsbnOnlyTheFiftyNewestRecordsOfTheTitleAreMatched) {
    const std::string catalogId = seedRecord("Field Notes", {"L1"}, "");
    for (int i = 0; i < 50; ++i) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, metadata_json, created_at, updated_at) "
             "VALUES (?, ?, 'Field Notes', ?, '2030-01-01T00:00:00Z', ?)",
             {"other-" + std::to_string(i), "other-" + std::to_string(i),
              Json{{"basic", {{"title", "Field Notes"}, {"author", "Someone " + std::to_string(i)}}}}.dump(),
              "2030-01-01T00:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "Z"});
    }
    const Json rows = Json::array({row("Field Notes", {"L1"}, "")});
    EXPECT_EQ(preview(rows)["results"][0]["status"], "validated");
    EXPECT_EQ(preview(rows)["results"][0]["catalogId"], nullptr);
    exec("UPDATE catalogs SET updated_at = '2031-01-01T00:00:00Z' WHERE id = ?", {catalogId});
    EXPECT_EQ(preview(rows)["results"][0]["catalogId"], catalogId);
    EXPECT_EQ(preview(rows)["results"][0]["status"], "duplicate");
}

TEST_F(CollectionImportPreviewTest, EveryRowFailsOnItsOwnWithTheReasonAnImportWouldGive) {
    Json noType = row("A", {"L1"}, "");
    noType["materialTypeKey"] = " ";
    Json invalid = row("", {"L1"}, "");
    // Accessions that differ only in letter case and white space are one identifier.
    Json repeated = row("D", {"L1"}, "", "DUP-1");
    repeated["copyRows"].push_back(Json{{"accessionNumber", " dup-1 "}, {"shelfLocation", "Stack A"}});
    const Json answer = preview(Json::array({noType, row("B", {}, ""), row("C", {"L9"}, ""),
                                             repeated, invalid, row("E", {"L2"}, "")}));
    const Json& results = answer["results"];
    EXPECT_EQ(results[0]["message"], "Collection import validation: materialTypeKey");
    EXPECT_EQ(results[1]["message"], "Bad state: At least one library is required.");
    EXPECT_EQ(results[2]["message"], "Bad state: Selected library is not available in local data.");
    EXPECT_EQ(results[3]["message"],
              "Bad state: Copy row 2: Accession number \"dup-1\" is already used in this library.");
    EXPECT_EQ(results[4]["issues"][0]["code"], "required_import_field");
    EXPECT_EQ(results[5]["status"], "validated");
    EXPECT_EQ(results[5]["row"], 6);
    EXPECT_EQ(answer["summary"]["failed"], 5);

    const Json noTenant = collectionItems().importJobs().previewCollectionItemImportRows(" ", Json::array({noType, noType}));
    EXPECT_EQ(noTenant["results"][1], Json::parse(R"({"row":2,"status":"failed","duplicate":false,"message":"Tenant is required."})"));
    EXPECT_EQ(noTenant["summary"]["failed"], 2);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
