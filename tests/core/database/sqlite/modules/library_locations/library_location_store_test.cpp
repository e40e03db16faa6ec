#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/library_locations/location_store_seed.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LocationStoreTest;
using Json = nlohmann::ordered_json;

class LibraryLocationStoreTest : public LocationStoreTest {
protected:
    std::vector<std::string> pageCodes(const std::string& search, long long page = 1, long long perPage = 100) {
        std::vector<std::string> codes;
        const Json answer = locations().getLibraryLocationPage(kTenant, kLibrary, page, perPage, search);
        for (const auto& location : answer["locations"]) codes.push_back(location["code"]);
        return codes;
    }
};

}  // namespace

TEST_F(LibraryLocationStoreTest, SearchMatchesCodeOrNameLiterally) {
    createLocation("A_1", kLibrary, {{"name", "East wall"}});
    createLocation("AB1");
    createLocation("50%", kLibrary, {{"name", "Half"}});
    createLocation("500");
    createLocation("C\\D");
    struct Case {
        std::string search;
        std::vector<std::string> codes;
    };
    const std::vector<Case> cases = {
        {"", {"50%", "500", "A_1", "AB1", "C\\D"}},
        {"   ", {"50%", "500", "A_1", "AB1", "C\\D"}},
        {"_", {"A_1"}},
        {"%", {"50%"}},
        {"\\", {"C\\D"}},
        {"east", {"A_1"}},
        {" half ", {"50%"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(pageCodes(c.search), c.codes) << "search '" << c.search << "'";
}

TEST_F(LibraryLocationStoreTest, PagesAndPageSizesAreClamped) {
    const Json empty = locations().getLibraryLocationPage(kTenant, kLibrary, 0, 0, "");
    EXPECT_EQ(empty, (Json{{"locations", Json::array()}, {"total", 0}, {"page", 1}, {"per_page", 1}, {"last_page", 1}}));
    for (int i = 0; i < 5; ++i) createLocation("S-" + std::to_string(i));
    struct Case {
        long long page, perPage, expectedPage, expectedPerPage, lastPage;
        std::vector<std::string> codes;
    };
    const std::vector<Case> cases = {
        {0, 2, 1, 2, 3, {"S-0", "S-1"}},
        {3, 2, 3, 2, 3, {"S-4"}},
        {99, 2, 3, 2, 3, {"S-4"}},
        {1, 0, 1, 1, 5, {"S-0"}},
        {1, 500, 1, 100, 1, {"S-0", "S-1", "S-2", "S-3", "S-4"}},
    };
    for (const auto& c : cases) {
        const Json page = locations().getLibraryLocationPage(kTenant, kLibrary, c.page, c.perPage, "");
        EXPECT_EQ(page["page"], c.expectedPage) << c.page << "/" << c.perPage;
        EXPECT_EQ(page["per_page"], c.expectedPerPage);
        EXPECT_EQ(page["last_page"], c.lastPage);
        EXPECT_EQ(page["total"], 5);
        EXPECT_EQ(pageCodes("", c.page, c.perPage), c.codes);
    }
}

TEST_F(LibraryLocationStoreTest, CodesAreTrimmedAndUniquePerLibraryWithoutCase) {
    const Json created = createLocation("  Rack-1  ", kLibrary, {{"name", "  "}, {"description", " Near desk "}});
    EXPECT_EQ(created["code"], "Rack-1");
    EXPECT_TRUE(created["name"].is_null());
    EXPECT_EQ(created["description"], "Near desk");
    EXPECT_EQ(created["referenceCount"], 0);
    EXPECT_EQ(created["canDelete"], true);
    EXPECT_EQ(errorOf([&] { createLocation("rack-1 "); }), "This shelf location code already exists.");
    EXPECT_EQ(errorOf([&] { createLocation("   "); }), "Shelf location code is required.");
    EXPECT_EQ(createLocation("RACK-1", "L2")["libraryId"], "L2");
    EXPECT_EQ(audits("library_location"), 2);
}

TEST_F(LibraryLocationStoreTest, ACaseOnlyRenameRelabelsEveryCopyAndRebuildsTheCatalogueRows) {
    const Json location = createLocation("a-1");
    shelvedCopy("c1", " A-1 ", {.metadata = Json{{"shelfLocation", " A-1 "}, {"note", "keep"}}});
    shelvedCopy("c2", "a-1", {.deletedAt = "2026-02-01T00:00:00Z"});
    const std::string arrayHolding = "h-c3";
    addRecord("r-c3", "Array metadata");
    addHolding(arrayHolding, "r-c3");
    addCopy(arrayHolding, {.id = "c3", .metadata = Json::array({1, 2}), .accession = "ACC-c3", .shelf = "A-1"});
    exec("UPDATE copies SET copy_metadata_json = 'not json' WHERE id = 'c2'");
    shelvedCopy("c4", "B-2");
    for (const auto* holding : {"h-c1", "h-c2", "h-c3"}) refresh(holding);

    const Json updated = locations().updateLibraryLocationRow(location["id"], {{"code", "A-1"}, {"name", "East"}});
    EXPECT_EQ(updated["code"], "A-1");
    EXPECT_EQ(updated["referenceCount"], 2);
    EXPECT_EQ(updated["canDelete"], false);
    EXPECT_EQ(copyText("c1", "shelf_location"), "A-1");
    EXPECT_EQ(copyText("c2", "shelf_location"), "A-1");
    EXPECT_EQ(copyText("c3", "shelf_location"), "A-1");
    EXPECT_EQ(copyText("c4", "shelf_location"), "B-2");
    EXPECT_EQ(Json::parse(copyText("c1", "copy_metadata_json")),
              (Json{{"shelfLocation", "A-1"}, {"note", "keep"}}));
    EXPECT_EQ(copyText("c2", "copy_metadata_json"), "not json");
    EXPECT_EQ(copyText("c3", "copy_metadata_json"), "[1,2]");
    EXPECT_EQ(indexRow("h-c1")->at("shelf_text"), "A-1");
    // The triggers found the new code present and registered nothing.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM library_locations WHERE library_id = ? AND LOWER(code) = 'a-1'",
                         {kLibrary}),
              1);
}

// More catalogues than one relabelling page holds, each with a copy on the shelf and one on
// another; the rename changes only the letter case, so the copies still match the old code after
// they are relabelled.
TEST_F(LibraryLocationStoreTest, ARelabelOverManyCataloguesReachesEveryCopyAndSearchText) {
    const Json location = createLocation("deep-1");
    constexpr int kHoldings = 230;
    const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(1000 + kHoldings - 1) + ") ";
    exec(numbers + "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) SELECT 'r' || i, "
                   "'r' || i, 'Title ' || i, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n");
    exec(numbers + "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                   "material_type_key, created_at, updated_at) SELECT 'h' || i, 'h' || i, ?, ?, 'r' || i, 'book', "
                   "'2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n",
         {kTenant, kLibrary});
    // Per holding, a copy on the shelf (spelt two ways) and a lost one on another shelf.
    exec(numbers + "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
                   "shelf_location, status, copy_metadata_json, created_at, updated_at) SELECT 'k' || i || s.suffix, "
                   "'k' || i || s.suffix, ?, ?, 'h' || i, 'ACC-' || i || s.suffix, CASE WHEN s.suffix = '-o' THEN "
                   "'X-9' WHEN i % 2 = 0 THEN 'deep-1' ELSE ' DEEP-1 ' END, CASE WHEN s.suffix = '-o' THEN 'Lost' "
                   "ELSE 'available' END, '{}', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n, "
                   "(SELECT '' AS suffix UNION ALL SELECT '-o') s ORDER BY i, s.suffix",
         {kTenant, kLibrary});
    std::vector<std::string> holdings;
    for (int i = 0; i < kHoldings; ++i) holdings.push_back("h" + std::to_string(1000 + i));
    for (int i = 0; i < kHoldings; i += 40) addLoan(holdings[i], "k" + std::to_string(1000 + i));
    inTransaction([&](sqlite::Connection& db) {
        for (const auto& holding : holdings) collection::refreshLibraryCatalogDerivedData(db, holding);
    });
    std::vector<Json> summaries;
    for (const auto& holding : holdings) {
        Json summary = *summaryRow(holding);
        for (const char* changing : {"refreshed_at", "updated_at"}) summary.erase(changing);
        summaries.push_back(summary);
    }

    locations().updateLibraryLocationRow(location["id"], {{"code", "DEEP-1"}});
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE shelf_location = 'DEEP-1'"), kHoldings);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE shelf_location = 'X-9'"), kHoldings);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE json_extract(copy_metadata_json, '$.shelfLocation') = "
                         "'DEEP-1'"),
              kHoldings);
    for (std::size_t i = 0; i < holdings.size(); ++i) {
        const std::string& holding = holdings[i];
        EXPECT_EQ(indexRow(holding)->at("shelf_text"), "DEEP-1 X-9") << holding;
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_search_text WHERE library_catalog_id = ? AND "
                             "instr(body, 'DEEP-1') > 0 AND instr(body, 'deep-1') = 0",
                             {holding}),
                  1)
            << holding;
        // The counts do not depend on the shelf.
        Json summary = *summaryRow(holding);
        for (const char* changing : {"refreshed_at", "updated_at"}) summary.erase(changing);
        EXPECT_EQ(summary, summaries[i]) << holding;
    }
}

TEST_F(LibraryLocationStoreTest, AnUpdateKeepsWhatItIsNotGivenOnlyForTheCodeAndThePicture) {
    const Json location =
        createLocation("Q-1", kLibrary, {{"name", "Quiet"}, {"description", "Corner"}, {"image_path", "/p/q.png"}});
    const std::string id = location["id"];
    const Json kept = locations().updateLibraryLocationRow(id, {{"description", "Corner"}});
    EXPECT_EQ(kept["code"], "Q-1");
    EXPECT_TRUE(kept["name"].is_null());
    EXPECT_EQ(kept["imageUrl"], "/p/q.png");
    EXPECT_TRUE(locations().updateLibraryLocationRow(id, {{"image_path", "  "}})["imageUrl"].is_null());
    EXPECT_EQ(errorOf([&] { locations().updateLibraryLocationRow("missing", {{"code", "X"}}); }), "Location not found.");
    createLocation("Q-2");
    EXPECT_EQ(errorOf([&] { locations().updateLibraryLocationRow(id, {{"code", " q-2"}}); }),
              "This shelf location code already exists.");
}

TEST_F(LibraryLocationStoreTest, ALocationInUseIsKeptUntilOnlyDeletedCopiesCarryIt) {
    const Json used = createLocation("U-1");
    for (const auto* id : {"u1", "u2", "u3"}) shelvedCopy(id, "u-1 ");
    shelvedCopy("u4", "U-1", {.deletedAt = "2026-02-01T00:00:00Z"});
    EXPECT_EQ(locations().getLibraryLocationRows(kTenant, kLibrary, "")[0]["referenceCount"], 3);
    EXPECT_EQ(errorOf([&] { locations().deleteLibraryLocationRow(used["id"]); }),
              "This location is used by 3 item(s). Reassign those items before deleting it.");
    exec("UPDATE copies SET deleted_at = '2026-03-01T00:00:00Z' WHERE id IN ('u1', 'u2', 'u3')");
    locations().deleteLibraryLocationRow(used["id"]);
    EXPECT_EQ(count("library_locations"), 0);
    EXPECT_EQ(errorOf([&] { locations().deleteLibraryLocationRow(used["id"]); }), "Location not found.");
}

// A copy written with a shelf location finds the library's record of it by the normalized code,
// however many locations the library has: the copy's insert with every trigger takes as many
// program steps beside two thousand locations as beside two (give or take a deeper index), for a
// location already recorded in another spelling and for a new one (which becomes a record once).
TEST_F(LibraryLocationStoreTest, ACopysShelfLocationIsFoundByItsCodeWhateverTheLibrarysLocations) {
    addRecord("r-steps", "Counted");
    addHolding("h-steps", "r-steps");
    const auto insertSteps = [this](const std::string& id, const std::string& shelf) {
        return store().withConnection([&](sqlite::Connection& db) {
            sqlite3_stmt* statement = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db.handle(),
                                         "INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, "
                                         "shelf_location, status, created_at) VALUES (?, ?, ?, 'h-steps', ?, "
                                         "'Available', '2026-01-01T00:00:00Z')",
                                         -1, &statement, nullptr),
                      SQLITE_OK);
            int at = 1;
            for (const std::string& value : {id, std::string(kTenant), std::string(kLibrary), shelf}) {
                sqlite3_bind_text(statement, at++, value.c_str(), -1, SQLITE_TRANSIENT);
            }
            EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
            const int steps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0);
            sqlite3_finalize(statement);
            return steps;
        });
    };
    const auto addLocations = [this](int from, int to) {
        exec("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO "
             "library_locations (id, tenant_id, library_id, code, created_at, updated_at) SELECT 'loc-' || i, ?, ?, "
             "'Bay ' || i, 'x', 'x' FROM n",
             {from, to, std::string(kTenant), std::string(kLibrary)});
    };
    addLocations(1, 2);
    const int knownFew = insertSteps("c1", " bay 2 ");
    const int newFew = insertSteps("c2", "Annex A");
    addLocations(3, 2000);
    const int knownMany = insertSteps("c3", "BAY 1999");
    const int newMany = insertSteps("c4", "Annex B");
    // A deeper index costs a few steps more; a walk over the library's locations, thousands.
    EXPECT_LE(knownMany, knownFew + 100) << knownFew;
    EXPECT_LE(newMany, newFew + 100) << newFew;
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM library_locations WHERE code IN ('Annex A', 'Annex B')"), 2);
    EXPECT_EQ(count("library_locations"), 2002);
}

TEST_F(LibraryLocationStoreTest, EveryWriteNeedsTheUpdateKeyAndReadsTheViewKey) {
    const Json location = createLocation("R-1");
    const std::string refused = "The current staff role cannot perform this action.";
    const std::vector<std::pair<std::string, std::function<void()>>> writes = {
        {"create", [&] { createLocation("R-2"); }},
        {"update", [&] { locations().updateLibraryLocationRow(location["id"], {{"code", "R-3"}}); }},
        {"delete", [&] { locations().deleteLibraryLocationRow(location["id"]); }},
        {"start", [&] { locations().createInventorySessionRow({{"tenant_id", kTenant}, {"library_id", kLibrary},
                                                               {"name", "Check"}, {"all_locations", true}}); }},
        {"scan", [&] { locations().scanInventorySessionItem(kTenant, kLibrary, "s", "X", "scan", ""); }},
        {"resolve", [&] { locations().resolveInventorySessionItem(kTenant, kLibrary, "s", "i", "ignore", ""); }},
        {"complete", [&] { locations().completeInventorySessionRow(kTenant, kLibrary, "s"); }},
    };
    signInStaff({"collections.view"}, {kLibrary});
    for (const auto& [name, write] : writes) EXPECT_EQ(errorOf(write), refused) << name;
    EXPECT_EQ(locations().getLibraryLocationPage(kTenant, kLibrary, 1, 10, "")["total"], 1);

    signInStaff({"collections.update"}, {kLibrary});
    EXPECT_EQ(errorOf([&] { locations().getLibraryLocationPage(kTenant, kLibrary, 1, 10, ""); }), refused);
    signInStaff({"collections.view", "collections.update"}, {"L2"});
    EXPECT_EQ(errorOf([&] { locations().getLibraryLocationPage(kTenant, kLibrary, 1, 10, ""); }),
              "The current staff account cannot access this library.");
    EXPECT_EQ(errorOf([&] { locations().deleteLibraryLocationRow(location["id"]); }),
              "The current staff account cannot access this library.");
    EXPECT_EQ(count("library_locations"), 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
