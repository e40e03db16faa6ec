#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::messageOf;
using Json = nlohmann::ordered_json;

constexpr const char* kRoleRefusal = "The current staff role cannot perform this action.";
constexpr const char* kLibraryRefusal = "The current staff account cannot access this library.";

// The local circulation service over a real store seeded with two titles in L1, one in L2, and
// two members; the sender passes it starts wait in a manual executor.
class SqliteCirculationDeskTest : public testing::CirculationStoreTest {
protected:
    SqliteCirculationDeskTest() {
        addTitle("rec-1", "h-1");
        addTitle("rec-2", "h-2");
        addTitle("rec-3", "h-3", "L2");
        addCopy("c-1", "h-1");
        addCopy("c-2", "h-2");
        addCopy("c-3", "h-3", "L2");
        addMember("m-1");
        addMember("m-2");
        desk = std::make_unique<SqliteCirculationService>(store(), notifications, executor, nullptr);
    }

    void signInDesk(const std::vector<std::string>& keys, const std::vector<std::string>& libraries = {kLibrary}) {
        signInStaff(keys, libraries);
    }

    std::shared_ptr<SqliteNotificationManagementService> notifications =
        std::make_shared<SqliteNotificationManagementService>(store(), NotificationSenderSettings{});
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::unique_ptr<SqliteCirculationService> desk;
};

TEST_F(SqliteCirculationDeskTest, BatchIssueLendsEachCopyUnderTheStaffMemberAndReportsEachFailure) {
    signInDesk({"circulation.issue"});
    const Json answer = desk->batchIssue(kTenant, {"c-1", "uuid-c-2", "c-1", "missing", "c-3"}, std::nullopt, "m-1",
                                         Json{{"deskMode", "batch"}});
    EXPECT_EQ(answer["message"], "Batch completed.");
    EXPECT_EQ(answer["success"], 2);
    EXPECT_EQ(answer["failed"], 3);
    const Json& items = answer["items"];
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]["copyId"], "c-1");
    EXPECT_EQ(items[0]["status"], "issued");
    EXPECT_EQ(items[0]["item"]["transactionType"], "issue");
    EXPECT_EQ(items[0]["item"]["memberId"], "m-1");
    EXPECT_EQ(items[0]["item"]["metadata"]["deskMode"], "batch");
    EXPECT_EQ(items[1]["item"]["copyId"], "c-2");
    EXPECT_EQ(items[2], (Json{{"copyId", "c-1"}, {"status", "failed"},
                              {"message", "Bad state: This copy already has an active circulation."}}));
    EXPECT_EQ(items[3]["status"], "failed");
    EXPECT_EQ(items[4]["message"], std::string("Bad state: ") + kLibraryRefusal);

    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE event_type = 'issue' AND "
                         "performed_by = 'staff-uuid'"),
              2);
    // One sending pass for the whole batch.
    EXPECT_EQ(executor->pending(), 1u);
}

TEST_F(SqliteCirculationDeskTest, ABatchOfOneHundredFiftyIdsAnswersTheFirstHundredOnly) {
    std::vector<std::string> ids{"c-1"};
    for (int i = 1; i < 150; ++i) ids.push_back("absent-" + std::to_string(i));
    const Json answer = desk->batchIssue(kTenant, ids, std::string(kLibrary), "m-1", Json::object());
    EXPECT_EQ(answer["message"], "Batch completed.");
    EXPECT_EQ(answer["items"].size(), 100u);
    EXPECT_EQ(answer["success"], 1);
    EXPECT_EQ(answer["failed"], 99);
    EXPECT_EQ(answer["items"][99]["copyId"], "absent-99");

    // Every item failing still answers and still starts the sender.
    executor->drain();
    const Json none = desk->batchReserve(kTenant, {"absent-1", "absent-2"}, std::nullopt, "m-2", Json::object());
    EXPECT_EQ(none["success"], 0);
    EXPECT_EQ(none["failed"], 2);
    EXPECT_EQ(executor->pending(), 1u);
}

TEST_F(SqliteCirculationDeskTest, RenewalUsesTheLaterResolutionOfALoanForItsPermissionCheck) {
    const Json loan = issue("c-1", "m-1");
    const std::string id = loan["id"];
    signInDesk({"circulation.renew", "accounts.invoice.create"});
    // The earlier "waive" would need the override key; the later resolution replaces it.
    const Json answer = desk->batchRenew(kTenant, {id, "no-such-loan"},
                                         {Json{{"transactionId", id}, {"action", "waive"}},
                                          Json{{"transactionId", id}, {"action", "collect_at_return"}}},
                                         Json{{"deskMode", "renew"}});
    ASSERT_EQ(answer["items"].size(), 2u);
    EXPECT_EQ(answer["items"][0]["status"], "renewed");
    EXPECT_EQ(answer["items"][0]["item"]["transactionType"], "renewal");
    EXPECT_EQ(answer["items"][1]["message"], "Bad state: Circulation transaction was not found.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE id = ? AND closed_at IS NOT NULL", {id}),
              1);

    const std::string renewed = answer["items"][0]["item"]["id"];
    const Json refused = desk->batchRenew(kTenant, {renewed}, {Json{{"transactionId", renewed}, {"action", "waive"}}});
    EXPECT_EQ(refused["items"][0]["message"], "Bad state: The current staff role cannot override this fine.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE id = ? AND closed_at IS NULL", {renewed}),
              1);
}

TEST_F(SqliteCirculationDeskTest, CancellingRecordsTheDeskAsSourceAndRefusesLoansAndOtherLibraries) {
    const Json loan = issue("c-1", "m-1");
    signInDesk({"circulation.reserve"});
    const Json reserved = desk->batchReserve(kTenant, {"c-1"}, std::string(kLibrary), "m-2", Json::object());
    ASSERT_EQ(reserved["items"][0]["status"], "reserved");
    const Json reservation = reserved["items"][0]["item"];
    EXPECT_EQ(reservation["transactionType"], "reservation");

    EXPECT_EQ(messageOf<StateError>([&] { desk->cancelReservation(kTenant, loan["id"].get<std::string>()); }),
              "Only reservations can be cancelled.");
    signInDesk({"circulation.reserve"}, {"L2"});
    EXPECT_EQ(messageOf<StateError>([&] { desk->cancelReservation(kTenant, reservation["id"].get<std::string>()); }),
              kLibraryRefusal);
    EXPECT_EQ(executor->pending(), 1u);
    executor->drain();

    signInDesk({"circulation.reserve"});
    const Json cancelled = desk->cancelReservation(kTenant, reservation["id"].get<std::string>());
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_FALSE(cancelled["closedAt"].is_null());
    EXPECT_EQ(cancelled["metadata"]["cancellation_source"], "circulation_manager");
    EXPECT_EQ(row("SELECT closed_at FROM circulation_transactions WHERE id = ?", {loan["id"].get<std::string>()})
                  ->at("closed_at"),
              nullptr);
    EXPECT_EQ(executor->pending(), 1u);
}

TEST_F(SqliteCirculationDeskTest, RulesAndPreviewStayWithinTheStaffMembersLibraries) {
    signInDesk({"circulation.rules.view", "circulation.rules.update", "circulation.view"});
    const Json saved = desk->saveBorrowingRule(kTenant, Json{{"name", "Night"}, {"libraryId", kLibrary}});
    EXPECT_EQ(saved["message"], "Borrowing rule saved.");
    EXPECT_EQ(messageOf<StateError>([&] { desk->saveBorrowingRule(kTenant, Json{{"name", "Far"}, {"libraryId", "L2"}}); }),
              kLibraryRefusal);
    EXPECT_EQ(messageOf<StateError>([&] { desk->getBorrowingRules(kTenant, "L2"); }), kLibraryRefusal);
    EXPECT_EQ(desk->getBorrowingRules(kTenant, kLibrary)["items"].size(), 1u);
    // Another library's rule cannot be rewritten into this library by its id, nor deleted.
    exec("INSERT INTO circulation_borrowing_rules (id, tenant_id, library_id, name, status, priority) "
         "VALUES ('far-rule', ?, 'L2', 'Far', 'active', 1)",
         {kTenant});
    EXPECT_EQ(messageOf<StateError>([&] {
                  desk->saveBorrowingRule(kTenant, Json{{"id", "far-rule"}, {"name", "Mine"}, {"libraryId", kLibrary}});
              }),
              kLibraryRefusal);
    EXPECT_EQ(messageOf<StateError>([&] { desk->deleteBorrowingRule(kTenant, "far-rule"); }), kLibraryRefusal);
    EXPECT_EQ(row("SELECT library_id, deleted_at FROM circulation_borrowing_rules WHERE id = 'far-rule'")->dump(),
              R"({"library_id":"L2","deleted_at":null})");
    exec("INSERT INTO circulation_borrowing_rules (id, tenant_id, library_id, name, status, priority) "
         "VALUES ('their-rule', 'another-organization', NULL, 'Theirs', 'active', 1)");
    EXPECT_EQ(messageOf<StateError>([&] {
                  desk->saveBorrowingRule(kTenant, Json{{"id", "their-rule"}, {"libraryId", kLibrary}});
              }),
              "The borrowing rule belongs to another organization.");
    desk->deleteBorrowingRule(kTenant, saved["item"]["id"].get<std::string>());
    EXPECT_EQ(desk->getBorrowingRules(kTenant, kLibrary)["items"].size(), 0u);

    const Json preview = desk->previewPolicy(kTenant, {"c-1", "c-3"}, "", "m-1", "issue");
    ASSERT_EQ(preview["items"].size(), 2u);
    EXPECT_EQ(preview["summary"]["allowed"], 1);
    EXPECT_EQ(messageOf<StateError>([&] { desk->previewPolicy(kTenant, {"c-3"}, "L2", "m-1", "issue"); }),
              kLibraryRefusal);
    EXPECT_EQ(count("circulation_transactions"), 0);
    EXPECT_EQ(executor->pending(), 0u);
}

// Each operation against a staff role that holds all its keys but one: the role refusal, and
// nothing else, must come first; with every key the operation goes on to the store.
TEST_F(SqliteCirculationDeskTest, EachOperationIsRefusedWithoutEachKeyItNames) {
    struct Case {
        std::string name;
        std::vector<std::string> keys;
        std::function<void()> run;
    };
    const auto lostItem = [&](const char* resolution) {
        return [this, resolution] {
            desk->resolveLostItem(kTenant, "t-1", resolution, 10, 2, "USD", "cash", std::nullopt, "found", "", "key-1");
        };
    };
    const auto charge = [&](const char* decision) {
        return [this, decision] { desk->updateChargeDecision(kTenant, "t-1", 5, "rental", decision); };
    };
    const std::vector<Case> cases = {
        {"batchIssue", {"circulation.issue"}, [&] { desk->batchIssue(kTenant, {"c-2"}, std::nullopt, "m-2", Json::object()); }},
        {"batchReserve", {"circulation.reserve"},
         [&] { desk->batchReserve(kTenant, {"absent"}, std::nullopt, "m-2", Json::object()); }},
        {"cancelReservation", {"circulation.reserve"}, [&] { desk->cancelReservation(kTenant, "t-1"); }},
        {"previewPolicy", {"circulation.view"}, [&] { desk->previewPolicy(kTenant, {"c-1"}, kLibrary, "m-1", "issue"); }},
        {"getBorrowingRules", {"circulation.rules.view"}, [&] { desk->getBorrowingRules(kTenant, kLibrary); }},
        {"saveBorrowingRule", {"circulation.rules.update"},
         [&] { desk->saveBorrowingRule(kTenant, Json{{"name", "Day"}}); }},
        {"deleteBorrowingRule", {"circulation.rules.update"}, [&] { desk->deleteBorrowingRule(kTenant, "r-1"); }},
        {"getEvents", {"circulation.view"}, [&] { desk->getEvents(kTenant, std::nullopt, kLibrary, 20, 0, ""); }},
        {"getSummary", {"circulation.view"}, [&] { desk->getSummary(kTenant, kLibrary); }},
        {"getTransactions", {"circulation.view"},
         [&] {
             desk->getTransactions(kTenant, kLibrary, "active_loans", "", "", "", "", std::nullopt, std::nullopt, 20, 0);
         }},
        {"lookupCopies", {"circulation.view"}, [&] { desk->lookupCopies(kTenant, "c-1", kLibrary); }},
        {"lookupMembers", {"circulation.view"}, [&] { desk->lookupMembers(kTenant, "m-1", kLibrary); }},
        {"recoverLostItem", {"circulation.return"}, [&] { desk->recoverLostItem(kTenant, "t-1"); }},
        {"reportLibraryCondition", {"collections.update"}, [&] { desk->reportLibraryCondition(kTenant, "lost", "c-1"); }},
        {"resolveLostItem collected", {"circulation.return", "accounts.invoice.create", "accounts.payment.record"},
         lostItem(" Collected ")},
        {"resolveLostItem waived", {"circulation.return", "circulation.override"}, lostItem("waived")},
        {"resolveLostItem settled_externally", {"circulation.return", "circulation.override"},
         lostItem("settled_externally")},
        {"updateChargeDecision collected", {"accounts.invoice.create", "accounts.payment.record"}, charge("collected")},
        {"updateChargeDecision waived", {"circulation.override"}, charge("waived")},
        {"sendOverdueReminders by return staff", {"circulation.view", "circulation.return"},
         [&] { desk->sendOverdueReminders(kTenant, {"email"}, {"t-1"}, false); }},
        {"sendOverdueReminders by collection staff", {"circulation.view", "collections.update"},
         [&] { desk->sendOverdueReminders(kTenant, {"email"}, {"t-1"}, false); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        signInDesk(test.keys);
        EXPECT_NE(messageOf<StateError>(test.run), kRoleRefusal);
        for (const auto& missing : test.keys) {
            SCOPED_TRACE(missing);
            std::vector<std::string> held;
            for (const auto& key : test.keys) {
                if (key != missing) held.push_back(key);
            }
            signInDesk(held);
            EXPECT_EQ(messageOf<StateError>(test.run), kRoleRefusal);
        }
    }
    EXPECT_EQ(count("circulation_borrowing_rules"), 1);
}

TEST_F(SqliteCirculationDeskTest, TheLookupsCheckTheLibraryThenAskTheStore) {
    signInDesk({"circulation.view"});
    EXPECT_EQ(messageOf<StateError>([&] { desk->lookupCopies(kTenant, "c-1", "L2"); }), kLibraryRefusal);
    EXPECT_FALSE(desk->lookupCopies(kTenant, "c-1", kLibrary).empty());
    EXPECT_FALSE(desk->lookupMembers(kTenant, "m-1", "").empty());
    EXPECT_EQ(executor->pending(), 0u);
}

TEST_F(SqliteCirculationDeskTest, ABatchIsOneStoreCallThatKeepsEachCopysOutcome) {
    signInDesk({"circulation.issue"});
    // A refused copy between two lent ones leaves nothing behind and stops nothing.
    const Json answer = desk->batchIssue(kTenant, {"c-1", "c-3", "c-2"}, std::nullopt, "m-1", Json::object());
    EXPECT_EQ(answer["success"], 2);
    EXPECT_EQ(answer["items"][1]["message"], std::string("Bad state: ") + kLibraryRefusal);
    EXPECT_EQ(answer["items"][2]["status"], "issued");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE copy_id = 'c-3'"), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events"), 2);
    // The copy's own status stays as catalogued; its open loan is what marks it lent.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE copy_id = 'c-2' AND status = 'issued'"), 1);

    // A refusal of the whole call fails every id with it and still starts the sender.
    executor->drain();
    const Json blank = desk->batchIssue("  ", {"c-1", "c-2"}, std::nullopt, "m-1", Json::object());
    EXPECT_EQ(blank["success"], 0);
    ASSERT_EQ(blank["items"].size(), 2u);
    for (const auto& item : blank["items"]) EXPECT_EQ(item["message"], "Bad state: Tenant is required.");
    EXPECT_EQ(executor->pending(), 1u);
}

TEST_F(SqliteCirculationDeskTest, AReturnIsResolvedEndToEndAndThenNeverCountsAsOverdue) {
    const Json loan = issue("c-1", "m-1");
    const std::string id = loan["id"];
    const Json far = issue("c-3", "m-2");
    signInDesk({"circulation.return", "circulation.view"});
    ReturnResolutionRequest request;
    request.transactionId = id;
    request.idempotencyKey = "retry-1";
    desk->validateReturn(kTenant, request);
    EXPECT_EQ(executor->pending(), 0u) << "a check starts no sending pass";

    const Json answer = desk->resolveReturn(kTenant, request);
    EXPECT_EQ(answer["item"]["status"], "returned");
    EXPECT_EQ(answer["historyEvent"]["eventType"], "return");
    EXPECT_FALSE(row("SELECT closed_at FROM circulation_transactions WHERE id = ?", {id})->at("closed_at").is_null());
    EXPECT_EQ(row("SELECT status FROM copies WHERE id = 'c-1'")->at("status"), "available");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE transaction_id = ? AND "
                         "event_type = 'return' AND performed_by = 'staff-uuid'",
                         {id}),
              1);
    EXPECT_EQ(executor->pending(), 1u);
    executor->drain();

    // The same key replays the answer; another key meets a closed loan; another library's loan
    // is out of reach. Failures start no sending pass.
    EXPECT_EQ(desk->resolveReturn(kTenant, request)["historyEvent"], answer["historyEvent"]);
    EXPECT_EQ(executor->pending(), 1u);
    executor->drain();
    request.idempotencyKey = "retry-2";
    EXPECT_EQ(messageOf<StateError>([&] { desk->resolveReturn(kTenant, request); }),
              "This loan has already been completed. Refresh and try again.");
    request.transactionId = far["id"];
    EXPECT_EQ(messageOf<StateError>([&] { desk->resolveReturn(kTenant, request); }), kLibraryRefusal);
    EXPECT_EQ(executor->pending(), 0u);

    // Long past its due date, the returned loan is still no overdue reminder.
    exec("UPDATE circulation_transactions SET due_at = '2026-01-01T00:00:00.000Z' WHERE id = ?", {id});
    const Json reminded = desk->sendOverdueReminders(kTenant, {"email"}, {id}, false);
    ASSERT_EQ(reminded["results"].size(), 1u);
    EXPECT_EQ(reminded["results"][0]["eventKey"], "circulation_exception_notice");
}

TEST_F(SqliteCirculationDeskTest, LostLoansAreSettledOrRecoveredAndConditionsReported) {
    const Json settled = circulation().markCollectionLoanLost(kTenant, issue("c-1", "m-1")["id"], Json::object());
    const Json found = circulation().markCollectionLoanLost(kTenant, issue("c-2", "m-2")["id"], Json::object());
    signInDesk({"circulation.return", "circulation.override"});

    const Json answer = desk->resolveLostItem(kTenant, settled["id"], "waived", 10, 0, "usd", std::nullopt,
                                              std::nullopt, "Member moved away", "", "lost-1");
    EXPECT_EQ(answer["item"]["status"], "lost_resolved");
    EXPECT_FALSE(answer["item"]["closedAt"].is_null());
    EXPECT_EQ(row("SELECT status FROM copies WHERE id = 'c-1'")->at("status"), "lost");

    const Json recovered = desk->recoverLostItem(kTenant, found["id"]);
    EXPECT_EQ(recovered["status"], "returned");
    EXPECT_EQ(row("SELECT status FROM copies WHERE id = 'c-2'")->at("status"), "available");

    // A condition report needs the catalogue's update key, not the desk's return key.
    EXPECT_EQ(messageOf<StateError>([&] { desk->reportLibraryCondition(kTenant, "damaged", "c-2"); }), kRoleRefusal);
    signInDesk({"collections.update"});
    EXPECT_EQ(desk->reportLibraryCondition(kTenant, "damaged", "c-2")["status"], "damaged");
    EXPECT_EQ(messageOf<StateError>([&] { desk->reportLibraryCondition(kTenant, "lost", "c-3"); }), kLibraryRefusal);
    EXPECT_EQ(row("SELECT status FROM copies WHERE id = 'c-3'")->at("status"), "available");
    // A copy on loan keeps its status.
    addCopy("c-4", "h-1");
    issue("c-4", "m-1");
    const Json onLoan = row("SELECT status FROM copies WHERE id = 'c-4'")->at("status");
    EXPECT_EQ(messageOf<StateError>([&] { desk->reportLibraryCondition(kTenant, "lost", "c-4"); }),
              "This copy is on loan. Report it from Circulation Desk so the member responsibility is preserved.");
    EXPECT_EQ(row("SELECT status FROM copies WHERE id = 'c-4'")->at("status"), onLoan);
    EXPECT_EQ(executor->pending(), 0u);
}

TEST_F(SqliteCirculationDeskTest, AChargeDecisionIsRecordedOnlyForTheStaffMembersLibraries) {
    addPlan("deposit", {{"unlimited_borrowing", true}, {"security_deposit", 10}});
    addMember("m-d", {.plan = "deposit"});
    const Json loan = issue("c-1", "m-d");
    const Json far = issue("c-3", "m-d");
    ASSERT_EQ(loan["metadata"]["deposit_status"], "pending");
    signInDesk({"accounts.invoice.create", "accounts.payment.record"});

    const Json collected = desk->updateChargeDecision(kTenant, loan["id"], 10, "deposit", "collected");
    EXPECT_EQ(collected["metadata"]["deposit_status"], "collected");
    EXPECT_EQ(countWhere("SELECT total_minor FROM account_invoices WHERE source_type = 'circulation_deposit'"), 1000);
    EXPECT_EQ(messageOf<StateError>([&] { desk->updateChargeDecision(kTenant, far["id"], 10, "deposit", "collected"); }),
              kLibraryRefusal);
    const Json farMetadata = Json::parse(
        row("SELECT metadata_json FROM circulation_transactions WHERE id = ?", {far["id"].get<std::string>()})
            ->at("metadata_json")
            .get<std::string>());
    EXPECT_EQ(farMetadata["deposit_status"], "pending");
}

TEST_F(SqliteCirculationDeskTest, SummaryListsAndHistoryStayWithinTheStaffMembersLibraries) {
    issue("c-1", "m-1");
    issue("c-3", "m-2");
    signInDesk({"circulation.view"});
    const Json page = desk->getTransactions(kTenant, "", "all", "", "", "", "", std::nullopt, std::nullopt, 50, 0);
    EXPECT_EQ(page["total"], 1);
    ASSERT_EQ(page["items"].size(), 1u);
    EXPECT_EQ(page["items"][0]["copyId"], "c-1");
    EXPECT_EQ(desk->getSummary(kTenant, "")["activeLoans"], 1);
    EXPECT_EQ(desk->getSummary(kTenant, kLibrary)["activeLoans"], 1);
    const Json history = desk->getEvents(kTenant, std::string("issue"), "", 20, 0, "");
    EXPECT_EQ(history["total"], 1);
    EXPECT_EQ(desk->getEvents(kTenant, std::string("return"), "", 20, 0, "")["total"], 0);
    for (const auto& refused : std::vector<std::function<void()>>{
             [&] { desk->getSummary(kTenant, "L2"); },
             [&] { desk->getEvents(kTenant, std::nullopt, "L2", 20, 0, ""); },
             [&] { desk->getTransactions(kTenant, "L2", "all", "", "", "", "", std::nullopt, std::nullopt, 50, 0); }}) {
        EXPECT_EQ(messageOf<StateError>(refused), kLibraryRefusal);
    }
}

}  // namespace
// A summary on a store whose tallies are gone answers with them counting and leaves their count
// to the executor, which walks it to the end; a desk closed meanwhile walks no further.
TEST_F(SqliteCirculationDeskTest, TheSummaryLeavesAMissingTallysCountToTheExecutor) {
    desk->getSummary(kTenant, kLibrary);
    executor->drain();
    exec("DROP TRIGGER dashboard_tally_v2_copies_update");
    const Json counting = desk->getSummary(kTenant, kLibrary);
    EXPECT_TRUE(counting["totalCollection"].is_null());
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_GE(executor->drain(), 1);
    const Json counted = desk->getSummary(kTenant, kLibrary);
    EXPECT_EQ(counted["countingFigures"], Json::array());
    EXPECT_EQ(counted["totalCollection"], 2);  // c-1 and c-2 of the library
    EXPECT_EQ(executor->pending(), 0u);

    exec("DROP TRIGGER dashboard_tally_v2_copies_update");
    desk->getSummary(kTenant, kLibrary);
    desk.reset();
    executor->drain();
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM dashboard_tally_walk")[0]["n"], 1) << "the walk waits for the next desk";
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
