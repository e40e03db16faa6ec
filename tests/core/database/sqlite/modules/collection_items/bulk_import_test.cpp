#include "core/database/sqlite/modules/collection_items/bulk_import_run.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_holding_reads.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"
#include "core/database/sqlite/modules/collection_items/catalog_title_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/collection_count_tally_check.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally_check.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"
#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/material_types/material_type_tables.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

class BulkImportTest : public testing::ItemCreationStoreTest {
protected:
    struct Outcome {
        std::map<std::string, Json> results;
        std::vector<Json> deferred;
        Json timing = Json::object();
    };

    static std::string isbn13(int i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "978%010d", i);
        return digits;
    }
    static Json copy(const std::string& accession = "", const std::string& library = "") {
        Json row = Json::object();
        if (!library.empty()) row["libraryId"] = library;
        if (!accession.empty()) row["accessionNumber"] = accession;
        row["status"] = "Available";
        row["shelfLocation"] = "Stack A";
        return row;
    }
    static Json book(const std::string& title, const std::string& isbn, Json copies,
                     const std::vector<std::string>& libraries = {"L1"}) {
        Json row = payload(title, libraries, std::move(copies));
        row.erase("tenant_id");
        if (!isbn.empty()) row["dataFields"]["basic"]["isbn13"] = isbn;
        return row;
    }
    // Distinct rows that always qualify, numbered from 1000.
    static Json withFillers(Json rows, std::size_t total = 25) {
        for (int i = 1000; rows.size() < total; ++i) {
            rows.push_back(book("Filler " + std::to_string(i), isbn13(i), Json::array({copy("F-" + std::to_string(i))})));
        }
        return rows;
    }

    Outcome runFast(const Json& payloads) {
        std::vector<sqlite::Row> claimed;
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            claimed.push_back(Json{{"id", "item-" + std::to_string(i + 1)},
                                   {"row_number", static_cast<long long>(i + 1)},
                                   {"payload_json", payloads[i].dump()},
                                   {"attempts", 0}});
        }
        Outcome outcome;
        store().executeTransaction([&](sqlite::Connection& db) {
            const collection::SessionActorScope actor(db, store().currentActorId());
            const Json definitions = collection::collectionImportFieldDefinitions(db, kTenant);
            const std::string mode = collection::tenantAccessionMode(db, kTenant);
            outcome.results =
                collection::fastImportCollectionRows(store(), collectionItems().creation().hooks(), db, kTenant, claimed,
                                                     mode, outcome.deferred, store().currentActorId(), definitions,
                                                     outcome.timing);
        });
        return outcome;
    }
    static const Json& resultOf(const Outcome& outcome, int row) {
        static const Json none;
        const auto it = outcome.results.find("item-" + std::to_string(row));
        return it == outcome.results.end() ? none : it->second;
    }

    // The record made for a payload through the row-by-row creation.
    Json seed(Json row) {
        row["tenant_id"] = kTenant;
        row["_appendImportedCopies"] = true;
        return creation().createCollectionItemRow(row);
    }
    std::string text(const std::string& sql, const sqlite::Params& params = {}) {
        const auto found = row(sql, params);
        if (!found) return "<none>";
        const Json& value = *found->begin();
        return value.is_null() ? "<null>" : value.is_string() ? value.get<std::string>() : value.dump();
    }
    collection::CollectionImportJobs& jobs() { return collectionItems().importJobs(); }
    Json importThroughJob(const Json& rows, int limit) {
        const std::string id = jobs().createCollectionImportJob(kTenant, false, std::nullopt, "", "create")["job"]["id"];
        jobs().appendCollectionImportJobRows(kTenant, id, rows, std::nullopt);
        jobs().startCollectionImportJob(kTenant, id);
        Json answer;
        do {
            answer = jobs().processCollectionImportJob(kTenant, id, limit);
        } while (answer["hasMore"] == true);
        answer["jobId"] = id;
        return answer;
    }
};

TEST_F(BulkImportTest, SmallChunksAndChunksWithTooFewQualifyingRowsGoRowByRow) {
    Json untitled = book("", "", Json::array({copy("U-1")}));
    Json marc = Json::array();
    for (int i = 0; i < 25; ++i) {
        Json row = book("Serial " + std::to_string(i), "", Json::array({copy("M-" + std::to_string(i))}));
        row["materialTypeKey"] = "periodical";
        row["marcSource"] = Json{{"record", Json::object()}};
        marc.push_back(row);
    }
    const struct {
        const char* name;
        Json rows;
        std::size_t answered;
    } cases[] = {
        {"24 rows", withFillers(Json::array(), 24), 0},
        {"one of 25 without ISBN or title", withFillers(Json::array({untitled})), 0},
        {"25 MARC rows", marc, 0},
        {"25 rows", withFillers(Json::array()), 25},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runFast(c.rows);
        EXPECT_EQ(outcome.results.size(), c.answered) << c.name;
        if (c.answered == 0) {
            EXPECT_EQ(count("catalogs"), 0) << c.name;
        }
    }
    EXPECT_EQ(count("catalogs"), 25);
    EXPECT_EQ(count("copies"), 25);
    EXPECT_EQ(count("copy_identifiers"), 25);
}

TEST_F(BulkImportTest, RowsTheCopyWriteWouldRefuseFailAloneAndTheJobFinishes) {
    Json issued = book("Issued", isbn13(1), Json::array({copy("I-1")}));
    issued["copyRows"][0]["status"] = "ISSUED";
    Json pages = book("No pages", isbn13(2), Json::array({copy("P-1")}));
    pages["copyRows"][0]["numberOfPages"] = 0;
    const Json rows = withFillers(Json::array({issued, pages}), 27);

    EXPECT_EQ(runFast(rows).results.size(), 25u) << "both rows are left to the row-by-row path";
    exec("DELETE FROM copy_identifiers");
    exec("DELETE FROM copies");
    exec("DELETE FROM library_catalogs");

    const Json done = importThroughJob(rows, 2000);
    EXPECT_EQ(done["job"]["status"], "completed");
    EXPECT_EQ(done["summary"]["imported"], 25);
    EXPECT_EQ(done["summary"]["failed"], 2);
    const std::string job = done["jobId"];
    auto message = [&](int rowNumber) {
        return text("SELECT error_message FROM collection_import_job_items WHERE collection_import_job_id = ? AND "
                    "row_number = ?",
                    {job, rowNumber});
    };
    EXPECT_EQ(message(1), "Bad state: Copy status cannot be a circulation transaction state.");
    EXPECT_NE(message(2).find("Number of Pages must be a whole number from 1 to 100,000."), std::string::npos)
        << message(2);
}

TEST_F(BulkImportTest, LibrariesOutsideTheOrganizationOrTheStaffMembersReachFailTheirRows) {
    Json foreign = book("Foreign", isbn13(1), Json::array({copy("X-1")}), {"L1", "L9"});
    const Outcome outcome = runFast(withFillers(Json::array({foreign})));
    EXPECT_EQ(resultOf(outcome, 1), Json::parse(R"({"row":1,"status":"failed","duplicate":false,
        "message":"Selected library is not available in local data."})"));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalogs WHERE isbn_13 = ?", {isbn13(1)}), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE accession_number = 'X-1'"), 0);
    EXPECT_EQ(resultOf(outcome, 2)["status"], "imported");

    signInStaff({"collections.import"}, {"L1"});
    const Json rows = withFillers(Json::array({book("Branch only", isbn13(2), Json::array({copy("Y-1")}), {"L2"})}));
    const Outcome refused = runFast(rows);
    EXPECT_EQ(resultOf(refused, 1)["message"], "The current staff account cannot access this library.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE library_id = 'L2'"), 0);
}

TEST_F(BulkImportTest, CopyIdentifiersAreUniquePerLibraryAcrossTheRunAndTheStore) {
    seed(book("Stored", isbn13(900), Json::array({copy("OLD-1")})));
    Json first = book("First", isbn13(1), Json::array({copy("A-1")}));
    first["copyRows"][0]["barcode"] = "BC-1";
    Json second = book("Second", isbn13(2), Json::array({copy("A-2")}));
    second["copyRows"][0]["barcode"] = " bc-1";
    Json otherLibrary = book("Third", isbn13(3), Json::array({copy("A-3")}), {"L2"});
    otherLibrary["copyRows"][0]["barcode"] = "BC-1";
    const Json ownRepeat = book("Fourth", isbn13(4), Json::array({copy("DUP"), copy("dup")}));
    const Json later = book("Fifth", isbn13(5), Json::array({copy("DUP")}));
    const Json stored = book("Sixth", isbn13(6), Json::array({copy("old-1")}));

    const Outcome outcome = runFast(withFillers(Json::array({first, second, otherLibrary, ownRepeat, later, stored})));
    const struct {
        int row;
        const char* status;
        const char* message;
    } expected[] = {{1, "imported", "Imported"},
                    {2, "failed", "Copy identifier is repeated in this import."},
                    {3, "imported", "Imported"},
                    {4, "failed", "Copy identifier is repeated in this import."},
                    {5, "imported", "Imported"},
                    {6, "failed", "Copy identifier already exists in this library."}};
    for (const auto& e : expected) {
        EXPECT_EQ(resultOf(outcome, e.row)["status"], e.status) << e.row;
        EXPECT_EQ(resultOf(outcome, e.row)["message"], e.message) << e.row;
    }
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE normalized_value = 'BC-1'"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE accession_number IN ('A-2', 'old-1')"), 0);
}

TEST_F(BulkImportTest, ARerunCountsRowsWhoseCopiesAreAlreadyInTheirHoldingAsDuplicates) {
    // What an interrupted run already wrote, then the same rows again.
    Json barcoded = book("Barcoded", isbn13(1), Json::array({copy("R-1"), copy("R-2")}));
    barcoded["copyRows"][0]["barcode"] = "BC-R1";
    const Json rows = withFillers(Json::array({barcoded, book("Plain", isbn13(2), Json::array({copy("R-3")}))}));
    const Outcome first = runFast(rows);
    ASSERT_EQ(resultOf(first, 1)["status"], "imported");
    const std::string holding = resultOf(first, 1)["libraryCatalogIds"][0];

    // A new row whose copy identifier another record's copy holds, and one with a held and a new copy.
    Json elsewhere = book("Another book", isbn13(3), Json::array({copy("R-3")}));
    Json partly = book("Barcoded", isbn13(1), Json::array({copy("R-1"), copy("R-9")}));
    Json again = rows;
    again.push_back(elsewhere);
    again.push_back(partly);
    const Outcome rerun = runFast(again);
    const std::size_t total = again.size();
    std::size_t duplicates = 0;
    for (std::size_t row = 1; row <= total - 2; ++row) {
        const Json& result = resultOf(rerun, static_cast<int>(row));
        EXPECT_EQ(result["status"], "duplicate") << row << result.dump();
        if (result["status"] == "duplicate") ++duplicates;
    }
    EXPECT_EQ(duplicates, total - 2);
    EXPECT_EQ(resultOf(rerun, 1)["libraryCatalogIds"], Json::array({holding}));
    EXPECT_EQ(resultOf(rerun, 1)["message"], "These copies are already in the collection.");
    for (const int row : {static_cast<int>(total) - 1, static_cast<int>(total)}) {
        EXPECT_EQ(resultOf(rerun, row)["message"], "Copy identifier already exists in this library.") << row;
    }
    EXPECT_EQ(liveCopies(holding), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE accession_number = 'R-9'"), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalogs WHERE isbn_13 = ?", {isbn13(3)}), 0);
}

TEST_F(BulkImportTest, RowsOfOneIsbnShareOneRecordAndOneHoldingWhoseRefreshCarriesEveryCopy) {
    Json rows = Json::array();
    for (int i = 1; i <= 10; ++i) {
        rows.push_back(book("Shared " + std::to_string(i), isbn13(1), Json::array({copy("S-" + std::to_string(i))})));
    }
    Json hyphenated = book("Hyphenated", "", Json::array({copy("H-1")}));
    hyphenated["dataFields"]["basic"]["isbn"] = "978-0-306-40615-7";
    rows.push_back(hyphenated);
    const Outcome outcome = runFast(withFillers(rows));

    const Json& first = resultOf(outcome, 1);
    EXPECT_EQ(first["status"], "imported");
    std::vector<std::string> keys;
    for (const auto& [key, value] : first.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"row", "status", "duplicate", "catalogId", "libraryCatalogIds", "message"}));
    for (int i = 2; i <= 10; ++i) {
        EXPECT_EQ(resultOf(outcome, i)["catalogId"], first["catalogId"]) << i;
        EXPECT_EQ(resultOf(outcome, i)["libraryCatalogIds"], first["libraryCatalogIds"]) << i;
    }
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalogs WHERE isbn_13 = ?", {isbn13(1)}), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM tenant_catalogs WHERE catalog_id = ?", {first["catalogId"].get<std::string>()}), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_contributors WHERE catalog_id = ?", {first["catalogId"].get<std::string>()}), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalogs WHERE isbn_13 = '9780306406157'"), 1);
    EXPECT_EQ(resultOf(outcome, 11)["status"], "imported");

    const std::string holding = first["libraryCatalogIds"][0];
    const Json* entry = nullptr;
    for (const auto& candidate : outcome.deferred) {
        if (candidate["libraryCatalogId"] == holding) entry = &candidate;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((*entry)["payload"]["dataFields"]["basic"]["title"], "Shared 1");
    EXPECT_EQ((*entry)["copyRows"].size(), 10u);
    EXPECT_EQ((*entry)["copyRows"][9]["status"], "available");
    EXPECT_EQ((*entry)["newLibraryCatalog"], false);
    EXPECT_EQ(liveCopies(holding), 10);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'created' AND metadata_json = "
                         "'{\"batch_type\":\"copy_rows_import\"}'"),
              count("copies"));
    for (const char* step : {"autoAccessions", "validLibraries", "existingIdentifiers", "existingCatalogs",
                             "insertCatalogs", "confirmCatalogs", "catalogRelatedRows", "tenantCatalogWrite",
                             "libraryCatalogWrite", "copyWrite"}) {
        EXPECT_TRUE(outcome.timing.contains(step)) << step;
    }
}

// A new copy's "created" event keeps its state as the stored copies row gives it, its metadata
// stripped of the column copies (null when nothing else is left), over awkward metadata; and a
// row that fills two libraries hands its payload to both holdings' refresh.
TEST_F(BulkImportTest, CreatedEventsKeepTheStateTheirStoredCopiesGiveOverAwkwardMetadata) {
    const std::vector<Json> awkward = {
        Json{{"status", "Available"}, {"shelfLocation", "Stack A"}},
        Json{{"remarks", "R\u00e9serve \u2013 \u66f8\u5eab \"quoted\" back\\slash\nline"},
             {"price", 12.0},
             {"weight", 1.5e-7},
             {"pages", 12345678901234LL},
             {"offset", -3},
             {"signed", true},
             {"none", nullptr},
             {"blank", ""},
             {"note", {{"b", Json::array({1, {{"z", "y"}}})}, {"a", "x"}}}},
        Json{{"Barcode", "B-77"}, {"copy_id", "c-1"}, {"ID", "kept"}, {"Shelf Location", "S-2"}, {"status", "Lost"}},
        Json{{"remarks", "tab\tand \u0001 control"}, {"accessionNumber", "AW-4"}, {"condition", "Good"}},
    };
    Json rows = Json::array();
    for (std::size_t i = 0; i < awkward.size(); ++i) {
        Json copy = awkward[i];
        if (!copy.contains("status")) copy["status"] = "Available";
        if (!copy.contains("accessionNumber")) copy["accessionNumber"] = "AW-" + std::to_string(i);
        if (!copy.contains("shelfLocation")) copy["shelfLocation"] = "Stack B";
        rows.push_back(book("Awkward " + std::to_string(i), isbn13(500 + static_cast<int>(i)), Json::array({copy}),
                            i == 1 ? std::vector<std::string>{"L1", "L2"} : std::vector<std::string>{"L1"}));
    }
    const Outcome outcome = runFast(withFillers(rows));
    ASSERT_EQ(outcome.results.size(), 25u);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(resultOf(outcome, row)["status"], "imported") << row;

    const auto copies = this->rows("SELECT * FROM copies");
    ASSERT_EQ(copies.size(), 26u);
    std::size_t nullMetadata = 0;
    for (const auto& stored : copies) {
        const std::string id = stored["id"];
        const Json expected = collection::copyEventValueForStorage(collection::copyStateFromRow(stored));
        if (expected["copy_metadata_json"].is_null()) ++nullMetadata;
        EXPECT_EQ(text("SELECT to_value_json FROM copy_events WHERE copy_id = ? AND event_type = 'created'", {id}),
                  expected.dump())
            << stored["copy_metadata_json"];
    }
    EXPECT_GT(nullMetadata, 0u);
    EXPECT_EQ(count("copy_events"), 26);

    const Json& twoLibraries = resultOf(outcome, 2);
    ASSERT_EQ(twoLibraries["libraryCatalogIds"].size(), 2u);
    for (const auto& holding : twoLibraries["libraryCatalogIds"]) {
        const auto entry = std::find_if(outcome.deferred.begin(), outcome.deferred.end(),
                                        [&](const Json& candidate) { return candidate["libraryCatalogId"] == holding; });
        ASSERT_NE(entry, outcome.deferred.end());
        EXPECT_EQ((*entry)["payload"]["dataFields"]["basic"]["title"], "Awkward 1");
        EXPECT_EQ((*entry)["copyRows"].size(), 1u);
    }
}

TEST_F(BulkImportTest, TheCollectionReportTallyCountsEveryImportedCopy) {
    Json rows = Json::array();
    for (int i = 1; i <= 6; ++i) {
        Json lost = copy("T-" + std::to_string(i) + "-L");
        lost["status"] = "Lost";
        lost["price"] = "2.50";
        Json row = book("Tallied " + std::to_string(i), isbn13(100 + i), Json::array({copy("T-" + std::to_string(i)), lost}));
        row["materialTypeKey"] = i % 2 ? "book" : "thesis";
        row["dataFields"]["basic"]["department"] = i % 3 ? "Science" : "Arts";
        rows.push_back(row);
    }
    runFast(withFillers(rows));
    EXPECT_EQ(countWhere("SELECT COALESCE(SUM(copies), 0) FROM copy_report_tally"), count("copies"));
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_EQ(Json(testing::copyReportTallyDisagreements(db)), Json::array());
        EXPECT_EQ(testing::collectionCountTallyDisagreements(db), "");
    });
}

// A new holding is inserted with the category, department and list title its deferred upkeep
// works out, and a restored one gets them from its own triggers, so that the upkeep's end rewrites
// none of them (nor their index entries); each is what the same book typed in by hand gets in the
// other library: as inserted and after the end.
TEST_F(BulkImportTest, ImportedHoldingsAreInsertedWithTheCategoryDepartmentAndTitleOfABookTypedIn) {
    struct Case {
        const char* title;
        Json category;    // dataFields.category, null for none
        Json department;  // dataFields.basic.department, null for none
    };
    const Case cases[] = {
        {"Atlas of rivers", Json{{"category", "Maps"}}, " Arts "},
        {"Collected verse", "Poetry", nullptr},
        {"Shelf forty-two", 42, "Science"},
        {"Unsorted notes", Json{{"name", "History"}}, ""},
        {"  Leading spaces", nullptr, nullptr},
        // Held in L1 before, with other values, and deleted: the import restores it.
        {"Restored survey", Json{{"category", "Surveys"}}, "Geography"},
    };
    const std::size_t restored = std::size(cases) - 1;
    const auto rowOf = [&](const Case& entry, int i, const char* library) {
        Json row = book(entry.title, isbn13(500 + i), Json::array({copy(std::string(library) + "-" + std::to_string(i))}),
                        {library});
        if (!entry.category.is_null()) row["dataFields"]["category"] = entry.category;
        if (!entry.department.is_null()) row["dataFields"]["basic"]["department"] = entry.department;
        return row;
    };
    Json imported = Json::array();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        ASSERT_EQ(seed(rowOf(cases[i], i, "L2"))["libraryCatalogIds"].size(), 1u) << cases[i].title;
        imported.push_back(rowOf(cases[i], i, "L1"));
    }
    Json earlier = rowOf(Case{cases[restored].title, "Old", "Old"}, static_cast<int>(restored), "L1");
    earlier["copyRows"][0]["accessionNumber"] = "OLD-1";
    const std::string deleted = seed(earlier)["libraryCatalogIds"][0];
    exec("UPDATE copies SET deleted_at = '2026-01-01T00:00:00Z' WHERE library_catalog_id = ?", {deleted});
    exec("UPDATE library_catalogs SET deleted_at = '2026-01-01T00:00:00Z' WHERE id = ?", {deleted});

    store().withConnection([](sqlite::Connection& db) {
        db.execute("CREATE TEMP TABLE inserted (id TEXT, recorded_category, reporting_department, list_sort_title)");
        db.execute("CREATE TEMP TRIGGER inserted_holding AFTER INSERT ON main.library_catalogs BEGIN INSERT INTO "
                   "inserted VALUES (NEW.id, NEW.recorded_category, NEW.reporting_department, NEW.list_sort_title); "
                   "END");
        db.execute("CREATE TEMP TABLE rewritten (id TEXT)");
        db.execute("CREATE TEMP TRIGGER rewritten_holding AFTER UPDATE OF recorded_category, reporting_department, "
                   "list_sort_title ON main.library_catalogs BEGIN INSERT INTO rewritten VALUES (NEW.id); END");
    });
    const Outcome outcome = runFast(withFillers(imported));
    for (int i = 1; i <= static_cast<int>(std::size(cases)); ++i) {
        const Json& result = resultOf(outcome, i);
        EXPECT_EQ(result.is_object() ? result["status"] : Json(), "imported") << Json(outcome.results).dump().substr(0, 600);
    }

    // Only the restored holding, by its own triggers as its row changed.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM rewritten WHERE id <> ?", {deleted}), 0);
    EXPECT_GT(countWhere("SELECT COUNT(*) FROM rewritten WHERE id = ?", {deleted}), 0);
    const std::string values = "recorded_category, reporting_department, list_sort_title";
    for (const auto& entry : cases) {
        const auto holding = [&](const std::string& from, const char* library) {
            return row("SELECT " + values + " FROM " + from + " WHERE id = (SELECT l.id FROM library_catalogs l JOIN "
                       "catalogs k ON k.id = l.catalog_id WHERE k.primary_title = TRIM(?) AND l.library_id = ?)",
                       {std::string(entry.title), std::string(library)});
        };
        const auto byHand = holding("library_catalogs", "L2");
        ASSERT_TRUE(byHand.has_value()) << entry.title;
        if (&entry != &cases[restored]) EXPECT_EQ(holding("inserted", "L1"), byHand) << entry.title;
        EXPECT_EQ(holding("library_catalogs", "L1"), byHand) << entry.title;
    }
    // Not all empty: the values the cases name are kept.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM library_catalogs WHERE library_id = 'L1' AND ((recorded_category = "
                         "'Maps' AND reporting_department = 'Arts') OR recorded_category = '42' OR recorded_category "
                         "= 'Poetry')"),
              3);
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_EQ(Json(testing::copyReportTallyDisagreements(db)), Json::array());
    });
}

TEST_F(BulkImportTest, HoldingsAlreadyPresentReceiveCopiesOnlyWhenTheRowNamesItsIdentifiers) {
    setAccessionModeAuto();
    const std::string inA = seed(book("In A", isbn13(1), Json::array({copy()}), {"L1"}))["libraryCatalogIds"][0];
    const Json inBoth = seed(book("In both", isbn13(2), Json::array({copy()}), {"L1", "L2"}));
    const std::string named = seed(book("Named", isbn13(3), Json::array({copy()}), {"L1"}))["libraryCatalogIds"][0];
    const std::string deleted = seed(book("Deleted", isbn13(4), Json::array({copy()}), {"L1"}))["libraryCatalogIds"][0];
    exec("UPDATE copies SET deleted_at = '2026-01-01T00:00:00Z' WHERE library_catalog_id = ?", {deleted});
    exec("UPDATE library_catalogs SET deleted_at = '2026-01-01T00:00:00Z' WHERE id = ?", {deleted});
    const Json detached = seed(book("Detached", isbn13(5), Json::array({copy()}), {"L1"}));
    exec("UPDATE tenant_catalogs SET detached_at = '2026-01-01T00:00:00Z' WHERE catalog_id = ?", {detached["catalogId"].get<std::string>()});

    const Json rows = withFillers(Json::array({
        book("In A", isbn13(1), Json::array({copy()}), {"L1", "L2"}),
        book("In both", isbn13(2), Json::array({copy()}), {"L1", "L2"}),
        book("Named", isbn13(3), Json::array({copy("N-1")}), {"L1", "L2"}),
        book("Deleted", isbn13(4), Json::array({copy()}), {"L1"}),
        book("Detached", isbn13(5), Json::array({copy()}), {"L2"}),
    }));
    const Outcome outcome = runFast(rows);

    const Json& partial = resultOf(outcome, 1);
    EXPECT_EQ(partial["status"], "imported");
    ASSERT_EQ(partial["libraryCatalogIds"].size(), 1u);
    EXPECT_NE(partial["libraryCatalogIds"][0], inA);
    EXPECT_EQ(liveCopies(inA), 1);
    EXPECT_EQ(resultOf(outcome, 2), (Json{{"row", 2}, {"status", "duplicate"}, {"duplicate", true},
                                          {"catalogId", inBoth["catalogId"]},
                                          {"libraryCatalogIds", inBoth["libraryCatalogIds"]},
                                          {"message", "Catalogue already exists."}}));
    EXPECT_EQ(resultOf(outcome, 3)["libraryCatalogIds"][0], named);
    EXPECT_EQ(liveCopies(named), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE accession_number = 'N-1'"), 2);
    EXPECT_EQ(resultOf(outcome, 4)["libraryCatalogIds"][0], deleted);
    EXPECT_EQ(text("SELECT deleted_at FROM library_catalogs WHERE id = ?", {deleted}), "<null>");
    EXPECT_EQ(liveCopies(deleted), 1);
    EXPECT_EQ(text("SELECT detached_at FROM tenant_catalogs WHERE catalog_id = ?", {detached["catalogId"].get<std::string>()}), "<null>");
    EXPECT_EQ(count("tenant_catalogs"), 25);
    // The restored holding's copies count again in the kept tally.
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_EQ(Json(testing::copyReportTallyDisagreements(db)), Json::array());
        EXPECT_EQ(testing::collectionCountTallyDisagreements(db), "");
    });
}

TEST_F(BulkImportTest, AStoredCopyWithoutIdentifierHistoryIsWrittenOverInPlace) {
    Json legacy = book("Legacy", isbn13(1), Json::array({copy("LEG-A")}));
    legacy["copyRows"][0]["barcode"] = "LEG-1";
    const std::string holding = seed(legacy)["libraryCatalogIds"][0];
    const auto before = *row("SELECT id, copy_uuid, created_at FROM copies WHERE library_catalog_id = ?", {holding});
    exec("DELETE FROM copy_identifiers");
    const long long events = count("copy_events");

    Json again = book("Legacy", isbn13(1), Json::array({copy("LEG-B")}));
    again["copyRows"][0]["barcode"] = "LEG-1";
    again["copyRows"][0]["shelfLocation"] = "Stack B";
    const Outcome outcome = runFast(withFillers(Json::array({again})));

    EXPECT_EQ(resultOf(outcome, 1)["status"], "imported");
    EXPECT_EQ(liveCopies(holding), 1);
    const auto after = *row("SELECT id, copy_uuid, created_at, accession_number, shelf_location FROM copies WHERE "
                            "library_catalog_id = ?",
                            {holding});
    EXPECT_EQ(after["id"], before["id"]);
    EXPECT_EQ(after["copy_uuid"], before["copy_uuid"]);
    EXPECT_EQ(after["created_at"], before["created_at"]);
    EXPECT_EQ(after["accession_number"], "LEG-B");
    EXPECT_EQ(after["shelf_location"], "Stack B");
    EXPECT_EQ(count("copy_events") - events, 24) << "only the fillers' new copies are logged";
}

TEST_F(BulkImportTest, AutomaticNumbersAreDrawnPerLibraryAndSeriesOnceAndSkipTakenOnes) {
    setAccessionModeAuto();
    auto numbered = [](const std::string& title, int isbn, int copies, const Json& settings,
                       const std::vector<std::string>& libraries = {"L1"}) {
        Json rows = Json::array();
        for (int i = 0; i < copies; ++i) rows.push_back(copy());
        Json row = book(title, isbn13(isbn), rows, libraries);
        if (!settings.is_null()) row["accessionSettings"] = settings;
        return row;
    };
    Json science = numbered("Science", 4, 1, Json());
    science["dataFields"]["category"] = {{"name", " "}, {"subject", "Science!"}};
    Json supplied = numbered("Supplied", 6, 2, Json{{"prefix", "M"}});
    supplied["copyRows"][0]["accessionNumber"] = "OWN-1";
    // The series P stands at 41; Q00001 is already held by a copy of L1.
    exec("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
         "series_key, last_number, created_at, updated_at) VALUES ('seq-p', ?, 'library', 'L1', 'L1', 'accession', "
         "'accession|P||||5', 41, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')",
         {kTenant});
    seed(book("Holder", isbn13(99), Json::array({copy("Q00001")})));

    const Json payloads = withFillers(Json::array({
        numbered("Plain one", 1, 2, Json()),
        numbered("Plain two", 2, 1, Json{{"startingNumber", 50}}),
        numbered("Branch", 3, 2, Json{{"prefix", "B"}, {"startingNumber", 100}}, {"L2"}),
        science,
        numbered("Both", 5, 1, Json{{"prefix", "T"}}, {"L1", "L2"}),
        supplied,
        numbered("Continued", 7, 3, Json{{"prefix", "P"}}),
        numbered("Skipping", 8, 2, Json{{"prefix", "Q"}}),
    }));
    const Outcome outcome = runFast(payloads);
    ASSERT_EQ(outcome.results.size(), 25u);

    auto accessions = [&](int isbn, const std::string& library) {
        std::string list;
        for (const auto& found : rows("SELECT c.accession_number FROM copies c JOIN library_catalogs lc ON lc.id = "
                                      "c.library_catalog_id JOIN catalogs k ON k.id = lc.catalog_id WHERE k.isbn_13 = ? "
                                      "AND c.library_id = ? ORDER BY c.accession_number",
                                      {isbn13(isbn), library})) {
            list += (list.empty() ? "" : " ") + found["accession_number"].get<std::string>();
        }
        return list;
    };
    EXPECT_EQ(accessions(1, "L1"), "00001 00002") << "defaults, no category: no separator";
    EXPECT_EQ(accessions(2, "L1"), "00003") << "same group: the first row's start holds";
    EXPECT_EQ(accessions(3, "L2"), "B00100 B00101");
    EXPECT_EQ(accessions(4, "L1"), "SCIE-00001");
    EXPECT_EQ(accessions(5, "L1"), "T00001");
    EXPECT_EQ(accessions(5, "L2"), "T00001");
    EXPECT_EQ(accessions(6, "L1"), "M00001 OWN-1");
    EXPECT_EQ(accessions(7, "L1"), "P00042 P00043 P00044");
    EXPECT_EQ(accessions(8, "L1"), "Q00002 Q00003");

    auto lastNumber = [&](const std::string& library, const std::string& key) {
        return text("SELECT last_number FROM catalog_identifier_sequences WHERE scope_id = ? AND series_key = ?",
                    {library, key});
    };
    EXPECT_EQ(lastNumber("L1", "accession|||||5"), "3");
    EXPECT_EQ(lastNumber("L2", "accession|B||||5"), "101");
    EXPECT_EQ(lastNumber("L1", "accession||SCIE||-|5"), "1");
    EXPECT_EQ(lastNumber("L2", "accession|T||||5"), "1");
    EXPECT_EQ(lastNumber("L1", "accession|P||||5"), "44");
    EXPECT_EQ(lastNumber("L1", "accession|Q||||5"), "3");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_identifier_sequences WHERE scope_id = 'L1' AND series_key = "
                         "'accession|||||5'"),
              1);

    // Manual mode numbers nothing, whatever the rows' settings say.
    exec("UPDATE collection_accession_settings SET mode = 'manual'");
    const long long series = count("catalog_identifier_sequences");
    Json manual = Json::array();
    for (int i = 0; i < 25; ++i) {
        Json row = book("Manual " + std::to_string(i), isbn13(200 + i), Json::array({copy("MAN-" + std::to_string(i))}));
        row["accessionSettings"] = {{"mode", "auto"}};
        manual.push_back(row);
    }
    EXPECT_EQ(runFast(manual).results.size(), 25u);
    EXPECT_EQ(count("catalog_identifier_sequences"), series);
}

TEST_F(BulkImportTest, RecordsAreMatchedByIsbnOrTitleKeyAndCreatedWithTheirRelatedRows) {
    Json stored10 = book("Stored ten", "", Json::array({copy("T-1")}));
    stored10["dataFields"]["basic"]["isbn10"] = "0306406152";
    stored10["dataFields"]["basic"]["isbn13"] = isbn13(500);
    const std::string storedTen = seed(stored10)["catalogId"];
    Json hobbit = book("The Hobbit", "", Json::array({copy("T-2")}));
    hobbit["dataFields"]["publication"] = {{"publicationYear", "1937"}};
    const std::string storedHobbit = seed(hobbit)["catalogId"];
    Json emile = book("Émile", "", Json::array({copy("T-3")}));
    emile["dataFields"]["publication"] = {{"publicationYear", "1762"}};
    const std::string storedEmile = seed(emile)["catalogId"];
    Json piped = book("A|B", "", Json::array({copy("T-4")}));
    piped["dataFields"]["publication"] = {{"publicationYear", "2000"}};
    const std::string storedPiped = seed(piped)["catalogId"];
    const long long contributors = count("catalog_contributors");

    auto titled = [](const std::string& title, const Json& publication, const std::string& accession) {
        Json row = book(title, "", Json::array({copy(accession)}));
        row["dataFields"]["publication"] = publication;
        return row;
    };
    Json both = book("Other title", isbn13(501), Json::array({copy("R-1")}));
    both["dataFields"]["basic"]["isbn10"] = "0306406152";
    Json untitled = book("", isbn13(502), Json::array({copy("R-7")}));
    untitled["dataFields"]["basic"].erase("title");
    untitled["dataFields"]["basic"]["author"] = "Ann, Bob";
    untitled["dataFields"]["basic"]["contributors"] = Json::array({"Bob", " Cy "});
    untitled["dataFields"]["publication"] = {{"edition", " "}, {"volume", ""}};
    untitled["dataFields"]["classification"] = {{"ddcNumber", " 823.912 "}};

    // This organization's books may come without a title.
    store().withConnection([](sqlite::Connection& db) { material_types::ensureMaterialTypeTables(db); });
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, data_fields_json) VALUES "
         "('mt-book', ?, 'book', 'Book', ?)",
         {kTenant, Json{{"basic", Json::array({{{"key", "title"}, {"required", false}}})}}.dump()});
    const Json payloads = withFillers(Json::array({
        both,
        titled("  the HOBBIT ", {{"publicationYear", "1937"}}, "R-2"),
        titled("The Hobbit", {{"publicationYear", "1938"}}, "R-3"),
        titled("The Hobbit", Json::object(), "R-4"),
        titled("ÉMILE", {{"publicationYear", "1762"}}, "R-5"),
        titled("a|b", {{"publicationYear", "2000"}}, "R-6"),
        untitled,
        titled("Solaris", {{"year", " 1961 "}}, "R-8"),
        titled("solaris ", {{"year", "1961"}}, "R-9"),
    }));
    const Outcome outcome = runFast(payloads);
    ASSERT_EQ(outcome.results.size(), 25u);
    for (const auto& [id, result] : outcome.results) EXPECT_EQ(result["status"], "imported") << result.dump();

    EXPECT_EQ(resultOf(outcome, 1)["catalogId"], storedTen) << "the ISBN-10 insert is dropped and resolved";
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalogs WHERE isbn_13 = ?", {isbn13(501)}), 0);
    EXPECT_EQ(resultOf(outcome, 2)["catalogId"], storedHobbit);
    EXPECT_NE(resultOf(outcome, 3)["catalogId"], storedHobbit);
    EXPECT_NE(resultOf(outcome, 4)["catalogId"], storedHobbit);
    EXPECT_NE(resultOf(outcome, 4)["catalogId"], resultOf(outcome, 3)["catalogId"]);
    EXPECT_EQ(resultOf(outcome, 5)["catalogId"], storedEmile) << "letter case of every script";
    EXPECT_EQ(resultOf(outcome, 6)["catalogId"], storedPiped);
    EXPECT_EQ(resultOf(outcome, 8)["catalogId"], resultOf(outcome, 9)["catalogId"]);
    EXPECT_EQ(text("SELECT published_year FROM catalogs WHERE id = ?", {resultOf(outcome, 8)["catalogId"].get<std::string>()}), "1961");

    const std::string created = resultOf(outcome, 7)["catalogId"];
    EXPECT_EQ(text("SELECT primary_title || '/' || title_key FROM catalogs WHERE id = ?", {created}), "Untitled/untitled");
    std::string names;
    for (const auto& found : rows("SELECT name, role, display_order FROM catalog_contributors WHERE catalog_id = ? "
                                  "ORDER BY display_order",
                                  {created})) {
        names += found["name"].get<std::string>() + ":" + found["role"].get<std::string>() + ":" +
                 found["display_order"].dump() + " ";
    }
    EXPECT_EQ(names, "Ann:author:0 Bob:contributor:1 Cy:contributor:2 ");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_publications WHERE catalog_id = ?", {created}), 0);
    EXPECT_EQ(text("SELECT scheme || '=' || value FROM catalog_classifications WHERE catalog_id = ?", {created}),
              "ddc=823.912");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_contributors WHERE catalog_id IN (?, ?, ?, ?)",
                         {storedTen, storedHobbit, storedEmile, storedPiped}),
              contributors) << "matched records get no related rows";

    // Each reader is served by an index, the title key's included.
    for (const char* sql : {"SELECT id FROM catalogs WHERE title_key IN (?, ?)",
                            "SELECT id FROM catalogs WHERE isbn_13 IN (?, ?) AND isbn_13 IS NOT NULL",
                            "SELECT id FROM catalogs WHERE isbn_10 IN (?, ?) AND isbn_10 IS NOT NULL",
                            "SELECT id FROM library_catalogs WHERE tenant_id = ? AND deleted_at IS NULL AND catalog_id "
                            "IN (?, ?) AND library_id IN (?, ?)",
                            "SELECT copy_id FROM copy_identifiers WHERE tenant_id = ? AND library_id = ? AND "
                            "identifier_type = ? AND is_current = 1 AND removed_at IS NULL AND normalized_value IN (?, ?)"}) {
        std::string plan;
        for (const auto& step : rows(std::string("EXPLAIN QUERY PLAN ") + sql,
                                     sqlite::Params(std::count(sql, sql + std::strlen(sql), '?'), sqlite::Value("x")))) {
            plan += step["detail"].get<std::string>() + "\n";
        }
        EXPECT_NE(plan.find("USING"), std::string::npos) << sql << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << sql << "\n" << plan;
    }
}

// Where most records have no ISBN, the statistics of the unique ISBN columns give each value
// thousands of matches: a lookup of a chunk's ISBNs must still go through an index, not read
// every record.
TEST_F(BulkImportTest, IsbnLookupsUseAnIndexWhereMostRecordsHaveNoIsbn) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO catalogs (id, "
         "catalog_uuid, primary_title, created_at, updated_at) SELECT 'bare-' || i, 'bare-' || i, 'Bare ' || i, "
         "'2026-01-01', '2026-01-01' FROM n");
    seed(book("Numbered", isbn13(1), Json::array({copy("N-1")})));
    exec("ANALYZE");
    std::string marks = "?";
    for (int i = 1; i < 400; ++i) marks += ", ?";
    for (const char* column : {"isbn_13", "isbn_10"}) {
        const std::string sql = std::string("SELECT id FROM catalogs WHERE ") + column + " IN (" + marks + ") AND " +
                                column + " IS NOT NULL";
        std::string plan;
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql, sqlite::Params(400, sqlite::Value("x")))) {
            plan += step["detail"].get<std::string>() + "\n";
        }
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << column << "\n" << plan;
    }
    // The bulk lookup still finds the numbered record among them.
    const Outcome outcome = runFast(withFillers(Json::array({book("Numbered", isbn13(1), Json::array({copy("N-2")}))})));
    EXPECT_EQ(resultOf(outcome, 1)["catalogId"], text("SELECT id FROM catalogs WHERE isbn_13 = ?", {isbn13(1)}));
}

// The holdings' lookup of a full group (300 catalogues in four libraries), planned as over a
// library of a quarter of a million live holdings whose title-order index came after its last
// analysis (it has no statistics, as in a store that was upgraded): each pair is a probe of the
// unique key. Left to itself the planner then took the library and deleted_at index and walked
// every live holding of the four libraries for each group. (What the lookup finds is the
// held-record test's.)
TEST_F(BulkImportTest, TheHoldingLookupProbesEachCatalogueInALargeLibrary) {
    seed(book("Held", isbn13(1), Json::array({copy("H-1")})));
    testing::planAsAtScale(
        store(), {{"library_catalogs", 250'000, {{"tenant_id", 250'000}, {"library_id", 62'500}, {"deleted_at", 250'000}}}});
    exec("DELETE FROM sqlite_stat1 WHERE idx = 'library_catalogs_library_list_title'");
    exec("ANALYZE sqlite_schema");
    for (const bool deleted : {false, true}) {
        const std::string sql = collection::fastImportLibraryCatalogSql(collection::kBulkCatalogGroup, 4, deleted);
        std::string plan;
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql, sqlite::Params(1 + collection::kBulkCatalogGroup + 4,
                                                                                 sqlite::Value("x")))) {
            plan += step["detail"].get<std::string>() + "\n";
        }
        EXPECT_NE(plan.find("(tenant_id=? AND library_id=? AND catalog_id=?)"), std::string::npos) << plan;
    }
}

TEST_F(BulkImportTest, TheTitleKeyStepFillsRecordsWrittenWithoutOne) {
    seed(book("  Ölberg Tales ", isbn13(1), Json::array({copy("K-1")})));
    EXPECT_EQ(text("SELECT title_key FROM catalogs"), "ölberg tales");
    exec("UPDATE catalogs SET title_key = NULL");
    store().withConnection([](sqlite::Connection& db) { collection::ensureCatalogTitleKeys(db); });
    EXPECT_EQ(text("SELECT title_key FROM catalogs"), "ölberg tales");
}

// One fixture without failing rows, imported once in bulk and once row by row, gives the same
// records, holdings, copies, numbers and identifiers (ids and times aside).
TEST_F(BulkImportTest, TheBulkPathWritesWhatTheRowByRowPathWrites) {
    setAccessionModeAuto();
    Json fixture = Json::array();
    for (int i = 0; i < 30; ++i) {
        Json copies = Json::array({copy()});
        if (i % 3 == 0) copies.push_back(copy("E-" + std::to_string(i)));
        if (i % 5 == 0) copies[0]["barcode"] = "BAR-" + std::to_string(i);
        // Rows that repeat an earlier record name their copies, so that none ends as a duplicate.
        if (i >= 26) copies[0]["accessionNumber"] = "R-" + std::to_string(i);
        Json row = book("Work " + std::to_string(i % 26), i % 4 == 3 ? "" : isbn13(i % 26), copies,
                        i % 7 == 0 ? std::vector<std::string>{"L1", "L2"} : std::vector<std::string>{"L1"});
        row["dataFields"]["publication"] = {{"publicationYear", std::to_string(1990 + i % 3)}, {"edition", "2nd"}};
        row["dataFields"]["classification"] = {{"ddcNumber", "500." + std::to_string(i)}};
        if (i % 2 == 0) row["dataFields"]["category"] = {{"name", "History"}};
        // The holding triggers' values: category, department and costs from defaults or the copy.
        if (i % 4 == 1) row["dataFields"]["category"] = {{"category", "Maps"}};
        if (i % 3 == 1) row["dataFields"]["basic"]["department"] = i % 2 ? "Science" : " Arts ";
        if (i % 5 == 2) row["copyFields"] = {{"pricePerCopy", "4.50"}};
        if (i % 8 == 3) row["copyRows"][0]["price"] = "1,200.5";
        if (i % 6 == 1) row["accessionSettings"] = {{"prefix", "LIB"}, {"startingNumber", 7}};
        // The values each copy keeps from its own metadata, which the bulk path works out once per
        // batch of holdings: lending restriction, no-arrival mark and periodical register keys.
        if (i % 9 == 4) row["copyRows"][0]["lendingRestriction"] = " Reference only";
        if (i % 10 == 6) row["copyRows"][0]["periodicalArrivalState"] = "no_arrival";
        if (i % 11 == 5) {
            row["copyRows"][0]["issueGroupKey"] = "2026-" + std::to_string(i);
            row["copyRows"][0]["receivedAt"] = "2026-02-0" + std::to_string(i % 9 + 1);
            row["copyRows"][0]["issueDate"] = "2026-01-15";
        }
        fixture.push_back(row);
    }
    const std::vector<std::pair<std::string, std::string>> views = {
        {"catalogs", "SELECT primary_title, title_key, published_year, isbn_10, isbn_13, subjects_json, metadata_json "
                     "FROM catalogs ORDER BY primary_title, isbn_13"},
        {"related", "SELECT k.primary_title, 'c', c.name, c.role, c.display_order FROM catalog_contributors c JOIN "
                    "catalogs k ON k.id = c.catalog_id UNION ALL SELECT k.primary_title, 'p', p.edition, NULL, NULL "
                    "FROM catalog_publications p JOIN catalogs k ON k.id = p.catalog_id UNION ALL SELECT "
                    "k.primary_title, 'k', c.scheme, c.value, NULL FROM catalog_classifications c JOIN catalogs k ON "
                    "k.id = c.catalog_id ORDER BY 1, 2, 3, 4"},
        {"tenant", "SELECT k.primary_title, t.material_type_key, t.detached_at, t.recorded_category FROM tenant_catalogs t "
                   "JOIN catalogs k ON k.id = t.catalog_id ORDER BY 1"},
        // The stored data fields of a holding carry the periodical summary of its copies.
        {"holdings", "SELECT k.primary_title, l.library_id, l.material_type_key, l.acquisition_defaults_json, "
                     "l.deleted_at, l.recorded_category, l.reporting_department, l.list_sort_title, "
                     "l.local_metadata_json FROM library_catalogs l JOIN catalogs k ON k.id = l.catalog_id "
                     "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8"},
        {"copies", "SELECT k.primary_title, c.library_id, c.accession_number, c.barcode, c.status, c.shelf_location, "
                   "c.copy_metadata_json, c.created_by, c.acquisition_cost_minor, c.no_arrival, "
                   "c.lending_restricted, c.periodical_received, c.periodical_issue_key, c.periodical_received_at, "
                   "c.periodical_issue_date, c.periodical_issue_date_member FROM copies c JOIN library_catalogs l ON "
                   "l.id = c.library_catalog_id JOIN catalogs k ON k.id = l.catalog_id ORDER BY 1, 2, 3"},
        {"issues", "SELECT library_id, issue_key, copy_count, arrival_date, issue_date FROM "
                   "periodical_register_issues ORDER BY 1, 2"},
        // The collection reports' kept tally, which the bulk path counts once per batch of holdings.
        {"tally", "SELECT tally_key, copies, costed_copies, cost_minor FROM copy_report_tally WHERE copies <> 0 "
                  "ORDER BY 1"},
        {"identifiers", "SELECT library_id, identifier_type, value, normalized_value, current_lookup_key, is_current, "
                        "reason, assigned_by FROM copy_identifiers ORDER BY 1, 2, 3"},
        {"series", "SELECT library_id, series_key, series_prefix, separator, total_digits, last_number, pattern_json "
                   "FROM catalog_identifier_sequences ORDER BY 1, 2"},
        {"summaries", "SELECT k.primary_title, s.* FROM library_catalog_copy_summary s JOIN library_catalogs l ON "
                      "l.id = s.library_catalog_id JOIN catalogs k ON k.id = l.catalog_id ORDER BY 1, l.library_id, "
                      "s.total_copies"},
        // The search text of each record, written once at the chunk's end in bulk.
        {"recordText", "SELECT t.body FROM catalog_search_text t ORDER BY 1"},
    };
    auto snapshot = [&] {
        Json all = Json::object();
        for (const auto& [name, sql] : views) {
            Json list = Json::array();
            for (auto found : rows(sql)) {
                // The summary's periodical issue count of a book differs between the refresh built
                // from the rows of a new holding and the one read from the store; both are later
                // replaced by the single refresh.
                for (const char* key : {"id", "library_catalog_id", "created_at", "updated_at", "refreshed_at",
                                        "current_periodical_issue_count"}) {
                    found.erase(key);
                }
                // A row-by-row append rewrites the holding's stored copies with their empty fields
                // and times spelled out; the values themselves stay the same.
                if (found.contains("copy_metadata_json")) {
                    Json metadata = Json::object();
                    const Json stored = Json::parse(found["copy_metadata_json"].get<std::string>());
                    for (const auto& [key, value] : stored.items()) {
                        if (!value.is_null() && key != "createdAt" && key != "updatedAt") metadata[key] = value;
                    }
                    found["copy_metadata_json"] = metadata;
                }
                list.push_back(found);
            }
            all[name] = list;
        }
        return all;
    };
    auto clear = [&] {
        for (const char* table : {"copy_identifiers", "copy_events", "copy_batches", "copies", "library_catalog_copy_summary",
                                  "copy_search_index", "library_catalogs", "tenant_catalogs", "catalog_contributors",
                                  "catalog_publications", "catalog_classifications", "catalogs",
                                  "catalog_identifier_sequences"}) {
            exec(std::string("DELETE FROM ") + table);
        }
    };

    const Json bulk = importThroughJob(fixture, 2000);
    ASSERT_EQ(bulk["summary"]["imported"], 30);
    const Json bulkRecords = snapshot();
    for (const char* kept : {"lending_restricted = 1", "no_arrival = 1", "periodical_received = 1"}) {
        EXPECT_GT(countWhere(std::string("SELECT COUNT(*) FROM copies WHERE ") + kept, {}), 0) << kept;
    }
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_EQ(Json(testing::copyReportTallyDisagreements(db)), Json::array());
        EXPECT_EQ(testing::collectionCountTallyDisagreements(db), "");
    });
    // The holdings' search text, written once at the chunk's end, is what a rebuild from the stored
    // rows gives (its summary part differs between the paths as the summaries themselves do).
    const std::string holdingText = "SELECT library_catalog_id, body FROM holding_search_text ORDER BY 1";
    const auto keptText = rows(holdingText);
    EXPECT_EQ(static_cast<long long>(keptText.size()), static_cast<long long>(count("library_catalogs")));
    exec("DROP TABLE holding_search_fts");
    exec("DROP TABLE holding_search_text");
    store().withConnection([](sqlite::Connection& db) { collection::ensureHoldingSearchText(db); });
    EXPECT_EQ(rows(holdingText), keptText);
    clear();
    const Json perRow = importThroughJob(fixture, 20);
    ASSERT_EQ(perRow["summary"]["imported"], 30);
    const Json perRowRecords = snapshot();
    for (const auto& [name, sql] : views) {
        EXPECT_EQ(bulkRecords[name].size(), perRowRecords[name].size()) << name;
        EXPECT_EQ(bulkRecords[name], perRowRecords[name]) << name;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
