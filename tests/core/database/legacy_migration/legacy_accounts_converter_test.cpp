#include "core/database/legacy_migration/legacy_accounts_converter.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::InMemoryLegacyTargetLookup;
using testing::LegacyDatabaseFixture;

class LegacyAccountsConverterTest : public ::testing::Test {
protected:
    LegacyAccountsConverterTest() : fixture(folder.path() / "old.db") {
        fixture.table("paymentDetails", {"memberId", "brrName", "amount", "discountAmnt", "isPaid", "isRemited",
                                         "payDate", "feesDesc", "paymentMode", "receiptNo", "collctedBy",
                                         "userPassword"});
        members.set("m1", "member-1");
    }

    LegacyCanonicalBundle convert(const Json& settings = Json::object()) {
        LegacyCanonicalBundle bundle;
        auto session = fixture.session();
        session.runId = "run-1";
        session.generalSettings = settings;
        LegacyConversionContext context{fixture.connection(), session, "tenant-1", "library-1",
                                        "2026-12-19T20:00:00.000Z", target, bundle, "staff-1", "Asia/Dhaka",
                                        "2026-12-20", Json::object(), "BDT", {}};
        LegacyAccountsConverter(context, members).convertPayments();
        return bundle;
    }

    void payment(const Json& values) {
        Json row{{"memberId", "M1"}, {"payDate", "2026-03-04"}};
        for (const auto& [key, value] : values.items()) row[key] = value;
        fixture.row("paymentDetails", row);
    }

    static std::vector<std::string> codes(const LegacyCanonicalBundle& bundle) {
        std::vector<std::string> out;
        for (const auto& row : bundle.messages) out.push_back(row["code"].get<std::string>() + "@" + row["source_key"].get<std::string>());
        return out;
    }

    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture;
    InMemoryLegacyTargetLookup target;
    LegacyKeyedIds members;
};

TEST_F(LegacyAccountsConverterTest, AmountsDiscountsAndFlagsGiveTheInvoiceFigures) {
    struct Case {
        Json row;
        long long subtotal, discount, total, paid, balance;
        const char* status;
        const char* mappedTo;
    };
    const std::vector<Case> cases{
        {{{"amount", "2.50"}, {"isPaid", "Yes"}}, 250, 0, 250, 250, 0, "paid", "account_payments"},
        {{{"amount", "Rs. 500"}}, 50000, 0, 50000, 0, 50000, "unpaid", "account_invoices"},
        {{{"amount", "1,250.50"}, {"isPaid", "1"}, {"discountAmnt", "Rs.50"}}, 125050, 5000, 120050, 120050, 0, "paid",
         "account_payments"},
        {{{"amount", "200.00"}, {"isRemited", "true"}}, 20000, 20000, 0, 0, 0, "waived", "account_invoices"},
        {{{"amount", "200.00"}, {"isRemited", "y"}, {"isPaid", "y"}}, 20000, 20000, 0, 0, 0, "paid", "account_invoices"},
        {{{"amount", "100"}, {"discountAmnt", "150"}}, 10000, 10000, 0, 0, 0, "unpaid", "account_invoices"},
        {{{"amount", "100"}, {"discountAmnt", "-20"}}, 10000, 0, 10000, 0, 10000, "unpaid", "account_invoices"},
        {{{"amount", "none"}, {"isPaid", "yes"}}, 0, 0, 0, 0, 0, "paid", "account_invoices"},
        {{{"amount", "1234567890123456"}}, 0, 0, 0, 0, 0, "unpaid", "account_invoices"},
        {{{"amount", "-40"}}, 0, 0, 0, 0, 0, "unpaid", "account_invoices"},
    };
    for (const auto& c : cases) payment(c.row);

    const auto bundle = convert();
    const auto& invoices = bundle.rows("account_invoices");
    ASSERT_EQ(invoices.size(), cases.size());
    ASSERT_EQ(bundle.rows("account_invoice_items").size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& invoice = invoices[i];
        SCOPED_TRACE(c.row.dump());
        EXPECT_EQ(invoice["subtotal_minor"], c.subtotal);
        EXPECT_EQ(invoice["discount_minor"], c.discount);
        EXPECT_EQ(invoice["total_minor"], c.total);
        EXPECT_EQ(invoice["paid_minor"], c.paid);
        EXPECT_EQ(invoice["balance_minor"], c.balance);
        EXPECT_EQ(invoice["status"], c.status);
        EXPECT_EQ(bundle.rows("account_invoice_items")[i]["total_minor"], c.subtotal);
        EXPECT_EQ(bundle.mappings[i]["target_table"], c.mappedTo);
        EXPECT_EQ(invoice["invoice_number"], "LEGACY-" + std::to_string(i + 1));
    }
    // Only the two paid rows with something left to pay record a payment, an income entry and an event.
    ASSERT_EQ(bundle.rows("account_payments").size(), 2u);
    ASSERT_EQ(bundle.rows("account_transactions").size(), 2u);
    ASSERT_EQ(bundle.rows("account_events").size(), 2u);
    const auto& payment = bundle.rows("account_payments")[0];
    EXPECT_EQ(payment["amount_minor"], 250);
    EXPECT_EQ(payment["method"], "legacy");
    EXPECT_EQ(payment["reference"], nullptr);
    EXPECT_EQ(payment["received_by"], "staff-1");
    EXPECT_EQ(bundle.mappings[0]["target_id"], payment["id"]);
    const auto& entry = bundle.rows("account_transactions")[0];
    EXPECT_EQ(entry["direction"], "income");
    EXPECT_EQ(entry["source_id"], payment["id"]);
    EXPECT_EQ(entry["party_id"], "member-1");
    EXPECT_EQ(bundle.rows("account_events")[1]["after_json"], R"({"amount_minor":120050,"currency_code":"BDT"})");
    EXPECT_EQ(bundle.rows("account_events")[1]["correlation_key"], "run-1");
    EXPECT_EQ(Json::parse(bundle.mappings[1]["metadata_json"].get<std::string>()),
              (Json{{"member_id", "member-1"}, {"amount", 500.0}, {"paid", false}, {"remitted", false}}));
    EXPECT_EQ(codes(bundle), (std::vector<std::string>{"legacy_payment_amount_requires_review@8",
                                                       "legacy_payment_amount_requires_review@9",
                                                       "legacy_payment_amount_requires_review@10"}));
}

TEST_F(LegacyAccountsConverterTest, MissingMembersDatesAndCurrenciesKeepTheRecord) {
    payment({{"memberId", "stranger"}, {"brrName", " "}, {"amount", "75"}, {"payDate", "12/31/2025"},
             {"isPaid", "1"}, {"paymentMode", "Cash"}, {"receiptNo", "R-9"}, {"collctedBy", "Karim"},
             {"userPassword", "secret"}});
    payment({{"amount", "10"}, {"feesDesc", "Late fee"}, {"payDate", "05/01/2026"}});

    auto bundle = convert();
    const auto& invoice = bundle.rows("account_invoices")[0];
    EXPECT_EQ(invoice["member_id"], nullptr);
    EXPECT_EQ(invoice["party_name"], "Legacy member");
    // No readable date: the organization's day of the migration, not the UTC one.
    EXPECT_EQ(invoice["invoice_date"], "2026-12-20");
    EXPECT_EQ(bundle.rows("account_payments")[0]["payment_date"], "2026-12-20");
    EXPECT_EQ(invoice["currency_code"], "BDT");
    EXPECT_EQ(invoice["description"], "Legacy payment");
    EXPECT_EQ(Json::parse(invoice["notes"].get<std::string>())["legacy"].contains("userPassword"), false);
    const auto& payment = bundle.rows("account_payments")[0];
    EXPECT_EQ(payment["method"], "Cash");
    EXPECT_EQ(payment["reference"], "R-9");
    EXPECT_EQ(payment["received_by"], "Karim");
    EXPECT_EQ(bundle.rows("account_transactions")[0]["party_id"], nullptr);
    EXPECT_EQ(bundle.rows("account_invoices")[1]["invoice_date"], "2026-01-05");
    EXPECT_EQ(bundle.rows("account_invoices")[1]["description"], "Late fee");
    EXPECT_EQ(codes(bundle), (std::vector<std::string>{"legacy_payment_member_requires_review@1",
                                                       "legacy_payment_date_invalid@1"}));

    EXPECT_EQ(convert(Json{{"currency", "usd"}}).rows("account_invoices")[0]["currency_code"], "USD");
    EXPECT_EQ(convert(Json{{"currency", nullptr}, {"currencyCode", "eur"}}).rows("account_payments")[0]["currency_code"],
              "EUR");
    EXPECT_EQ(convert(Json{{"currency", "Rs"}}).rows("account_invoices")[0]["currency_code"], "BDT");
}

TEST_F(LegacyAccountsConverterTest, APaymentDatedInAPlaceholderYearTakesTheMigrationDate) {
    payment({{"amount", "10"}, {"payDate", "9999-12-31"}});
    payment({{"amount", "10"}, {"payDate", "1677-06-01"}});
    const auto bundle = convert();
    for (const auto& invoice : bundle.rows("account_invoices")) EXPECT_EQ(invoice["invoice_date"], "2026-12-20");
    ASSERT_EQ(codes(bundle), (std::vector<std::string>{"legacy_payment_date_invalid@1", "legacy_payment_date_invalid@2"}));
    EXPECT_EQ(Json::parse(bundle.messages[0]["details_json"].get<std::string>()),
              (Json{{"column", "payDate"}, {"value", "9999-12-31"}}));
}

TEST_F(LegacyAccountsConverterTest, InvoiceNumbersHeldByOtherInvoicesOfTheLibraryMoveAside) {
    for (int i = 0; i < 3; ++i) payment({{"amount", "5"}});
    const std::string ownSecond = legacyId(fixture.session().sourceFingerprint, "account-invoice", "2");
    target.invoiceNumbers = {"LEGACY-1", "LEGACY-1-2"};
    target.invoiceHolders = {{"LEGACY-2", ownSecond}, {"LEGACY-3", "another-invoice"}};

    const auto bundle = convert();
    std::vector<std::string> numbers;
    for (const auto& invoice : bundle.rows("account_invoices")) numbers.push_back(invoice["invoice_number"]);
    EXPECT_EQ(numbers, (std::vector<std::string>{"LEGACY-1-3", "LEGACY-2", "LEGACY-3-2"}));
    EXPECT_EQ(LegacyAccountsConverter::invoiceNumberOf("row 7/a"), "LEGACY-row7a");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
