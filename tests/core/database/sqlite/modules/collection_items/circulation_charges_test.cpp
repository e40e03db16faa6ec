#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_charges.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;

class CirculationChargesTest : public CirculationStoreTest {
protected:
    CirculationChargesTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1");
        // The deposit comes from the member's plan, the rental from the borrowing rule.
        addPlan("deposit", {{"unlimited_borrowing", true}, {"security_deposit", 10}});
        addMember("m-1", {.plan = "deposit"});
        addMember("m-2");
        saveRule({{"name", "rent"}, {"rental", {{"amount", 25}}}});
    }

    Json decide(const Json& loan, double amount, const std::string& type, const std::string& decision,
                const std::optional<std::string>& reason = std::nullopt) {
        return circulation().updateCollectionCirculationCharge(kTenant, loan["id"], amount, type, decision, reason);
    }
    std::string refusal(const Json& loan, double amount, const std::string& type, const std::string& decision,
                        const std::optional<std::string>& reason = std::nullopt) {
        return refusalOf([&] { decide(loan, amount, type, decision, reason); });
    }
};

}  // namespace

TEST_F(CirculationChargesTest, APendingChargeIsCollectedOrWaivedOnce) {
    const Json loan = issue("c-1", "m-1");
    ASSERT_EQ(loan["metadata"]["rental_status"], "pending");

    const Json collected = decide(loan, 25, " RENTAL ", " Collected ");
    EXPECT_EQ(collected["metadata"]["rental_status"], "collected");
    EXPECT_FALSE(collected["metadata"]["rental_account_transaction_id"].is_null());
    EXPECT_EQ(row("SELECT total_minor FROM account_invoices WHERE source_type = 'circulation_rental'")->at("total_minor"), 2500);
    EXPECT_EQ(refusal(loan, 25, "rental", "collected"), "This charge is no longer pending. Refresh the row before continuing.");

    const long long ledgerRows = countWhere("SELECT COUNT(*) FROM account_transactions");
    EXPECT_EQ(refusal(loan, 10, "deposit", "waived", "   "), "A reason is required when a charge is waived.");
    const Json waived = decide(loan, 10, "deposit", "waived", "  new member ");
    EXPECT_EQ(waived["metadata"]["deposit_reason"], "new member");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM account_transactions"), ledgerRows) << "a waiver writes no ledger entry";
    EXPECT_EQ(eventTypes(loan["id"]),
              (std::vector<std::string>{"issue", "rental_pending", "deposit_pending", "rental_collected", "deposit_waived"}));
    // The loan's metadata stays compact JSON, so the desk's pending filters read it as written.
    EXPECT_NE(row("SELECT metadata_json FROM circulation_transactions WHERE id = ?", {loan["id"].get<std::string>()})
                  ->at("metadata_json")
                  .get<std::string>()
                  .find("\"rental_status\":\"collected\""),
              std::string::npos);
}

TEST_F(CirculationChargesTest, RefusalsAndAZeroCollection) {
    const Json loan = issue("c-1", "m-1");
    EXPECT_EQ(refusal(loan, 1, "fine", "collected"), "Charge type must be rental or deposit.");
    EXPECT_EQ(refusal(loan, 1, "rental", "refunded"), "Charge decision is not supported.");
    EXPECT_EQ(refusal(loan, 1, "rental", "waived", std::string(32'767, 'r')), "Reason cannot exceed 20,000 characters.");
    EXPECT_EQ(refusal(Json{{"id", "nope"}}, 1, "rental", "collected"), "Circulation transaction was not found.");
    const Json zero = circulation().updateCollectionCirculationCharge(kTenant, loan["uuid"], 0, "rental", "collected", {});
    EXPECT_EQ(zero["metadata"]["rental_status"], "collected");
    EXPECT_FALSE(zero["metadata"].contains("rental_account_transaction_id"));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM account_transactions"), 0);

    exec("UPDATE circulation_transactions SET metadata_json = '{}' WHERE id = ?", {loan["id"].get<std::string>()});
    EXPECT_EQ(refusal(loan, 5, "deposit", "collected"), "This charge is no longer pending. Refresh the row before continuing.");
    EXPECT_EQ(decide(loan, 5, "deposit", "pending")["metadata"]["deposit_status"], "pending");
    const Json held = reserve("c-1", "m-2");
    EXPECT_EQ(refusal(held, 5, "deposit", "pending"), "Charges can only be updated for an active loan.");
}

TEST_F(CirculationChargesTest, CurrentFinePoliciesReadEachMembersActivePlanOnce) {
    addPlan("fines", {{"fine_applicable", true}, {"late_fine_per_day", " 2.5 "}, {"maximum_fine_limit", "ten"}});
    addPlan("text", {{"fine_applicable", "true"}, {"late_fine_per_day", 3}});
    addPlan("off", {{"fine_applicable", true}, {"late_fine_per_day", 4}}, "inactive");
    addMember("m-f", {.plan = "fines"});
    addMember("m-t", {.plan = "text"});
    addMember("m-o", {.plan = "off"});
    store().withConnection([&](sqlite::Connection& db) {
        const Json policies = collection::currentFinePoliciesByMember(
            db, kTenant, {Json{{"member_id", "m-f"}}, Json{{"member_id", " m-f "}}, Json{{"member_id", "m-t"}},
                          Json{{"member_id", "m-o"}}, Json{{"member_id", ""}}, Json{{"member_id", "m-404"}}});
        EXPECT_EQ(policies.size(), 4u);
        EXPECT_EQ(policies["m-f"], (Json{{"fine_policy_snapshotted", true}, {"fine_rate", 2.5}, {"fine_maximum", 0}}));
        for (const char* id : {"m-t", "m-o", "m-404"}) EXPECT_EQ(policies[id]["fine_rate"], 0) << id;
        EXPECT_TRUE(collection::currentFinePoliciesByMember(db, kTenant, {Json{{"member_id", nullptr}}}).empty());
    });
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
