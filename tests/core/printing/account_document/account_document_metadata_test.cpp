#include <gtest/gtest.h>

#include "core/printing/account_document/account_document_metadata.h"

namespace shelvora::account_document {
namespace SHELVORA_UNIT_ID {
namespace {

Json invoiceDocument(Json snapshot) {
    return Json{{"document_type", "invoice"}, {"document_number", "INV-1"}, {"snapshot", std::move(snapshot)}};
}

std::vector<std::string> labelsOf(const std::vector<MetadataEntry>& entries) {
    std::vector<std::string> labels;
    for (const auto& entry : entries) labels.push_back(entry.label);
    return labels;
}

TEST(AccountDocumentMetadataTest, InvoiceEntriesShowTheContactTheyHave) {
    const Labels labels;
    Json snapshot = {{"invoice_date", "2026-03-16"}, {"party_name", "Asha"}, {"party_address", "12 Lake Road"},
                     {"party_contact", "call after 5"}, {"status", "unpaid"}, {"currency_code", "inr"}};
    auto entries = buildInvoiceMetadata(invoiceDocument(snapshot), "d/m/Y", labels);
    EXPECT_EQ(labelsOf(entries), (std::vector<std::string>{"Date", "Member / party", "Address", "Status",
                                                           "Invoice currency"}));
    EXPECT_EQ(entries[0].value, "16/03/2026");
    EXPECT_EQ(entries[4].value, "INR");

    snapshot.erase("party_address");
    snapshot["reference"] = "X";
    entries = buildInvoiceMetadata(invoiceDocument(snapshot), "d/m/Y", labels);
    EXPECT_EQ(labelsOf(entries), (std::vector<std::string>{"Date", "Member / party", "Contact",
                                                           "Payment ID / Transaction Reference", "Status",
                                                           "Invoice currency"}));
    EXPECT_EQ(entries[3].value, "X");
    EXPECT_TRUE(isPartyEntry(entries[2], labels));
    EXPECT_FALSE(isPartyEntry(entries[3], labels));
}

TEST(AccountDocumentMetadataTest, PaymentLinesJoinIdsReferencesAndMethods) {
    const Labels labels = {{"method_cash", "Cash"}, {"status_paid", "Paid"}};
    const Json snapshot = {{"payments", Json::array({{{"payment_id", "P1"}, {"reference", "R1"}, {"method", "cash"}},
                                                     {{"payment_id", "P2"}, {"reference", ""}, {"method", "upi"}},
                                                     {{"payment_id", "P3"}, {"reference", "P3"}, {"method", "cash"}}})},
                           {"reference", "ignored"}};
    Json document = invoiceDocument(snapshot);
    document["financial_state"] = "paid";
    const auto entries = buildInvoiceMetadata(document, "d/m/Y", labels);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].value, "P1 / R1\nP2\nP3");
    EXPECT_EQ(entries[1].value, "Cash\nupi\nCash");
    EXPECT_EQ(entries[2].value, "Paid");

    document["financial_state"] = "partially_paid";
    EXPECT_EQ(buildInvoiceMetadata(document, "", labels)[2].value, "partially_paid");
}

TEST(AccountDocumentMetadataTest, APaymentAcknowledgementWithoutAnInvoiceNumberHasFiveEntries) {
    const Json document = {{"document_type", "payment_slip"}, {"document_number", "PAY-1-abc"},
                           {"snapshot_json", R"({"payment_date":"2026-01-06","status":"recorded","currency_code":"usd",)"
                                             R"("invoice":{"party_name":"Ravi"}})"}};
    const auto entries = buildPaymentAcknowledgementMetadata(document, "Y-m-d", {{"date", "When"}});
    EXPECT_EQ(labelsOf(entries),
              (std::vector<std::string>{"Member / party", "Status", "Payment ID", "When", "Invoice currency"}));
    EXPECT_EQ(entries[0].value, "Ravi");
    EXPECT_EQ(entries[2].value, "PAY-1-abc");
    EXPECT_EQ(entries[3].value, "2026-01-06");
}

TEST(AccountDocumentMetadataTest, PhoneAndAddressCleanUp) {
    const std::vector<std::pair<std::string, std::string>> phones = {
        {"+91 +91 98 76 54", "+91 98 76 54"},
        {"+91+91  +91 98", "+91 98"},
        {"+1 +91 98 76 54", "+1 +91 98 76 54"},
        {"  +91   98 76 54 ", "+91 98 76 54"},
    };
    for (const auto& [text, expected] : phones) EXPECT_EQ(normalizeAccountDocumentPhone(text), expected) << text;
    EXPECT_EQ(normalizeAccountDocumentAddress("Road No. 5. + Block C"), "Road No. 5. Block C");
    EXPECT_EQ(normalizeAccountDocumentAddress("12 + 3"), "12 + 3");
    EXPECT_EQ(normalizeAccountDocumentAddress("Line  one\nLine\ttwo"), "Line one\nLine\ttwo");
}

TEST(AccountDocumentMetadataTest, HeaderLinesComeFromSnapshotSettingsAndCaller) {
    EXPECT_EQ(buildAccountDocumentOrganizationContact({{"organization_website", " lib.org "}}), "lib.org");
    EXPECT_EQ(buildAccountDocumentOrganizationContact(
                  {{"organization_email", "a@lib.org"}, {"organization_phone", "+91 +91 1"}, {"organization_website", "w"}}),
              "a@lib.org  |  +91 1  |  w");
    const Json settings = {{"tax_identifier", "TAX9"}, {"established_year", 1987}, {"organization_name", ""}};
    const auto header = buildAccountDocumentOrganizationHeader({{"snapshot", Json::object()}}, settings, "Caller", {});
    EXPECT_EQ(header.name, "") << "a present empty name wins over the caller's";
    EXPECT_EQ(header.taxLine, ": TAX9");
    EXPECT_EQ(header.establishedYear, "Estd.: 1987");
    EXPECT_EQ(buildAccountDocumentOrganizationHeader({}, Json::object(), " Caller ", {}).name, "Caller");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::account_document
