#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/copytable_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

class CopyTableSaveTest : public CopyTableStoreTest {
protected:
    // LC1 with three copies A1, A2, A3 (barcodes B1, B2, B3) written through a first save.
    void seedThreeCopies() {
        save(request("LC1", Json::array({copyRow("A1", "B1"), copyRow("A2", "B2"), copyRow("A3", "B3")})));
    }
    Json rowsOf(std::initializer_list<const char*> accessions) {
        Json rows = Json::array();
        for (const char* accession : accessions) {
            const auto copy = *row("SELECT id, barcode FROM copies WHERE accession_number = ?", {accession});
            rows.push_back(copyRow(accession, copy["barcode"].get<std::string>(), copy["id"].get<std::string>()));
        }
        return rows;
    }
    long long batches(const std::string& type) {
        return countWhere("SELECT COUNT(*) FROM copy_batches WHERE batch_type = ?", {type});
    }
};

TEST_F(CopyTableSaveTest, AThousandRowsAreSavedAndAThousandAndOneRefusedBeforeAnyRead) {
    Json rows = Json::array();
    for (int i = 0; i < 1000; ++i) rows.push_back(copyRow("ACC" + std::to_string(i)));
    const auto item = save(request("LC1", rows));
    EXPECT_EQ(item["id"], "LC1");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE library_catalog_id = 'LC1' AND deleted_at IS NULL"), 1000);
    EXPECT_EQ(batches("copy_rows_save"), 1);

    rows.push_back(copyRow("ACC1000"));
    const auto before = snapshot(kCatalogueTables);
    // The limit is checked before the item is looked up: an unknown item gives the same refusal.
    for (const char* id : {"LC1", "missing"}) {
        EXPECT_EQ(errorOf([&] { save(request(id, rows)); }), "Copy table saves are limited to 1000 rows per request.");
    }
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(CopyTableSaveTest, NewRowsBecomeCopiesWithEventsIdentifiersAndTheReturnedItem) {
    const auto item = save(request("LC1", Json::array({copyRow(" A1 ", "B1"), copyRow("A2")})));
    ASSERT_EQ(item["copyRows"].size(), 2u);
    EXPECT_EQ(item["copyRows"][0]["accessionNumber"], " A1 ");

    const auto copy = *row("SELECT * FROM copies WHERE accession_number = 'A1'");
    EXPECT_EQ(copy["status"], "available");
    EXPECT_EQ(copy["tenant_id"], kTenant);
    EXPECT_EQ(copy["library_id"], "L1");
    EXPECT_EQ(copy["copy_uuid"].is_string(), true);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'created' AND metadata_json = ?",
                         {R"({"batch_type":"copy_rows_save"})"}),
              2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE is_current = 1"), 3);
    const auto batch = *row("SELECT * FROM copy_batches");
    EXPECT_EQ(batch["criteria_json"], R"({"library_catalog_id":"LC1","library_id":"L1"})");
    EXPECT_EQ(batch["result_json"], R"({"requested_copy_row_count":2})");
    EXPECT_EQ(batch["requested_count"], 2);

    // Settings and copy fields live in the acquisition defaults only; the metadata keeps the rest.
    const auto lc = *row("SELECT * FROM library_catalogs WHERE id = 'LC1'");
    const auto metadata = Json::parse(lc["local_metadata_json"].get<std::string>());
    EXPECT_EQ(metadata["copyCount"], 2);
    EXPECT_EQ(metadata["materialTypeName"], "Book");
    EXPECT_FALSE(metadata.contains("barcodeSettings"));
    EXPECT_FALSE(metadata.contains("copyFields"));
    const auto defaults = Json::parse(lc["acquisition_defaults_json"].get<std::string>());
    EXPECT_EQ(defaults["accessionSettings"]["mode"], "manual");
    EXPECT_TRUE(defaults.contains("copyFields"));
}

TEST_F(CopyTableSaveTest, RowsMatchStoredCopiesByIdThenByIdentifier) {
    seedThreeCopies();
    const auto a1 = copyIdByAccession("A1");
    const auto a2 = copyIdByAccession("A2");
    const auto a3 = copyIdByAccession("A3");
    // A1 by its id with every identifier changed; A2 by its barcode alone; A3 unchanged by id.
    Json rows = Json::array({copyRow("X1", "Y1", a1), copyRow("", "B2"), copyRow("A3", "B3", a3)});
    rows[1]["shelfLocation"] = "Shelf 9";
    save(request("LC1", rows));

    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE deleted_at IS NULL"), 3);
    EXPECT_EQ((*row("SELECT accession_number FROM copies WHERE id = ?", {a1}))["accession_number"], "X1");
    EXPECT_EQ((*row("SELECT shelf_location FROM copies WHERE id = ?", {a2}))["shelf_location"], "Shelf 9");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE copy_id = ? AND event_type = 'location_changed'",
                         {a2}),
              1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE copy_id = ? AND event_type NOT IN "
                         "('created', 'identifier_assigned')",
                         {a3}),
              0)
        << "an unchanged copy records nothing";
}

TEST_F(CopyTableSaveTest, TwoCopiesSwapBarcodesInOneSave) {
    seedThreeCopies();
    Json rows = rowsOf({"A1", "A2", "A3"});
    rows[0]["barcode"] = "B2";
    rows[1]["barcode"] = "B1";
    save(request("LC1", rows));
    EXPECT_EQ((*row("SELECT barcode FROM copies WHERE accession_number = 'A1'"))["barcode"], "B2");
    EXPECT_EQ((*row("SELECT barcode FROM copies WHERE accession_number = 'A2'"))["barcode"], "B1");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE is_current = 1 AND identifier_type = "
                         "'barcode_qr'"),
              3);
}

TEST_F(CopyTableSaveTest, RemovalsMustMatchTheStagedDeletionsExactly) {
    seedThreeCopies();
    const auto a3 = copyIdByAccession("A3");
    const auto before = snapshot(kCatalogueTables);
    const std::string changed = "The staged copy deletions changed. Reload Copy Information and select the copies again.";

    auto omitted = request("LC1", rowsOf({"A1", "A2"}));  // A3 left out, not staged
    EXPECT_EQ(errorOf([&] { save(omitted); }), changed);
    auto stillThere = request("LC1", rowsOf({"A1", "A2", "A3"}));
    stage(stillThere, {a3});
    EXPECT_EQ(errorOf([&] { save(stillThere); }), changed);
    auto unknown = request("LC1", rowsOf({"A1", "A2"}));
    stage(unknown, {a3, "not-a-copy"});
    EXPECT_EQ(errorOf([&] { save(unknown); }), changed);
    EXPECT_EQ(snapshot(kCatalogueTables), before);

    // Without staged deletions and with every copy still in the table, no reason or code is needed.
    EXPECT_NO_THROW(save(request("LC1", rowsOf({"A1", "A2", "A3"}))));
}

TEST_F(CopyTableSaveTest, StagedDeletionsNeedAReasonAndTheShownCode) {
    seedThreeCopies();
    const auto a3 = copyIdByAccession("A3");
    struct Case {
        const char* reason;
        const char* code;
        const char* input;
        const char* error;
    };
    const char* reasonError = "Enter a reason before deleting copies.";
    const char* codeError = "Enter the shown confirmation code before deleting copies.";
    for (const Case& c : {Case{"   ", "12", "99", reasonError}, Case{"Lost", "123", "123", codeError},
                          Case{"Lost", "12345", "12345", codeError}, Case{"Lost", "12a4", "12a4", codeError},
                          Case{"Lost", "1234", "1243", codeError}, Case{"Lost", "1234", "", codeError}}) {
        auto r = request("LC1", rowsOf({"A1", "A2"}));
        stage(r, {a3});
        r.copyDeletionReason = c.reason;
        r.copyDeletionConfirmationCode = c.code;
        r.copyDeletionConfirmationInput = c.input;
        EXPECT_EQ(errorOf([&] { save(r); }), c.error) << c.reason << "/" << c.code << "/" << c.input;
    }

    auto r = request("LC1", rowsOf({"A1", "A2"}));
    stage(r, {" " + a3 + " ", a3});
    r.copyDeletionReason = "  Water damage ";
    r.copyDeletionConfirmationInput = " 4821 ";
    save(r);
    const auto removed = *row("SELECT * FROM copies WHERE id = ?", {a3});
    EXPECT_FALSE(removed["deleted_at"].is_null());
    EXPECT_FALSE(removed["deleted_by"].is_null());
    EXPECT_TRUE(removed["accession_number"].is_null()) << "a removed copy keeps no identifier columns";
    const auto event = *row("SELECT * FROM copy_events WHERE copy_id = ? AND event_type = 'deleted'", {a3});
    EXPECT_EQ(event["metadata_json"], R"({"batch_type":"copy_rows_save","reason":"Water damage"})");
    EXPECT_EQ(Json::parse(event["to_value_json"].get<std::string>())["reason"], "Water damage");
    EXPECT_EQ(Json::parse(event["from_value_json"].get<std::string>())["accession_number"], "A3");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = ? AND is_current = 1", {a3}), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = ? AND reason = 'Water damage'", {a3}),
              2);
}

TEST_F(CopyTableSaveTest, RemovalsNeedTheDeletePermissionAndAVirtualIdTheCreatePermission) {
    seedThreeCopies();
    const auto a3 = copyIdByAccession("A3");
    auto removing = request("LC1", rowsOf({"A1", "A2"}));
    stage(removing, {a3});
    removing.copyDeletionReason = "Lost";
    removing.copyDeletionConfirmationInput = "4821";
    auto clearing = request("LC1", Json::array());
    stage(clearing, {copyIdByAccession("A1"), copyIdByAccession("A2"), a3});
    clearing.copyDeletionReason = "Lost";
    clearing.copyDeletionConfirmationInput = "4821";
    auto virtualSave = request("tenant-catalog:TC1:library:L2", Json::array({copyRow("V1")}));

    const auto before = snapshot(kCatalogueTables);
    store().setCurrentActorContext(false, {"L1", "L2"}, std::string("staff-1"),
                                   std::vector<std::string>{"collections.update"});
    for (const auto* r : {&removing, &clearing, &virtualSave}) {
        EXPECT_EQ(errorOf([&] { save(*r); }), "The current staff role cannot perform this action.");
    }
    EXPECT_EQ(snapshot(kCatalogueTables), before);

    store().setCurrentActorContext(false, {"L1", "L2"}, std::string("staff-1"),
                                   std::vector<std::string>{"collections.update", "collections.delete",
                                                            "collections.create"});
    save(removing);
    save(virtualSave);
    // The history names the staff member who acted.
    EXPECT_EQ(row("SELECT deleted_by FROM copies WHERE id = ?", {a3})->at("deleted_by"), "staff-1");
    EXPECT_EQ(row("SELECT created_by FROM copies WHERE accession_number = 'V1'")->at("created_by"), "staff-1");
}

TEST_F(CopyTableSaveTest, ACopyThatWasEverLentCannotBeRemoved) {
    seedThreeCopies();
    const auto a3 = copyIdByAccession("A3");
    auto r = request("LC1", rowsOf({"A1", "A2"}));
    stage(r, {a3});

    addCirculation("T1", a3, "issue", "returned", "2026-01-10T00:00:00Z");  // long returned
    const auto before = snapshot(kCatalogueTables);
    EXPECT_EQ(errorOf([&] { save(r); }),
              "Only unused copies with no circulation, reservation, or transaction history can be deleted.");
    addCirculation("T2", a3, "issue", "issued", nullptr);  // still out
    EXPECT_EQ(errorOf([&] { save(r); }),
              "One or more copies are currently in circulation. Return or close the circulation transaction before "
              "removing the copy.");
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(CopyTableSaveTest, AnEmptyTableRemovesEveryStagedCopyUnderOneClearedBatch) {
    seedThreeCopies();
    auto r = request("LC1", Json::array());
    stage(r, {copyIdByAccession("A1"), copyIdByAccession("A2"), copyIdByAccession("A3")});
    save(r);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE deleted_at IS NULL"), 0);
    EXPECT_EQ(batches("copy_rows_cleared"), 1);
    EXPECT_EQ(batches("copy_rows_save"), 1) << "only the seeding save";
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'deleted' AND metadata_json = ?",
                         {R"({"batch_type":"copy_rows_cleared","reason":"Damaged"})"}),
              3);
}

TEST_F(CopyTableSaveTest, ClearingCopiesOnACallersTransactionSkipsOnlyTheHistoryGuard) {
    seedThreeCopies();
    const auto a1 = copyIdByAccession("A1");
    addCirculation("T1", a1, "issue", "returned", "2026-01-10T00:00:00Z");
    const auto copies = rows("SELECT * FROM copies WHERE library_catalog_id = 'LC1' AND deleted_at IS NULL");
    inTransaction([&](sqlite::Connection& db) {
        collection::clearCopyRowsForLibraryCatalog(db, kTenant, "L1", "LC1", copies, "  ");
    });
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE deleted_at IS NULL"), 0);
    const auto batch = *row("SELECT * FROM copy_batches WHERE batch_type = 'copy_rows_cleared'");
    EXPECT_EQ(batch["requested_count"], 0);
    EXPECT_EQ(batch["success_count"], 3);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE reason = 'copy_rows_cleared'"), 6);

    // An open loan still blocks the clearing.
    exec("UPDATE copies SET deleted_at = NULL");
    addCirculation("T2", a1, "issue", "issued", nullptr);
    EXPECT_EQ(errorOf([&] {
                  inTransaction([&](sqlite::Connection& db) {
                      collection::clearCopyRowsForLibraryCatalog(db, kTenant, "L1", "LC1", copies);
                  });
              }),
              "One or more copies are currently in circulation. Return or close the circulation transaction before "
              "removing the copy.");
}

TEST_F(CopyTableSaveTest, AnEmptyTableForAnItemWithoutCopiesOnlyStoresTheMetadata) {
    auto r = request("LC1", Json::array());
    r.item = Json{{"dataFields", {{"basic", {{"title", "Dune Messiah"}}}}}};
    const auto counterBefore = store().changeCounter();
    save(r);
    EXPECT_EQ(count("copy_batches"), 0);
    EXPECT_EQ(count("copy_events"), 0);
    const auto metadata =
        Json::parse((*row("SELECT local_metadata_json FROM library_catalogs WHERE id = 'LC1'"))["local_metadata_json"]
                        .get<std::string>());
    EXPECT_EQ(metadata["dataFields"]["basic"]["title"], "Dune Messiah");
    EXPECT_EQ(metadata["copyCount"], 0);
    EXPECT_EQ(store().changeCounter(), counterBefore + 1);
}

TEST_F(CopyTableSaveTest, AVirtualIdIsMaterialisedAndTheItemCarriesTheNewId) {
    const auto item = save(request("tenant-catalog:TC1:library:L2", Json::array({copyRow("V1")})));
    const std::string id = item["id"];
    EXPECT_NE(id, "tenant-catalog:TC1:library:L2");
    const auto lc = *row("SELECT * FROM library_catalogs WHERE id = ?", {id});
    EXPECT_EQ(lc["library_id"], "L2");
    EXPECT_EQ((*row("SELECT library_catalog_id FROM copies WHERE accession_number = 'V1'"))["library_catalog_id"], id);

    // A second save to the same virtual id reaches the same catalogue and matches its copy.
    const auto again = save(request("tenant-catalog:TC1:library:L2", Json::array({copyRow("V1")})));
    EXPECT_EQ(again["id"], id);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE deleted_at IS NULL AND library_id = 'L2'"), 1);

    EXPECT_EQ(errorOf([&] { save(request("tenant-catalog:TC1:library:L9", Json::array())); }),
              "Collection item was not found.");
}

TEST_F(CopyTableSaveTest, RefusalsOfInputItemAndAccess) {
    EXPECT_EQ(errorOf([&] { save(request(" ", Json::array())); }), "Tenant and collection item are required.");
    auto noTenant = request("LC1", Json::array());
    noTenant.tenantId = "  ";
    EXPECT_EQ(errorOf([&] { save(noTenant); }), "Tenant and collection item are required.");
    EXPECT_EQ(errorOf([&] { save(request("missing", Json::array())); }), "Collection item was not found.");
    exec("UPDATE library_catalogs SET deleted_at = 'x' WHERE id = 'LC1'");
    EXPECT_EQ(errorOf([&] { save(request("LC1", Json::array())); }), "Collection item was not found.");
    exec("UPDATE library_catalogs SET deleted_at = NULL WHERE id = 'LC1'");

    const auto before = snapshot(kCatalogueTables);
    store().setCurrentActorContext(false, {"L2"}, std::string("staff-1"), std::vector<std::string>{"collections.update"});
    EXPECT_EQ(errorOf([&] { save(request("LC1", Json::array({copyRow("A1")}))); }),
              "The current staff account cannot access this library.");
    // A virtual id for a library the actor cannot reach creates nothing.
    store().setCurrentActorContext(false, {"L2"}, std::string("staff-1"),
                                   std::vector<std::string>{"collections.update", "collections.create"});
    EXPECT_EQ(errorOf([&] { save(request("tenant-catalog:TC1:library:L1", Json::array({copyRow("A1")}))); }),
              "The current staff account cannot access this library.");
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.view"});
    EXPECT_EQ(errorOf([&] { save(request("LC1", Json::array({copyRow("A1")}))); }),
              "The current staff role cannot perform this action.");
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(CopyTableSaveTest, DuplicateIdentifiersAndCirculationStatusesAreRefused) {
    seedThreeCopies();
    const auto before = snapshot(kCatalogueTables);
    Json rows = rowsOf({"A1", "A2", "A3"});
    rows.push_back(copyRow("a 1"));
    EXPECT_EQ(errorOf([&] { save(request("LC1", rows)); }), R"(Accession number "a 1" is already used in this library.)");
    rows = rowsOf({"A1", "A2", "A3"});
    rows[0]["status"] = "Issued";
    EXPECT_EQ(errorOf([&] { save(request("LC1", rows)); }), "Copy status cannot be a circulation transaction state.");
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(CopyTableSaveTest, AnEditedCopyValueOverItsBoundIsRefusedAndTheBoundSaves) {
    seedThreeCopies();
    const auto before = snapshot(kCatalogueTables);
    Json rows = rowsOf({"A1", "A2", "A3"});
    rows[2]["shelfLocation"] = std::string(1000000, 's');
    EXPECT_EQ(errorOf([&] { save(request("LC1", rows)); }), "Shelf location cannot exceed 255 characters.");
    rows[2]["shelfLocation"] = "Shelf";
    rows[2]["condition"] = std::string(20001, 'c');
    EXPECT_EQ(errorOf([&] { save(request("LC1", rows)); }), "Copy details cannot exceed 20,000 characters.");
    EXPECT_EQ(snapshot(kCatalogueTables), before);

    rows[2]["condition"] = std::string(20000, 'c');
    rows[2]["shelfLocation"] = std::string(255, 's');
    save(request("LC1", rows));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE length(shelf_location) = 255"), 1);
}

TEST_F(CopyTableSaveTest, AnEngineUniquenessFailureOnACopyIdentifierAsksForARefresh) {
    // A stale current row that the checks pass over (it carries a removal time) but the unique
    // index still binds.
    exec("INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, identifier_type, value, "
         "normalized_value, current_lookup_key, is_current, removed_at) VALUES ('CI-stale', 'gone', ?, 'L1', "
         "'rfid', 'RF-1', 'RF-1', 'RF-1', 1, '2026-01-01T00:00:00Z')",
         {kTenant});
    Json rows = Json::array({copyRow("A1")});
    rows[0]["rfidUid"] = "RF-1";
    const auto before = snapshot(kCatalogueTables);
    EXPECT_EQ(errorOf([&] { save(request("LC1", rows)); }),
              "A copy identifier is already used in this library. Please refresh and try again.");
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(CopyTableSaveTest, AFailurePartWayLeavesNoPartialRows) {
    seedThreeCopies();
    const auto a3 = copyIdByAccession("A3");
    // Update two copies (one swaps in a new barcode), add one and remove one in the same save.
    Json rows = rowsOf({"A1", "A2"});
    rows[0]["barcode"] = "B9";
    rows.push_back(copyRow("A4", "B4"));
    auto r = request("LC1", rows);
    stage(r, {a3});
    // The whole save: A3 gone, A4 added, A1 carrying the new barcode.
    auto saved = [&] {
        return countWhere("SELECT COUNT(*) FROM copies WHERE deleted_at IS NULL") == 3 &&
               countWhere("SELECT COUNT(*) FROM copies WHERE accession_number = 'A4' AND deleted_at IS NULL") == 1 &&
               countWhere("SELECT COUNT(*) FROM copies WHERE accession_number = 'A1' AND barcode = 'B9'") == 1 &&
               countWhere("SELECT COUNT(*) FROM copies WHERE id = ? AND deleted_at IS NOT NULL", {a3}) == 1;
    };
    // A failure while reading the saved rows back comes after the commit.
    const int failures = expectNoPartialRows(kCatalogueTables, [&] { save(r); }, saved);
    EXPECT_GT(failures, 10);
    save(r);
    EXPECT_TRUE(saved());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
