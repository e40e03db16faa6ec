#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/database/sqlite/modules/accounts/accounts_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using InvoicePaymentsTest = AccountsStoreTest;

TEST_F(InvoicePaymentsTest, PaymentsMoveTheBalanceUntilTheInvoiceIsPaid) {
    const std::string id = invoiceOf(1000)["item"]["id"];
    const Json first = pay(id, 400)["item"];
    Json invoice = accounts().getAccountRecord(kOrg, "invoice", id);
    EXPECT_EQ(invoice["item"]["status"], "partially_paid");
    EXPECT_EQ(invoice["item"]["paid_minor"], 400);
    EXPECT_EQ(invoice["item"]["balance_minor"], 600);
    pay(id, 600);
    invoice = accounts().getAccountRecord(kOrg, "invoice", id);
    EXPECT_EQ(invoice["item"]["status"], "paid");
    EXPECT_EQ(invoice["item"]["version"], 3);
    EXPECT_EQ(invoice["payments"].size(), 2u);
    for (long long amount : {1LL, 0LL, -5LL}) {
        EXPECT_EQ(refusal([&] { pay(id, amount); }), "Payment must not exceed the invoice balance.") << amount;
    }
    EXPECT_EQ(refusal([&] { accounts().createAccountPayment("org-1", "missing", {{"amount_minor", 1}}); }),
              "Invoice not found.");
    // A missing or malformed date is refused with its sentence before any SQL, never the engine's.
    for (const Json& date : {Json(), Json("06/01/2026"), Json(std::string(1'000'000, '2'))}) {
        EXPECT_EQ(refusal([&] { accounts().createAccountPayment("org-1", id, {{"amount_minor", 1}, {"payment_date", date}}); }),
                  "Payment date must be a valid date.");
    }

    // The slip shows the invoice before the payment, the transaction names the invoice.
    const auto slip = row("SELECT snapshot_json FROM account_documents WHERE source_id = ? AND document_type = 'payment_slip'",
                          {first["id"].get<std::string>()});
    const Json snapshot = Json::parse((*slip)["snapshot_json"].get<std::string>());
    EXPECT_EQ(snapshot["invoice"]["status"], "unpaid");
    EXPECT_EQ(snapshot["invoice"]["balance_minor"], 1000);
    const auto posted = row("SELECT * FROM account_transactions WHERE source_id = ?", {first["id"].get<std::string>()});
    EXPECT_EQ((*posted)["description"], "Payment for " + invoice["item"]["invoice_number"].get<std::string>());
}

TEST_F(InvoicePaymentsTest, ARepeatedKeyRecordsOnePayment) {
    const std::string id = invoiceOf(1000)["item"]["id"];
    const Json first = pay(id, 1000, "desk-1");
    const Json second = pay(id, 1000, "desk-1");
    EXPECT_EQ(first, second);
    EXPECT_EQ(count("account_payments"), 1);
    EXPECT_EQ(count("account_transactions"), 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_documents WHERE document_type = 'payment_slip'"), 1);
    EXPECT_EQ(auditRows("account_payment").size(), 1u);
}

TEST_F(InvoicePaymentsTest, AReversalTakesTheIncomeBackOnce) {
    const std::string id = invoiceOf(1000)["item"]["id"];
    const std::string paymentA = pay(id, 400)["item"]["id"];
    pay(id, 600);
    clock().advance(std::chrono::hours(24 * 3));
    const Json reversed = accounts().reverseAccountPayment(kOrg, paymentA, "Bounced cheque");
    EXPECT_EQ(reversed["item"]["status"], "reversed");
    Json invoice = accounts().getAccountRecord(kOrg, "invoice", id)["item"];
    EXPECT_EQ(invoice["status"], "partially_paid");
    EXPECT_EQ(invoice["paid_minor"], 600);
    EXPECT_EQ(invoice["balance_minor"], 400);
    const auto reversal = row("SELECT * FROM account_transactions WHERE source_type = 'payment_reversal'");
    EXPECT_EQ((*reversal)["transaction_date"], "2026-01-04");
    EXPECT_EQ((*reversal)["direction"], "expense");
    EXPECT_EQ((*reversal)["description"], "Payment reversal: Bounced cheque");
    EXPECT_EQ((*row("SELECT status FROM account_transactions WHERE source_type = 'payment' AND source_id = ?",
                    {paymentA}))["status"],
              "posted")
        << "the income stays booked; the reversal's expense gives it back";
    const auto note = row("SELECT document_number FROM account_documents WHERE document_type = 'credit_note'");
    EXPECT_EQ((*note)["document_number"].get<std::string>().rfind("CRN-", 0), 0u);
    EXPECT_EQ(refusal([&] { accounts().reverseAccountPayment(kOrg, paymentA, "again"); }), "Payment cannot be reversed.");

    accounts().saveFinancialDocumentSettings(
        kOrg, {{"library_id", "lib-1"}, {"reversal_document_mode", "reversal_receipt"}, {"refund_number_prefix", "RFD"}});
    const std::string paymentB = rows("SELECT id FROM account_payments WHERE status = 'recorded'")[0]["id"];
    accounts().reverseAccountPayment(kOrg, paymentB, "Refund");
    invoice = accounts().getAccountRecord(kOrg, "invoice", id)["item"];
    EXPECT_EQ(invoice["status"], "unpaid");
    EXPECT_EQ(invoice["balance_minor"], 1000);
    const auto receipt = row("SELECT document_number FROM account_documents WHERE document_type = 'reversal_receipt'");
    EXPECT_EQ((*receipt)["document_number"].get<std::string>().rfind("RFD-", 0), 0u);
}

TEST_F(InvoicePaymentsTest, ARetryKeyAnswersOnlyForItsOwnInvoice) {
    const std::string invoiceA = invoiceOf(1000)["item"]["id"];
    const std::string invoiceB = invoiceOf(500, "", "lib-2")["item"]["id"];
    pay(invoiceB, 300, "desk-7", {{"reference", "B-ref"}});
    const std::string before = snapshot({"account_invoices", "account_payments", "account_transactions",
                                         "account_documents", "account_events"});

    signInRestricted({"accounts.view", "accounts.payment.record"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { pay(invoiceA, 300, "desk-7"); }), "This payment key was already used for another invoice.");
    EXPECT_EQ(refusal([&] { pay(invoiceB, 300, "desk-7"); }), "The current staff account cannot access this library.")
        << "the library check runs before the key answers";
    EXPECT_EQ(refusal([&] { pay("missing", 300, "desk-7"); }), "Invoice not found.");
    EXPECT_EQ(snapshot({"account_invoices", "account_payments", "account_transactions", "account_documents",
                        "account_events"}),
              before);
    const Json invoice = accounts().getAccountRecord(kOrg, "invoice", invoiceA)["item"];
    EXPECT_EQ(invoice["status"], "unpaid");
    EXPECT_EQ(invoice["paid_minor"], 0);
    EXPECT_EQ(invoice["version"], 1);

    // The key still answers for its own invoice, even once that is fully paid.
    signInAdmin();
    pay(invoiceB, 200);
    EXPECT_EQ(pay(invoiceB, 300, "desk-7")["item"]["reference"], "B-ref");
    EXPECT_EQ(count("account_payments"), 2);
}

TEST_F(InvoicePaymentsTest, ACancelledInvoiceTakesNoMoneyAndStaysCancelled) {
    const std::string id = invoiceOf(1000)["item"]["id"];
    const std::string payment = pay(id, 400)["item"]["id"];
    EXPECT_EQ(refusal([&] { accounts().cancelAccountRecord(kOrg, "invoice", id, std::string("Wrong member")); }),
              "Reverse the payments of this invoice before cancelling it.");
    EXPECT_EQ(accounts().getAccountRecord(kOrg, "invoice", id)["item"]["status"], "partially_paid");

    accounts().reverseAccountPayment(kOrg, payment, "Refund");
    const Json cancelled = accounts().cancelAccountRecord(kOrg, "invoice", id, std::string("Wrong member"));
    EXPECT_EQ(cancelled["item"]["status"], "cancelled");
    EXPECT_EQ(cancelled["item"]["balance_minor"], 0);  // it owes nothing, whatever it held before
    const std::string before = snapshot({"account_invoices", "account_payments", "account_transactions"});
    EXPECT_EQ(refusal([&] { pay(id, 400); }), "This invoice is cancelled.");
    EXPECT_EQ(refusal([&] { accounts().reverseAccountPayment(kOrg, payment, "again"); }), "Payment cannot be reversed.");
    EXPECT_EQ(snapshot({"account_invoices", "account_payments", "account_transactions"}), before);

    // An invoice another store cancelled with a payment still on it: reversing that payment gives
    // the money back without re-opening the invoice.
    const std::string other = invoiceOf(1000)["item"]["id"];
    const std::string kept = pay(other, 600)["item"]["id"];
    exec("UPDATE account_invoices SET status = 'cancelled' WHERE id = ?", {other});
    accounts().reverseAccountPayment(kOrg, kept, "Refund");
    const Json invoice = accounts().getAccountRecord(kOrg, "invoice", other)["item"];
    EXPECT_EQ(invoice["status"], "cancelled");
    EXPECT_EQ(invoice["paid_minor"], 0);
    EXPECT_EQ(invoice["balance_minor"], 0) << "a cancelled invoice owes nothing";
}

// Several threads on this store and on a second connection to the same file, as a second
// window or process would have.
class ParallelLedgerTest : public AccountsStoreTest {
protected:
    static constexpr int kThreads = 16;

    ParallelLedgerTest() {
        _second = std::make_unique<SqliteDatabase>(
            storeOptions(_data.root() / "store" / "s.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        _second->init();
        _second->setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, std::string(kOrg));
    }

    // Runs work(store, thread) on kThreads threads at once; answers how many returned without error.
    int runTogether(const std::function<void(SqliteDatabase&, int)>& work) {
        std::atomic<int> ready{0};
        std::atomic<int> succeeded{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                SqliteDatabase& db = t % 2 == 0 ? store() : *_second;
                ++ready;
                while (ready < kThreads) std::this_thread::yield();
                try {
                    work(db, t);
                    ++succeeded;
                } catch (const StateError&) {
                }
            });
        }
        for (auto& thread : threads) thread.join();
        return succeeded;
    }

    std::unique_ptr<SqliteDatabase> _second;
};

TEST_F(ParallelLedgerTest, ParallelPaymentsNeverExceedTheTotal) {
    const std::string id = invoiceOf(1000)["item"]["id"];
    const int paid = runTogether([&](SqliteDatabase& db, int) {
        db.accounts().createAccountPayment(kOrg, id, {{"amount_minor", 150}, {"payment_date", "2026-01-06"}, {"method", "cash"}});
    });
    EXPECT_EQ(paid, 6);
    const auto invoice = row("SELECT paid_minor, balance_minor, version FROM account_invoices WHERE id = ?", {id});
    EXPECT_EQ((*invoice)["paid_minor"], 900);
    EXPECT_EQ((*invoice)["balance_minor"], 100);
    EXPECT_EQ((*invoice)["version"], 7);
    EXPECT_EQ(countOf("SELECT SUM(amount_minor) FROM account_payments"), 900);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_transactions"), 6);
}

TEST_F(ParallelLedgerTest, ParallelReversalsOfOnePaymentLetExactlyOneWin) {
    const std::string id = invoiceOf(1000)["item"]["id"];
    const std::string payment = pay(id, 400)["item"]["id"];
    const int reversed = runTogether(
        [&](SqliteDatabase& db, int t) { db.accounts().reverseAccountPayment(kOrg, payment, "r" + std::to_string(t)); });
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_transactions WHERE source_type = 'payment_reversal'"), 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_documents WHERE document_type = 'credit_note'"), 1);
    EXPECT_EQ(countOf("SELECT paid_minor FROM account_invoices WHERE id = ?", {id}), 0);
}

TEST_F(ParallelLedgerTest, ParallelPostingsOfOneSourceLeaveOneOfEach) {
    std::mutex mutex;
    std::set<std::string> invoiceIds;
    const int posted = runTogether([&](SqliteDatabase& db, int) {
        db.executeTransaction([&](sqlite::Connection& connection) {
            const Json result = db.accounts().postings().recordAccountSourceCollectionInTransaction(connection, kOrg,
                                                                                         collectionPayload("same"));
            std::lock_guard lock(mutex);
            invoiceIds.insert(result["invoice_id"].get<std::string>() + "/" + result["payment_id"].get<std::string>());
        });
    });
    EXPECT_EQ(posted, kThreads);
    EXPECT_EQ(invoiceIds.size(), 1u);
    EXPECT_EQ(count("account_invoices"), 1);
    EXPECT_EQ(count("account_payments"), 1);
    EXPECT_EQ(count("account_transactions"), 1);
    EXPECT_EQ(count("account_documents"), 3);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
