#include "core/printing/pdf/pdf_text_layer.h"

#include <gtest/gtest.h>

#include "core/printing/pdf/pdf_fonts.h"
#include "core/printing/pdf/pdf_surface.h"
#include "core/printing/pdf_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// One A4 page with each line drawn as a document draws it.
QByteArray pdfOfLines(const std::vector<std::pair<QString, pdf::TextStyle>>& lines, bool rightToLeft = false) {
    pdf::PageFormat format;
    pdf::PdfBuffer buffer(format);
    std::vector<pdf::PageFormat> pages;
    {
        pdf::Surface surface(buffer.device(), format, pdf::documentFonts(rightToLeft, false), rightToLeft, true);
        double y = 40;
        for (const auto& [text, style] : lines) {
            surface.text(QRectF(40, y, 500, 40), text, style, pdf::TextAlign::Left);
            y += 40;
        }
        pages = surface.pageFormats();
    }
    return buffer.finish(pages);
}

TEST(PdfTextLayerTest, WrittenTextReadsBackAsDrawn) {
    struct Case {
        const char* name;
        QString text;
        pdf::TextStyle style;
    };
    const pdf::TextStyle plain = pdf::textStyle(11, false);
    const std::vector<Case> cases{
        {"invoice number", QStringLiteral("INV-2026-0001"), pdf::textStyle(14, true)},
        {"time", QStringLiteral("Due 2026-12-30 10:45"), plain},
        {"brackets and signs", QStringLiteral("Total: 8.00 (A) = 5 + 3"), plain},
        {"copy in brackets", QStringLiteral("Fine Lost item (copy ACC-2026-0042)"), plain},
        {"Bengali conjuncts", QStringLiteral("রহিম প্রধান"), plain},
        {"Bengali beside Latin", QStringLiteral("সদস্য M-0042 ক্ষতিপূরণ"), plain},
        {"letter spaced heading", QStringLiteral("BILL TO"), pdf::textStyle(9, true, Qt::black, 1.5)},
    };
    std::vector<std::pair<QString, pdf::TextStyle>> lines;
    for (const Case& c : cases) lines.emplace_back(c.text, c.style);
    const QByteArray bytes = pdfOfLines(lines);
    const std::optional<QString> text = testing::extractedPdfText(bytes);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (const Case& c : cases) EXPECT_TRUE(text->contains(c.text)) << c.name << "\n" << text->toStdString();
    // The rewritten file is still whole: a reader finds its page.
    EXPECT_TRUE(testing::popplerOutput(QStringLiteral("pdfinfo"), bytes)->contains(QStringLiteral("Pages:           1")));
}

TEST(PdfTextLayerTest, ArabicReadsBackWithoutASpan) {
    const QString name = QStringLiteral("محمد عبد الله");
    const QByteArray bytes = pdfOfLines({{name, pdf::textStyle(12, false)}}, true);
    EXPECT_EQ(testing::countOf(bytes, "/ActualText"), 0);
    const std::optional<QString> text = testing::extractedPdfText(bytes);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains(name)) << text->toStdString();
}

TEST(PdfTextLayerTest, LinesThatNeedAWrittenFormAreChosenByScriptAndSpacing) {
    struct Case {
        const char* text;
        bool letterSpaced;
        bool rightToLeftDocument;
        bool expected;
    };
    const Case cases[] = {
        {"INV-2026-0001", false, false, false}, {"রহিম", false, false, true},
        {"हिन्दी", false, false, true},          {"BILL TO", true, false, true},
        {"   ", true, false, false},            {"محمد রহিম", false, false, false},
        {"Lost item (copy ACC-1)", false, false, false},
        {"Lost item (copy ACC-1)", false, true, true},
        {"INV-2026-0001", false, true, false},  {"محمد (A)", false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdf::needsActualText(QString::fromUtf8(c.text), c.letterSpaced, c.rightToLeftDocument), c.expected)
            << c.text << " " << c.rightToLeftDocument;
    }
}

TEST(PdfTextLayerTest, PageWhoseObjectsDoNotMatchTheNotesIsLeftAsWritten) {
    const QByteArray bytes = pdfOfLines({{QStringLiteral("Plain line"), pdf::textStyle(11, false)}});
    pdf::TextLayerNotes notes;
    notes.countObjects(0, 5);  // the page holds one text object
    notes.addSpan(0, {0, 1, QStringLiteral("Plain line")});
    EXPECT_EQ(pdf::withActualText(bytes, notes), bytes);
    EXPECT_EQ(pdf::withActualText(QByteArray("not a pdf"), notes), QByteArray("not a pdf"));
    // A file already written gets nothing appended either.
    EXPECT_TRUE(pdf::actualTextUpdate(bytes.constData(), bytes.size(), notes).isEmpty());
    EXPECT_TRUE(pdf::actualTextUpdate("not a pdf", 9, notes).isEmpty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
