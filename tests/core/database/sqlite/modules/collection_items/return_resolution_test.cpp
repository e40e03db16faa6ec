#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/collection_items/return_resolution_request.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using std::chrono::hours;

class ReturnResolutionTest : public CirculationStoreTest {
protected:
    ReturnResolutionTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1", kLibrary, {.accession = "A-1"});
        addTitle("rec-2", "h-2");
        addCopy("c-2", "h-2", kLibrary, {.accession = "A-2"});
        addPlan("fines", {{"fine_applicable", true}, {"late_fine_per_day", 1}});
        addMember("m-1");
        addMember("m-2");
        addMember("m-f", {.plan = "fines"});
    }

    Json resolve(const Json& loan, const std::string& condition, const std::string& action, Json extra = Json::object(),
                 const std::string& key = "retry-1") {
        Json request{{"transactionId", loan["id"]}, {"condition", condition}, {"action", action}, {"idempotencyKey", key}};
        for (const auto& [k, v] : extra.items()) request[k] = v;
        return circulation().resolveCollectionReturn(kTenant, request);
    }
    std::string refusal(const Json& loan, const std::string& condition, const std::string& action,
                        const Json& extra = Json::object(), const std::string& key = "retry-1") {
        return refusalOf([&] { resolve(loan, condition, action, extra, key); });
    }
    std::string copyStatus(const std::string& copy) {
        return row("SELECT status FROM copies WHERE id = ?", {copy})->at("status").get<std::string>();
    }
    std::string transactionStatus(const Json& transaction) {
        return row("SELECT status FROM circulation_transactions WHERE id = ?", {transaction["id"].get<std::string>()})
            ->at("status")
            .get<std::string>();
    }
    void addOpenFine(const std::string& id, const std::string& memberId, const std::string& copy, const Json& metadata) {
        exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
             "library_catalog_id, member_id, transaction_type, status, opened_at, due_at, metadata_json, created_at, "
             "updated_at) VALUES (?, ?, ?, ?, ?, 'h-1', ?, 'fine', 'open', 'x', '2026-01-01T00:00:00.000Z', ?, 'x', 'x')",
             {id, id, kTenant, kLibrary, copy, memberId, metadata.dump()});
    }
    void overdueBy(const Json& loan, int days) {
        exec("UPDATE circulation_transactions SET due_at = ? WHERE id = ?",
             {collection::circulationTimeText(std::chrono::system_clock::now() - hours(24 * days) - hours(1)),
              loan["id"].get<std::string>()});
    }
    void addPaidDeposit(const std::string& memberId, long long minor) {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, party_name, invoice_date, "
             "currency_code, subtotal_minor, total_minor, paid_minor, balance_minor, status, description, created_by, "
             "updated_by, created_at, updated_at, member_id, source_type) VALUES ('dep-1', ?, ?, 'INV-1', 'M', "
             "'2026-01-01', 'USD', ?, ?, ?, 0, 'paid', 'Deposit', 'x', 'x', 'x', 'x', ?, 'circulation_deposit')",
             {kTenant, kLibrary, minor, minor, minor, memberId});
    }
    long long count(const std::string& table) { return countWhere("SELECT COUNT(*) FROM " + table); }
};

}  // namespace

TEST_F(ReturnResolutionTest, AnOkReturnFreesTheCopyForTheNextReservation) {
    const Json loan = issue("c-1", "m-1");
    const Json held = reserve("c-1", "m-2");
    ASSERT_EQ(held["status"], "queued");

    const Json answer = resolve(loan, " OK ", "Return");
    EXPECT_EQ(answer["item"]["status"], "returned");
    EXPECT_TRUE(answer["item"]["closedAt"].get<std::string>().ends_with("Z"));
    EXPECT_TRUE(answer["account"].is_null());
    EXPECT_TRUE(answer["replacementCopy"].is_null());
    EXPECT_EQ(answer["securityDepositBalance"], 0);
    EXPECT_EQ(answer["historyEvent"]["eventType"], "return");
    EXPECT_EQ(answer["resolution"], (Json{{"condition", "ok"}, {"action", "return"}, {"amount", nullptr}, {"damageOutcome", nullptr}}));
    EXPECT_EQ(copyStatus("c-1"), "available");
    EXPECT_EQ(transactionStatus(held), "ready_for_pickup");
    EXPECT_EQ(eventTypes(loan["id"]), (std::vector<std::string>{"issue", "return"}));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE id = ?", {answer["historyEvent"]["id"].get<std::string>()}), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE copy_id = 'c-1' AND event_type = 'return_ok'"), 1);
    EXPECT_EQ(count("account_transactions"), 0);
    EXPECT_EQ(issue("c-2", "m-1")["status"], "issued");
}

TEST_F(ReturnResolutionTest, OpenFinesAddToTheComputedFineAndMustBeMatchedExactly) {
    const Json loan = issue("c-1", "m-f");
    overdueBy(loan, 4);
    addOpenFine("f-1", "m-f", "c-1", Json{{"amount_due", 3}});
    addOpenFine("f-2", "m-f", "c-1", Json{{"amount", "2.00"}, {"currency", "usd"}});

    EXPECT_EQ(refusal(loan, "ok", "return"), "Resolve the current overdue fine before completing this return.");
    const Json cash{{"amount", 4.99}, {"paymentMethod", "Cash"}};
    EXPECT_EQ(refusal(loan, "ok", "collect_fine", cash), "The amount must match the current effective overdue fine.");
    EXPECT_EQ(refusal(loan, "ok", "collect_fine", Json{{"amount", 4}, {"paymentMethod", "cash"}}),
              "The amount must match the current effective overdue fine.");

    const Json answer = resolve(loan, "ok", "collect_fine", Json{{"amount", "5"}, {"paymentMethod", "Cash"}});
    EXPECT_FALSE(answer["account"].is_null());
    EXPECT_EQ(answer["item"]["metadata"]["return_resolution_payment_method"], "Cash");
    EXPECT_EQ(row("SELECT amount_minor FROM account_transactions")->at("amount_minor"), 500);
    for (const Json fine : {Json{{"id", "f-1"}}, Json{{"id", "f-2"}}}) EXPECT_EQ(transactionStatus(fine), "paid");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE event_type = 'fine_collect_fine' "
                         "AND root_transaction_id = ?",
                         {loan["id"].get<std::string>()}),
              2);
}

TEST_F(ReturnResolutionTest, FinesInAnotherCurrencyAreResolvedSeparately) {
    const Json loan = issue("c-1", "m-f");
    overdueBy(loan, 2);
    addOpenFine("f-1", "m-f", "c-1", Json{{"amount_due", 1}, {"currency_code", "EUR"}});
    EXPECT_EQ(refusal(loan, "ok", "waive", Json{{"amount", 2}, {"reason", "r"}}),
              "Open fines use a different currency and must be resolved separately.");
    addOpenFine("f-2", "m-f", "c-1", Json{{"amount_due", 1}, {"currency_code", "GBP"}});
    EXPECT_EQ(refusal(loan, "ok", "waive", Json{{"amount", 2}, {"reason", "r"}}),
              "Open fines use different currencies and must be resolved separately.");
}

TEST_F(ReturnResolutionTest, RequestChecksRefuseBeforeAnythingIsWritten) {
    const Json loan = issue("c-1", "m-1");
    const auto future = collection::circulationTimeText(std::chrono::system_clock::now() + hours(1));
    const std::vector<std::tuple<std::string, std::string, Json, std::string>> cases = {
        {"fine", "return", {}, "Select a valid return condition and resolution."},
        {"ok", "collect_item_cost", {{"amount", 1}, {"paymentMethod", "cash"}}, "This resolution is not valid for the selected condition."},
        {"lost", "waive", {{"amount", 1}, {"reason", "r"}, {"returnedAt", future}}, "Return date is invalid."},
        {"lost", "waive", {{"amount", 1}, {"reason", "r"}, {"returnedAt", "yesterday"}}, "Return date is invalid."},
        {"lost", "waive", {{"amount", 0.005}, {"reason", "r"}}, "Enter a valid amount with no more than two decimals."},
        {"lost", "waive", {{"amount", "12.345"}, {"reason", "r"}}, "Enter a valid amount with no more than two decimals."},
        {"lost", "waive", {{"amount", 1000000000}, {"reason", "r"}}, "Enter a valid amount with no more than two decimals."},
        {"lost", "waive", {{"reason", "r"}}, "Enter a valid amount with no more than two decimals."},
        {"lost", "waive", {{"amount", 1}}, "A waiver reason is required."},
        {"lost", "collect_item_cost", {{"amount", 1}, {"paymentMethod", "paypal"}}, "Select a valid payment method."},
        {"lost", "settled_externally", {{"amount", 1}, {"reason", "r"}}, "External settlement reference and note are required."},
        {"damaged", "waive", {{"amount", 1}, {"reason", "r"}}, "Select whether the damaged copy is available or under repair."},
        {"lost", "accept_replacement", {}, "Replacement copy details are required."},
        {"lost", "accept_replacement", {{"replacementCopy", {{"accessionNumber", " "}}}}, "Accession is required."},
    };
    for (const auto& [condition, action, extra, expected] : cases) {
        EXPECT_EQ(refusal(loan, condition, action, extra), expected) << condition << " " << action << " " << extra.dump();
    }
    EXPECT_EQ(refusal(loan, "ok", "return", {}, std::string(121, 'k')), "A valid retry key is required.");
    store().setCurrentActorContext(false, {kLibrary}, std::string("desk"), std::vector<std::string>{"circulation.return"});
    EXPECT_THROW(resolve(loan, "lost", "waive", Json{{"amount", 1}, {"reason", "r"}}),
                 collection::CirculationValidationException);
    EXPECT_EQ(transactionStatus(loan), "issued");
    EXPECT_EQ(count("copy_events"), 0);
    EXPECT_EQ(copyStatus("c-1"), "available");

    const Json held = reserve("c-2", "m-2");
    store().setCurrentActorContext(true, {}, std::string("desk"));
    EXPECT_EQ(refusal(held, "ok", "return"), "Only an active loan can be returned.");
    EXPECT_EQ(refusal(Json{{"id", "nope"}}, "ok", "return"), "The active loan is no longer available.");
}

TEST_F(ReturnResolutionTest, ARetryReplaysTheStoredAnswerAndOtherDetailsAreRefused) {
    const Json loan = issue("c-1", "m-1");
    const Json request{{"amount", 12.5}, {"paymentMethod", "card"}, {"reference", "R-1"}, {"metadata", {{"desk", 1}}}};
    const Json first = resolve(loan, "lost", "collect_item_cost", request);
    EXPECT_EQ(first["item"]["status"], "lost_resolved");
    EXPECT_EQ(copyStatus("c-1"), "lost");
    EXPECT_EQ(first["item"]["metadata"]["desk"], 1);
    const long long events = count("circulation_events");
    const long long ledger = count("account_transactions");
    const auto counter = store().changeCounter();

    Json again = request;
    again["metadata"] = Json{{"desk", 2}};
    const Json replay = resolve(loan, "lost", "collect_item_cost", again);
    EXPECT_EQ(replay["historyEvent"], first["historyEvent"]);
    EXPECT_EQ(replay["account"], first["account"]);
    EXPECT_EQ(replay["item"]["metadata"]["desk"], 1) << "the stored loan answers";
    EXPECT_EQ(count("circulation_events"), events);
    EXPECT_EQ(count("account_transactions"), ledger);
    EXPECT_EQ(store().changeCounter(), counter);

    Json other = request;
    other["amount"] = 13;
    EXPECT_EQ(refusal(loan, "lost", "collect_item_cost", other),
              "This retry key was already used with different return details.");
    EXPECT_EQ(refusal(loan, "lost", "collect_item_cost", request, "retry-2"),
              "This loan has already been completed. Refresh and try again.");

    // The same key on another open loan resolves that loan.
    const Json second = issue("c-2", "m-1");
    EXPECT_EQ(resolve(second, "ok", "return")["item"]["status"], "returned");
}

TEST_F(ReturnResolutionTest, AnAcceptedReplacementBecomesALinkedNewCopy) {
    const Json loan = issue("c-1", "m-1");
    const Json answer = resolve(loan, "lost", "accept_replacement",
                                Json{{"replacementCopy", {{"accessionNumber", "A-9"}, {"copyId", "c-2"}}}});
    const Json& copy = answer["replacementCopy"];
    ASSERT_TRUE(copy.is_object());
    EXPECT_NE(copy["id"], "c-2");
    EXPECT_EQ(copy["accession_number"], "A-9");
    EXPECT_EQ(copy["library_catalog_id"], "h-1");
    EXPECT_EQ(copyStatus(copy["id"].get<std::string>()), "available");
    EXPECT_EQ(copyStatus("c-1"), "lost");
    EXPECT_TRUE(answer["account"].is_null());
    EXPECT_EQ(answer["item"]["metadata"]["return_resolution_replacement_copy_id"], copy["id"]);
    const auto relation = row("SELECT parent_copy_id, child_copy_id, relation_type, is_active FROM copy_relations");
    EXPECT_EQ(relation->at("parent_copy_id"), "c-1");
    EXPECT_EQ(relation->at("child_copy_id"), copy["id"]);
    EXPECT_EQ(relation->at("relation_type"), "replacement_for");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'relation_created'"), 2);
    const auto metadata = collection::mapFromJson(row("SELECT copy_metadata_json FROM copies WHERE id = ?",
                                                      {copy["id"].get<std::string>()})->at("copy_metadata_json"));
    EXPECT_EQ(metadata["replacementForCopyId"], "c-1");
}

TEST_F(ReturnResolutionTest, ADamagedCopyIsHandedOnOnlyWhenAvailable) {
    const Json repair = issue("c-1", "m-1");
    const Json waiting = reserve("c-1", "m-2");
    resolve(repair, "damaged", "collect_repair_cost",
            Json{{"amount", 3}, {"paymentMethod", "upi"}, {"damageOutcome", "Under_Repair"}});
    EXPECT_EQ(copyStatus("c-1"), "under_repair");
    EXPECT_EQ(transactionStatus(waiting), "queued");

    const Json fine = issue("c-2", "m-1");
    const Json next = reserve("c-2", "m-f");
    const Json answer = resolve(fine, "damaged", "settled_externally",
                                Json{{"amount", 3}, {"reference", "EXT-1"}, {"reason", "paid at branch"}, {"damageOutcome", "available"}});
    EXPECT_TRUE(answer["account"].is_null());
    EXPECT_EQ(answer["item"]["metadata"]["return_resolution_reference"], "EXT-1");
    EXPECT_EQ(transactionStatus(next), "ready_for_pickup");
}

TEST_F(ReturnResolutionTest, ADepositAdjustmentNeedsTheWholeAmountInTheBalance) {
    addPaidDeposit("m-1", 1000);
    const Json loan = issue("c-1", "m-1");
    EXPECT_EQ(refusal(loan, "lost", "adjust_deposit", Json{{"amount", 10.01}}),
              "The member security deposit balance is insufficient.");
    const Json answer = resolve(loan, "lost", "adjust_deposit", Json{{"amount", 10}});
    EXPECT_EQ(answer["securityDepositBalance"], 0);
    EXPECT_EQ(answer["account"]["transaction_type"], "deposit_adjustment");
    EXPECT_EQ(answer["item"]["metadata"]["return_resolution_security_deposit_balance_after"], 0);
}

TEST(ReturnResolutionFingerprint, IgnoresTheKeyMetadataAndTimeAndNormalisesNumbers) {
    const Json base{{"transactionId", "t"}, {"amount", 12.5}, {"action", "waive"}, {"idempotencyKey", "a"}};
    const Json same{{"action", "waive"}, {"amount", 12.500000001}, {"transactionId", "t"}, {"idempotencyKey", "b"},
                    {"metadata", {{"x", 1}}}, {"returnedAt", "2026-01-01"}};
    EXPECT_EQ(collection::returnResolutionRequestFingerprint(base), collection::returnResolutionRequestFingerprint(same));
    EXPECT_EQ(collection::returnResolutionRequestFingerprint(base).size(), 64u);
    Json other = base;
    other["amount"] = 12.51;
    EXPECT_NE(collection::returnResolutionRequestFingerprint(base), collection::returnResolutionRequestFingerprint(other));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
