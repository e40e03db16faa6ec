#include "core/database/sqlite/modules/collection_items/acquisition_handoff.h"

#include <gtest/gtest.h>

#include <set>

#include "core/database/sqlite/modules/collection_items/batch_seed.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

class AcquisitionHandoffTest : public BatchStoreTest {
protected:
    static Json copyRows(int count, const std::string& prefix = "NEW-") {
        Json list = Json::array();
        for (int i = 1; i <= count; ++i) list.push_back({{"accessionNumber", prefix + std::to_string(i)}});
        return list;
    }
    static Json payload(Json newRows, const std::string& title = "Foundation") {
        return Json{{"materialTypeKey", "book"},
                    {"materialTypeName", "Book"},
                    {"dataFields", {{"basic", {{"title", title}, {"author", "Isaac Asimov"}}}}},
                    {"copyRows", std::move(newRows)}};
    }
    Json handoff(const std::string& library, const std::optional<std::string>& libraryCatalogId, const Json& body,
                 long long quantity) {
        collection::ItemCreation creation(store(), collectionItems().schema());
        collection::AcquisitionHandoff handoff(store(), collectionItems().schema(), creation);
        Json result;
        inTransaction([&](sqlite::Connection& db) {
            result = handoff.acquisitionCatalogHandoff(db, kTenant, library, libraryCatalogId, body, quantity);
        });
        return result;
    }
    // Live copies written straight into the table, for the copy limit.
    void addBareCopies(const std::string& libraryCatalogId, int count) {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, created_at) "
             "SELECT 'bare-' || i, 'bare-' || i, ?, 'L1', ?, 'available', '2026-01-01T00:00:00Z' FROM n",
             {count, kTenant, libraryCatalogId});
    }
};

TEST_F(AcquisitionHandoffTest, RefusesCountsThatDoNotMatchAndRowsOfExistingCopies) {
    Json withId = copyRows(2);
    withId[1]["copyId"] = "K1";
    Json withUuid = copyRows(1);
    withUuid[0]["copy_uuid"] = " U-1 ";
    struct Case {
        Json body;
        long long quantity;
        std::string message;
    };
    const std::vector<Case> cases = {
        {payload(copyRows(2)), 3, "handoff_copy_count_mismatch"},
        {payload(copyRows(101)), 101, "handoff_copy_count_mismatch"},
        {payload(Json::array()), 0, "handoff_copy_count_mismatch"},
        {Json::object(), 1, "handoff_copy_count_mismatch"},
        {payload(withId), 2, "handoff_requires_new_copies"},
        {payload(withUuid), 1, "handoff_requires_new_copies"},
    };
    const auto before = snapshot(kCatalogueTables);
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { handoff("L1", std::string("LC1"), c.body, c.quantity); }), c.message)
            << c.body.dump();
    }
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(AcquisitionHandoffTest, AddsNewCopiesToTheChosenRecordWithHandoffEvents) {
    addCopy("LC1", "K1", "ACC-1");
    const auto counter = store().changeCounter();
    const auto result = handoff("L1", std::string("LC1"), payload(copyRows(2)), 2);
    EXPECT_EQ(result, (Json{{"library_catalog_id", "LC1"}, {"quantity", 2}}));
    EXPECT_EQ(store().changeCounter(), counter);  // the acquisition store marks it after its commit

    const auto copies = rows("SELECT * FROM copies WHERE accession_number LIKE 'NEW-%' ORDER BY accession_number");
    ASSERT_EQ(copies.size(), 2u);
    for (const auto& copy : copies) {
        EXPECT_EQ(copy["library_id"], "L1");
        EXPECT_EQ(copy["library_catalog_id"], "LC1");
        EXPECT_EQ(copy["status"], "available");
    }
    const auto events =
        rows("SELECT event_type, batch_id, metadata_json FROM copy_events WHERE copy_id IN (?, ?) ORDER BY rowid",
             {copies[0]["id"].get<std::string>(), copies[1]["id"].get<std::string>()});
    ASSERT_EQ(events.size(), 4u);  // "created" and "identifier_assigned" for each
    for (const auto& event : events) {
        EXPECT_EQ(Json::parse(event["metadata_json"].get<std::string>())["batch_type"], "acquisition_handoff");
        EXPECT_EQ(event["batch_id"], events[0]["batch_id"]);
    }
    EXPECT_EQ(count("copy_batches"), 0);
    EXPECT_EQ(row("SELECT total_copies FROM library_catalog_copy_summary WHERE library_catalog_id = 'LC1'")
                  ->at("total_copies"),
              3);
}

TEST_F(AcquisitionHandoffTest, TheChosenRecordMustBeAvailableForTheCopies) {
    addRecord("C1", "TC1", "LC1-B", "L2", "Dune", "book");
    exec("UPDATE library_catalogs SET deleted_at = '2026-03-01T00:00:00Z' WHERE id = 'LC1-B'");
    Json periodical = payload(copyRows(1));
    periodical["materialTypeKey"] = "periodical";
    const std::vector<std::pair<std::string, Json>> cases = {
        {"LC2", payload(copyRows(1))},   // LC2 holds another material type than the payload names
        {"LC1-B", payload(copyRows(1))}, // deleted, and in another library
        {"nope", payload(copyRows(1))},
        {"LC1", periodical},
    };
    for (const auto& [id, body] : cases) {
        EXPECT_EQ(errorOf([&] { handoff("L1", id, body, 1); }), "handoff_unavailable") << id;
    }
    EXPECT_EQ(errorOf([&] { handoff("L2", std::string("LC1"), payload(copyRows(1)), 1); }), "handoff_unavailable");
    Json unnamed = payload(copyRows(1));
    unnamed.erase("materialTypeKey");
    EXPECT_EQ(handoff("L1", std::string("LC2"), unnamed, 1)["quantity"], 1);
}

TEST_F(AcquisitionHandoffTest, ARecordHoldsAtMostAThousandLiveCopies) {
    addBareCopies("LC1", 999);
    EXPECT_EQ(errorOf([&] { handoff("L1", std::string("LC1"), payload(copyRows(2)), 2); }), "handoff_unavailable");
    exec("UPDATE copies SET deleted_at = '2026-03-01T00:00:00Z' WHERE id = 'bare-1'");
    EXPECT_EQ(handoff("L1", std::string("LC1"), payload(copyRows(2)), 2)["quantity"], 2);
}

TEST_F(AcquisitionHandoffTest, AutomaticSettingsNumberEveryRowAndSkipNumbersTheLibraryHolds) {
    addCopy("LC1", "K1", "ACC00001");
    exec("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
         "VALUES ('AS1', ?, 'auto', 1, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z') "
         "ON CONFLICT(tenant_id) DO UPDATE SET mode = 'auto'",
         {kTenant});
    // The second row brings its own number: the hand-off numbers every row all the same.
    Json body = payload(Json::array({Json::object(), Json{{"accessionNumber", "MINE-1"}}}));
    body["accessionSettings"] = {{"mode", "auto"}, {"prefix", "ACC"}, {"useCategoryCode", false}};
    body["barcodeSettings"] = {{"mode", "auto"}, {"source", "accession"}};
    handoff("L1", std::string("LC1"), body, 2);

    const auto copies = rows("SELECT accession_number, barcode FROM copies WHERE id <> 'K1' ORDER BY accession_number");
    ASSERT_EQ(copies.size(), 2u);
    std::set<std::string> numbers;
    for (const auto& copy : copies) {
        const auto number = copy["accession_number"].get<std::string>();
        EXPECT_EQ(number.rfind("ACC", 0), 0u) << number;
        EXPECT_NE(number, "ACC00001");
        EXPECT_EQ(copy["barcode"], number);
        numbers.insert(number);
    }
    EXPECT_EQ(numbers.size(), 2u);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE is_current = 1 AND identifier_type = "
                         "'accession' AND library_id = 'L1'"),
              3);
}

TEST_F(AcquisitionHandoffTest, IdentifiersMustBeNewToTheLibraryAndAmongTheRows) {
    addCopy("LC1", "K1", "ACC-1");
    Json twice = copyRows(2);
    twice[1]["accessionNumber"] = "new 1";
    twice[0]["accessionNumber"] = "NEW1";
    EXPECT_EQ(errorOf([&] { handoff("L1", std::string("LC1"), payload(twice), 2); }),
              "Accession number \"new 1\" is already used in this library.");
    Json taken = copyRows(1);
    taken[0]["accessionNumber"] = "acc-1";
    EXPECT_EQ(errorOf([&] { handoff("L1", std::string("LC1"), payload(taken), 1); }),
              "Accession number \"acc-1\" is already used in this library.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies"), 1);
}

TEST_F(AcquisitionHandoffTest, WithoutAChosenRecordItCreatesOneOrAsksStaffToChoose) {
    const auto created = handoff("L1", std::nullopt, payload(copyRows(2)), 2);
    const auto id = created.at("library_catalog_id").get<std::string>();
    EXPECT_EQ(row("SELECT library_id FROM library_catalogs WHERE id = ?", {id})->at("library_id"), "L1");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL", {id}), 2);

    EXPECT_EQ(errorOf([&] { handoff("L1", std::string(" "), payload(copyRows(1, "MORE-")), 1); }),
              "catalog_choice_required");
}

TEST_F(AcquisitionHandoffTest, TheStaffMemberMustReachTheLibrary) {
    store().setCurrentActorContext(false, {"L2"}, std::string("staff-1"),
                                   std::vector<std::string>{"collections.create", "collections.update"});
    EXPECT_EQ(errorOf([&] { handoff("L1", std::string("LC1"), payload(copyRows(1)), 1); }),
              "The current staff account cannot access this library.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
