#include <gtest/gtest.h>

#include "core/database/sqlite/modules/acquisitions/acquisition_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// Requests walked through the real commands up to an order, under a chosen policy.
class AcquisitionWorkflow : public AcquisitionStoreTest {
protected:
    void settings(const std::string& policy, bool selfApproval) {
        const long long version = query("settings")["item"]["version"].get<long long>();
        mutate("settings", "save", std::nullopt,
               {{"version", version}, {"budget_policy", policy}, {"allow_self_approval", selfApproval}});
    }
    Json act(const std::string& resource, const std::string& action, const Json& record, Json payload = Json::object()) {
        if (!payload.contains("version")) payload["version"] = record["version"];
        return mutate(resource, action, record["id"].get<std::string>(), payload)["item"];
    }
    std::string actCode(const std::string& resource, const std::string& action, const Json& record,
                        Json payload = Json::object()) {
        return codeOf([&] { act(resource, action, record, std::move(payload)); });
    }
    Json approvedRequest(Json lineList = lines(1, 3, 1000)) {
        auto request = mutate("requests", "create", std::nullopt, requestPayload(std::move(lineList)))["item"];
        request = act("requests", "submit", request);
        return act("requests", "approve", request);
    }
    // A draft order of the request's lines from vendor (a new one when empty), funded by budget.
    Json draftOrder(const std::optional<std::string>& budgetId, Json lineList = lines(1, 3, 1000),
                    std::string vendorId = "") {
        if (vendorId.empty()) vendorId = createVendor()["id"];
        Json payload = {{"vendor_id", vendorId}, {"document_date", "2026-03-10"}};
        if (budgetId) payload["budget_id"] = *budgetId;
        return act("requests", "order", approvedRequest(std::move(lineList)), payload);
    }
    Json budgetRow(const std::string& id) { return *row("SELECT * FROM acquisition_budgets WHERE id = ?", {id}); }
};

TEST_F(AcquisitionWorkflow, RequestsMoveThroughTheirStatusesWithTheApprovalRule) {
    auto request = mutate("requests", "create", std::nullopt, requestPayload())["item"];
    EXPECT_EQ(actCode("requests", "approve", request), "invalid_transition");
    request = act("requests", "submit", request);
    EXPECT_EQ(request["status"], "submitted");
    EXPECT_EQ(actCode("requests", "approve", request), "different_approver_required");
    for (const Json& reason : {Json(nullptr), Json("   ")}) {
        EXPECT_EQ(actCode("requests", "reject", request, {{"reason", reason}}), "invalid_payload");
        EXPECT_EQ(actCode("requests", "cancel", request, {{"reason", reason}}), "invalid_payload");
    }
    EXPECT_EQ(actCode("requests", "approve", request, {{"version", 99}}), "version_conflict");
    EXPECT_EQ(codeOf([&] { mutate("requests", "approve", std::string("missing"), {{"version", 1}}); }), "not_found");

    // Another staff member may always approve.
    signInStaff({"acquisitions.view", "acquisitions.requests.approve"}, {"lib-1"});
    request = act("requests", "approve", request);
    EXPECT_EQ(request["status"], "approved");
    signInAdministrator();
    request = act("requests", "cancel", request, {{"reason", "Budget moved"}});
    EXPECT_EQ(request["status"], "cancelled");
    for (const char* action : {"submit", "approve", "reject", "order", "issue"}) {
        EXPECT_EQ(actCode("requests", action, request, {{"reason", "r"}}), "invalid_transition") << action;
    }
    const auto event = row("SELECT action, reason, snapshot_json FROM acquisition_events ORDER BY id DESC LIMIT 1");
    EXPECT_EQ((*event)["action"], "cancel");
    EXPECT_EQ((*event)["reason"], "Budget moved");

    settings("hard", true);
    auto own = mutate("requests", "create", std::nullopt, requestPayload())["item"];
    own = act("requests", "submit", own);
    EXPECT_EQ(act("requests", "approve", own)["status"], "approved");
    // Vendors and budgets have no actions beyond their saves.
    const auto vendor = createVendor();
    EXPECT_EQ(actCode("vendors", "submit", vendor, {{"version", 2}}), "version_conflict");
    EXPECT_EQ(actCode("vendors", "submit", vendor), "invalid_transition");
}

TEST_F(AcquisitionWorkflow, OrderingCopiesTheRequestOnce) {
    settings("hard", true);
    const auto budget = createBudget();
    const auto euros = createBudget(1000, {{"currency_code", "EUR"}});
    const auto inactive = createVendor("Sleeping", {{"active", false}});
    const auto vendor = createVendor("Book House");
    auto request = approvedRequest(lines(2, 3, 1000));
    Json payload = {{"vendor_id", inactive["id"]}, {"document_date", "2026-03-10"}};
    EXPECT_EQ(actCode("requests", "order", request, payload), "vendor_inactive");
    payload["vendor_id"] = vendor["id"];
    payload["budget_id"] = euros["id"];
    EXPECT_EQ(actCode("requests", "order", request, payload), "budget_mismatch");
    payload["budget_id"] = budget["id"];
    const auto order = act("requests", "order", request, payload);
    EXPECT_EQ(order["status"], "draft");
    EXPECT_EQ(order["total_minor"], 6000);
    EXPECT_EQ(order["vendor_name"], "Book House");
    EXPECT_EQ(order["budget_name"], "Books 2026");
    EXPECT_EQ(order["request_number"], request["number"]);
    EXPECT_EQ(order["number"].get<std::string>().substr(0, 12), "PO-20260310-");
    ASSERT_EQ(order["lines"].size(), 2u);
    EXPECT_EQ(order["lines"][0]["title"], "Title 1");
    EXPECT_EQ(detail("requests", request["id"])["status"], "ordered");
    const auto event = row("SELECT entity_type, entity_id, action FROM acquisition_events ORDER BY id DESC LIMIT 1");
    EXPECT_EQ((*event)["entity_type"], "request");
    EXPECT_EQ((*event)["entity_id"], order["id"]);
    EXPECT_EQ((*event)["action"], "ordered");
    request["version"] = request["version"].get<long long>() + 1;
    EXPECT_EQ(actCode("requests", "order", request, payload), "invalid_transition");

    // The draft keeps the name the vendor had when it was ordered.
    mutate("vendors", "update", vendor["id"].get<std::string>(), vendorPayload("Renamed", {{"version", 1}}));
    EXPECT_EQ(detail("orders", order["id"])["vendor_name"], "Book House");
}

TEST_F(AcquisitionWorkflow, IssuingChecksTheBudgetUnderEachPolicy) {
    settings("hard", true);
    const auto small = createBudget(2999);
    const auto enough = createBudget(3000);
    const auto closed = createBudget(100000, {{"period_end", "2026-03-09"}});
    const auto idle = createBudget(100000, {{"active", false}});
    EXPECT_EQ(actCode("orders", "issue", draftOrder(std::nullopt)), "budget_required");
    EXPECT_EQ(actCode("orders", "issue", draftOrder(small["id"].get<std::string>())), "budget_exceeded");
    EXPECT_EQ(actCode("orders", "issue", draftOrder(closed["id"].get<std::string>())), "budget_unavailable");
    EXPECT_EQ(actCode("orders", "issue", draftOrder(idle["id"].get<std::string>())), "budget_unavailable");
    const auto lapsedVendor = createVendor("Lapsed");
    const auto lapsedOrder = draftOrder(enough["id"].get<std::string>(), lines(1, 3, 1000), lapsedVendor["id"]);
    mutate("vendors", "update", lapsedVendor["id"].get<std::string>(),
           vendorPayload("Lapsed", {{"version", 1}, {"active", false}}));
    EXPECT_EQ(actCode("orders", "issue", lapsedOrder), "vendor_unavailable");
    const auto recurrency = draftOrder(enough["id"].get<std::string>());
    exec("UPDATE acquisition_budgets SET currency_code = 'EUR' WHERE id = ?", {recurrency["budget_id"].get<std::string>()});
    EXPECT_EQ(actCode("orders", "issue", recurrency), "budget_currency_mismatch");
    exec("UPDATE acquisition_budgets SET currency_code = 'USD' WHERE id = ?", {recurrency["budget_id"].get<std::string>()});

    const auto issued = act("orders", "issue", draftOrder(enough["id"].get<std::string>()));
    EXPECT_EQ(issued["status"], "issued");
    EXPECT_FALSE(issued.contains("budget_warning"));
    EXPECT_EQ(budgetRow(enough["id"])["committed_minor"], 3000);
    EXPECT_EQ(actCode("orders", "issue", issued), "invalid_transition");

    settings("advisory", true);
    const auto missing = act("orders", "issue", draftOrder(std::nullopt));
    EXPECT_EQ(missing["budget_warning"], "budget_missing");
    const auto short_ = act("orders", "issue", draftOrder(small["id"].get<std::string>()));
    EXPECT_EQ(short_["budget_warning"], "budget_exceeded");
    EXPECT_EQ(budgetRow(small["id"])["committed_minor"], 3000);  // the full total, beyond the allocation
    EXPECT_EQ(actCode("orders", "issue", draftOrder(closed["id"].get<std::string>())), "budget_unavailable");
}

TEST_F(AcquisitionWorkflow, ClosingAnOrderReleasesWhatIsStillOutstanding) {
    settings("hard", true);
    const auto budget = createBudget(100000);
    const std::string budgetId = budget["id"];
    auto draft = draftOrder(budgetId);
    EXPECT_EQ(actCode("orders", "cancel", draft, {{"reason", " "}}), "invalid_payload");
    act("orders", "cancel", draft, {{"reason", "Not needed"}});
    EXPECT_EQ(budgetRow(budgetId)["committed_minor"], 0);
    EXPECT_EQ(budgetRow(budgetId)["version"], 1);  // a draft never committed anything

    auto order = act("orders", "issue", draftOrder(budgetId));
    order = act("orders", "receive", order,
                {{"received_date", "2026-03-11"}, {"lines", {{{"order_line_id", order["lines"][0]["id"]}, {"accepted_quantity", 1}}}}});
    order = detail("orders", order["order_id"]);
    EXPECT_EQ(budgetRow(budgetId)["committed_minor"], 2000);
    EXPECT_EQ(budgetRow(budgetId)["received_minor"], 1000);
    act("orders", "cancel", order, {{"reason", "Vendor out of stock"}});
    EXPECT_EQ(budgetRow(budgetId)["committed_minor"], 0);
    EXPECT_EQ(budgetRow(budgetId)["received_minor"], 1000);

    auto full = act("orders", "issue", draftOrder(budgetId));
    act("orders", "receive", full,
        {{"received_date", "2026-03-11"}, {"lines", {{{"order_line_id", full["lines"][0]["id"]}, {"accepted_quantity", 3}}}}});
    full = detail("orders", full["id"]);
    EXPECT_EQ(full["status"], "received");
    EXPECT_EQ(actCode("orders", "complete", full), "invalid_payload");
    EXPECT_EQ(actCode("orders", "cancel", full, {{"reason", "late"}}), "invalid_transition");
    const auto before = budgetRow(budgetId);
    EXPECT_EQ(act("orders", "complete", full, {{"reason", "All in"}})["status"], "completed");
    EXPECT_EQ(budgetRow(budgetId)["committed_minor"], before["committed_minor"]);
    EXPECT_EQ(budgetRow(budgetId)["received_minor"], 4000);
}

TEST_F(AcquisitionWorkflow, ReceiptsCountAcceptedCopiesAndMoveTheirValue) {
    settings("hard", true);
    const auto budget = createBudget(100000);
    const std::string budgetId = budget["id"];
    auto order = act("orders", "issue", draftOrder(budgetId, lines(2, 3, 1500)));
    const std::string first = order["lines"][0]["id"], second = order["lines"][1]["id"];
    const auto receive = [&](const Json& receiptLines) {
        const auto current = detail("orders", order["id"]);
        return act("orders", "receive", current, {{"received_date", "2026-03-11"}, {"reference", "DN-1"}, {"lines", receiptLines}});
    };
    const auto receiveCode = [&](const Json& receiptLines) { return codeOf([&] { receive(receiptLines); }); };
    EXPECT_EQ(receiveCode(Json::array()), "invalid_payload");
    EXPECT_EQ(receiveCode({{{"order_line_id", first}, {"accepted_quantity", 0}}}), "invalid_payload");
    EXPECT_EQ(receiveCode({{{"order_line_id", first}, {"accepted_quantity", 1}}, {{"order_line_id", first}, {"accepted_quantity", 1}}}),
              "invalid_payload");
    EXPECT_EQ(receiveCode({{{"order_line_id", "other-line"}, {"accepted_quantity", 1}}}), "invalid_payload");
    EXPECT_EQ(receiveCode({{{"order_line_id", first}, {"accepted_quantity", 10001}}}), "invalid_payload");
    EXPECT_EQ(receiveCode({{{"order_line_id", first}, {"accepted_quantity", 3}, {"rejected_quantity", 1}}}),
              "receipt_quantity_exceeded");
    EXPECT_EQ(count("acquisition_receipts"), 0);

    const auto receipt = receive({{{"order_line_id", first}, {"accepted_quantity", 2}, {"rejected_quantity", 1}}});
    EXPECT_EQ(receipt["order_number"], order["number"]);
    ASSERT_EQ(receipt["lines"].size(), 1u);
    EXPECT_EQ(receipt["lines"][0]["accepted_quantity"], 2);
    EXPECT_EQ(receipt["financial_document"]["document_type"], "goods_receipt");
    EXPECT_EQ(receipt["financial_document"]["document_number"].get<std::string>().substr(0, 4), "GRN-");
    const auto snapshot = receipt["financial_document"]["snapshot"];
    EXPECT_EQ(snapshot["transaction_date"], "2026-03-11");
    EXPECT_EQ(snapshot["reference"], "DN-1");
    EXPECT_EQ(snapshot["total_minor"], 3000);
    EXPECT_EQ(snapshot["items"], (Json::array({{{"description", "Title 1"}, {"quantity", 2}, {"unit_amount_minor", 1500}, {"total_minor", 3000}}})));
    EXPECT_EQ(budgetRow(budgetId)["committed_minor"], 9000 - 3000);
    EXPECT_EQ(budgetRow(budgetId)["received_minor"], 3000);
    order = detail("orders", order["id"]);
    EXPECT_EQ(order["status"], "partially_received");
    EXPECT_EQ(order["lines"][0]["received_quantity"], 2);

    // Only rejections: recorded, nothing moves, the order's version still grows.
    const auto budgetVersion = budgetRow(budgetId)["version"].get<long long>();
    const auto rejection = receive({{{"order_line_id", second}, {"rejected_quantity", 1}}});
    EXPECT_EQ(rejection["financial_document"]["snapshot"]["total_minor"], 0);
    EXPECT_EQ(detail("orders", order["id"])["status"], "partially_received");
    EXPECT_EQ(detail("orders", order["id"])["version"], order["version"].get<long long>() + 1);
    EXPECT_EQ(budgetRow(budgetId)["version"], budgetVersion + 1);
    EXPECT_EQ(budgetRow(budgetId)["received_minor"], 3000);

    receive({{{"order_line_id", first}, {"accepted_quantity", 1}}, {{"order_line_id", second}, {"accepted_quantity", 3}}});
    order = detail("orders", order["id"]);
    EXPECT_EQ(order["status"], "received");
    EXPECT_EQ(budgetRow(budgetId)["committed_minor"], 0);
    EXPECT_EQ(budgetRow(budgetId)["received_minor"], 9000);
    EXPECT_EQ(receiveCode({{{"order_line_id", first}, {"rejected_quantity", 0}}}), "invalid_transition");

    // A commitment that no longer covers the receipt is refused.
    auto other = act("orders", "issue", draftOrder(budgetId, lines(1, 2, 1500)));
    exec("UPDATE acquisition_budgets SET committed_minor = 100 WHERE id = ?", {budgetId});
    EXPECT_EQ(codeOf([&] {
                  act("orders", "receive", other,
                      {{"received_date", "2026-03-11"}, {"lines", {{{"order_line_id", other["lines"][0]["id"]}, {"accepted_quantity", 2}}}}});
              }),
              "budget_consistency_error");
    for (const auto& draft : {draftOrder(budgetId)}) {
        EXPECT_EQ(codeOf([&] {
                      act("orders", "receive", draft,
                          {{"received_date", "2026-03-11"}, {"lines", {{{"order_line_id", draft["lines"][0]["id"]}, {"accepted_quantity", 1}}}}});
                  }),
                  "invalid_transition");
    }
}

TEST_F(AcquisitionWorkflow, AFailingDocumentLeavesNoReceiptAndNoBudgetMove) {
    settings("hard", true);
    const auto budget = createBudget(100000);
    const auto order = act("orders", "issue", draftOrder(budget["id"].get<std::string>(), lines(2, 3, 1500)));
    const std::vector<std::string> tables = {"acquisition_receipts", "acquisition_receipt_lines", "acquisition_lines",
                                             "acquisition_budgets", "acquisition_documents", "acquisition_events",
                                             "acquisition_operations", "account_documents"};
    int run = 0;
    const int failures = expectAllOrNothing(tables, [&] {
        act("orders", "receive", order,
            {{"idempotency_key", "receive-" + std::to_string(++run)},
             {"received_date", "2026-03-11"},
             {"lines", {{{"order_line_id", order["lines"][0]["id"]}, {"accepted_quantity", 2}},
                        {{"order_line_id", order["lines"][1]["id"]}, {"accepted_quantity", 1}}}}});
    });
    EXPECT_GT(failures, 8);
    EXPECT_EQ(count("acquisition_receipts"), 1);
    EXPECT_EQ(count("account_documents"), 1);
}

class AcquisitionHandoffs : public AcquisitionWorkflow {
protected:
    // A receipt of 5 accepted copies of one line, after 3 were handed off when asked.
    Json receiptOfFive() {
        settings("advisory", true);
        const auto order = act("orders", "issue", draftOrder(std::nullopt, lines(1, 5, 1000)));
        return act("orders", "receive", order,
                   {{"received_date", "2026-03-11"},
                    {"lines", {{{"order_line_id", order["lines"][0]["id"]}, {"accepted_quantity", 5}}}}});
    }
    static Json catalogPayload(int copies) {
        Json rows = Json::array();
        for (int i = 0; i < copies; ++i) rows.push_back(Json::object());
        return {{"materialTypeKey", "book"},
                {"materialTypeName", "Book"},
                {"dataFields", {{"basic", {{"title", "Received title"}, {"author", "A. Writer"}}}}},
                {"copyRows", rows}};
    }
    Json handoff(const Json& receipt, long long quantity, int rows, const std::string& catalogId = "") {
        return act("receipts", "handoff", receipt,
                   {{"receipt_line_id", receipt["lines"][0]["id"]}, {"quantity", quantity},
                    {"library_catalog_id", catalogId}, {"catalog_payload", catalogPayload(rows)}});
    }
    long long copies() { return count("copies"); }
};

TEST_F(AcquisitionHandoffs, HandsAcceptedCopiesToTheCatalogueUpToWhatWasAccepted) {
    auto receipt = receiptOfFive();
    const auto before = copies();
    EXPECT_EQ(codeOf([&] { handoff(receipt, 3, 2); }), "handoff_copy_count_mismatch");
    EXPECT_EQ(codeOf([&] { handoff(receipt, 6, 6); }), "handoff_quantity_exceeded");
    EXPECT_EQ(codeOf([&] { handoff(receipt, 0, 0); }), "invalid_payload");
    EXPECT_EQ(copies(), before);

    receipt = handoff(receipt, 3, 3);
    const std::string catalogId = receipt["handoff"]["library_catalog_id"];
    EXPECT_EQ(receipt["handoff"]["quantity"], 3);
    EXPECT_EQ(receipt["lines"][0]["handed_off_quantity"], 3);
    EXPECT_EQ(receipt["version"], 2);
    EXPECT_EQ(copies(), before + 3);
    EXPECT_EQ(codeOf([&] { handoff(receipt, 3, 3, catalogId); }), "handoff_quantity_exceeded");
    receipt = handoff(receipt, 2, 2, catalogId);
    EXPECT_EQ(receipt["lines"][0]["handed_off_quantity"], 5);
    EXPECT_EQ(copies(), before + 5);
    const auto rowsOfHandoffs = rows("SELECT library_catalog_id, quantity FROM acquisition_handoffs ORDER BY quantity");
    ASSERT_EQ(rowsOfHandoffs.size(), 2u);
    EXPECT_EQ(rowsOfHandoffs[0]["library_catalog_id"], catalogId);
    const auto event = row("SELECT entity_type, action FROM acquisition_events ORDER BY id DESC LIMIT 1");
    EXPECT_EQ((*event)["entity_type"], "receipt");
    EXPECT_EQ((*event)["action"], "handoff");
}

TEST_F(AcquisitionHandoffs, NeedsTheCatalogueKeyOfTheChoiceAndMapsTheCatalogueRefusals) {
    auto receipt = receiptOfFive();
    Json withCopy = catalogPayload(1);
    withCopy["copyRows"][0]["copyId"] = "existing";
    EXPECT_EQ(codeOf([&] {
                  act("receipts", "handoff", receipt,
                      {{"receipt_line_id", receipt["lines"][0]["id"]}, {"quantity", 1}, {"catalog_payload", withCopy}});
              }),
              "handoff_requires_new_copies");
    EXPECT_EQ(codeOf([&] { handoff(receipt, 1, 1, "no-such-catalogue"); }), "handoff_unavailable");
    EXPECT_EQ(codeOf([&] {
                  act("receipts", "handoff", receipt,
                      {{"receipt_line_id", "other"}, {"quantity", 1}, {"catalog_payload", catalogPayload(1)}});
              }),
              "not_found");

    const std::vector<std::string> base = {"acquisitions.view", "acquisitions.handoff.manage"};
    auto keys = base;
    keys.push_back("collections.update");
    signInStaff(keys, {"lib-1"});
    EXPECT_EQ(codeOf([&] { handoff(receipt, 1, 1); }), "forbidden");
    keys = base;
    keys.push_back("collections.create");
    signInStaff(keys, {"lib-1"});
    EXPECT_EQ(codeOf([&] { handoff(receipt, 1, 1, "some-catalogue"); }), "forbidden");
    EXPECT_EQ(handoff(receipt, 1, 1)["handoff"]["quantity"], 1);
}

class AcquisitionBills : public AcquisitionWorkflow {
protected:
    Json issuedOrder() {
        settings("advisory", true);
        return act("orders", "issue", draftOrder(std::nullopt, lines(1, 3, 4000)));
    }
    Json bill(const Json& order, const std::string& number, long long amount = 12500) {
        return mutate("bills", "create", std::nullopt,
                      {{"order_id", order["id"]}, {"number", number}, {"amount_minor", amount},
                       {"document_date", "2026-03-12"}, {"notes", "March delivery"}})["item"];
    }
    void addExpense(const std::string& id, long long amount, const std::string& status = "recorded") {
        exec("INSERT INTO account_expenses (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
             "party_name, description, amount_minor, currency_code, method, status, created_by, updated_by, "
             "created_at, updated_at) VALUES (?, 't1', 'lib-1', '2026-03-12', 'Books', 'Book House', 'Bill', ?, 'USD', "
             "'bank', ?, 'admin-uuid', 'admin-uuid', '2026-03-12T00:00:00Z', '2026-03-12T00:00:00Z')",
             {id, amount, status});
    }
};

TEST_F(AcquisitionBills, RecordingLeavesADocumentThatCancellingKeeps) {
    const auto order = issuedOrder();
    auto draft = bill(order, "INV-1");
    EXPECT_EQ(draft["variance_minor"], 500);
    const auto recorded = act("bills", "record", draft);
    EXPECT_EQ(recorded["status"], "recorded");
    const auto document = recorded["financial_document"];
    EXPECT_EQ(document["document_type"], "acquisition_bill");
    EXPECT_EQ(document["document_number"].get<std::string>().substr(0, 5), "BILL-");
    EXPECT_EQ(document["snapshot"],
              (Json{{"transaction_date", "2026-03-12"},
                    {"party_name", "Book House"},
                    {"description", "March delivery"},
                    {"reference", order["number"]},
                    {"currency_code", "USD"},
                    {"total_minor", 12500},
                    {"status", "recorded"},
                    {"items", {{{"description", "INV-1"}, {"quantity", 1}, {"unit_amount_minor", 12500}, {"total_minor", 12500}}}}}));
    EXPECT_EQ(actCode("bills", "record", recorded), "invalid_transition");
    EXPECT_EQ(codeOf([&] {
                  mutate("bills", "update", recorded["id"].get<std::string>(),
                         {{"version", recorded["version"]}, {"order_id", order["id"]}, {"number", "INV-1"},
                          {"amount_minor", 1}, {"document_date", "2026-03-12"}});
              }),
              "invalid_transition");
    const auto cancelled = act("bills", "cancel", recorded, {{"reason", "Duplicate"}});
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["financial_document"]["id"], document["id"]);
}

TEST_F(AcquisitionBills, LinksOnlyAMatchingRecordedExpenseOnce) {
    const auto order = issuedOrder();
    auto first = act("bills", "record", bill(order, "INV-1"));
    auto second = act("bills", "record", bill(order, "INV-2"));
    addExpense("exp-short", 12499);
    addExpense("exp-cancelled", 12500, "cancelled");
    addExpense("exp-1", 12500);
    EXPECT_EQ(actCode("bills", "link-expense", first, {{"expense_id", "exp-short"}}), "expense_mismatch");
    EXPECT_EQ(actCode("bills", "link-expense", first, {{"expense_id", "exp-cancelled"}}), "expense_mismatch");
    EXPECT_EQ(actCode("bills", "link-expense", first, {{"expense_id", "nope"}}), "expense_mismatch");
    EXPECT_EQ(actCode("bills", "link-expense", first, {{"expense_id", ""}}), "invalid_payload");

    signInStaff({"acquisitions.view", "acquisitions.bills.manage"}, {"lib-1"});
    EXPECT_EQ(actCode("bills", "link-expense", first, {{"expense_id", "exp-1"}, {"permissions", {"accounts.view"}}}),
              "forbidden");
    signInStaff({"acquisitions.view", "acquisitions.bills.manage", "accounts.view"}, {"lib-1"});
    first = act("bills", "link-expense", first, {{"expense_id", "exp-1"}});
    EXPECT_EQ(first["status"], "linked");
    EXPECT_EQ(first["expense_status"], "recorded");
    EXPECT_EQ(actCode("bills", "link-expense", second, {{"expense_id", "exp-1"}}), "expense_already_linked");
    EXPECT_EQ(actCode("bills", "cancel", first, {{"reason", "x"}}), "invalid_transition");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
