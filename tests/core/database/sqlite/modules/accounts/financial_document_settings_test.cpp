#include <gtest/gtest.h>

#include "core/database/sqlite/modules/accounts/accounts_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using FinancialDocumentSettingsTest = AccountsStoreTest;

TEST_F(FinancialDocumentSettingsTest, AScopeWithoutARowReadsTheDefaults) {
    const Json defaults = accounts().getFinancialDocumentSettings(kOrg, std::nullopt);
    EXPECT_EQ(defaults["scope_key"], "tenant");
    EXPECT_EQ(defaults["page_format"], "a4");
    EXPECT_EQ(defaults["primary_color"], "#087f72");
    EXPECT_EQ(defaults["collection_number_prefix"], "COL");
    EXPECT_EQ(defaults["refund_number_prefix"], "CRN");
    EXPECT_EQ(defaults["reversal_document_mode"], "credit_note");
    EXPECT_EQ(defaults["template_key"], "financial_standard");
    EXPECT_EQ(defaults["template_version"], 2);
    EXPECT_TRUE(defaults["footer_text"].is_null());
    EXPECT_FALSE(defaults.contains("id"));
}

TEST_F(FinancialDocumentSettingsTest, LedgerWritesFallBackFromLibraryToOrganizationToDefaults) {
    // The receipt's number and the invoice's snapshot follow the same settings.
    const auto receiptPrefix = [&](const std::string& library, const std::string& source) {
        Json payload = collectionPayload(source);
        payload["library_id"] = library;
        const Json result = collect(payload);
        const std::string number = result["documents"][2]["document_number"];
        const std::string prefix = number.substr(0, number.find('-'));
        const Json invoice = Json::parse(result["documents"][0]["snapshot_json"].get<std::string>());
        EXPECT_EQ(invoice["document_settings"]["collection_number_prefix"], prefix) << library << " " << source;
        return prefix;
    };
    EXPECT_EQ(receiptPrefix("lib-1", "a"), "COL");
    accounts().saveFinancialDocumentSettings(kOrg, {{"collection_number_prefix", "ORG"}});
    accounts().saveFinancialDocumentSettings(kOrg, {{"library_id", "lib-2"}, {"collection_number_prefix", "BR2"}});
    EXPECT_EQ(receiptPrefix("lib-1", "b"), "ORG");
    EXPECT_EQ(receiptPrefix("lib-2", "c"), "BR2");
    EXPECT_EQ(accounts().getFinancialDocumentSettings(kOrg, std::string("lib-1"))["collection_number_prefix"], "COL")
        << "a library read without its own row gets the defaults";
}

TEST_F(FinancialDocumentSettingsTest, ASaveNormalisesTheColourAndChecksTheYear) {
    const Json first = accounts().saveFinancialDocumentSettings(
        kOrg, {{"primary_color", "#087F72 "}, {"established_year", " 1987 "}, {"collection_number_prefix", "REC"},
               {"actor_id", "ignored"}});
    EXPECT_EQ(first["primary_color"], "#087f72");
    EXPECT_EQ(first["established_year"], 1987);
    EXPECT_EQ(first["updated_by"], "admin-uuid");

    clock().advance(std::chrono::seconds(5));
    const Json second = accounts().saveFinancialDocumentSettings(kOrg, {{"primary_color", "#AABBCC"}});
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(second["created_at"], first["created_at"]);
    EXPECT_NE(second["updated_at"], first["updated_at"]);
    EXPECT_EQ(second["collection_number_prefix"], "COL") << "a setting left out takes its default";
    EXPECT_TRUE(second["established_year"].is_null());
    EXPECT_EQ(accounts().saveFinancialDocumentSettings(kOrg, Json::object())["primary_color"], "#aabbcc")
        << "only the colour keeps its stored value";

    const std::string before = snapshot({"financial_document_settings"});
    const std::vector<std::pair<Json, std::string>> refused = {
        {{{"primary_color", "#12345"}}, "Invalid argument (primary_color): Expected a hexadecimal RGB color: #12345"},
        {{{"primary_color", "087f72"}}, "Invalid argument (primary_color): Expected a hexadecimal RGB color: 087f72"},
        {{{"established_year", 0}}, "Invalid argument (established_year): Expected a year from 1 to 9999: 0"},
        {{{"established_year", "10000"}}, "Invalid argument (established_year): Expected a year from 1 to 9999: 10000"},
        {{{"established_year", "19a7"}}, "Invalid argument (established_year): Expected a year from 1 to 9999: 19a7"},
        {{{"id; DROP TABLE account_invoices; --", "x"}},
         "Invalid argument (id; DROP TABLE account_invoices; --): Unsupported financial document setting: "
         "id; DROP TABLE account_invoices; --"},
    };
    for (const auto& [values, message] : refused) {
        EXPECT_EQ(refusal([&] { accounts().saveFinancialDocumentSettings(kOrg, values); }), message) << values.dump();
    }
    EXPECT_EQ(snapshot({"financial_document_settings"}), before);
    EXPECT_TRUE(store().withConnection([](sqlite::Connection& db) { return db.tableExists("account_invoices"); }));

    signInRestricted({"accounts.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { accounts().saveFinancialDocumentSettings(kOrg, {{"library_id", "lib-1"}}); }),
              "The current staff role cannot perform this action.");
}

TEST_F(FinancialDocumentSettingsTest, RegenerationShowsTheCurrentStateAndKeepsTheIssuedSnapshot) {
    const std::string invoice = invoiceOf(1000)["item"]["id"];
    const std::string paymentA = pay(invoice, 300)["item"]["id"];
    const std::string paymentB = pay(invoice, 200)["item"]["id"];
    accounts().reverseAccountPayment(kOrg, paymentA, "Bounced");
    const std::string documentId =
        (*row("SELECT id FROM account_documents WHERE source_type = 'invoice' AND source_id = ?", {invoice}))["id"];
    const std::string stored = (*row("SELECT snapshot_json FROM account_documents WHERE id = ?", {documentId}))["snapshot_json"];

    const Json document = accounts().regenerateAccountDocument(kOrg, documentId)["document"];
    EXPECT_EQ(document["financial_state"], "partially_paid");
    ASSERT_EQ(document["snapshot"]["payments"].size(), 1u);
    const std::string slip = (*row("SELECT document_number FROM account_documents WHERE source_id = ? AND "
                                   "document_type = 'payment_slip'",
                                   {paymentB}))["document_number"];
    EXPECT_EQ(document["snapshot"]["payments"][0]["payment_id"], slip);
    EXPECT_EQ(document["snapshot"]["payments"][0]["amount_minor"], 200);
    EXPECT_EQ(document["last_regenerated_by"], "admin-uuid");
    EXPECT_EQ((*row("SELECT snapshot_json FROM account_documents WHERE id = ?", {documentId}))["snapshot_json"], stored);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_events WHERE event_type = 'document_regenerated'"), 1);

    store().executeTransaction([&](sqlite::Connection& db) {
        accounts().postings().insertExternalFinancialDocumentInTransaction(db, kOrg, "lib-1", "goods_receipt", "GRN", "grn-1",
                                                                {{"vendor", "V"}});
    });
    const std::string grn = (*row("SELECT id FROM account_documents WHERE document_type = 'goods_receipt'"))["id"];
    EXPECT_TRUE(accounts().regenerateAccountDocument(kOrg, grn)["document"]["financial_state"].is_null());
    EXPECT_EQ(refusal([&] { accounts().regenerateAccountDocument(kOrg, "missing"); }), "Account document not found.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
