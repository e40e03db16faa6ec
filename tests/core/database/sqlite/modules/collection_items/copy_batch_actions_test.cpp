#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/batch_seed.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/errors/errors.h"
#include "core/services/caller_failure_text.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CopyBatchRequest;
using collection::Json;

// Dune (LC1, book, library L1) holds K1..K3; Emma (LC2, periodical, L1) holds K4.
class CopyBatchActionsTest : public BatchStoreTest {
protected:
    CopyBatchActionsTest() {
        addCopy("LC1", "K1", "ACC-1", {{"barcode", "B-1"}, {"shelfLocation", "A 100%"}});
        addCopy("LC1", "K2", "ACC-2");
        addCopy("LC1", "K3", "ACC-3", {{"status", "Damaged"}});
        addCopy("LC2", "K4", "ACC-4", {{"shelfLocation", "A_1"}});
    }
    Json batchRow(const Json& result) {
        return *row("SELECT * FROM copy_batches WHERE id = ?", {result.at("batchId").get<std::string>()});
    }
};

TEST_F(CopyBatchActionsTest, RequestChecksRefuseBeforeTheStoreIsRead) {
    std::vector<std::string> thousandAndOne(1000, "K1");
    thousandAndOne.push_back("K2");
    std::vector<std::string> thousand;
    for (int i = 0; i < 1000; ++i) thousand.push_back("X" + std::to_string(i));

    auto limited = [&](Json criteria) { return request("label_print", {}, std::move(criteria)); };
    auto withRows = [&](int count) {
        auto r = request("update", {"K1"});
        for (int i = 0; i < count; ++i) r.rows.push_back({{"copyId", "K1"}, {"condition", "Good"}});
        return r;
    };
    Json manyItems = Json::array();
    for (int i = 0; i <= 1000; ++i) manyItems.push_back("LC" + std::to_string(i));

    const std::vector<std::pair<CopyBatchRequest, std::string>> cases = {
        {request("label_print", thousandAndOne), "Copy batch selections are limited to 1000 copies per request."},
        {limited({{"libraryCatalogIds", manyItems}}),
         "Copy batch criteria are limited to 1000 catalogue records per request."},
        {limited({{"materialType", "all"}, {"limit", 6000}}),
         "Copy batch criteria are limited to 5000 copies per request."},
        {limited({{"materialType", "all"}, {"limit", " 5001 "}}),
         "Copy batch criteria are limited to 5000 copies per request."},
        {request("archive", {"K1"}), "Unsupported copy batch action."},
        {request("Delete", {"K1"}), "Unsupported copy batch action."},
        {withRows(1001), "Copy batch rows are limited to 1000 per request."},
        {request("transfer", {"K1"}), "Target library is required."},
        {request("update", {"K1"}), "Updates are required."},
    };
    const auto before = snapshot(kCatalogueTables);
    for (const auto& [r, message] : cases) EXPECT_EQ(errorOf([&] { run(r); }), message);
    EXPECT_EQ(snapshot(kCatalogueTables), before);

    // 1000 ids pass (all skipped); 1000 rows pass.
    const auto passed = run(request("label_print", thousand));
    EXPECT_EQ(passed["skippedCopyIds"].size(), 1000u);
    EXPECT_EQ(errorOf([&] { run(withRows(1000)); }), "(no error)");
}

// The request limits carry their codes, so a Bengali or Arabic screen says them in its language
// with only the figures left as they are.
TEST_F(CopyBatchActionsTest, ARequestLimitCarriesItsCodeAndReadsInBengaliAndArabic) {
    std::vector<std::string> tooMany(1001, "K1");
    const struct {
        CopyBatchRequest request;
        const char* code;
        const char* arabic;
    } cases[] = {
        {request("label_print", tooMany), "copy_batch_selection_limit",
         "يقتصر تحديد النسخ للإجراء الجماعي على 1000 نسخة في الطلب الواحد."},
        {request("label_print", {}, {{"materialType", "all"}, {"limit", 6000}}), "copy_batch_copy_criteria_limit",
         "تقتصر شروط الإجراء الجماعي على 5000 نسخة في الطلب الواحد."},
        {request("archive", {"K1"}), "copy_batch_action_unsupported", "هذا الإجراء الجماعي على النسخ غير مدعوم."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            run(c.request);
            ADD_FAILURE() << "the request was not refused";
        } catch (const StateError& refused) {
            EXPECT_EQ(refused.refusalCode(), c.code);
            EXPECT_EQ(localizedFailureText(AppLanguage::Arabic, refused, "Test"), c.arabic);
            const std::string bengali = localizedFailureText(AppLanguage::Bengali, refused, "Test");
            EXPECT_EQ(std::count_if(bengali.begin(), bengali.end(), [](unsigned char ch) { return std::isalpha(ch); }), 0)
                << bengali;
        }
    }
}

TEST_F(CopyBatchActionsTest, NothingToChooseGivesTheEmptyResultEvenForAnUnknownAction) {
    const auto counter = store().changeCounter();
    auto noTenant = request("update", {" K1 ", "K1", ""});
    noTenant.tenantId = "  ";
    noTenant.preview = true;
    EXPECT_EQ(run(noTenant), (Json{{"affected", 0},
                                   {"batchId", nullptr},
                                   {"copies", Json::array()},
                                   {"skippedCopyIds", {"K1"}},
                                   {"preview", true}}));
    EXPECT_EQ(run(request("archive", {}))["preview"], false);
    // Criteria whose values are all empty choose nothing without a query.
    EXPECT_EQ(run(request("label_print", {}, {{"search", " "}, {"libraryId", ""}}))["affected"], 0);
    EXPECT_EQ(count("copy_batches"), 0);
    EXPECT_EQ(store().changeCounter(), counter);
}

TEST_F(CopyBatchActionsTest, CriteriaChooseCopiesInItemAndCreationOrderWithinTheLimit) {
    struct Case {
        Json criteria;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{"materialType", "all"}}, {"K1", "K2", "K3", "K4"}},
        {{{"materialType", "periodical"}}, {"K4"}},
        {{{"status", "all"}, {"limit", "abc"}}, {"K1", "K2", "K3", "K4"}},
        {{{"status", "damaged"}}, {"K3"}},
        {{{"materialType", "all"}, {"limit", 0}}, {"K1"}},
        {{{"materialType", "all"}, {"limit", "-3"}}, {"K1"}},
        {{{"materialType", "all"}, {"limit", "2"}}, {"K1", "K2"}},
        {{{"libraryCatalogIds", {" LC2 ", "LC2", ""}}}, {"K4"}},
        {{{"libraryId", "L2"}}, {}},
        // The item's search text chooses all of its copies.
        {{{"search", "acc-"}, {"libraryCatalogIds", {"LC1"}}}, {"K1", "K2", "K3"}},
        {{{"search", "b-1"}}, {"K1", "K2", "K3"}},
        // % and _ are matched literally, never as wildcards.
        {{{"search", "100%"}}, {"K1", "K2", "K3"}},
        {{{"search", "%"}}, {"K1", "K2", "K3"}},
        {{{"search", "A_"}}, {"K4"}},
        {{{"search", "_"}}, {"K4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria.dump());
        auto r = request("label_print", {}, c.criteria);
        r.preview = true;
        EXPECT_EQ(copyIdsOf(run(r)), c.expected);
    }
    // Without the item's search row the copy's own columns still match.
    exec("DELETE FROM copy_search_index");
    auto own = request("label_print", {}, {{"search", "b-1"}});
    own.preview = true;
    EXPECT_EQ(copyIdsOf(run(own)), std::vector<std::string>{"K1"});

    // Ids and criteria must both hold; the copy uuid chooses too.
    exec("UPDATE copies SET copy_uuid = 'UUID-4' WHERE id = 'K4'");
    auto both = request("label_print", {"K1", "UUID-4", "K3"}, {{"materialType", "book"}});
    both.preview = true;
    const auto result = run(both);
    EXPECT_EQ(copyIdsOf(result), (std::vector<std::string>{"K1", "K3"}));
    EXPECT_EQ(result["skippedCopyIds"], Json({"UUID-4"}));
}

TEST_F(CopyBatchActionsTest, ExecutedBatchRecordsOneBatchRowAndSkippedIdsMakeItCompletedWithErrors) {
    const auto counter = store().changeCounter();
    auto r = request("label_print", {"K1", "K4", "nope", "K1"});
    r.updates = {{"condition", "x"}};
    const auto result = run(r);
    EXPECT_EQ(result.size(), 4u);  // no "preview" key
    EXPECT_EQ(result["affected"], 2);
    EXPECT_EQ(copyIdsOf(result), (std::vector<std::string>{"K1", "K4"}));
    EXPECT_EQ(result["skippedCopyIds"], Json({"nope"}));
    EXPECT_EQ(store().changeCounter(), counter + 1);

    const auto batch = batchRow(result);
    EXPECT_EQ(batch["batch_type"], "bulk_label_print");
    EXPECT_EQ(batch["status"], "completed_with_errors");
    EXPECT_EQ(batch["library_id"], "L1");
    EXPECT_EQ(batch["requested_count"], 3);
    EXPECT_EQ(batch["success_count"], 2);
    EXPECT_EQ(batch["failed_count"], 1);
    const auto criteria = Json::parse(batch["criteria_json"].get<std::string>());
    EXPECT_EQ(criteria["copy_ids"], Json({"K1", "K4", "nope"}));
    EXPECT_EQ(criteria["library_catalog_ids"], Json({"LC1", "LC2"}));
    EXPECT_EQ(criteria["updates"], Json({"condition"}));
    EXPECT_TRUE(criteria["target_library_id"].is_null());
    EXPECT_EQ(Json::parse(batch["result_json"].get<std::string>()),
              (Json{{"affected_copy_ids", {"K1", "K4"}}, {"skipped_copy_ids", {"nope"}}}));
    // label_print changes no copy.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE batch_id IS NOT NULL"), 0);

    // Nothing chosen: no batch row, no batch id, the counter stays.
    const auto none = run(request("delete", {"nope"}));
    EXPECT_TRUE(none["batchId"].is_null());
    EXPECT_EQ(none["skippedCopyIds"], Json({"nope"}));
    EXPECT_EQ(count("copy_batches"), 1);
    EXPECT_EQ(store().changeCounter(), counter + 1);
}

TEST_F(CopyBatchActionsTest, DeleteSoftDeletesClosesIdentifiersAndEndsRelations) {
    addRelation("R1", "K4", "K2");  // K2 is the child of an active relation
    auto r = request("delete", {"K1", "K2"});
    r.reason = "  Water damage ";
    const auto result = run(r);
    EXPECT_EQ(result["affected"], 2);
    EXPECT_EQ(result["copies"], Json::array());

    for (const char* id : {"K1", "K2"}) {
        const auto copy = *row("SELECT deleted_at, deleted_by, updated_at FROM copies WHERE id = ?", {id});
        EXPECT_FALSE(copy["deleted_at"].is_null());
        EXPECT_EQ(copy["updated_at"], copy["deleted_at"]);
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = ? AND is_current = 1", {id}), 0);
    }
    EXPECT_EQ(row("SELECT reason FROM copy_identifiers WHERE copy_id = 'K1' AND identifier_type = 'accession'")
                  ->at("reason"),
              "Water damage");
    const auto deleted = *row("SELECT * FROM copy_events WHERE copy_id = 'K1' AND event_type = 'deleted'");
    EXPECT_EQ(deleted["batch_id"], result["batchId"]);
    EXPECT_EQ(Json::parse(deleted["metadata_json"].get<std::string>()), (Json{{"batch_type", "bulk_delete"}}));
    EXPECT_EQ(Json::parse(deleted["to_value_json"].get<std::string>())["reason"], "Water damage");
    EXPECT_EQ(Json::parse(deleted["from_value_json"].get<std::string>())["accession_number"], "ACC-1");

    // The relation ends, with "relation_ended" on both of its copies.
    EXPECT_EQ(row("SELECT is_active FROM copy_relations WHERE id = 'R1'")->at("is_active"), 0);
    EXPECT_EQ(eventTypes("K4").back(), "relation_ended");
    EXPECT_EQ(eventTypes("K2").back(), "relation_ended");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'relation_ended' AND batch_id = ?",
                         {result["batchId"].get<std::string>()}),
              2);
    // The item's derived rows follow.
    EXPECT_EQ(row("SELECT total_copies FROM library_catalog_copy_summary WHERE library_catalog_id = 'LC1'")
                  ->at("total_copies"),
              1);
}

TEST_F(CopyBatchActionsTest, HistoryNamesTheSessionActorAndTheFirstUserOnlyWithoutASession) {
    store().setCurrentActorContext(true, {}, std::string("staff-9"));
    run(request("delete", {"K1"}));
    EXPECT_EQ(row("SELECT deleted_by FROM copies WHERE id = 'K1'")->at("deleted_by"), "staff-9");
    EXPECT_EQ(row("SELECT performed_by FROM copy_events WHERE copy_id = 'K1' AND event_type = 'deleted'")
                  ->at("performed_by"),
              "staff-9");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = 'K1' AND removed_by IS NOT 'staff-9'"),
              0);
    run(request("restore", {"K1"}));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = 'K1' AND is_current = 1 "
                         "AND assigned_by = 'staff-9'"),
              2);

    // No session actor: the first user stands in.
    const auto firstUser = row("SELECT id FROM users ORDER BY rowid LIMIT 1");
    const Json first = firstUser ? firstUser->at("id") : Json();
    store().setCurrentActorContext(true, {});
    run(request("delete", {"K2"}));
    EXPECT_EQ(row("SELECT deleted_by FROM copies WHERE id = 'K2'")->at("deleted_by"), first);
}

TEST_F(CopyBatchActionsTest, CirculationDecidesWhichCopiesMayBeDeletedOrTransferred) {
    addCirculation("T-old", "K1", "issue", "returned", "2026-01-06T00:00:00Z");  // ever issued, now closed
    addCirculation("T-open", "K2", "issue", "issued");

    auto unused = request("delete", {"K1"});
    unused.unusedOnly = true;
    EXPECT_EQ(errorOf([&] { run(unused); }), collection::kCopiesHaveCirculationHistoryMessage);
    unused.preview = true;
    EXPECT_EQ(errorOf([&] { run(unused); }), collection::kCopiesHaveCirculationHistoryMessage);

    const auto counter = store().changeCounter();
    auto transfer = request("transfer", {"K2"});
    transfer.targetLibraryId = "L2";
    for (auto r : {request("delete", {"K2"}), transfer}) {
        EXPECT_EQ(errorOf([&] { run(r); }), collection::kCopiesInCirculationMessage);
        r.preview = true;
        EXPECT_EQ(errorOf([&] { run(r); }), collection::kCopiesInCirculationMessage);
    }
    EXPECT_EQ(count("copy_batches"), 0);  // refusals roll the batch row back
    EXPECT_EQ(store().changeCounter(), counter);

    // Closed loans do not stop a plain delete.
    EXPECT_EQ(run(request("delete", {"K1"}))["affected"], 1);
}

TEST_F(CopyBatchActionsTest, RestoreChoosesOnlyDeletedCopiesAndReopensTheirIdentifiers) {
    run(request("delete", {"K1"}));
    const auto result = run(request("restore", {"K1", "K2"}));
    EXPECT_EQ(copyIdsOf(result), (std::vector<std::string>{"K1"}));
    EXPECT_EQ(result["skippedCopyIds"], Json({"K2"}));  // an active copy is not restorable
    EXPECT_EQ(result["copies"][0]["accessionNumber"], "ACC-1");

    const auto copy = *row("SELECT deleted_at, deleted_by FROM copies WHERE id = 'K1'");
    EXPECT_TRUE(copy["deleted_at"].is_null());
    EXPECT_TRUE(copy["deleted_by"].is_null());
    const auto events = eventTypes("K1");
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"restored", "identifier_assigned", "identifier_assigned"}));
    const auto reopened =
        rows("SELECT reason, batch_id FROM copy_identifiers WHERE copy_id = 'K1' AND is_current = 1 ORDER BY rowid");
    ASSERT_EQ(reopened.size(), 2u);  // accession and barcode
    EXPECT_EQ(reopened[0]["reason"], "copy_created");
    EXPECT_EQ(reopened[0]["batch_id"], result["batchId"]);
    EXPECT_EQ(Json::parse(row("SELECT from_value_json FROM copy_events WHERE copy_id = 'K1' AND event_type = "
                              "'restored'")->at("from_value_json").get<std::string>())
                  .at("deleted_at")
                  .is_string(),
              true);
}

TEST_F(CopyBatchActionsTest, RestoreIsRefusedWhenAnotherCopyTookAnIdentifierMeanwhile) {
    run(request("delete", {"K1"}));
    addCopy("LC1", "K5", "acc-1");  // the same accession number, normalised
    const std::string duplicate = "Accession number \"ACC-1\" is already used in this library.";
    auto preview = request("restore", {"K1"});
    preview.preview = true;
    EXPECT_EQ(errorOf([&] { run(preview); }), duplicate);
    const auto before = snapshot(kCatalogueTables);
    EXPECT_EQ(errorOf([&] { run(request("restore", {"K1"})); }), duplicate);
    EXPECT_EQ(snapshot(kCatalogueTables), before);

    // Two deleted copies with one accession number cannot both come back.
    run(request("delete", {"K5"}));
    preview.copyIds = {"K1", "K5"};
    const std::string second = "Accession number \"acc-1\" is already used in this library.";
    EXPECT_EQ(errorOf([&] { run(preview); }), second);
    EXPECT_EQ(errorOf([&] { run(request("restore", {"K1", "K5"})); }), second);
    EXPECT_EQ(run(request("restore", {"K5"}))["affected"], 1);
}

TEST_F(CopyBatchActionsTest, TransferMovesCopiesWithTheirIdentifiersToTheTargetLibrarysRecord) {
    addRecord("C1", "TC1", "LC1-B", "L2", "Dune", "book");  // L2 already holds Dune
    addCopy("LC1-B", "K6", "ACC-6");
    addRelation("R1", "K1", "K3");

    auto preview = request("transfer", {"K1", "K6"});
    preview.targetLibraryId = "L2";
    preview.preview = true;
    const auto listed = run(preview);
    EXPECT_EQ(copyIdsOf(listed), (std::vector<std::string>{"K1"}));  // K6 is neither listed nor skipped
    EXPECT_EQ(listed["skippedCopyIds"], Json::array());

    auto r = preview;
    r.preview = false;
    r.copyIds = {"K1", "K4", "K6"};
    r.reason = "Branch stock";
    const auto result = run(r);
    EXPECT_EQ(copyIdsOf(result), (std::vector<std::string>{"K1", "K4"}));
    EXPECT_EQ(result["skippedCopyIds"], Json::array());

    EXPECT_EQ(row("SELECT library_id, library_catalog_id FROM copies WHERE id = 'K1'")->dump(),
              (Json{{"library_id", "L2"}, {"library_catalog_id", "LC1-B"}}).dump());
    // Emma had no record in L2: one is created for the same titles.
    const auto k4 = *row("SELECT library_id, library_catalog_id FROM copies WHERE id = 'K4'");
    const auto created = *row("SELECT * FROM library_catalogs WHERE id = ?", {k4["library_catalog_id"].get<std::string>()});
    EXPECT_EQ(created["library_id"], "L2");
    EXPECT_EQ(created["catalog_id"], "C2");
    EXPECT_EQ(created["tenant_catalog_id"], "TC2");
    EXPECT_EQ(created["material_type_key"], "periodical");

    const auto identifier =
        *row("SELECT library_id, library_catalog_id, reason, is_current FROM copy_identifiers WHERE copy_id = 'K1' "
             "AND identifier_type = 'accession'");
    EXPECT_EQ(identifier["library_id"], "L2");
    EXPECT_EQ(identifier["library_catalog_id"], "LC1-B");
    EXPECT_EQ(identifier["reason"], "bulk_transfer");
    EXPECT_EQ(identifier["is_current"], 1);

    const auto event = *row("SELECT * FROM copy_events WHERE copy_id = 'K1' AND event_type = 'transferred'");
    EXPECT_EQ(Json::parse(event["to_value_json"].get<std::string>()),
              (Json{{"library_id", "L2"}, {"library_catalog_id", "LC1-B"}, {"reason", "Branch stock"}}));
    EXPECT_EQ(Json::parse(event["from_value_json"].get<std::string>()),
              (Json{{"library_id", "L1"}, {"library_catalog_id", "LC1"}}));
    EXPECT_EQ(row("SELECT is_active FROM copy_relations WHERE id = 'R1'")->at("is_active"), 0);
    EXPECT_TRUE(batchRow(result)["library_id"].is_null());  // K6 lies in L2, the others in L1
    // Derived rows of the old and new records follow the move.
    EXPECT_EQ(row("SELECT total_copies FROM library_catalog_copy_summary WHERE library_catalog_id = 'LC1-B'")
                  ->at("total_copies"),
              2);
}

TEST_F(CopyBatchActionsTest, TransferOfCopiesAllInTheTargetRecordsTheBatchButMovesNothing) {
    addRecord("C1", "TC1", "LC1-B", "L2", "Dune", "book");
    addCopy("LC1-B", "K6", "ACC-6");
    const auto before = snapshot({"copies", "copy_identifiers", "copy_events", "copy_relations"});
    const auto counter = store().changeCounter();
    auto r = request("transfer", {"K6"});
    r.targetLibraryId = "L2";
    const auto result = run(r);
    EXPECT_EQ(result["affected"], 0);
    EXPECT_EQ(result["copies"], Json::array());
    EXPECT_EQ(result["skippedCopyIds"], Json::array());
    EXPECT_FALSE(result["batchId"].is_null());
    EXPECT_EQ(batchRow(result)["library_id"], "L2");
    EXPECT_EQ(snapshot({"copies", "copy_identifiers", "copy_events", "copy_relations"}), before);
    EXPECT_EQ(store().changeCounter(), counter + 1);  // the batch row is a change
}

TEST_F(CopyBatchActionsTest, TransferChecksTheTargetAndItsIdentifiers) {
    auto r = request("transfer", {"K1"});
    r.targetLibraryId = "L9";  // another organization's library
    EXPECT_EQ(errorOf([&] { run(r); }), "Target library was not found.");

    addRecord("C1", "TC1", "LC1-B", "L2", "Dune", "book");
    addCopy("LC1-B", "K6", "ACC-1");
    r.targetLibraryId = "L2";
    EXPECT_EQ(errorOf([&] { run(r); }), "Accession number \"ACC-1\" is already used in this library.");

    // Two copies that would meet in the target with one barcode.
    run(request("delete", {"K6"}));
    exec("UPDATE copies SET barcode = 'B-1' WHERE id = 'K2'");
    auto preview = request("transfer", {"K1", "K2"});
    preview.targetLibraryId = "L2";
    preview.preview = true;
    EXPECT_EQ(errorOf([&] { run(preview); }), "Barcode / QR Code \"B-1\" is already used in this library.");
}

TEST_F(CopyBatchActionsTest, UpdateLaysSharedValuesThenEachCopysOwnRowOverTheStoredCopy) {
    exec("UPDATE copies SET copy_uuid = 'UUID-1' WHERE id = 'K1'");
    auto r = request("update", {"K1", "K2"});
    r.updates = {{"shelfLocation", "B-2"}, {"condition", "Good"}};
    // Rows are filed by copyId, else copyUuid, else id; a later row under the same key wins.
    r.rows = Json::array({{{"copyId", "K2"}, {"condition", "Torn"}},
                          {{"id", "K2"}, {"copyUuid", " "}, {"condition", "Worn"}, {"accessionNumber", "ACC-20"}},
                          {{"copyUuid", "UUID-1"}, {"remarks", "gift"}},
                          {{"condition", "ignored without a key"}}});
    const auto result = run(r);
    EXPECT_EQ(result["affected"], 2);
    EXPECT_EQ(result["copies"][0]["shelfLocation"], "B-2");
    EXPECT_EQ(result["copies"][0]["remarks"], "gift");
    EXPECT_EQ(result["copies"][1]["condition"], "Worn");
    EXPECT_EQ(result["copies"][1]["accessionNumber"], "ACC-20");

    const auto k1 = *row("SELECT shelf_location, barcode, copy_metadata_json FROM copies WHERE id = 'K1'");
    EXPECT_EQ(k1["shelf_location"], "B-2");
    EXPECT_EQ(k1["barcode"], "B-1");  // untouched values stay
    const auto event = *row("SELECT * FROM copy_events WHERE copy_id = 'K2' AND batch_id = ? AND event_type = "
                            "'location_changed'",
                            {result["batchId"].get<std::string>()});
    EXPECT_EQ(Json::parse(event["metadata_json"].get<std::string>())["batch_type"], "bulk_update");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE copy_id = 'K2' AND is_current = 1 AND "
                         "normalized_value = 'ACC-20' AND batch_id = ?",
                         {result["batchId"].get<std::string>()}),
              1);
}

TEST_F(CopyBatchActionsTest, UpdateRefusesDuplicateIdentifiersAndCirculationStatuses) {
    auto r = request("update", {"K1", "K2"});
    r.updates = {{"barcode", "B-9"}};
    auto preview = r;
    preview.preview = true;
    EXPECT_EQ(errorOf([&] { run(preview); }), "Barcode / QR Code \"B-9\" is already used in this library.");
    EXPECT_EQ(errorOf([&] { run(r); }), "Barcode / QR Code \"B-9\" is already used in this library.");

    r.copyIds = {"K1"};
    r.updates = {{"accessionNumber", " acc-3 "}};
    EXPECT_EQ(errorOf([&] { run(r); }), "Accession number \"acc-3\" is already used in this library.");

    r.updates = {{"status", " Issued "}};
    EXPECT_EQ(errorOf([&] { run(r); }), "Copy status cannot be a circulation transaction state.");
    EXPECT_EQ(count("copy_batches"), 0);
}

TEST_F(CopyBatchActionsTest, AStatusUpdateSkipsCopiesOnLoanAndListsThem) {
    addCirculation("T-issue", "K1", "issue", "issued");
    addCirculation("T-renew", "K2", "renewal", "renewed");
    addCirculation("T-hold", "K3", "reservation", "reserved");  // a reservation is no loan
    auto r = request("update", {}, {{"libraryCatalogIds", {"LC1"}}});
    r.updates = {{"status", "Lost"}};
    const auto result = run(r);
    EXPECT_EQ(result["affected"], 1);
    EXPECT_EQ(result["skippedCopyIds"], (Json{"K1", "K2"}));
    EXPECT_EQ(copyIdsOf(result), std::vector<std::string>{"K3"});
    for (const auto& [copy, status] : std::vector<std::pair<std::string, std::string>>{
             {"K1", "available"}, {"K2", "available"}, {"K3", "lost"}}) {
        EXPECT_EQ(row("SELECT status FROM copies WHERE id = ?", {copy})->at("status"), status) << copy;
    }
    // A lending restriction does not hide a loan: every copy takes it.
    r.updates = {{"lendingRestriction", "Reference Only"}};
    EXPECT_EQ(run(r)["affected"], 3);
}

TEST_F(CopyBatchActionsTest, APreviewWritesNothingButBumpsTheCounterWhenItListsCopies) {
    const auto before = snapshot(kCatalogueTables);
    const auto counter = store().changeCounter();
    for (const std::string action : {"delete", "update", "label_print"}) {
        auto r = request(action, {"K1", "K3"});
        r.preview = true;
        r.updates = {{"condition", "Good"}};
        const auto result = run(r);
        EXPECT_EQ(result["affected"], 2) << action;
        EXPECT_EQ(result["preview"], true);
        EXPECT_TRUE(result["batchId"].is_null());
    }
    EXPECT_EQ(snapshot(kCatalogueTables), before);
    EXPECT_EQ(store().changeCounter(), counter + 3);
}

TEST_F(CopyBatchActionsTest, AFailurePartWayThroughAnyActionLeavesNoPartialRows) {
    addRelation("R1", "K1", "K2");
    addRecord("C1", "TC1", "LC1-B", "L2", "Dune", "book");
    run(request("delete", {"K4"}));

    auto update = request("update", {"K1", "K2"});
    update.updates = {{"shelfLocation", "Z-9"}, {"barcode", nullptr}};
    auto transfer = request("transfer", {"K1", "K3"});
    transfer.targetLibraryId = "L2";
    const std::vector<CopyBatchRequest> requests = {request("label_print", {"K1"}), update,
                                                    request("delete", {"K2"}), request("restore", {"K4"}),
                                                    transfer};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.action);
        EXPECT_GT(expectNoPartialRows(kCatalogueTables, [&] { run(r); }), 2);
    }
}

TEST_F(CopyBatchActionsTest, AnEngineUniquenessFailureOnACopyIdentifierAsksForARefresh) {
    // A stale current row that the checks pass over (it carries a removal time) but the unique
    // index still binds.
    exec("INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, identifier_type, value, "
         "normalized_value, current_lookup_key, is_current, removed_at) VALUES ('CI-stale', 'gone', ?, 'L1', "
         "'rfid', 'RF-1', 'RF-1', 'RF-1', 1, '2026-01-01T00:00:00Z')",
         {kTenant});
    auto r = request("update", {"K1"});
    r.updates = {{"rfidUid", "RF-1"}};
    const auto before = snapshot(kCatalogueTables);
    EXPECT_EQ(errorOf([&] { run(r); }), collection::kCopyIdentifierRaceMessage);
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

TEST_F(CopyBatchActionsTest, TheActorNeedsThePermissionOfTheActionAndAccessToEveryLibraryTouched) {
    addRecord("C1", "TC1", "LC1-B", "L2", "Dune", "book");
    addCopy("LC1-B", "K6", "ACC-6");
    const std::string role = "The current staff role cannot perform this action.";
    const std::string library = "The current staff account cannot access this library.";

    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.update"});
    EXPECT_EQ(errorOf([&] { run(request("delete", {"K1"})); }), role);
    EXPECT_EQ(errorOf([&] { run(request("label_print", {"K1"})); }), role);
    auto transfer = request("transfer", {"K1"});
    transfer.targetLibraryId = "L2";
    EXPECT_EQ(errorOf([&] { run(transfer); }), library);  // cannot move copies out of reach
    auto update = request("update", {"K1", "K6"});
    update.updates = {{"condition", "Good"}};
    EXPECT_EQ(errorOf([&] { run(update); }), library);  // K6 lies in L2
    EXPECT_EQ(count("copy_batches"), 0);

    update.copyIds = {"K1"};
    EXPECT_EQ(run(update)["affected"], 1);
    store().setCurrentActorContext(false, {"L1", "L2"}, std::string("staff-1"),
                                   std::vector<std::string>{"collections.delete", "collections.view"});
    EXPECT_EQ(run(request("delete", {"K6"}))["affected"], 1);
    // Printing labels is its own permission.
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.labels"});
    EXPECT_EQ(errorOf([&] { run(request("label_print", {"K1"})); }), "(no error)");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
