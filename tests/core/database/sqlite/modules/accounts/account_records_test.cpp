#include <gtest/gtest.h>

#include "core/database/sqlite/modules/accounts/accounts_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using AccountRecordsTest = AccountsStoreTest;
using Json = nlohmann::ordered_json;

Json entry(const std::string& kind, Json extra = Json::object()) {
    Json payload = {{"library_id", "lib-1"}, {"currency_code", "inr"},       {"transaction_date", "2026-01-05"},
                    {"party_name", "Ravi"},   {"description", kind + " row"}, {"amount_minor", 900},
                    {"method", "cash"}};
    for (const auto& [key, value] : extra.items()) payload[key] = value;
    return payload;
}

TEST_F(AccountRecordsTest, AnInvoiceAddsItsLinesChargeAndDiscount) {
    Json payload = {{"library_id", "lib-1"}, {"currency_code", "inr"}, {"party_name", "Asha"},
                    {"invoice_date", "2026-01-05"}, {"description", "Fees"}, {"discount_minor", 100},
                    {"items", Json::array({{{"description", "Card"}, {"quantity", 2}, {"unit_amount_minor", 150}},
                                           {{"description", "Form"}, {"quantity", 2}, {"unit_amount_minor", 150}}})}};
    const Json record = accounts().createAccountRecord(kOrg, "invoice", payload);
    EXPECT_EQ(record["item"]["subtotal_minor"], 600);
    EXPECT_EQ(record["item"]["total_minor"], 500);
    EXPECT_EQ(record["item"]["balance_minor"], 500);
    EXPECT_EQ(record["item"]["status"], "unpaid");
    EXPECT_EQ(record["item"]["invoice_number"], "INV-1767225600000");
    EXPECT_EQ(record["items"].size(), 2u);
    ASSERT_EQ(record["documents"].size(), 1u);
    EXPECT_EQ(record["events"][0]["event_type"], "invoice_created");
    EXPECT_EQ(auditRows("account_invoice").size(), 1u);
    EXPECT_EQ(count("account_transactions"), 0) << "income is booked when the invoice is paid";

    payload["discount_minor"] = 600;
    payload["invoice_number"] = "  ";
    const Json free = accounts().createAccountRecord(kOrg, "invoice", payload);
    EXPECT_EQ(free["item"]["status"], "paid");
    EXPECT_EQ(free["item"]["invoice_number"], "INV-1767225600001");
    payload["discount_minor"] = 601;
    EXPECT_EQ(refusal([&] { accounts().createAccountRecord(kOrg, "invoice", payload); }),
              "Invoice total cannot be negative.");
}

TEST_F(AccountRecordsTest, NegativeAndFractionalAmountsAreRefused) {
    const std::string before = snapshot({"account_invoices", "account_donations", "account_expenses"});
    const std::vector<std::pair<std::string, Json>> cases = {
        {"invoice", {{"items", Json::array({{{"quantity", -2}, {"unit_amount_minor", -150}}})}}},
        {"invoice", {{"items", Json::array({{{"quantity", 1}, {"unit_amount_minor", -1}}})}}},
        {"invoice", {{"items", Json::array({{{"unit_amount_minor", 100}}})}, {"charge_minor", -5}}},
        {"donation", {{"donation_kind", "item"}, {"item_type", "book"}, {"quantity", 2}, {"amount_minor", -5}}},
        {"expense", {{"amount_minor", -900}}},
    };
    for (const auto& [kind, extra] : cases) {
        const std::string message = refusal([&] { accounts().createAccountRecord(kOrg, kind, entry(kind, extra)); });
        EXPECT_TRUE(message == "Amounts and quantities cannot be negative." || message == "Amount must be greater than zero.")
            << kind << " " << extra.dump() << ": " << message;
    }
    EXPECT_EQ(refusal([&] { accounts().createAccountRecord(kOrg, "expense", entry("expense", {{"amount_minor", 12.5}})); }),
              "Invalid argument (amount_minor): Expected a whole number: 12.5");
    EXPECT_EQ(snapshot({"account_invoices", "account_donations", "account_expenses"}), before);
}

TEST_F(AccountRecordsTest, DonationsAndExpensesPostTheirTransactionOnce) {
    const Json donation = accounts().createAccountRecord(kOrg, "donation", entry("donation", {{"idempotency_key", "d-1"}}));
    EXPECT_EQ(donation["item"]["category_name_snapshot"], "Donation");
    EXPECT_EQ(donation["documents"][0]["document_type"], "donation_acknowledgement");
    const auto posted = row("SELECT * FROM account_transactions WHERE source_type = 'donation'");
    EXPECT_TRUE((*posted)["category_name_snapshot"].is_null());
    EXPECT_EQ((*posted)["direction"], "income");
    const Json replay = accounts().createAccountRecord(kOrg, "donation", entry("donation", {{"idempotency_key", "d-1"}}));
    EXPECT_EQ(replay, (Json{{"item", replay["item"]}}));
    EXPECT_EQ(count("account_donations"), 1);

    const Json item = entry("donation", {{"donation_kind", "item"}, {"item_type", "book"}, {"quantity", 3}, {"amount_minor", 0}});
    EXPECT_EQ(accounts().createAccountRecord(kOrg, "donation", item)["item"]["donation_kind"], "item");
    EXPECT_EQ(count("account_transactions"), 1) << "an item donation posts no money";
    const std::vector<std::pair<Json, std::string>> refusals = {
        {{{"item_title", "   "}}, "A material title between 1 and 500 characters is required."},
        {{{"item_title", std::string(501, 'a')}}, "A material title between 1 and 500 characters is required."},
        {{{"item_title", 7}}, "A material title between 1 and 500 characters is required."},
        {{{"quantity", 10001}}, "Quantity must be between 1 and 10000."},
        {{{"item_type", " "}}, "An item type is required."},
    };
    for (const auto& [change, message] : refusals) {
        Json payload = item;
        for (const auto& [key, value] : change.items()) payload[key] = value;
        EXPECT_EQ(refusal([&] { accounts().createAccountRecord(kOrg, "donation", payload); }), message) << change.dump();
    }
    EXPECT_EQ(refusal([&] { accounts().createAccountRecord(kOrg, "grant", entry("grant")); }),
              "Invalid argument (recordType): Unsupported account record type: grant");
}

TEST_F(AccountRecordsTest, AnInvoiceEditNeedsTheLoadedVersionAndNoPayment) {
    const Json created = invoiceOf(1000);
    const std::string id = created["item"]["id"];
    Json edit = {{"version", 1},           {"party_name", "Asha K"},  {"invoice_date", "2026-01-06"},
                 {"description", "Fees"},  {"items", Json::array({{{"description", "Fee"}, {"unit_amount_minor", 800}}})}};
    const Json edited = accounts().updateAccountInvoice(kOrg, id, edit);
    EXPECT_EQ(edited["item"]["version"], 2);
    EXPECT_EQ(edited["item"]["total_minor"], 800);
    EXPECT_EQ(edited["items"].size(), 1u);

    const std::string before = snapshot({"account_invoices", "account_invoice_items"});
    EXPECT_EQ(refusal([&] { accounts().updateAccountInvoice(kOrg, id, edit); }),
              "This invoice was updated elsewhere. Reload and try again.");
    edit.erase("version");
    EXPECT_EQ(refusal([&] { accounts().updateAccountInvoice(kOrg, id, edit); }),
              "This invoice was updated elsewhere. Reload and try again.");
    EXPECT_EQ(snapshot({"account_invoices", "account_invoice_items"}), before);

    pay(id, 100);
    edit["version"] = 3;
    EXPECT_EQ(refusal([&] { accounts().updateAccountInvoice(kOrg, id, edit); }),
              "An invoice cannot be edited after payment or cancellation.");
}

TEST_F(AccountRecordsTest, CancellingCountsOnceAndTakesAnExpensesTransactionWithIt) {
    const Json expense = accounts().createAccountRecord(kOrg, "expense", entry("expense"));
    const std::string id = expense["item"]["id"];
    const Json cancelled = accounts().cancelAccountRecord(kOrg, "expense", id, std::string("Duplicate"));
    EXPECT_EQ(cancelled["item"]["status"], "cancelled");
    EXPECT_EQ(cancelled["item"]["cancellation_reason"], "Duplicate");
    EXPECT_EQ(cancelled["item"]["version"], 1);
    EXPECT_EQ((*row("SELECT status FROM account_transactions WHERE source_id = ?", {id}))["status"], "cancelled");
    EXPECT_EQ(refusal([&] { accounts().cancelAccountRecord(kOrg, "expense", id, std::nullopt); }),
              "Account record cannot be cancelled.");

    const Json invoice = invoiceOf(1000);
    pay(invoice["item"]["id"], 400);
    EXPECT_EQ(refusal([&] {
                  accounts().cancelAccountRecord(kOrg, "invoice", invoice["item"]["id"].get<std::string>(), std::nullopt);
              }),
              "Reverse the payments of this invoice before cancelling it.");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_payments WHERE status = 'recorded'"), 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_transactions WHERE source_type = 'payment' AND status = 'posted'"), 1);
}

// Members m-a (lib-1) and m-b (lib-2) of org-1, m-x of another organization, m-u of no library.
class AccountMembersTest : public AccountsStoreTest {
protected:
    AccountMembersTest() {
        exec("INSERT INTO users (id, uuid, name) VALUES (41, 'u-41', 'Asha'), (42, 'u-42', 'Bina'), (43, 'u-43', 'Xu'), "
             "(44, 'u-44', 'Uma')");
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, phone) "
             "VALUES ('m-a', 'org-1', '41', 't', 'p', 'Asha', 'asha@lib.org', '111'), "
             "('m-b', 'org-1', '42', 't', 'p', 'Bina', 'bina@lib.org', '222'), "
             "('m-x', 'org-2', '43', 't', 'p', 'Xu', 'xu@other.org', '333'), "
             "('m-u', 'org-1', '44', 't', 'p', 'Uma', 'uma@lib.org', '444')");
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES "
             "('ml-a', 'org-1', 'm-a', 'lib-1'), ('ml-b', 'org-1', 'm-b', 'lib-2'), ('ml-x', 'org-2', 'm-x', 'lib-1')");
    }
    Json invoiceFor(const std::string& memberId) {
        return accounts().createAccountRecord(
            kOrg, "invoice",
            {{"library_id", "lib-1"}, {"currency_code", "inr"}, {"party_name", "Member"}, {"member_id", memberId},
             {"invoice_date", "2026-01-05"}, {"description", "Fees"},
             {"items", Json::array({{{"description", "Fee"}, {"unit_amount_minor", 100}}})}});
    }
    const std::vector<std::string> _ledger = {"account_invoices", "account_invoice_items", "account_documents",
                                              "account_events", "audit_logs"};
};

TEST_F(AccountMembersTest, AnInvoiceNamesOnlyAMemberTheStaffMemberMayUse) {
    signInRestricted({"accounts.view", "accounts.invoice.create", "accounts.invoice.update"}, {"lib-1"});
    const std::string before = snapshot(_ledger);
    for (const char* member : {"m-b", "m-x", "m-u", "missing"}) {
        EXPECT_EQ(refusal([&] { invoiceFor(member); }), "Member not found.") << member;
    }
    EXPECT_EQ(snapshot(_ledger), before) << "nothing is written for a refused member";

    const Json mine = invoiceFor("m-a");
    const Json printed = Json::parse(mine["documents"][0]["snapshot_json"].get<std::string>());
    EXPECT_EQ(printed["party_email"], "asha@lib.org");
    Json edit = {{"version", 1}, {"party_name", "Bina"}, {"member_id", "m-b"}, {"invoice_date", "2026-01-05"},
                 {"description", "Fees"}, {"items", Json::array({{{"description", "Fee"}, {"unit_amount_minor", 100}}})}};
    const std::string id = mine["item"]["id"];
    EXPECT_EQ(refusal([&] { accounts().updateAccountInvoice(kOrg, id, edit); }), "Member not found.");
    EXPECT_EQ(accounts().getAccountRecord(kOrg, "invoice", id)["item"]["member_id"], "m-a");

    // Full access reaches every member of the organization, never another organization's.
    signInAdmin();
    EXPECT_EQ(invoiceFor("m-b")["item"]["member_id"], "m-b");
    EXPECT_EQ(invoiceFor("m-u")["item"]["member_id"], "m-u");
    EXPECT_EQ(refusal([&] { invoiceFor("m-x"); }), "Member not found.");
    EXPECT_EQ(accounts().updateAccountInvoice(kOrg, id, edit)["item"]["member_id"], "m-b");
}

TEST_F(AccountRecordsTest, ARecordKeyBelongsToOneLibrary) {
    const Json theirs = accounts().createAccountRecord(kOrg, "donation",
                                                       entry("donation", {{"library_id", "lib-2"}, {"idempotency_key", "d-1"}}));
    invoiceOf(700, "inv-1", "lib-2");
    Json expense = entry("expense", {{"library_id", "lib-2"}, {"idempotency_key", "ill-fee:9"}});
    store().executeTransaction(
        [&](sqlite::Connection& db) { accounts().postings().recordAccountExpenseInTransaction(db, kOrg, expense); });
    const std::vector<std::string> tables = {"account_invoices", "account_donations", "account_expenses",
                                             "account_transactions", "account_documents"};
    const std::string before = snapshot(tables);

    constexpr const char* kOtherLibrary = "This record key was already used in another library.";
    EXPECT_EQ(refusal([&] { accounts().createAccountRecord(kOrg, "donation", entry("donation", {{"idempotency_key", "d-1"}})); }),
              kOtherLibrary);
    EXPECT_EQ(refusal([&] { invoiceOf(700, "inv-1"); }), kOtherLibrary);
    expense["library_id"] = "lib-1";
    EXPECT_EQ(refusal([&] {
                  store().executeTransaction([&](sqlite::Connection& db) {
                      accounts().postings().recordAccountExpenseInTransaction(db, kOrg, expense);
                  });
              }),
              kOtherLibrary);
    // A staff member of lib-1 gets no sight of lib-2's row through its key.
    signInRestricted({"accounts.view", "accounts.donation.create"}, {"lib-1"});
    EXPECT_EQ(refusal([&] {
                  accounts().createAccountRecord(kOrg, "donation",
                                                 entry("donation", {{"library_id", "lib-2"}, {"idempotency_key", "d-1"}}));
              }),
              "The current staff account cannot access this library.");
    EXPECT_EQ(snapshot(tables), before);

    signInAdmin();
    const Json again =
        accounts().createAccountRecord(kOrg, "donation", entry("donation", {{"library_id", "lib-2"}, {"idempotency_key", "d-1"}}));
    EXPECT_EQ(again["item"]["id"], theirs["item"]["id"]) << "the same library's retry still answers";
}

TEST_F(AccountRecordsTest, ListsFindTheSearchTextLiterally) {
    for (const char* party : {"100% Books", "1000 Books", "Books_Co", "BooksXCo"}) {
        accounts().createAccountRecord(kOrg, "expense", entry("expense", {{"party_name", party}}));
    }
    const auto found = [&](const std::string& search, long long limit = 50) {
        LedgerListQuery query;
        query.search = search;
        query.limit = limit;
        return accounts().listAccountRecords(kOrg, "expense", query);
    };
    EXPECT_EQ(found("100%")["total"], 1);
    EXPECT_EQ(found("s_C")["total"], 1);
    EXPECT_EQ(found(" books ")["total"], 4) << "trimmed, and LIKE ignores ASCII case";
    const Json page = found("Books", 2);
    EXPECT_EQ(page["items"].size(), 2u);
    EXPECT_EQ(page["total"], 4);
    EXPECT_EQ(page["items"][0]["responsible_staff"], "admin-uuid") << "no such user: the identifier itself";

    exec("INSERT INTO users (id, uuid, name, email) VALUES (5, 'admin-uuid', '  ', 'admin@lib.org')");
    EXPECT_EQ(found("Books", 1)["items"][0]["responsible_staff"], "admin@lib.org");
}

TEST_F(AccountRecordsTest, EachOperationNeedsItsPermissionKeyAndLibrary) {
    signInRestricted({"accounts.view", "accounts.expense.create"}, {"lib-2"});
    EXPECT_EQ(refusal([&] { invoiceOf(100); }), "The current staff role cannot perform this action.");
    EXPECT_EQ(refusal([&] { accounts().createAccountRecord(kOrg, "expense", entry("expense")); }),
              "The current staff account cannot access this library.");
    const Json mine = accounts().createAccountRecord(kOrg, "expense", entry("expense", {{"library_id", "lib-2"}}));
    EXPECT_EQ(refusal([&] { accounts().listAccountRecords(kOrg, "expense", {}); }),
              "Select an accessible library for this account operation.");
    EXPECT_EQ(refusal([&] { accounts().cancelAccountRecord(kOrg, "expense", mine["item"]["id"].get<std::string>(), {}); }),
              "The current staff role cannot perform this action.");
    EXPECT_EQ(refusal([&] { accounts().getAccountRecord("org-2", "expense", mine["item"]["id"].get<std::string>()); }),
              "The current staff role cannot perform this action.")
        << "another organization's ledger is out of reach";
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
