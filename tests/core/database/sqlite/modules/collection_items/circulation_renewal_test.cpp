#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/services/caller_failure_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using std::chrono::hours;

class CirculationRenewalTest : public CirculationStoreTest {
protected:
    CirculationRenewalTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1");
        addPlan("fines", {{"fine_applicable", true}, {"late_fine_per_day", 2}, {"renewal_limit", 2}});
        addMember("m-1");
        addMember("m-f", {.plan = "fines"});
    }

    Json renew(const Json& loan, const std::optional<Json>& resolution = std::nullopt) {
        return circulation().renewCollectionCopy(kTenant, loan["id"], std::nullopt, Json::object(), resolution);
    }
    // Moves the loan's due date back by whole days.
    void overdueBy(const Json& loan, int days) {
        exec("UPDATE circulation_transactions SET due_at = ? WHERE id = ?",
             {collection::circulationTimeText(std::chrono::system_clock::now() - hours(24 * days)),
              loan["id"].get<std::string>()});
    }
};

}  // namespace

TEST_F(CirculationRenewalTest, ARenewalCarriesTheLoanOnInASuccessorRow) {
    const Json loan = issue("c-1", "m-1");
    const Json renewed = renew(loan);
    EXPECT_EQ(renewed["transactionType"], "renewal");
    EXPECT_EQ(renewed["status"], "renewed");
    EXPECT_EQ(renewed["metadata"]["root_transaction_id"], loan["id"]);
    EXPECT_EQ(renewed["metadata"]["renewed_from_transaction_id"], loan["id"]);
    EXPECT_EQ(renewed["metadata"]["renewal_fine_resolution"], "not_required");
    EXPECT_EQ(instant(renewed["dueAt"]), instant(loan["dueAt"]) + hours(24 * 14)) << "extends from the old due date";
    const auto old = row("SELECT status, closed_at, active_copy_lookup_key FROM circulation_transactions WHERE id = ?",
                         {loan["id"].get<std::string>()});
    EXPECT_EQ(old->at("status"), "renewed");
    EXPECT_TRUE(old->at("active_copy_lookup_key").is_null());
    EXPECT_EQ(eventTypes(loan["id"]), (std::vector<std::string>{"issue", "renew"}));
    EXPECT_EQ(refusalOf([&] { renew(loan); }), "Circulation transaction was not found.");
    EXPECT_EQ(refusalOf([&] { renew(renewed); }), "This item has reached the renewal limit in the member\u2019s Membership Plan.");
}

TEST_F(CirculationRenewalTest, AnOverdueFineMustBeSettledFirst) {
    const Json loan = issue("c-1", "m-f");
    overdueBy(loan, 3);
    EXPECT_EQ(refusalOf([&] { renew(loan); }), "Resolve the outstanding overdue fine before renewing this item.");
    EXPECT_EQ(refusalOf([&] { renew(loan, Json{{"action", "pay later"}}); }), "Select a valid overdue fine resolution.");
    EXPECT_EQ(refusalOf([&] { renew(loan, Json{{"action", "collect_fine"}}); }), "Select how the overdue fine was collected.");
    EXPECT_EQ(refusalOf([&] { renew(loan, Json{{"action", "waive"}}); }), "Enter the reason for this fine resolution.");
    EXPECT_EQ(refusalOf([&] { renew(loan, Json{{"action", "settled_externally"}, {"reason", "r"}}); }),
              "Enter the external settlement reference.");
    EXPECT_EQ(refusalOf([&] { renew(loan, Json{{"action", "adjust_deposit"}}); }),
              "The member security deposit balance is insufficient.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions"), 1);
    try {
        renew(loan);
        ADD_FAILURE() << "the renewal went through";
    } catch (const StateError& refusal) {
        EXPECT_EQ(refusal.refusalCode(), "renewal_fine_unresolved");
        EXPECT_EQ(localizedFailureText(AppLanguage::Arabic, refusal, "Test"),
                  "قم بتسوية غرامة التأخير المستحقة قبل تجديد هذه المادة.");
        EXPECT_EQ(localizedFailureText(AppLanguage::Bengali, refusal, "Test"),
                  "এই আইটেমটি নবায়নের আগে বকেয়া বিলম্ব জরিমানার নিষ্পত্তি করুন।");
    }

    const Json renewed = renew(loan, Json{{"action", " Collect_At_Return "}});
    EXPECT_EQ(renewed["metadata"]["renewal_fine_resolution"], "collect_at_return");
    EXPECT_EQ(renewed["metadata"]["renewal_fine_amount"], 6);
    const auto invoice = row("SELECT id, total_minor, status, due_date, idempotency_key FROM account_invoices");
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->at("total_minor"), 600);
    EXPECT_EQ(invoice->at("status"), "unpaid");
    EXPECT_EQ(invoice->at("due_date"), renewed["dueAt"].get<std::string>().substr(0, 10));
    EXPECT_EQ(renewed["metadata"]["renewal_fine_account_id"], invoice->at("id"));
}

TEST_F(CirculationRenewalTest, RecordedFineRowsAreSettledWithTheWaiver) {
    const Json loan = issue("c-1", "m-f");
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, member_id, transaction_type, "
         "status, metadata_json) VALUES ('fine-1', ?, 'L1', 'c-1', 'm-f', 'FINE', 'open', '{\"amount_due\":\"7.5\"}')",
         {kTenant});
    const Json renewed = renew(loan, Json{{"action", "waive"}, {"reason", "first time"}});
    EXPECT_EQ(renewed["metadata"]["renewal_fine_amount"], 7.5);
    const auto fine = row("SELECT status, closed_at FROM circulation_transactions WHERE id = 'fine-1'");
    EXPECT_EQ(fine->at("status"), "waived");
    const auto adjustment = row("SELECT transaction_type, amount_minor, source_id FROM account_transactions");
    EXPECT_EQ(adjustment->at("transaction_type"), "fine_waiver");
    EXPECT_EQ(adjustment->at("amount_minor"), 750);
    EXPECT_EQ(adjustment->at("source_id"), loan["id"]);
}

// A loan due never (9999-12-31) stays due never: days added to the clock's last instant wrapped the
// renewed due date into 1677. A due date in a year no store keeps reads as no date, so the renewal
// runs from now.
TEST_F(CirculationRenewalTest, ALoanDueNeverStaysDueNeverAndAnUnreadableDueDateRenewsFromNow) {
    const Json never = issue("c-1", "m-f");
    exec("UPDATE circulation_transactions SET due_at = '9999-12-31' WHERE id = ?", {never["id"].get<std::string>()});
    const Json renewPreview = circulation().previewCirculationPolicy(kTenant, "renew", {"c-1"}, "", "m-f");
    EXPECT_EQ(renewPreview["items"][0]["dueAt"], "9999-12-31T23:59:59.999Z");
    EXPECT_EQ(renewPreview["items"][0]["currentDueAt"], "9999-12-31T23:59:59.999Z");
    const Json renewed = renew(never);
    EXPECT_EQ(renewed["dueAt"], "9999-12-31T23:59:59.999Z");
    EXPECT_EQ(renew(renewed)["dueAt"], "9999-12-31T23:59:59.999Z") << "written back, it reads as never again";

    addCopy("c-2", "h-1");
    const Json far = issue("c-2", "m-1");
    exec("UPDATE circulation_transactions SET due_at = '2263-01-01T00:00:00Z' WHERE id = ?", {far["id"].get<std::string>()});
    const auto before = std::chrono::system_clock::now();
    const auto due = instant(renew(far)["dueAt"]);
    EXPECT_GE(due, before + hours(24 * 14 - 1));
    EXPECT_LE(due, std::chrono::system_clock::now() + hours(24 * 15));
}

TEST_F(CirculationRenewalTest, ThePreviewAnswersPerCopyWithoutWriting) {
    addTitle("rec-2", "h-2");
    addCopy("c-ref", "h-2", kLibrary, {.status = "Reading Room Only"});
    addCopy("c-restricted", "h-2", kLibrary, {.metadata = {{"lendingRestriction", "Reference only"}}});
    const Json loan = issue("c-1", "m-1");
    std::vector<std::string> ids(150, "c-ref");
    ids[0] = "nothing";
    ids[1] = "c-restricted";
    ids[2] = "c-1";
    const Json preview = circulation().previewCirculationPolicy(kTenant, "issue", ids, "", "m-1");
    ASSERT_EQ(preview["items"].size(), 100u);
    EXPECT_EQ(preview["items"][0]["warnings"], Json::array({"Bad state: Copy was not found."}));
    EXPECT_EQ(preview["items"][0]["matchedRule"], "No rule");
    EXPECT_EQ(preview["items"][1]["lendingRestriction"], "reference_only");
    EXPECT_EQ(preview["items"][1]["allowed"], false);
    EXPECT_EQ(preview["items"][2]["warnings"], Json::array({"Bad state: This copy already has an active circulation."}));
    const Json& reading = preview["items"][3];
    EXPECT_EQ(reading["readingRoomOnly"], true);
    EXPECT_EQ(reading["matchedPlan"], "Default borrowing rule");
    EXPECT_EQ(reading["matchedRule"], "Default borrowing rule");
    EXPECT_FALSE(reading.contains("matchedExceptionRule"));
    EXPECT_EQ(reading["renewalLimit"], 1);
    EXPECT_EQ(reading["allowed"], true);
    EXPECT_EQ(reading["warnings"], Json::array({"Reading-room use only. This item must be returned today."}));
    EXPECT_EQ(preview["summary"], (Json{{"allowed", 97}, {"blocked", 3}, {"warnings", 100}}));

    const Json reservePreview = circulation().previewCirculationPolicy(kTenant, "reserve", {"c-restricted"}, "", "m-1");
    EXPECT_EQ(reservePreview["items"][0]["lendingRestriction"], "reference_only");

    const Json renewPreview = circulation().previewCirculationPolicy(kTenant, "renew", {"c-1", "c-ref"}, "", "m-1");
    EXPECT_EQ(renewPreview["items"][0]["allowed"], true);
    EXPECT_EQ(renewPreview["items"][0]["activeTransactionId"], loan["id"]);
    EXPECT_EQ(renewPreview["items"][0]["currentDueAt"], loan["dueAt"]);
    EXPECT_EQ(renewPreview["items"][1]["warnings"], Json::array({"No active loan was found for this item and member."}));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions"), 1);

    saveRule({{"name", "Closed stacks"}, {"access", {{"allowIssue", false}}}});
    addTitle("rec-3", "h-3");
    addCopy("c-3", "h-3");
    const Json blocked = circulation().previewCirculationPolicy(kTenant, "issue", {"c-3"}, "", "m-1")["items"][0];
    EXPECT_EQ(blocked["warnings"], Json::array({"Borrowing rule blocks issue for this item."}));
    EXPECT_EQ(blocked["overrideRequired"], true);
    EXPECT_EQ(blocked["matchedExceptionRule"], "Closed stacks");
    EXPECT_EQ(blocked["safeUserMessage"], "Attention required before issue.");
    EXPECT_EQ(circulation().previewCirculationPolicy(" ", "issue", {"c-3"}, "", "m-1")["items"].size(), 0u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
