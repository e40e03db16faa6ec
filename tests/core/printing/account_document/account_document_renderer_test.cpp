#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QWidget>
#include <QImage>
#include <QTemporaryDir>

#include "core/localization/financial_document_texts.h"
#include "core/printing/account_document/account_document_layout.h"
#include "core/printing/account_document/account_document_print.h"
#include "core/printing/account_document/account_document_values.h"
#include "core/printing/document_printer.h"
#include "core/printing/pdf_test_support.h"
#include "core/printing/recording_document_printer.h"
#include "support/ui_test_support.h"

namespace shelvora::account_document {
namespace SHELVORA_UNIT_ID {
namespace {

using shelvora::testing::drew;
using shelvora::testing::findDrawn;

Json paymentSlip() {
    return Json::parse(R"({
      "id": "doc-1", "document_type": "payment_slip", "document_number": "COL-1767225600000-0193a1b2",
      "financial_state": "paid",
      "snapshot": {"amount_minor": 123456, "currency_code": "usd", "party_name": "Amina Rahman",
                   "payment_date": "2026-01-01", "method": "cash", "description": "Membership fee",
                   "invoice": {"invoice_number": "INV-1767225600000"}}
    })");
}

AccountDocumentInput inputFor(const Json& document, std::string_view pageFormat, AppLanguage language = AppLanguage::English) {
    AccountDocumentInput input;
    input.document = document;
    input.datePattern = "d/m/Y";
    input.labels = financialDocumentLabels(language, document.value("document_type", ""));
    input.locale = language == AppLanguage::Bengali ? "bn" : language == AppLanguage::Arabic ? "ar" : "en";
    input.rightToLeft = language == AppLanguage::Arabic;
    input.organizationName = "Shelvora Public Library";
    input.settings = Json{{"page_format", std::string(pageFormat)}, {"signatory_name", "R. Karim"}};
    input.pageFormat = accountDocumentPageFormat(pageFormat);
    return input;
}

std::string tinyPng() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

TEST(AccountDocumentValuesTest, AmountsFromMinorUnits) {
    struct Case {
        Json value;
        std::string currency;
        std::string locale;
        std::string expected;
    };
    const std::vector<Case> cases{
        {123456, "", "en", "1,234.56"},
        {"123456", "", "en", "1,234.56"},
        {123456.99, "", "en", "1,234.56"},
        {"twelve", "", "en", "0.00"},
        {nullptr, "", "en", "0.00"},
        {-5, "", "en", "-0.05"},
        {123456, "usd", "en", "$1,234.56"},
        {123456, "EUR", "de", "1.234,56\xC2\xA0\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatMinor(c.value, c.currency, c.locale), c.expected) << c.value.dump() << " " << c.currency;
    }
}

TEST(AccountDocumentValuesTest, DescriptionsColoursAndLongValues) {
    EXPECT_EQ(itemTableDescription(std::string(180, 'a')), std::string(180, 'a'));
    EXPECT_EQ(itemTableDescription(std::string(181, 'a')), std::string(177, 'a') + "...");
    EXPECT_EQ(itemTableDescription("  Fine \n\t for   late  return "), "Fine for late return");

    EXPECT_FALSE(isLongValue(std::string(1200, 'x')));
    EXPECT_TRUE(isLongValue(std::string(1201, 'x')));
    EXPECT_TRUE(isLongValue("P1 / R1\nP2"));

    EXPECT_EQ(primaryColour(Json{{"primary_color", "#AB12cd"}}), QColor(0xAB, 0x12, 0xCD));
    for (const char* wrong : {"AB12CD", "#AB12C", "#AB12CDE", "#GG0000", ""}) {
        EXPECT_EQ(primaryColour(Json{{"primary_color", wrong}}), QColor(8, 127, 114)) << wrong;
    }
    EXPECT_EQ(statusColour("partially_paid"), QColor(66, 66, 66));
    EXPECT_EQ(statusColour("void"), QColor(198, 40, 40));
    EXPECT_EQ(statusColour("posted"), QColor(46, 125, 50));
}

TEST(AccountDocumentRendererTest, PageFormatsAndExactPageSizes) {
    struct Case {
        const char* setting;
        double widthMm;
        bool compact;
        const char* mediaBox;
    };
    for (const Case& c : {Case{"a4", 210, false, "/MediaBox [0 0 595.275591 841.889764]"},
                          Case{"letter", 210, false, "/MediaBox [0 0 595.275591 841.889764]"},
                          Case{"thermal_80", 80, true, "/MediaBox [0 0 226.771654 841.889764]"},
                          Case{"thermal_60", 60, true, "/MediaBox [0 0 170.078740 841.889764]"}}) {
        const AccountDocumentPdf pdf = buildAccountDocument(inputFor(paymentSlip(), c.setting));
        ASSERT_FALSE(pdf.pages.empty());
        EXPECT_DOUBLE_EQ(pdf.pages.front().widthMm, c.widthMm) << c.setting;
        EXPECT_EQ(isCompactPage(pdf.pages.front()), c.compact) << c.setting;
        EXPECT_TRUE(pdf.bytes.contains(c.mediaBox)) << c.setting;
        // The signature block belongs to A4 only.
        EXPECT_EQ(drew(pdf.texts, QStringLiteral("R. Karim")), !c.compact) << c.setting;
    }
}

TEST(AccountDocumentRendererTest, DocumentWithoutSnapshotPrintsTheFrame) {
    const Json document{{"document_type", "credit_note"}, {"document_number", "CRN-1-abc"}};
    AccountDocumentInput input = inputFor(document, "a4");
    const AccountDocumentPdf pdf = buildAccountDocument(input);
    EXPECT_TRUE(drew(pdf.texts, QStringLiteral("SHELVORA PUBLIC LIBRARY")));
    EXPECT_TRUE(drew(pdf.texts, QStringLiteral("Credit note")));
    EXPECT_TRUE(drew(pdf.texts, QStringLiteral("0.00")));  // the one item row and the total box
    EXPECT_TRUE(drew(pdf.texts, QStringLiteral("TOTAL")));
    // A credit note's payer caption is the party label.
    EXPECT_TRUE(drew(pdf.texts, QStringLiteral("Member / party")));
    EXPECT_TRUE(drew(pdf.texts, QStringLiteral("1 / 1")));
}

TEST(AccountDocumentRendererTest, PaymentSlipShowsItsCardsTotalsAndCaptions) {
    Json document = paymentSlip();
    document["snapshot"]["discount_minor"] = 500;
    document["snapshot"]["subtotal_minor"] = 0;
    const AccountDocumentPdf pdf = buildAccountDocument(inputFor(document, "a4"));
    for (const char* text : {"MEMBER / PARTY", "Amina Rahman", "REFERENCE INVOICE", "INV-1767225600000", "Paid",
                             "PAYMENT ID", "COL-1767225600000-0193a1b2", "$1,234.56", "USD", "TOTAL AMOUNT RECEIVED",
                             "Payer\u2019s signature", "Discount", "$5.00", "Cash", "Membership fee"}) {
        EXPECT_TRUE(drew(pdf.texts, QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(drew(pdf.texts, QStringLiteral("Subtotal")));
    EXPECT_FALSE(drew(pdf.texts, QStringLiteral("Additional charge")));
}

TEST(AccountDocumentRendererTest, RightToLeftMirrorsRowsButKeepsTheItemTableOrder) {
    const AccountDocumentPdf ltr = buildAccountDocument(inputFor(paymentSlip(), "thermal_80"));
    const AccountDocumentPdf rtl = buildAccountDocument(inputFor(paymentSlip(), "thermal_80", AppLanguage::Arabic));
    const auto* ltrLabel = findDrawn(ltr.texts, QStringLiteral("Member / party"));
    const auto* ltrValue = findDrawn(ltr.texts, QStringLiteral("Amina Rahman"));
    const auto* rtlLabel = findDrawn(rtl.texts, QString::fromUtf8("العضو / الطرف"));
    const auto* rtlValue = findDrawn(rtl.texts, QStringLiteral("Amina Rahman"));
    ASSERT_TRUE(ltrLabel && ltrValue && rtlLabel && rtlValue);
    EXPECT_LT(ltrLabel->rect.x(), ltrValue->rect.x());
    EXPECT_GT(rtlLabel->rect.x(), rtlValue->rect.x());
    // The label keeps one share of the width and the value two.
    EXPECT_LT(rtlLabel->rect.width(), rtlValue->rect.width());

    const auto* description = findDrawn(rtl.texts, QString::fromUtf8("الوصف"));
    const auto* amount = findDrawn(rtl.texts, QString::fromUtf8("المبلغ"));
    ASSERT_TRUE(description && amount);
    EXPECT_LT(description->rect.x(), amount->rect.x());
}

TEST(AccountDocumentRendererTest, InvoicePanelsAndItemColumns) {
    const Json invoice = Json::parse(R"({
      "document_type": "invoice", "document_number": "INV-42", "financial_state": "partially_paid",
      "snapshot": {"currency_code": "", "total_minor": 2500, "party_name": "Amina", "party_address": "Road 5",
                   "invoice_date": "2026-02-03", "due_date": "2026-02-10",
                   "items": [{"description": "Late fee", "quantity": 2, "unit_amount_minor": 1000, "total_minor": 2000},
                             "not a map",
                             {"category_name_snapshot": "Card", "quantity": 1, "unit_amount_minor": 500, "total_minor": 500}],
                   "payments": [{"payment_id": "P1", "reference": "R1", "method": "cash"},
                                {"payment_id": "P2", "reference": "", "method": "card"}]}
    })");
    const AccountDocumentPdf pdf = buildAccountDocument(inputFor(invoice, "a4"));
    for (const char* text : {"INVOICE", "INV-42", "BILL TO", "INVOICE DETAILS", "Road 5", "03/02/2026", "10/02/2026",
                             "Partially paid", "Quantity", "Unit amount", "Late fee", "Card", "20.00", "25.00",
                             "P1 / R1\nP2", "Cash\nCard"}) {
        EXPECT_TRUE(drew(pdf.texts, QString::fromUtf8(text))) << text;
    }
    // Bill to holds the party fields; the address panel stands left of the details panel.
    const auto* address = findDrawn(pdf.texts, QStringLiteral("Road 5"));
    const auto* due = findDrawn(pdf.texts, QStringLiteral("10/02/2026"));
    ASSERT_TRUE(address && due);
    EXPECT_LT(address->rect.x(), due->rect.x());
}

TEST(AccountDocumentRendererTest, LongDocumentsContinueWithHeaderAndPageCount) {
    Json invoice = Json::parse(R"({"document_type": "invoice", "document_number": "INV-9", "snapshot": {"items": []}})");
    for (int i = 0; i < 80; ++i) {
        invoice["snapshot"]["items"].push_back(
            {{"description", "Line " + std::to_string(i)}, {"quantity", 1}, {"unit_amount_minor", 100}, {"total_minor", 100}});
    }
    const AccountDocumentPdf pdf = buildAccountDocument(inputFor(invoice, "a4"));
    ASSERT_GE(pdf.pages.size(), 2u);
    const int pages = static_cast<int>(pdf.pages.size());
    for (int page = 0; page < pages; ++page) {
        const QString count = QStringLiteral("%1 / %2").arg(page + 1).arg(pages);
        const auto* drawn = findDrawn(pdf.texts, count);
        ASSERT_NE(drawn, nullptr) << count.toStdString();
        EXPECT_EQ(drawn->page, page);
        // Every page with item rows repeats the table header, and every page the document header.
        int headers = 0;
        int rows = 0;
        int titles = 0;
        for (const auto& text : pdf.texts) {
            if (text.page != page) continue;
            headers += text.text == QStringLiteral("Unit amount");
            rows += text.text.startsWith(QStringLiteral("Line "));
            titles += text.text == QStringLiteral("INVOICE");
        }
        EXPECT_EQ(headers, rows > 0 ? 1 : 0) << page;
        EXPECT_EQ(titles, 1) << page;
    }
    EXPECT_TRUE(drew(pdf.texts, QStringLiteral("Line 79")));
}

TEST(AccountDocumentRendererTest, ImagesFollowTheChoices) {
    for (const bool include : {true, false}) {
        AccountDocumentInput input = inputFor(paymentSlip(), "a4");
        input.images.signature = tinyPng();
        input.images.stamp = tinyPng();
        input.includeSignature = include;
        input.includeStamp = include;
        const AccountDocumentPdf pdf = buildAccountDocument(input);
        EXPECT_EQ(shelvora::testing::countOf(pdf.bytes, "/Subtype /Image"), include ? 2 : 0);
        // The lines and captions stay either way.
        EXPECT_TRUE(drew(pdf.texts, QStringLiteral("R. Karim")));
    }
}

TEST(AccountDocumentRendererTest, PdfCarriesTextAndEmbeddedFonts) {
    const AccountDocumentPdf pdf = buildAccountDocument(inputFor(paymentSlip(), "a4", AppLanguage::Bengali));
    const auto text = shelvora::testing::popplerOutput(QStringLiteral("pdftotext"), pdf.bytes);
    const auto fonts = shelvora::testing::popplerOutput(QStringLiteral("pdffonts"), pdf.bytes);
    const auto info = shelvora::testing::popplerOutput(QStringLiteral("pdfinfo"), pdf.bytes);
    if (!text || !fonts || !info) GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(text->contains(QStringLiteral("Amina Rahman")));
    EXPECT_TRUE(text->contains(QStringLiteral("Membership fee")));
    EXPECT_TRUE(info->contains(QStringLiteral("595.276 x 841.89 pts (A4)")));
    for (const char* family : {"Inter", "NotoSansBengali"}) {
        bool embedded = false;
        for (const QString& line : fonts->split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String(family)) && line.contains(QLatin1String(" yes "))) embedded = true;
        }
        EXPECT_TRUE(embedded) << family << "\n" << fonts->toStdString();
    }
}

// What a reader copies or searches out of the written file, not what the layout meant to draw.
TEST(AccountDocumentRendererTest, InvoiceTextReadsBackFromTheFileInEveryLanguage) {
    struct Case {
        AppLanguage language;
        const char* party;
    };
    const Case cases[] = {{AppLanguage::English, "Amina Rahman"},
                          {AppLanguage::Bengali, "রহিম প্রধান"},
                          {AppLanguage::Arabic, "محمد عبد الله"}};
    for (const Case& c : cases) {
        Json invoice = Json::parse(R"json({
          "document_type": "invoice", "document_number": "INV-2026-0001", "financial_state": "unpaid",
          "snapshot": {"currency_code": "", "total_minor": 800, "invoice_date": "2026-12-30", "due_date": "2026-12-31",
                       "items": [{"description": "Fine Lost item (copy ACC-2026-0042)", "quantity": 1,
                                  "unit_amount_minor": 800, "total_minor": 800},
                                 {"description": "(A) = 5 + 3", "quantity": 1, "unit_amount_minor": 0, "total_minor": 0}]}
        })json");
        invoice["snapshot"]["party_name"] = c.party;
        const AccountDocumentPdf pdf = buildAccountDocument(inputFor(invoice, "a4", c.language));
        const auto text = shelvora::testing::extractedPdfText(pdf.bytes);
        if (!text) GTEST_SKIP() << "poppler-utils not installed";
        for (const char* expected : {"INV-2026-0001", "Fine Lost item (copy ACC-2026-0042)", "(A) = 5 + 3", c.party}) {
            EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected << "\n" << text->toStdString();
        }
        if (c.language == AppLanguage::English) EXPECT_TRUE(text->contains(QStringLiteral("BILL TO")));
    }
}

TEST(AccountDocumentPrintTest, SettingsFillInsAndSnapshotSettings) {
    PrintOptions options;
    options.settings = Json{{"organization_email", " "}, {"organization_phone", "+880 1"}};
    options.organizationEmail = " desk@library.test ";
    options.organizationPhone = "+1 555";
    options.organizationWebsite = "library.test";
    const Json filled = accountDocumentPrintSettings(paymentSlip(), options);
    EXPECT_EQ(filled["organization_email"], "desk@library.test");
    EXPECT_EQ(filled["organization_phone"], "+880 1");
    EXPECT_EQ(filled["organization_website"], "library.test");

    Json withOwn = paymentSlip();
    withOwn["snapshot"]["document_settings"] = Json{{"page_format", "thermal_60"}};
    options.settings["page_format"] = "a4";
    EXPECT_EQ(accountDocumentPrintSettings(withOwn, options), Json({{"page_format", "thermal_60"}}));

    // The reprint keeps the document's own page format.
    shelvora::testing::RecordingDocumentPrinter printer;
    QWidget owner;
    printAccountDocument(&owner, withOwn, "d/m/Y", financialDocumentLabels(AppLanguage::English, "payment_slip"),
                         options, printer, {});
    ASSERT_TRUE(shelvora::testing::processEventsUntil([&] { return printer.dialogJobs.size() == 1u; }));
    EXPECT_DOUBLE_EQ(printer.dialogJobs[0].format.widthMm, 60);
    EXPECT_EQ(printer.dialogJobs[0].name, QStringLiteral("COL-1767225600000-0193a1b2.pdf"));
}

TEST(AccountDocumentPrintTest, DialogFormatsDownloadAndSafeNames) {
    const Labels labels = financialDocumentLabels(AppLanguage::English, "payment_slip");
    shelvora::testing::RecordingDocumentPrinter printer;
    QWidget owner;
    PrintOptions options;
    printAccountDocument(&owner, paymentSlip(), "d/m/Y", labels, options, printer, {});
    ASSERT_TRUE(shelvora::testing::processEventsUntil([&] { return printer.dialogJobs.size() == 1u; }));
    // A dialog set to other paper gets the document laid out on that paper.
    printer.dialogAsksFor = pdf::PageFormat{80, 297, 0, 0, 0, 0};
    printAccountDocument(&owner, paymentSlip(), "d/m/Y", labels, options, printer, {});
    ASSERT_TRUE(shelvora::testing::processEventsUntil([&] { return printer.dialogJobs.size() == 2u; }));
    EXPECT_DOUBLE_EQ(printer.dialogJobs[0].format.widthMm, 210);
    EXPECT_DOUBLE_EQ(printer.dialogJobs[1].format.widthMm, 80);
    EXPECT_TRUE(printer.dialogJobs[1].pdf.startsWith("%PDF"));

    Json hostile = paymentSlip();
    hostile["document_number"] = "../../x";
    options.download = true;
    printAccountDocument(&owner, hostile, "d/m/Y", labels, options, printer, {});
    ASSERT_TRUE(shelvora::testing::processEventsUntil([&] { return printer.shared.size() == 1u; }));
    EXPECT_EQ(printer.shared[0].fileName, QStringLiteral("....x.pdf"));

    QTemporaryDir folder;
    const auto saved = savePdfInFolder(folder.path().toStdString(), QStringLiteral("../../x\x01.pdf"), "%PDF");
    EXPECT_EQ(saved.parent_path(), std::filesystem::path(folder.path().toStdString()));
    EXPECT_TRUE(std::filesystem::exists(saved));

    EXPECT_EQ(accountDocumentFileName(Json{{"document_type", "expense_voucher"}}, labels), QStringLiteral("Expense voucher.pdf"));
    EXPECT_EQ(accountDocumentFileName(Json{{"document_type", "unknown"}}, {}), QStringLiteral(".pdf"));
    EXPECT_EQ(safeDocumentFileName(QStringLiteral("..")), QStringLiteral("_"));
}

// Writes English, Bengali and Arabic samples for a look at them (pdftoppm) when
// SHELVORA_PDF_SAMPLES names a folder.
TEST(AccountDocumentRendererTest, SamplesForReview) {
    const QByteArray folder = qgetenv("SHELVORA_PDF_SAMPLES");
    if (folder.isEmpty()) GTEST_SKIP() << "set SHELVORA_PDF_SAMPLES to write samples";
    Json invoice = Json::parse(R"({
      "document_type": "invoice", "document_number": "INV-1767225600000", "financial_state": "partially_paid",
      "snapshot": {"currency_code": "BDT", "total_minor": 252500, "subtotal_minor": 250000, "charge_minor": 5000,
                   "discount_minor": 2500, "party_name": "আমিনা রহমান", "party_address": "Road No. 5. + Block C, Dhaka",
                   "party_phone": "+880 +880 1711 000000", "invoice_date": "2026-02-03", "due_date": "2026-02-10",
                   "items": [{"description": "Membership fee / সদস্য ফি / رسوم العضوية", "quantity": 1,
                              "unit_amount_minor": 200000, "total_minor": 200000},
                             {"description": "Late return fine", "quantity": 5, "unit_amount_minor": 10000, "total_minor": 50000}],
                   "payments": [{"payment_id": "P1", "reference": "R1", "method": "cash"},
                                {"payment_id": "P2", "reference": "", "method": "bank_transfer"}]}
    })");
    struct Sample {
        const char* name;
        AppLanguage language;
        const char* format;
        Json document;
    };
    for (const Sample& sample : {Sample{"en-a4-invoice", AppLanguage::English, "a4", invoice},
                                 Sample{"bn-a4-invoice", AppLanguage::Bengali, "a4", invoice},
                                 Sample{"ar-a4-invoice", AppLanguage::Arabic, "a4", invoice},
                                 Sample{"en-a4-payment", AppLanguage::English, "a4", paymentSlip()},
                                 Sample{"ar-a4-payment", AppLanguage::Arabic, "a4", paymentSlip()},
                                 Sample{"bn-80-payment", AppLanguage::Bengali, "thermal_80", paymentSlip()},
                                 Sample{"ar-60-invoice", AppLanguage::Arabic, "thermal_60", invoice},
                                 Sample{"en-a4-credit", AppLanguage::English, "a4",
                                        Json{{"document_type", "donation_acknowledgement"}, {"document_number", "DON-1"},
                                             {"financial_state", "recorded"},
                                             {"snapshot", {{"amount_minor", 99900}, {"party_name", "Rahim"},
                                                           {"donation_kind", "item"}, {"transaction_date", "2026-01-05"},
                                                           {"description", std::string(300, 'd')}}}}}}) {
        AccountDocumentInput input = inputFor(sample.document, sample.format, sample.language);
        input.settings["organization_address"] = "12 Library Road, Dhaka";
        input.settings["established_year"] = "1998";
        input.settings["tax_identifier"] = "TIN-42";
        input.settings["payment_terms"] = "Pay within 7 days.";
        input.settings["footer_text"] = "Thank you for supporting the library.";
        input.images.signature = tinyPng();
        QFile out(QString::fromUtf8(folder) + QLatin1Char('/') + QLatin1String(sample.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(buildAccountDocument(input).bytes);
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::account_document
