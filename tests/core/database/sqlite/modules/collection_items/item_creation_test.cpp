#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CreateCollectionItemOptions;
using collection::Json;

template <typename Fill>
CreateCollectionItemOptions withOptions(Fill fill) {
    CreateCollectionItemOptions options;
    fill(options);
    return options;
}
CreateCollectionItemOptions onExecutor(sqlite::Connection& db) {
    return withOptions([&](auto& o) { o.executor = &db; });
}

class ItemCreationTest : public ItemCreationStoreTest {
protected:
    Json create(Json payload, const CreateCollectionItemOptions& options = {}) {
        return creation().createCollectionItemRow(payload, options);
    }
    std::string refusal(Json payload, const CreateCollectionItemOptions& options = {}) {
        try {
            create(std::move(payload), options);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no refusal)";
    }
    std::vector<std::string> ids(const Json& result) {
        std::vector<std::string> list;
        for (const auto& id : result["libraryCatalogIds"]) list.push_back(id.get<std::string>());
        return list;
    }
    std::string libraryOf(const std::string& libraryCatalogId) {
        return row("SELECT library_id FROM library_catalogs WHERE id = ?", {libraryCatalogId})->at("library_id");
    }
};

TEST_F(ItemCreationTest, CreatesEveryLayerWithCopiesBatchEventsIdentifiersAndOneAuditEntry) {
    const auto counterBefore = store().changeCounter();
    const Json result = create(payload("Dune", {"L1"}, copyRows(2)));
    ASSERT_EQ(result["libraryCatalogIds"].size(), 1u);
    const std::string item = result["libraryCatalogIds"][0];
    EXPECT_EQ(result["id"], item);
    EXPECT_EQ(result["catalogId"],
              row("SELECT catalog_id FROM library_catalogs WHERE id = ?", {item})->at("catalog_id"));
    EXPECT_FALSE(result.contains("duplicate"));
    EXPECT_GT(store().changeCounter(), counterBefore);

    EXPECT_EQ(count("catalogs"), 1);
    EXPECT_EQ(count("tenant_catalogs"), 1);
    EXPECT_EQ(liveCopies(item), 2);
    const auto batch = row("SELECT * FROM copy_batches");
    EXPECT_EQ((*batch)["batch_type"], "copy_rows_save");
    EXPECT_EQ((*batch)["requested_count"], 2);
    EXPECT_EQ(Json::parse((*batch)["criteria_json"].get<std::string>()),
              (Json{{"library_catalog_id", item}, {"library_id", "L1"}}));
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM copy_events WHERE event_type = 'created' AND batch_id = ?",
                  {(*batch)["id"].get<std::string>()})
                  ->at("n"),
              2);
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM copy_identifiers WHERE is_current = 1 AND identifier_type = 'accession'")
                  ->at("n"),
              2);
    const auto copy = row("SELECT * FROM copies WHERE accession_number = 'ACC-1'");
    EXPECT_EQ((*copy)["status"], "available");
    EXPECT_EQ((*copy)["library_id"], "L1");
    EXPECT_EQ(Json::parse((*copy)["copy_metadata_json"].get<std::string>())["accessionNumber"], "ACC-1");
    EXPECT_TRUE(row("SELECT 1 AS x FROM library_catalog_copy_summary WHERE library_catalog_id = ?", {item}));

    const auto audits = auditRows("collection_item");
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0]["auditable_id"], item);
    EXPECT_EQ(audits[0]["event"], "CREATE");
}

TEST_F(ItemCreationTest, AThousandCopyRowsPassAndOneMoreIsRefusedBeforeAnythingIsRead) {
    EXPECT_EQ(refusal(Json{{"tenant_id", ""}, {"copyRows", copyRows(1001)}}),
              "Copy table saves are limited to 1000 rows per request.");
    const Json result = create(payload("Dune", {"L1"}, copyRows(1000)));
    EXPECT_EQ(liveCopies(result["id"]), 1000);
}

TEST_F(ItemCreationTest, CatalogueValuesLongerThanTheirBoundAreRefusedWithTheFieldsSentence) {
    struct Case {
        const char* group;
        const char* key;
        std::size_t length;
        const char* sentence;
    };
    for (const Case& c : {Case{"basic", "publisher", 40000, "Publisher cannot exceed 255 characters."},
                          Case{"basic", "title", 501, "Title cannot exceed 500 characters."},
                          Case{"publication", "edition", 121, "Edition cannot exceed 120 characters."},
                          Case{"classification", "lccn", 81, "LCCN cannot exceed 80 characters."}}) {
        Json given = payload("Dune", {"L1"}, copyRows(1));
        given["dataFields"][c.group][c.key] = std::string(c.length, 'p');
        EXPECT_EQ(refusal(given), c.sentence) << c.key;
    }
    Json fits = payload("Dune", {"L1"}, copyRows(1));
    fits["dataFields"]["basic"]["publisher"] = std::string(255, 'p');
    EXPECT_EQ(refusal(fits), "(no refusal)");
}

TEST_F(ItemCreationTest, CopyValuesLongerThanTheirBoundAreRefusedBeforeAnythingIsWritten) {
    // "ক" and "ع" are one character of three and two bytes: the bound counts characters.
    const auto repeated = [](const std::string& letter, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) text += letter;
        return text;
    };
    struct Case {
        const char* key;
        std::string value;
        const char* sentence;
    };
    const Case cases[] = {
        {"shelfLocation", repeated("ক", 256), "Shelf location cannot exceed 255 characters."},
        {"barcode", std::string(100000, '7'), "Barcode cannot exceed 255 characters."},
        {"accessionNumber", repeated("ع", 256), "Accession number cannot exceed 255 characters."},
        {"notes", std::string(20001, 'n'), "Copy details cannot exceed 20,000 characters."},
    };
    const std::string before = snapshot(catalogueTables());
    for (const Case& c : cases) {
        Json given = payload("Dune", {"L1"}, copyRows(2));
        given["copyRows"][1][c.key] = c.value;
        EXPECT_EQ(refusal(given), c.sentence) << c.key;
        EXPECT_EQ(snapshot(catalogueTables()), before) << c.key;
    }
    Json fits = payload("Dune", {"L1"}, copyRows(1));
    fits["copyRows"][0]["shelfLocation"] = repeated("ক", 255);
    fits["copyRows"][0]["notes"] = std::string(20000, 'n');
    const Json saved = create(fits);
    EXPECT_EQ(row("SELECT shelf_location FROM copies")->at("shelf_location"), repeated("ক", 255));
    EXPECT_EQ(liveCopies(saved["id"]), 1);
}

TEST_F(ItemCreationTest, RefusesMissingTenantOrLibraryUnknownLibrariesAndCirculationStatuses) {
    struct Case {
        const char* name;
        Json payload;
        const char* message;
    };
    Json noLibrary = payload("Dune", {}, copyRows(1));
    Json noTenant = payload("Dune", {"L1"}, copyRows(1));
    noTenant.erase("tenant_id");
    Json issued = payload("Dune", {"L1"}, copyRows(1));
    issued["copyRows"][0]["status"] = " Issued ";
    Json duplicateRows = payload("Dune", {"L1"}, Json{copyRow("acc 1"), copyRow("ACC1")});
    const Case cases[] = {
        {"no library", noLibrary, "Tenant and at least one library are required."},
        {"no tenant", noTenant, "Tenant and at least one library are required."},
        {"library of another organization", payload("Dune", {"L1", "L9"}, copyRows(1)),
         "Selected library is not available in local data."},
        {"unknown library", payload("Dune", {"nowhere"}, copyRows(1)),
         "Selected library is not available in local data."},
        {"circulation status", issued, "Copy status cannot be a circulation transaction state."},
        {"identifier twice", duplicateRows, "Accession number \"ACC1\" is already used in this library."},
    };
    const std::string before = snapshot(catalogueTables());
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.payload), c.message) << c.name;
        EXPECT_EQ(snapshot(catalogueTables()), before) << c.name;
    }
    // A library named twice (the import engine's lists) is still one available library.
    inTransaction([&](sqlite::Connection& db) {
        EXPECT_EQ(collection::ItemCreation::validatedCollectionLibraryIds(db, kTenant, {"L1", "L0", "L1"}),
                  (std::vector<std::string>{"L1", "L0", "L1"}));
    });
    // A library without organization serves every organization.
    EXPECT_EQ(liveCopies(create(payload("Dune", {"L0"}, copyRows(1)))["id"]), 1);
}

TEST_F(ItemCreationTest, ChecksTheCreatePermissionAndLibraryAccessOfTheActor) {
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.view"});
    EXPECT_EQ(refusal(payload("Dune", {"L1"}, copyRows(1))), "The current staff role cannot perform this action.");
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"),
                                   std::vector<std::string>{"collections.create"});
    EXPECT_EQ(refusal(payload("Dune", {"L1", "L2"}, copyRows(1))),
              "The current staff account cannot access this library.");
    Json imported = payload("Dune", {"L1"}, copyRows(1));
    imported["_appendImportedCopies"] = true;
    EXPECT_EQ(refusal(imported), "The current staff role cannot perform this action.");
    EXPECT_EQ(count("catalogs"), 0);
    EXPECT_EQ(liveCopies(create(payload("Dune", {"L1"}, copyRows(1)))["id"]), 1);
}

TEST_F(ItemCreationTest, LibrariesFollowTheirFirstAppearanceAndRowsGoToTheirLibrary) {
    // Rows that all name L2 come before the listed L1; L1 gets a catalogue without copies.
    const Json result = create(payload("Dune", {"L1", "L2"}, Json{copyRow("A1", "L2"), copyRow("A2", "L2")}));
    const auto list = ids(result);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(libraryOf(list[0]), "L2");
    EXPECT_EQ(libraryOf(list[1]), "L1");
    EXPECT_EQ(result["id"], list[0]);
    EXPECT_EQ(liveCopies(list[0]), 2);
    EXPECT_EQ(liveCopies(list[1]), 0);

    // Rows that name no library are given to every library.
    const auto both = ids(create(payload("Emma", {"L1", "L2"}, copyRows(3))));
    EXPECT_EQ(liveCopies(both[0]), 3);
    EXPECT_EQ(liveCopies(both[1]), 3);
}

TEST(ItemCreationPayload, LibraryIdsAndGroupingFollowTheRowsThenTheLists) {
    const Json payload = {
        {"libraryIds", {" L1 ", "", "L2"}},
        {"libraryId", "L3"},
        {"copyRows",
         {{{"libraryId", nullptr}, {"library_id", "L2"}, {"barcode", " "}, {"barcodeQrCode", " QR9 "}},
          "not a row",
          {{"libraryId", "L4"}},
          {{"accessionNumber", "X"}}}}};
    EXPECT_EQ(collection::ItemCreation::libraryIdsForCollectionPayload(payload),
              (std::vector<std::string>{"L2", "L4", "L1", "L3"}));
    const auto grouped = collection::ItemCreation::copyRowsByLibraryForPayload(payload, {"L2", "L1"});
    ASSERT_EQ(grouped.size(), 2u);
    ASSERT_EQ(grouped.at("L2").size(), 1u);
    EXPECT_EQ(grouped.at("L2")[0]["barcode"], "QR9");
    EXPECT_EQ(grouped.at("L1"), Json::array());
}

TEST_F(ItemCreationTest, TheSameRecordForTheSameLibrariesIsADuplicateThatWritesNothing) {
    const Json first = create(payload("Dune", {"L1"}, copyRows(1)));
    // The organization record is merged again (its time may change); nothing else is written.
    auto tables = catalogueTables();
    tables.erase(std::find(tables.begin(), tables.end(), "tenant_catalogs"));
    const std::string before = snapshot(tables);
    const auto counter = store().changeCounter();

    const Json again = create(payload("Dune", {"L1"}, copyRows(1, "NEW-")));
    EXPECT_EQ(again["duplicate"], true);
    EXPECT_EQ(ids(again), ids(first));
    EXPECT_EQ(again["catalogId"], first["catalogId"]);
    EXPECT_EQ(snapshot(tables), before);
    EXPECT_EQ(store().changeCounter(), counter);

    // When another library does not hold it yet, the holder is listed unchanged and the other gets it.
    const Json wider = create(payload("Dune", {"L1", "L2"}, copyRows(1, "B-")));
    EXPECT_FALSE(wider.contains("duplicate"));
    const auto list = ids(wider);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], ids(first)[0]);
    EXPECT_EQ(liveCopies(list[0]), 1);
    EXPECT_EQ(liveCopies(list[1]), 1);
    EXPECT_EQ(auditRows("collection_item").size(), 2u);
}

// The records' search index gains a segment each time a record's text is written; every segment
// is merged again at each level the index grows through, so a book written twice costs twice.
TEST_F(ItemCreationTest, ABookAddsOneSegmentToTheRecordsSearchIndexWhateverItsContributors) {
    // With one record or none, the text is written as a whole rewrite, merged down to one segment.
    create(payload("Seed one", {"L1"}, copyRows(1, "S1-")));
    create(payload("Seed two", {"L1"}, copyRows(1, "S2-")));
    const auto segments = [&] {
        return row("SELECT COUNT(DISTINCT segid) AS n FROM catalog_search_fts_idx")->at("n").get<long long>();
    };
    const struct {
        const char* title;
        const char* authors;
        const char* lastName;
    } books[] = {{"No author", "", "No author"},
                 {"One author", "Ann Fenwick", "Ann Fenwick"},
                 {"Three authors", "Ann Fenwick, Brian Olsen, Kevin J. Anderson", "Kevin J. Anderson"}};
    int book = 0;
    for (const auto& c : books) {
        Json item = payload(c.title, {"L1"}, copyRows(1, "B" + std::to_string(++book) + "-"));
        item["dataFields"]["basic"]["author"] = c.authors;
        const long long before = segments();
        const std::string catalogId = create(item)["catalogId"];
        EXPECT_EQ(segments() - before, 1) << c.title;
        // The one segment holds the whole text: the last contributor is found through the index.
        EXPECT_TRUE(row("SELECT 1 AS x FROM catalog_search_fts f JOIN catalog_search_text cst ON cst.id = f.rowid "
                        "WHERE catalog_search_fts MATCH ? AND cst.catalog_id = ?",
                        {"\"" + std::string(c.lastName) + "\"", catalogId}))
            << c.title;
    }
}

TEST_F(ItemCreationTest, AutomaticAccessionNumbersFillTheRowsInsideTheSave) {
    setAccessionModeAuto();
    Json item = payload("Dune", {"L1"}, Json::array({Json{{"status", "Available"}}, Json{{"status", "Damaged"}}}));
    item["accessionSettings"] = {{"mode", "auto"}, {"prefix", "ACC"}, {"useCategoryCode", false}};
    const Json result = create(item);
    const auto numbers =
        rows("SELECT accession_number FROM copies WHERE library_catalog_id = ? ORDER BY accession_number",
             {result["id"].get<std::string>()});
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]["accession_number"], "ACC00001");
    EXPECT_EQ(numbers[1]["accession_number"], "ACC00002");
}

TEST_F(ItemCreationTest, AFailurePartWayLeavesNoPartialRows) {
    const int failures = expectNoPartialRows(
        catalogueTables(),
        [&] {
            create(payload("Dune", {"L1", "L2"}, copyRows(2)));
        },
        [&] { return !auditRows("collection_item").empty(); });
    EXPECT_GT(failures, 40);
    EXPECT_EQ(count("library_catalogs"), 0);
}

TEST_F(ItemCreationTest, KeepsAValidMarcSourceForEachLibraryAndRefusesOneThatDoesNotCheckOut) {
    Json upperDigest = payload("Dune", {"L1"}, copyRows(1));
    upperDigest["marcSource"] = marcSource("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    Json withErrors = payload("Dune", {"L1"}, copyRows(1));
    withErrors["marcSource"] = marcSource();
    withErrors["importErrors"] = Json{"Title missing"};
    Json badFormat = payload("Dune", {"L1"}, copyRows(1));
    badFormat["marcSource"] = marcSource();
    badFormat["marcSource"]["source"]["format"] = "json";
    for (const auto& refused : {upperDigest, withErrors, badFormat}) {
        EXPECT_EQ(refusal(refused), "Invalid MARC source record.");
    }
    Json notBase64 = payload("Dune", {"L1"}, copyRows(1));
    notBase64["marcSource"] = marcSource();
    notBase64["marcSource"]["source"]["rawBase64"] = "not base64!";
    EXPECT_NE(refusal(notBase64), "(no refusal)");
    EXPECT_EQ(count("catalogs"), 0);
    EXPECT_EQ(count("collection_marc_sources"), 0);

    // Rows for L1 only: L2 is left without copies but still gets the record.
    Json valid = payload("Dune", {"L1", "L2"}, Json{copyRow("A1", "L1")});
    valid["marcSource"] = marcSource();
    const auto list = ids(create(valid, withOptions([](auto& o) { o.importActorId = "importer"; })));
    const auto sources = rows("SELECT * FROM collection_marc_sources ORDER BY library_id");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]["library_catalog_id"], list[0]);
    EXPECT_EQ(sources[1]["library_catalog_id"], list[1]);
    EXPECT_EQ(sources[0]["record_index"], 3);
    EXPECT_EQ(sources[0]["format"], "marcxml");
    EXPECT_EQ(sources[0]["mapping_version"], 2);
    EXPECT_EQ(sources[0]["raw_base64"], "YWJj");
    EXPECT_EQ(sources[0]["created_by"], "importer");
    EXPECT_EQ(Json::parse(sources[0]["record_json"].get<std::string>()), marcSource()["record"]);
    EXPECT_EQ(row("SELECT created_by FROM copies")->at("created_by"), "importer");
    EXPECT_EQ(row("SELECT created_by FROM copy_batches")->at("created_by"), "importer");
    EXPECT_EQ(row("SELECT name FROM catalog_contributors")->at("name"), "Marc Author");
}

TEST_F(ItemCreationTest, AnImportAppendsCopiesWithTheirOwnIdentifiersToAnItemALibraryHolds) {
    const std::string item = create(payload("Dune", {"L1"}, copyRows(2)))["id"];
    const auto importRows = [&](Json rows) {
        Json imported = payload("Dune", {"L1"}, std::move(rows));
        imported["_appendImportedCopies"] = true;
        Json result;
        inTransaction(
            [&](sqlite::Connection& db) { result = creation().createCollectionItemRow(imported, onExecutor(db)); });
        return result;
    };
    const Json result = importRows(Json{copyRow("ACC-3"), copyRow("ACC-4")});
    EXPECT_EQ(result["id"], item);
    EXPECT_FALSE(result.contains("duplicate"));
    const auto copies = rows(
        "SELECT accession_number FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL "
        "ORDER BY created_at, accession_number",
        {item});
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0]["accession_number"], "ACC-1");
    EXPECT_EQ(copies[1]["accession_number"], "ACC-2");
    EXPECT_EQ(copies[3]["accession_number"], "ACC-4");
    EXPECT_EQ(count("library_catalogs"), 1);

    // An identifier that the library already holds is refused with its row number.
    try {
        importRows(Json{copyRow(" acc-1 "), copyRow("ACC-9")});
        ADD_FAILURE() << "no refusal";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Copy row 1: Accession number \"acc-1\" is already used in this library.");
    }
    EXPECT_EQ(liveCopies(item), 4);

    // Without explicit identifiers the import is a duplicate.
    EXPECT_EQ(importRows(Json::array({Json{{"status", "Available"}}}))["duplicate"], true);
}

// A MARC row that brings new copies to a holding made from an earlier MARC import appends them and
// keeps the holding's first source; a holding the row creates in another library gets its own.
TEST_F(ItemCreationTest, AMarcRowAppendingCopiesToAHoldingKeepsItsFirstSource) {
    Json first = payload("Dune", {"L1"}, Json{copyRow("ACC-1")});
    first["marcSource"] = marcSource();
    const std::string item = create(first)["id"];
    const auto firstSource = row("SELECT id, record_index FROM collection_marc_sources");
    ASSERT_TRUE(firstSource.has_value());

    Json again = payload("Dune", {"L1", "L2"}, Json{copyRow("ACC-2", "L1"), copyRow("ACC-3", "L2")});
    again["marcSource"] = marcSource();
    again["marcSource"]["recordIndex"] = 7;
    again["_appendImportedCopies"] = true;
    Json result;
    inTransaction([&](sqlite::Connection& db) { result = creation().createCollectionItemRow(again, onExecutor(db)); });
    EXPECT_EQ(liveCopies(item), 2);
    const auto sources = rows("SELECT id, library_id, record_index FROM collection_marc_sources ORDER BY library_id");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]["id"], firstSource->at("id"));
    EXPECT_EQ(sources[0]["record_index"], firstSource->at("record_index"));
    EXPECT_EQ(sources[1]["library_id"], "L2");
    EXPECT_EQ(sources[1]["record_index"], 7);
}

TEST_F(ItemCreationTest, AnImportAppendKeepsTheBarcodesOfTheCopiesTheItemHas) {
    Json first = payload("Dune", {"L1"}, Json{copyRow("ACC-1")});
    first["copyRows"][0]["barcode"] = "OLD-1";
    const std::string item = create(first)["id"];

    Json imported = payload("Dune", {"L1"}, Json{copyRow("ACC-2"), copyRow("ACC-3")});
    imported["barcodeSettings"] = Json{{"mode", "auto"}, {"source", "sequence"}, {"prefix", "BC"}};
    imported["_appendImportedCopies"] = true;
    inTransaction([&](sqlite::Connection& db) { creation().createCollectionItemRow(imported, onExecutor(db)); });

    const auto copies = rows("SELECT accession_number, barcode FROM copies WHERE library_catalog_id = ? "
                             "AND deleted_at IS NULL ORDER BY accession_number",
                             {item});
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0]["barcode"], "OLD-1") << "a printed label must keep scanning";
    EXPECT_EQ(copies[1]["barcode"], "BC-000001");
    EXPECT_EQ(copies[2]["barcode"], "BC-000002");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE value = 'OLD-1' AND is_current = 1"), 1);
}

TEST_F(ItemCreationTest, ASoftDeletedItemIsRevivedUnderItsIdAndUnmatchedCopiesAreRemoved) {
    const std::string item = create(payload("Dune", {"L1"}, Json{copyRow("A1"), copyRow("A2")}))["id"];
    exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?", {item});
    const std::string keptId = row("SELECT id FROM copies WHERE accession_number = 'A1'")->at("id");

    const Json result = create(payload("Dune", {"L1"}, Json{copyRow("A1"), copyRow("A3")}));
    EXPECT_EQ(result["id"], item);
    EXPECT_TRUE(row("SELECT deleted_at FROM library_catalogs WHERE id = ?", {item})->at("deleted_at").is_null());
    const auto live =
        rows("SELECT id, accession_number FROM copies WHERE deleted_at IS NULL ORDER BY accession_number");
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0]["id"], keptId);
    EXPECT_EQ(live[1]["accession_number"], "A3");
    const auto removed = row("SELECT id, accession_number, deleted_at FROM copies WHERE deleted_at IS NOT NULL");
    ASSERT_TRUE(removed);
    // A removed copy keeps no identifier in its columns; its history keeps it.
    EXPECT_TRUE((*removed)["accession_number"].is_null());
    const auto event = row("SELECT to_value_json FROM copy_events WHERE event_type = 'deleted' AND copy_id = ?",
                           {(*removed)["id"].get<std::string>()});
    ASSERT_TRUE(event);
    EXPECT_EQ(Json::parse((*event)["to_value_json"].get<std::string>())["reason"], "copy_removed_from_table");
    EXPECT_EQ(row("SELECT reason FROM copy_identifiers WHERE copy_id = ? AND is_current = 0",
                  {(*removed)["id"].get<std::string>()})
                  ->at("reason"),
              "copy_removed_from_table");
}

TEST_F(ItemCreationTest, OnACallersTransactionItAnswersTheShortFormAndRefreshesOrDefers) {
    const auto counter = store().changeCounter();
    Json result;
    inTransaction([&](sqlite::Connection& db) {
        Json item = payload("Dune", {"L1"}, copyRows(2));
        result = creation().createCollectionItemRow(item, onExecutor(db));
        // Marked before the caller commits.
        EXPECT_GT(store().changeCounter(), counter);
    });
    EXPECT_EQ(result.size(), 3u);
    EXPECT_EQ(result["libraryCatalogIds"], Json{result["id"]});
    EXPECT_TRUE(result["catalogId"].is_string());
    const auto summary = row("SELECT total_copies FROM library_catalog_copy_summary WHERE library_catalog_id = ?",
                             {result["id"].get<std::string>()});
    ASSERT_TRUE(summary);
    EXPECT_EQ((*summary)["total_copies"], 2);

    // With a deferred list: an entry for the library whose copies are written, none for the
    // library left without copies (refreshed at once).
    std::vector<Json> deferred;
    Json wide;
    inTransaction([&](sqlite::Connection& db) {
        Json item = payload("Emma", {"L1", "L2"}, Json{copyRow("E1", "L1")});
        wide = creation().createCollectionItemRow(item, withOptions([&](auto& o) {
                                                      o.executor = &db;
                                                      o.deferredDerivedRefreshes = &deferred;
                                                  }));
    });
    ASSERT_EQ(deferred.size(), 1u);
    const std::string l1 = wide["libraryCatalogIds"][0];
    const std::string l2 = wide["libraryCatalogIds"][1];
    EXPECT_EQ(deferred[0]["libraryCatalogId"], l1);
    EXPECT_EQ(deferred[0]["libraryId"], "L1");
    EXPECT_EQ(deferred[0]["newLibraryCatalog"], true);
    EXPECT_EQ(deferred[0]["catalogId"], wide["catalogId"]);
    EXPECT_EQ(deferred[0]["payload"]["copyCount"], 1);
    EXPECT_EQ(deferred[0]["copyRows"][0]["accessionNumber"], "E1");
    EXPECT_FALSE(row("SELECT 1 AS x FROM library_catalog_copy_summary WHERE library_catalog_id = ?", {l1}));
    EXPECT_TRUE(row("SELECT 1 AS x FROM library_catalog_copy_summary WHERE library_catalog_id = ?", {l2}));
}

TEST_F(ItemCreationTest, ACallerThatRollsBackKeepsNothing) {
    const std::string before = snapshot(catalogueTables());
    struct Abort {};
    try {
        inTransaction([&](sqlite::Connection& db) {
            Json item = payload("Dune", {"L1"}, copyRows(2));
            creation().createCollectionItemRow(item, onExecutor(db));
            throw Abort{};
        });
    } catch (const Abort&) {
    }
    EXPECT_TRUE(snapshot(catalogueTables()) == before);
}

TEST_F(ItemCreationTest, AnImportedRowIsCheckedAgainstTheModeAndItsMaterialTypeDefinition) {
    setAccessionModeAuto();
    auto creator = creation();
    std::string seenMode;
    Json seenDefinition;
    creator.setImportPayloadValidator([&](Json& item, const std::string& mode, const Json& definition) {
        seenMode = mode;
        seenDefinition = definition;
        item["dataFields"]["basic"]["language"] = "English";
    });
    Json imported = payload("Dune", {"L1"}, copyRows(1));
    imported["_appendImportedCopies"] = true;
    const Json definitions = {{"book", {{"dataFields", Json::object()}, {"recordFlow", "Non-periodical"}}}};
    inTransaction([&](sqlite::Connection& db) {
        creator.createCollectionItemRow(imported, withOptions([&](auto& o) {
                                            o.executor = &db;
                                            o.importDefinitions = definitions;
                                        }));
    });
    EXPECT_EQ(seenMode, "auto");
    EXPECT_EQ(seenDefinition, definitions["book"]);
    EXPECT_EQ(imported["dataFields"]["basic"]["language"], "English");
    // Explicit identifiers keep their accession numbers even in automatic mode.
    EXPECT_EQ(row("SELECT accession_number FROM copies")->at("accession_number"), "ACC-1");
}

TEST_F(ItemCreationTest, AnIdentifierUniquenessFailureOfTheEngineAsksForARefresh) {
    // A current lookup key that the checks do not see (its row is not marked current) stands for a
    // writer that took the value after the checks ran.
    exec(
        "INSERT INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, "
        "identifier_type, value, normalized_value, current_lookup_key, is_current, assigned_at, created_at, "
        "updated_at) VALUES ('I1', 'X', 'X', ?, 'L1', 'LCX', 'accession', 'RACE-1', 'RACE-1', 'RACE-1', 0, "
        "'2026-01-01', '2026-01-01', '2026-01-01')",
        {kTenant});
    EXPECT_EQ(refusal(payload("Dune", {"L1"}, Json{copyRow("RACE-1")})),
              "A copy identifier is already used in this library. Please refresh and try again.");
    EXPECT_EQ(count("catalogs"), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
