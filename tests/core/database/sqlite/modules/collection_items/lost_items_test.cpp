#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/collection_items/lost_resolution_suggestions.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using collection::LostItemResolution;

class LostItemsTest : public CirculationStoreTest {
protected:
    LostItemsTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1", kLibrary, {.metadata = Json{{"price", "1,250.50"}}});
        addCopy("c-2", "h-1");
        addMember("m-1");
        addMember("m-2");
    }

    Json lostLoan(const std::string& copy = "c-1") {
        const Json loan = issue(copy, "m-1");
        return circulation().markCollectionLoanLost(kTenant, loan["id"], Json::object());
    }
    static LostItemResolution settlement(const Json& loan, const std::string& kind, double cost, double fine = 0) {
        LostItemResolution request;
        request.transactionId = loan["id"].get<std::string>();
        request.resolution = kind;
        request.replacementCost = cost;
        request.overdueFine = fine;
        request.currency = "usd";
        return request;
    }
    std::string refusal(const LostItemResolution& request) {
        return refusalOf([&] { circulation().resolveLostCollectionCopy(kTenant, request); });
    }
    std::string status(const std::string& table, const std::string& id) {
        return row("SELECT status FROM " + table + " WHERE id = ?", {id})->at("status").get<std::string>();
    }
};

}  // namespace

TEST_F(LostItemsTest, ALoanMarkedLostStaysOpenUntilItIsResolved) {
    const Json lost = lostLoan();
    EXPECT_EQ(lost["status"], "lost");
    EXPECT_TRUE(lost["closedAt"].is_null()) << "the member stays responsible";
    EXPECT_EQ(status("copies", "c-1"), "lost");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "m-2"); }), "This copy cannot be issued because its status is lost.");
    EXPECT_EQ(eventTypes(lost["id"]), (std::vector<std::string>{"issue", "mark_lost"}));
    EXPECT_EQ(refusalOf([&] { circulation().markCollectionLoanLost(kTenant, lost["id"], Json::object()); }),
              "This loan is already marked lost.");

    auto request = settlement(lost, " Collected ", 12.5, 2);
    request.paymentMethod = "UPI";
    request.idempotencyKey = "k-1";
    const Json answer = circulation().resolveLostCollectionCopy(kTenant, request);
    EXPECT_EQ(answer["message"], "Lost item resolved.");
    EXPECT_EQ(answer["item"]["status"], "lost_resolved");
    EXPECT_TRUE(answer["item"]["closedAt"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(answer["resolution"]["paymentMethod"], "upi");
    EXPECT_EQ(answer["resolution"]["total"], 14.5);
    EXPECT_EQ(answer["item"]["metadata"]["lost_resolution_replacement_cost_suggestion"], 1250.5);
    EXPECT_EQ(status("copies", "c-1"), "lost");
    EXPECT_EQ(countWhere("SELECT total_minor FROM account_invoices WHERE source_type = 'lost_item_collection'"), 1450);
    const long long events = countWhere("SELECT COUNT(*) FROM circulation_events");

    // The same key and details replay; other details under it are refused; another key is stale.
    EXPECT_EQ(circulation().resolveLostCollectionCopy(kTenant, request)["resolution"], answer["resolution"]);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events"), events);
    auto other = request;
    other.reference = "R-2";
    EXPECT_EQ(refusal(other), "This idempotency key was already used with different resolution details.");
    other = request;
    other.idempotencyKey = "k-2";
    EXPECT_EQ(refusal(other), "This lost-item record has already changed. Refresh and try again.");
    EXPECT_EQ(refusalOf([&] { circulation().recoverLostCollectionCopy(kTenant, lost["id"]); }),
              "This item is no longer marked lost. Refresh the list and try again.");
}

TEST_F(LostItemsTest, SettlementChecksRefuseBeforeWriting) {
    const Json lost = lostLoan();
    const auto with = [&](auto change) {
        auto request = settlement(lost, "collected", 10);
        request.paymentMethod = "cash";
        change(request);
        return refusal(request);
    };
    EXPECT_EQ(with([](auto& r) { r.resolution = "lost"; }), "Select a valid lost-item resolution.");
    EXPECT_EQ(with([](auto& r) { r.overdueFine = -1; }), "Resolution amounts cannot be negative.");
    EXPECT_EQ(with([](auto& r) { r.replacementCost = 999999999.991; }), "Resolution amounts exceed the supported limit.");
    EXPECT_EQ(with([](auto& r) { r.reference = std::string(161, 'r'); }), "Reference cannot exceed 160 characters.");
    EXPECT_EQ(with([](auto& r) { r.reason = std::string(1001, 'r'); }), "Reason cannot exceed 1000 characters.");
    EXPECT_EQ(with([](auto& r) { r.replacementCost = 0; }), "A positive amount is required for this resolution.");
    EXPECT_EQ(with([](auto& r) { r.paymentMethod = " "; }), "Payment method is required when collecting payment.");
    EXPECT_EQ(with([](auto& r) { r.paymentMethod = "paypal"; }), "Select a valid payment method.");
    EXPECT_EQ(with([](auto& r) { r.resolution = "settled_externally"; r.reason = "x"; }),
              "External settlement reference and note are required.");
    EXPECT_EQ(with([](auto& r) { r.resolution = "waived"; }), "A waiver reason is required.");
    EXPECT_EQ(with([](auto& r) { r.resolvedAt = "soon"; }), "Resolution date is invalid.");
    EXPECT_EQ(with([](auto& r) {
                  r.resolvedAt = collection::circulationTimeText(std::chrono::system_clock::now() + std::chrono::seconds(90));
              }),
              "Resolution date cannot be in the future.");
    EXPECT_EQ(with([](auto& r) { r.transactionId = "nope"; }), "The lost-item record is no longer available.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM account_transactions"), 0);
    EXPECT_EQ(status("circulation_transactions", lost["id"]), "lost");

    auto soon = settlement(lost, "settled_externally", 999999999.99);
    soon.reference = "EXT";
    soon.reason = "paid at branch";
    soon.resolvedAt = collection::circulationTimeText(std::chrono::system_clock::now() + std::chrono::seconds(30));
    EXPECT_EQ(circulation().resolveLostCollectionCopy(kTenant, soon)["resolution"]["paymentMethod"], "other");
}

TEST_F(LostItemsTest, AWaiverOfNothingIsRecordedAndAFoundCopyIsCheckedIn) {
    const Json first = lostLoan("c-1");
    auto waiver = settlement(first, "waived", 0);
    waiver.reason = "goodwill";
    circulation().resolveLostCollectionCopy(kTenant, waiver);
    EXPECT_EQ(row("SELECT amount_minor, transaction_type FROM account_transactions")->at("transaction_type"), "fine_waiver");

    const Json second = lostLoan("c-2");
    const Json held = reserve("c-2", "m-2");
    const Json recovered = circulation().recoverLostCollectionCopy(kTenant, second["id"]);
    EXPECT_EQ(recovered["status"], "returned");
    EXPECT_EQ(recovered["metadata"]["recovery_action"], "found_and_checked_in");
    EXPECT_EQ(status("copies", "c-2"), "available");
    EXPECT_EQ(status("circulation_transactions", held["id"]), "ready_for_pickup");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'lost_item_recovered'"), 1);
}

TEST_F(LostItemsTest, TheLibraryReportsItsOwnLossesButNotLentCopies) {
    const Json copy = circulation().reportLibraryCopyCondition(kTenant, "c-2", " Damaged ");
    EXPECT_EQ(copy["status"], "damaged");
    EXPECT_EQ(status("copies", "c-2"), "damaged");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE event_type = 'condition_reported'"), 1);
    issue("c-1", "m-1");
    EXPECT_EQ(refusalOf([&] { circulation().reportLibraryCopyCondition(kTenant, "c-1", "lost"); }),
              "This copy is on loan. Report it from Circulation Desk so the member responsibility is preserved.");
    EXPECT_EQ(refusalOf([&] { circulation().reportLibraryCopyCondition(kTenant, "c-2", "stolen"); }),
              "Condition must be lost or damaged.");
    EXPECT_EQ(refusalOf([&] { circulation().reportLibraryCopyCondition(kTenant, "c-9", "lost"); }),
              "The selected copy is unavailable.");
}

TEST(LostResolutionSuggestions, StoredValuesWinOverThePrice) {
    const Json priced{{"copy_metadata_json", Json{{"dataFields", {{"cost", " 1,250.50 USD"}}}}.dump()}};
    EXPECT_EQ(collection::lostResolutionSuggestions(priced),
              (Json{{"replacementCostSuggestion", 1250.5}, {"effectiveOverdueFine", 0}}));
    Json stored = priced;
    stored["metadata_json"] =
        Json{{"lost_replacement_cost_suggestion", "40"}, {"lost_overdue_fine_suggestion", 3.5}}.dump();
    EXPECT_EQ(collection::lostResolutionSuggestions(stored),
              (Json{{"replacementCostSuggestion", 40.0}, {"effectiveOverdueFine", 3.5}}));
    EXPECT_TRUE(collection::lostResolutionSuggestions(Json::object())["replacementCostSuggestion"].is_null());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
