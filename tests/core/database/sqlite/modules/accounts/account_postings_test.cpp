#include <gtest/gtest.h>

#include <set>

#include "core/database/sqlite/modules/accounts/accounts_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using AccountPostingsTest = AccountsStoreTest;

const std::vector<std::string> kLedgerTables = {"account_invoices", "account_invoice_items", "account_payments",
                                                "account_transactions", "account_documents", "account_events",
                                                "account_expenses"};

TEST_F(AccountPostingsTest, ACollectionSettlesItsInvoiceAndIssuesThreeDocuments) {
    const Json result = collect(collectionPayload("0190aaaa-bbbb-7ccc"));
    EXPECT_EQ(result["status"], "paid");
    EXPECT_EQ(result["paid_minor"], 500);
    EXPECT_EQ(result["balance_minor"], 0);
    EXPECT_EQ(result["invoice"]["version"], 2);
    EXPECT_EQ(result["invoice"]["party_name"], "Library member");
    EXPECT_EQ(result["invoice"]["currency_code"], "INR");
    EXPECT_EQ(result["payment"]["method"], "cash");
    EXPECT_EQ(result["payment"]["received_by"], "admin-uuid");
    EXPECT_EQ(result["transaction"]["transaction_type"], "membership_renewal");
    EXPECT_EQ(result["transaction"]["category_name_snapshot"], "Membership renewal fee");
    ASSERT_EQ(result["documents"].size(), 3u);
    EXPECT_EQ(result["documents"][0]["document_type"], "invoice");
    EXPECT_EQ(result["documents"][0]["document_number"], result["invoice_number"]);
    EXPECT_EQ(result["documents"][1]["document_type"], "payment_slip");
    EXPECT_EQ(result["documents"][2]["document_type"], "collection_receipt");
    // Prefix, the issue millisecond and the first 8 characters of the payment id.
    const std::string payment = result["payment_id"];
    EXPECT_EQ(result["documents"][2]["document_number"], "COL-1767225600000-" + payment.substr(0, 8));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_invoice_items WHERE total_minor = 500"), 1);
    EXPECT_EQ(result["document_ids"].size(), 3u);
}

// A collection issued and paid in one go writes its invoice once, already paid; what it issued
// still shows the invoice as it was before the payment: the invoice's document and event, and the
// invoice inside the payment slip.
TEST_F(AccountPostingsTest, ACollectionWritesItsInvoiceOnceAndItsRecordsShowItAsIssued) {
    std::vector<std::string> statements;
    Json result;
    {
        const StatementTrace recorded(store());
        result = collect(collectionPayload("once-1"));
        statements = recorded.statements();
    }
    std::vector<std::string> invoiceWrites;
    for (const auto& sql : statements) {
        std::string text = lowerAscii(sql);
        std::erase(text, '"');
        for (const char* verb : {"insert into account_invoices ", "update account_invoices "}) {
            if (text.rfind(verb, 0) == 0) invoiceWrites.push_back(verb);
        }
    }
    EXPECT_EQ(invoiceWrites, std::vector<std::string>{"insert into account_invoices "});
    const auto stored = row("SELECT paid_minor, balance_minor, status, version FROM account_invoices WHERE id = ?",
                            {result["invoice_id"].get<std::string>()});
    EXPECT_EQ(*stored, Json({{"paid_minor", 500}, {"balance_minor", 0}, {"status", "paid"}, {"version", 2}}));

    const auto asIssued = [](const Json& invoice) {
        return Json{{"paid_minor", invoice["paid_minor"]}, {"balance_minor", invoice["balance_minor"]},
                    {"status", invoice["status"]}, {"version", invoice["version"]}};
    };
    const Json unpaid = {{"paid_minor", 0}, {"balance_minor", 500}, {"status", "unpaid"}, {"version", 1}};
    const Json documents = result["documents"];
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(asIssued(Json::parse(documents[0]["snapshot_json"].get<std::string>())), unpaid);
    EXPECT_EQ(asIssued(Json::parse(documents[1]["snapshot_json"].get<std::string>())["invoice"]), unpaid);
    const auto event = row("SELECT after_json FROM account_events WHERE event_type = 'invoice_created' AND source_id = ?",
                           {result["invoice_id"].get<std::string>()});
    ASSERT_TRUE(event);
    EXPECT_EQ(asIssued(Json::parse((*event)["after_json"].get<std::string>())), unpaid);
}

TEST_F(AccountPostingsTest, PostingOneSourceTwiceWritesItOnce) {
    const Json first = collect(collectionPayload("src-1"));
    const Json second = collect(collectionPayload("src-1"));
    for (const char* key : {"invoice_id", "payment_id", "transaction_id", "document_ids"}) {
        EXPECT_EQ(first[key], second[key]) << key;
    }
    EXPECT_EQ(count("account_invoices"), 1);
    EXPECT_EQ(count("account_payments"), 1);
    EXPECT_EQ(count("account_transactions"), 1);
    EXPECT_EQ(count("account_documents"), 3);
    EXPECT_EQ(refusal([&] { collect(collectionPayload("src-1", 0)); }), "Collection amount must be greater than zero.");
}

TEST_F(AccountPostingsTest, LineItemsMustAddUpToTheAmountAndZeroLinesAreDropped) {
    Json payload = collectionPayload("lost-1", 700);
    payload["line_items"] = Json::array({{{"description", "Replacement"}, {"amount_minor", 600}},
                                         {{"description", "Nothing"}, {"amount_minor", 0}},
                                         {{"description", "Overdue fine"}, {"amount_minor", 100}}});
    collect(payload);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_invoice_items"), 2);

    const std::string before = snapshot(kLedgerTables);
    Json mismatch = collectionPayload("lost-2", 700);
    mismatch["line_items"] = Json::array({{{"description", "Replacement"}, {"amount_minor", 600}}});
    EXPECT_EQ(refusal([&] { collect(mismatch); }), "Account invoice line items must match the total.");
    Json negative = collectionPayload("lost-3", 500);
    negative["line_items"] = Json::array({{{"amount_minor", 600}}, {{"amount_minor", -100}}});
    EXPECT_EQ(refusal([&] { collect(negative); }), "Amounts and quantities cannot be negative.");
    EXPECT_EQ(snapshot(kLedgerTables), before);
}

TEST_F(AccountPostingsTest, APaymentAddedToAnExistingInvoiceKeepsWhatWasPaidAndNeverExceedsTheBalance) {
    // An invoice another path wrote with the collection's key, already partly paid.
    const Json invoice = invoiceOf(1000, "source:circulation_fine:loan-9:invoice");
    pay(invoice["item"]["id"], 300);
    Json payload = collectionPayload("loan-9", 500);
    payload["source_type"] = "circulation_fine";
    const Json result = collect(payload);
    EXPECT_EQ(result["paid_minor"], 800);
    EXPECT_EQ(result["balance_minor"], 200);
    EXPECT_EQ(result["status"], "partially_paid");

    Json tooMuch = collectionPayload("loan-10", 1001);
    invoiceOf(1000, "source:membership_renewal:loan-10:invoice");
    EXPECT_EQ(refusal([&] { collect(tooMuch); }), "Payment must not exceed the invoice balance.");
}

TEST_F(AccountPostingsTest, AThousandCollectionsInOneMillisecondGetDistinctNumbers) {
    // UUID v7 ids made within one minute share their first 8 characters, so only the millisecond
    // part tells the numbers apart.
    std::set<std::string> numbers;
    store().executeTransaction([&](sqlite::Connection& db) {
        for (int i = 0; i < 1000; ++i) {
            accounts().postings().recordAccountSourceCollectionInTransaction(db, kOrg, collectionPayload("s" + std::to_string(i)));
        }
    });
    for (const auto& r : rows("SELECT document_number FROM account_documents")) numbers.insert(r["document_number"]);
    EXPECT_EQ(numbers.size(), 3000u);
    EXPECT_EQ(countOf("SELECT COUNT(DISTINCT invoice_number) FROM account_invoices"), 1000);
    // The clock going back does not reuse a number either.
    clock().advance(std::chrono::hours(-1));
    const Json later = collect(collectionPayload("after"));
    EXPECT_EQ(later["invoice_number"], "INV-" + std::to_string(1767225600000LL + 1000));
}

TEST_F(AccountPostingsTest, TheNextNumberIsFoundThroughAnIndex) {
    const auto plan = rows(
        "EXPLAIN QUERY PLAN SELECT document_number FROM account_documents WHERE tenant_id = 'o' AND document_type = 'x' "
        "AND document_number >= 'P-' AND document_number < 'P.' ORDER BY document_number DESC LIMIT 1");
    EXPECT_NE(plan.front().dump().find("account_document_tenant_type_number"), std::string::npos) << plan.front().dump();
}

TEST_F(AccountPostingsTest, AnExpenseReplaysByKeyAndAnExternalDocumentNeedsAKnownType) {
    const Json payload = {{"library_id", "lib-1"},     {"transaction_date", "2026-01-07"}, {"amount_minor", 250},
                          {"currency_code", "usd"},    {"description", "Borrowing fee"},   {"idempotency_key", "ill-fee:7"},
                          {"party_name", "Partner library"},
                          {"actor_id", "someone-else"}};
    Json first;
    store().executeTransaction(
        [&](sqlite::Connection& db) { first = accounts().postings().recordAccountExpenseInTransaction(db, kOrg, payload); });
    EXPECT_EQ(first["item"]["category_name_snapshot"], "Interlibrary loans");
    EXPECT_EQ(first["item"]["method"], "other");
    EXPECT_EQ(first["item"]["created_by"], "admin-uuid") << "the session's actor, never the payload's";
    Json replay = payload;
    replay["amount_minor"] = 0;
    store().executeTransaction([&](sqlite::Connection& db) {
        EXPECT_EQ(accounts().postings().recordAccountExpenseInTransaction(db, kOrg, replay)["item"]["id"], first["item"]["id"]);
    });
    EXPECT_EQ(count("account_expenses"), 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_documents WHERE document_type = 'expense_voucher'"), 1);

    store().executeTransaction([&](sqlite::Connection& db) {
        const Json bill = accounts().postings().insertExternalFinancialDocumentInTransaction(db, kOrg, "lib-1", "acquisition_bill",
                                                                                  "BILL", "bill7", Json::object());
        EXPECT_EQ(bill["document_number"], "BILL-1767225600000-bill7") << "a short id is used whole";
        EXPECT_EQ(refusal([&] {
                      accounts().postings().insertExternalFinancialDocumentInTransaction(db, kOrg, "lib-1", "invoice", "X", "s",
                                                                              Json::object());
                  }),
                  "Invalid argument (documentType): Unsupported external financial document type.: invoice");
    });
}

TEST_F(AccountPostingsTest, InvoicesCarryTheMembersContact) {
    exec("INSERT INTO users (id, uuid, name, address) VALUES (41, 'u-41', 'Asha', '  12 Lake Road ')");
    exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, "
         "dialing_code, phone) VALUES ('m-1', 'org-1', '41', 't', 'p', 'Asha', ' asha@lib.org ', ' +91 ', '')");
    Json payload = collectionPayload("m1-fee");
    payload["member_id"] = "m-1";
    const Json result = collect(payload);
    const Json snapshot = Json::parse(result["documents"][0]["snapshot_json"].get<std::string>());
    EXPECT_EQ(snapshot["party_address"], "12 Lake Road");
    EXPECT_EQ(snapshot["party_phone"], "+91");
    EXPECT_EQ(snapshot["party_email"], "asha@lib.org");
    EXPECT_EQ(snapshot["document_settings"]["collection_number_prefix"], "COL");
}

TEST_F(AccountPostingsTest, RefusalsNeedAnActorAndAnAccessibleLibrary) {
    signInRestricted({"members.update"}, {"lib-2"});
    Json blank = collectionPayload("r-1");
    blank["library_id"] = " ";
    EXPECT_EQ(refusal([&] { collect(blank); }), "library_id is required.");
    EXPECT_EQ(refusal([&] { collect(collectionPayload("r-2")); }), "The current staff account cannot access this library.");
    Json other = collectionPayload("r-3");
    other["library_id"] = "lib-2";
    EXPECT_NO_THROW(collect(other));
    store().setCurrentActorContext(true, {}, std::nullopt, std::nullopt, std::string(kOrg));
    EXPECT_EQ(refusal([&] { collect(collectionPayload("r-4")); }), "A responsible staff user is required.");
}

TEST_F(AccountPostingsTest, AFailureAnywhereLeavesNothingOfTheCollection) {
    Json payload = collectionPayload("atomic");
    payload["line_items"] = Json::array({{{"description", "Fee"}, {"amount_minor", 200}},
                                         {{"description", "Fine"}, {"amount_minor", 300}}});
    const int failures = expectAllOrNothing(kLedgerTables, [&] { collect(payload); });
    EXPECT_GT(failures, 8);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
