#include <gtest/gtest.h>

#include "core/database/sqlite/modules/interlibrary_loans/ill_store_fixture.h"

namespace shelvora::testing {
namespace {

class IllDependentsTest : public IllStoreTest {
protected:
    Json shipment(const Json& request, const Json& fields = Json::object()) {
        Json body{{"request_id", request["id"]}, {"shipment_type", "outbound"}, {"direction", "to_partner"}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        return mutate("shipments", "save", std::nullopt, body);
    }
    Json renewal(const Json& request, const std::string& due = "2026-02-10") {
        return mutate("renewals", "save", std::nullopt, {{"request_id", request["id"]}, {"requested_due_date", due}});
    }
    Json fee(const Json& request, const Json& fields = Json::object()) {
        Json body{{"request_id", request["id"]}, {"fee_type", "lending"}, {"amount_minor", 250}, {"currency_code", "usd"}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        return mutate("fees", "save", std::nullopt, body);
    }
    void saveSettings(long long version, bool allowRenewals, long long maximum) {
        mutate("settings", "save", std::nullopt,
               {{"version", version}, {"enabled", true}, {"request_validity_days", 30}, {"default_due_days", 21},
                {"allow_renewals", allowRenewals}, {"maximum_renewals", maximum}, {"default_borrowing_fee_minor", 0},
                {"default_lending_fee_minor", 0}, {"default_shipping_fee_minor", 0}, {"currency_code", "USD"}});
    }
};

TEST_F(IllDependentsTest, TheShipmentTable) {
    const Json request = receivedBorrowing();
    EXPECT_EQ(codeOf([&] { shipment(Json{{"id", "missing"}}); }), "not_found");
    EXPECT_EQ(codeOf([&] { shipment(request, {{"expected_arrival_date", "tomorrow"}}); }), "invalid_payload");
    const Json made = shipment(request, {{"tracking_number", "TR-1"}});
    EXPECT_EQ(made["status"], "pending");

    struct Step {
        const char* action;
        const char* outcome;  // the status it sets, or the refusal
    };
    const Step road[] = {{"ship", "invalid_transition"}, {"ready", "ready_to_ship"}, {"ship", "shipped"},
                         {"return", "invalid_transition"}, {"delay", "delayed"},  {"transit", "in_transit"},
                         {"delay", "delayed"},             {"deliver", "delivered"}, {"lost", "invalid_transition"},
                         {"return", "returned"},           {"deliver", "invalid_transition"}};
    Json current = made;
    for (const auto& step : road) {
        const std::string outcome = codeOf([&] {
            current = advance("shipments", current, {step.action}, {{"actual_arrival_date", "2026-01-05"}});
        });
        EXPECT_EQ(outcome == "(no error)" ? current["status"].get<std::string>() : outcome, step.outcome) << step.action;
    }
    EXPECT_TRUE(current["actual_arrival_date"].is_null()) << "an action changes only the status";
    EXPECT_EQ(detail("borrowing", request["id"])["version"], request["version"]);
}

TEST_F(IllDependentsTest, RenewalLimitsWithoutASettingsRowAndAtApproval) {
    const Json p = existingPartner();
    const Json shipped = advance("borrowing", request("borrowing", p["id"]), {"submit", "approve", "mark-shipped"});
    EXPECT_EQ(codeOf([&] { renewal(shipped); }), "renewal_unavailable");
    EXPECT_EQ(codeOf([&] { renewal(Json{{"id", "missing"}}); }), "renewal_unavailable");

    const Json received = advance("borrowing", shipped, {"receive"});
    // Two renewals may wait at once; only the first approval fits under the one allowed.
    const Json first = renewal(received, "2026-02-10");
    const Json second = renewal(received, "2026-02-20");
    EXPECT_EQ(first["status"], "requested");
    const Json approved = advance("renewals", first, {"approve"});
    EXPECT_EQ(approved["approved_due_date"], "2026-02-10");
    const Json renewed = detail("borrowing", received["id"]);
    EXPECT_EQ(renewed["due_date"], "2026-02-10");
    EXPECT_EQ(renewed["renewal_count"], 1);
    EXPECT_EQ(renewed["version"], received["version"].get<long long>() + 1);
    EXPECT_EQ(codeOf([&] { advance("renewals", second, {"approve"}); }), "renewal_unavailable");
    EXPECT_EQ(codeOf([&] { renewal(received); }), "renewal_unavailable");
    EXPECT_EQ(codeOf([&] { advance("renewals", approved, {"reject"}); }), "invalid_transition");
    EXPECT_EQ(advance("renewals", second, {"reject"})["status"], "rejected");

    saveSettings(0, true, 0);
    EXPECT_EQ(codeOf([&] { renewal(receivedBorrowing()); }), "renewal_unavailable");
    saveSettings(1, false, 5);
    EXPECT_EQ(codeOf([&] { renewal(receivedBorrowing()); }), "renewal_unavailable");
    saveSettings(2, true, 5);
    const Json other = receivedBorrowing();
    const Json granted = advance("renewals", renewal(other), {"approve"}, {{"approved_due_date", "2026-03-01"}});
    EXPECT_EQ(granted["approved_due_date"], "2026-03-01");
    EXPECT_EQ(detail("borrowing", other["id"])["due_date"], "2026-03-01");
}

TEST_F(IllDependentsTest, FeesAreWholePositiveAmountsInUpperCaseCurrency) {
    const Json request = receivedBorrowing();
    EXPECT_EQ(codeOf([&] { fee(request, {{"amount_minor", 0}}); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { fee(request, {{"amount_minor", 1.5}}); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { fee(Json{{"id", "missing"}}); }), "not_found");
    EXPECT_EQ(fee(request)["currency_code"], "USD");
}

TEST_F(IllDependentsTest, APaidFeeIsPostedToTheLedgerByDirection) {
    const Json borrowed = receivedBorrowing();
    addShelfCopy("c1");
    const Json lent = request("lending", existingPartner()["id"], {{"copy_id", "c1"}});

    const Json postage = fee(borrowed, {{"fee_type", "postage"}});
    signInStaff({"ill.view", "ill.fees.manage"}, {"L1"}, "admin-uuid");
    EXPECT_EQ(codeOf([&] { advance("fees", postage, {"pay"}); }), "forbidden") << "paying moves money";
    signInAdministrator();
    const Json paidOut = advance("fees", postage, {"pay"}, {{"payment_reference", "R-1"}});
    EXPECT_EQ(paidOut["status"], "paid");
    EXPECT_EQ(paidOut["paid_date"], "2026-01-01");
    EXPECT_EQ(paidOut["payment_reference"], "R-1");
    const auto expense = row("SELECT id, description, amount_minor, party_name FROM account_expenses");
    ASSERT_TRUE(expense);
    EXPECT_EQ((*expense)["description"], "Interlibrary loan postage fee for " + borrowed["request_number"].get<std::string>());
    EXPECT_EQ((*expense)["amount_minor"], 250);
    EXPECT_EQ((*expense)["party_name"], "Partner P1");
    EXPECT_EQ(paidOut["account_record_id"].get<std::string>().empty(), false);
    EXPECT_EQ(codeOf([&] { advance("fees", paidOut, {"pay"}); }), "invalid_transition");

    const Json received = advance("fees", fee(lent), {"pay"}, {{"paid_date", "2026-01-05"}, {"method", "cash"}});
    EXPECT_EQ(received["paid_date"], "2026-01-05");
    const auto invoice = row("SELECT id, total_minor FROM account_invoices");
    ASSERT_TRUE(invoice);
    EXPECT_EQ(count("account_expenses"), 1);
    EXPECT_FALSE(received["account_record_id"].get<std::string>().empty());
    EXPECT_EQ(codeOf([&] { advance("fees", fee(lent), {"pay"}, {{"paid_date", "05-01-2026"}}); }), "invalid_payload");
}

TEST_F(IllDependentsTest, APaymentAndItsLedgerEntriesCommitTogetherOrNotAtAll) {
    const Json borrowed = receivedBorrowing();
    const Json unpaid = fee(borrowed);
    const std::vector<std::string> tables{"ill_fees", "ill_events", "ill_operations", "account_expenses",
                                          "account_transactions", "account_documents", "audit_logs"};
    const int failures = expectAllOrNothing(tables, [&] {
        mutate("fees", "pay", unpaid["id"].get<std::string>(), {{"version", 1}, {"idempotency_key", "pay-once"}});
    });
    EXPECT_GT(failures, 5);
    EXPECT_EQ(detail("fees", unpaid["id"])["status"], "paid");
    EXPECT_EQ(count("account_expenses"), 1);
}

TEST_F(IllDependentsTest, TodayIsTheOrganizationsDay) {
    // 20:00 UTC on 1 January is already 2 January in Dhaka (UTC+6).
    exec("INSERT INTO library_info (name, timezone) VALUES ('Rivertown', 'Asia/Dhaka')");
    clock->set(std::chrono::system_clock::time_point{std::chrono::seconds(1767225600 + 20 * 3600)});
    // Approved when 1 January was still today; the due date stays as it was.
    const Json dueToday = receivedBorrowing("2026-01-02", {{"item_title", "Due yesterday in Dhaka"}});
    exec("UPDATE ill_requests SET due_date = '2026-01-01' WHERE id = ?", {dueToday["id"].get<std::string>()});
    EXPECT_EQ(query("renewals")["items"][0]["status"], "overdue");
    const Json paid = advance("fees", fee(dueToday), {"pay"});
    EXPECT_EQ(paid["paid_date"], "2026-01-02");
    // Created at 20:00 UTC, so on 2 January by the organization's calendar.
    EXPECT_EQ(query("borrowing", {{"date_from", "2026-01-02"}, {"date_to", "2026-01-02"}})["total"], 1);
    EXPECT_EQ(query("borrowing", {{"date_to", "2026-01-01"}})["total"], 0);
}

}  // namespace
}  // namespace shelvora::testing
