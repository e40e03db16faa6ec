#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>
#include <QRegularExpression>

#include "core/printing/circulation_receipt/circulation_receipt_data.h"
#include "core/printing/circulation_receipt/circulation_receipt_pdf.h"
#include "core/printing/pdf_test_support.h"
#include "core/printing/recording_document_printer.h"
#include "core/widgets/document_print_note.h"
#include "support/ui_test_support.h"
#include "core/utils/iso_time.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using nlohmann::json;
using shelvora::testing::drew;
using shelvora::testing::findDrawn;

CirculationReceiptData memo(std::string_view type, json result, json queued = json::array(),
                            json member = json::object(), std::string_view language = "en") {
    static testing::FakeClock clock;
    return CirculationReceiptData::fromTransaction(
        {type, " Shelvora Library ", "Main branch", "", std::move(member), std::move(queued), std::move(result), language},
        clock);
}

json issueAnswer() {
    return json::parse(R"({"success": 2, "failed": 0, "items": [
      {"copyId": "c1", "status": "issued", "item": {"id": "tx-1", "copyId": "c1", "openedAt": "2026-03-01T09:30:00Z",
                                                       "dueAt": "2026-03-15T09:30:00Z"}},
      {"copyId": "c2", "status": "issued", "item": {"id": "tx-2", "openedAt": "2026-03-01T09:31:00Z"}}]})");
}

}  // namespace

TEST(CirculationReceiptDataTest, LinesDrawOnTheQueueByCopyThenByPosition) {
    const json queued = json::parse(R"([
      {"copyId": "c9", "title": "Positional", "barcode": "B-9"},
      {"copyId": "c1", "title": "Matched by copy", "accessionNumber": "ACC-1"}])");
    const CirculationReceiptData data = memo("issue", issueAnswer(), queued,
                                             json{{"fullName", "Amina"}, {"libraryCardNumber", "CARD-7"},
                                                  {"membership_plan", {{"name", "Standard"}}}});
    EXPECT_EQ(data.transactionType, "ISSUE");
    EXPECT_EQ(data.organizationName, "Shelvora Library");
    EXPECT_EQ(data.processedBy, "-");
    EXPECT_EQ(data.memberName, "Amina");
    EXPECT_EQ(data.memberId, "CARD-7");
    EXPECT_EQ(data.membershipPlanName, "Standard");
    ASSERT_EQ(data.items.size(), 2u);
    EXPECT_EQ(data.items[0].title, "Matched by copy");
    EXPECT_EQ(data.items[0].accessionNumber, "ACC-1");
    EXPECT_EQ(data.items[0].issuedAt, "2026-03-01T09:30:00Z");
    // c2 has no queued row of its own: the row at its position (the second) is used.
    EXPECT_EQ(data.items[1].title, "Matched by copy");
    EXPECT_EQ(data.receiptNumber(), "tx-1");

    // Fewer queued rows than answers: the extra line draws on the answer alone.
    const CirculationReceiptData bare = memo("issue", issueAnswer());
    EXPECT_EQ(bare.items[1].title, "-");
    EXPECT_EQ(bare.items[1].accessionNumber, "c2");
    EXPECT_EQ(bare.memberName, "-");
}

TEST(CirculationReceiptDataTest, AllFailedBatchUsesATemporaryNumber) {
    const json answer = json::parse(R"({"success": 0, "failed": "2", "items": [
      {"copyId": "c1", "status": "failed", "message": " Copy is reserved. "}, "junk"]})");
    const CirculationReceiptData data = memo("return", answer);
    EXPECT_EQ(data.failedCount, 0);  // not a whole number
    ASSERT_EQ(data.items.size(), 1u);
    EXPECT_EQ(data.items[0].message, "Copy is reserved.");
    EXPECT_EQ(data.receiptNumber(), "TEMP-" + std::to_string(toEpochMilliseconds(data.createdAt)));
}

TEST(CirculationReceiptDataTest, ThermalHeightFollowsTheContent) {
    CirculationReceiptData data = memo("issue", json::object());
    EXPECT_DOUBLE_EQ(circulationReceiptThermalHeightMm(data), 110);

    CirculationReceiptItem line{std::string(29, 't'), "A", "tx", "issued", "-", "2026-03-15", "2026-03-01", "-",
                                std::string(39, 'm')};
    data.items = {line};
    // 88 + 15 + 3.5 (second title line) + 6.4 (two message lines) + due + issued.
    EXPECT_DOUBLE_EQ(circulationReceiptThermalHeightMm(data), 88 + 15 + 3.5 + 6.4 + 3.5 + 3.5);
    data.transactionType = "RETURN";  // the opening date is not printed on a return
    EXPECT_DOUBLE_EQ(circulationReceiptThermalHeightMm(data), 88 + 15 + 3.5 + 6.4 + 3.5);

    data.items.assign(300, line);
    EXPECT_DOUBLE_EQ(circulationReceiptThermalHeightMm(data), 3000);
}

TEST(CirculationReceiptDataTest, DatesForPrint) {
    EXPECT_EQ(formatCirculationReceiptDate(" ", "en"), "-");
    EXPECT_EQ(formatCirculationReceiptDate("-", "en"), "-");
    EXPECT_EQ(formatCirculationReceiptDate("tomorrow", "en"), "tomorrow");
    const QRegularExpression fallback(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    EXPECT_TRUE(fallback.match(QString::fromStdString(formatCirculationReceiptDate("2026-03-11T14:05:00Z", "zz"))).hasMatch());
    const std::string english = formatCirculationReceiptDate("2026-03-11T14:05:00Z", "en");
    EXPECT_NE(english.find("2026"), std::string::npos);
    EXPECT_NE(english, formatCirculationReceiptDate("2026-03-11T14:05:00Z", "bn"));
}

TEST(CirculationReceiptPdfTest, LayoutsAndLines) {
    const CirculationReceiptData issue = memo("issue", issueAnswer());
    struct Case {
        CirculationReceiptTemplate layout;
        double widthMm;
    };
    for (const Case& c : {Case{CirculationReceiptTemplate::Thermal80, 80}, Case{CirculationReceiptTemplate::Thermal60, 60},
                          Case{CirculationReceiptTemplate::A4, 210}}) {
        const CirculationReceiptPdf pdf = buildCirculationReceiptPdf(issue, c.layout);
        ASSERT_EQ(pdf.pages.size(), 1u);
        EXPECT_DOUBLE_EQ(pdf.pages[0].widthMm, c.widthMm);
        EXPECT_DOUBLE_EQ(pdf.pages[0].heightMm, c.layout == CirculationReceiptTemplate::A4
                                                    ? 297
                                                    : circulationReceiptThermalHeightMm(issue));
        for (const char* text : {"Shelvora Library", "ISSUE TRANSACTION MEMO", "Memo:", "tx-1", "- (-)", "1. -",
                                 "Status: issued", "Completed: 2   Failed: 0", "Processed by: -",
                                 "Please retain this memo for your records."}) {
            EXPECT_TRUE(drew(pdf.texts, QString::fromUtf8(text))) << text;
        }
        EXPECT_EQ(std::count_if(pdf.texts.begin(), pdf.texts.end(),
                                [](const auto& t) { return t.text.startsWith(QStringLiteral("Issued: ")); }),
                  2);
    }

    const json reservation = json::parse(R"({"success": 1, "items": [
      {"copyId": "c1", "status": "reserved", "item": {"id": "r-1", "dueAt": "2026-03-20T00:00:00Z", "openedAt": "2026-03-01T00:00:00Z"}}]})");
    const CirculationReceiptPdf reserved = buildCirculationReceiptPdf(memo("reserve", reservation), CirculationReceiptTemplate::Thermal80);
    bool collect = false;
    for (const auto& text : reserved.texts) {
        collect = collect || text.text.startsWith(QStringLiteral("Collect before: "));
        EXPECT_FALSE(text.text.startsWith(QStringLiteral("Due: ")));
        EXPECT_FALSE(text.text.startsWith(QStringLiteral("Issued: ")));
    }
    EXPECT_TRUE(collect);
}

TEST(CirculationReceiptPdfTest, ArabicRunsRightToLeftWithEnglishLabels) {
    const CirculationReceiptPdf pdf =
        buildCirculationReceiptPdf(memo("issue", issueAnswer(), json::array(), json::object(), "ar"),
                                   CirculationReceiptTemplate::Thermal80);
    const auto* label = findDrawn(pdf.texts, QStringLiteral("Memo:"));
    const auto* value = findDrawn(pdf.texts, QStringLiteral("tx-1"));
    ASSERT_TRUE(label && value);
    EXPECT_GT(label->rect.x(), value->rect.x());
}

// What a reader copies out of the written memo, in each language's script.
TEST(CirculationReceiptPdfTest, MemoTextReadsBackFromTheFile) {
    struct Case {
        const char* language;
        const char* member;
    };
    for (const Case& c : {Case{"en", "Amina Rahman"}, Case{"bn", "রহিম প্রধান"}, Case{"ar", "محمد عبد الله"}}) {
        const json member = {{"name", c.member}};
        const CirculationReceiptPdf pdf = buildCirculationReceiptPdf(
            memo("issue", issueAnswer(), json::array(), member, c.language), CirculationReceiptTemplate::A4);
        const auto text = testing::extractedPdfText(pdf.bytes);
        if (!text) GTEST_SKIP() << "poppler-utils not installed";
        for (const char* expected : {"ISSUE TRANSACTION MEMO", "tx-1", "Completed: 2", c.member}) {
            EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << c.language << " " << expected << "\n"
                                                                     << text->toStdString();
        }
    }
}

TEST(CirculationReceiptPdfTest, OverflowContinuesOnPagesOfTheSameWidth) {
    json answer = json::parse(R"({"success": 400, "items": []})");
    for (int i = 0; i < 400; ++i) {
        answer["items"].push_back({{"copyId", "c" + std::to_string(i)}, {"status", "issued"},
                                   {"message", std::string(200, 'm')},
                                   {"item", {{"id", "tx-" + std::to_string(i)}, {"dueAt", "2026-03-15T00:00:00Z"}}}});
    }
    const CirculationReceiptData data = memo("issue", answer);
    ASSERT_DOUBLE_EQ(circulationReceiptThermalHeightMm(data), 3000);
    const CirculationReceiptPdf pdf = buildCirculationReceiptPdf(data, CirculationReceiptTemplate::Thermal60);
    ASSERT_GE(pdf.pages.size(), 2u);
    for (const auto& page : pdf.pages) {
        EXPECT_DOUBLE_EQ(page.widthMm, 60);
        EXPECT_DOUBLE_EQ(page.heightMm, 3000);
    }
    const auto* closing = findDrawn(pdf.texts, QStringLiteral("Please retain this memo for your records."));
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->page, static_cast<int>(pdf.pages.size()) - 1);
    EXPECT_LE(closing->rect.bottom(), pdf::mm(3000 - 4) + 0.01);
}

TEST(CirculationReceiptPrintTest, TheJobIsNamedAndSizedForItsLayout) {
    const CirculationReceiptData data = memo("issue", issueAnswer());
    const PrintJob roll = circulationReceiptPrintJob(data, CirculationReceiptTemplate::Thermal80);
    EXPECT_EQ(roll.name, QStringLiteral("issue-tx-1.pdf"));
    EXPECT_DOUBLE_EQ(roll.format.widthMm, 80);
    EXPECT_EQ(roll.pages, 1);
    EXPECT_TRUE(roll.pdf.startsWith("%PDF"));

    // Painted onto a printer, the memo is the one the PDF holds.
    testing::RecordingDocumentPrinter printer;
    QWidget owner;
    bool printed = false;
    printDocumentWithNote(&owner, printer, circulationReceiptPrintJob(data, CirculationReceiptTemplate::A4),
                          std::nullopt, [&](DocumentPrintEnd end, const std::string&) {
                              printed = end == DocumentPrintEnd::Printed;
                          });
    ASSERT_TRUE(testing::processEventsUntil([&] { return printed; }));
    ASSERT_EQ(printer.dialogJobs.size(), 1u);
    EXPECT_EQ(printer.dialogJobs[0].format, (pdf::PageFormat{210, 297, 20, 20, 20, 20}));
    EXPECT_TRUE(printer.dialogJobs[0].pdf.startsWith("%PDF"));
}

// Writes memo samples for a look at them when SHELVORA_PDF_SAMPLES names a folder.
TEST(CirculationReceiptPdfTest, SamplesForReview) {
    const QByteArray folder = qgetenv("SHELVORA_PDF_SAMPLES");
    if (folder.isEmpty()) GTEST_SKIP() << "set SHELVORA_PDF_SAMPLES to write samples";
    const json queued = json::parse(R"([{"copyId": "c1", "title": "পথের পাঁচালী", "accessionNumber": "ACC-00001"},
                                         {"copyId": "c2", "title": "ألف ليلة وليلة", "barcode": "B-2"}])");
    const json member{{"name", "আমিনা রহমান"}, {"visibleMemberId", "M-0007"}, {"membershipPlanName", "Standard"}};
    for (const auto& [name, language, layout] :
         {std::tuple{"memo-en-80", "en", CirculationReceiptTemplate::Thermal80},
          std::tuple{"memo-bn-60", "bn", CirculationReceiptTemplate::Thermal60},
          std::tuple{"memo-ar-80", "ar", CirculationReceiptTemplate::Thermal80},
          std::tuple{"memo-ar-a4", "ar", CirculationReceiptTemplate::A4}}) {
        QFile out(QString::fromUtf8(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(buildCirculationReceiptPdf(memo("issue", issueAnswer(), queued, member, language), layout).bytes);
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
