#include <gtest/gtest.h>

#include <QString>

#include "core/printing/labels/label_element_drawing.h"
#include "core/printing/pdf/pdf_fonts.h"
#include "core/printing/pdf/pdf_surface.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using labels::Json;

struct DrawnTitle {
    QString text;
    double height = 0;     // of the text as written, at its box's width
    double boxHeight = 0;  // of the box it was written in
};

// Draws one text element of `heightMm` in a 38 x 21 mm label and answers what was written.
std::vector<DrawnTitle> drawnTitle(const std::string& title, double heightMm) {
    AppFonts::ensureRegistered();
    const pdf::PageFormat page{.widthMm = 38.1, .heightMm = 21.2};
    pdf::PdfBuffer buffer(page);
    std::vector<DrawnTitle> drawn;
    {
        pdf::Surface surface(buffer.device(), page, pdf::labelFonts(), false, true);
        surface.setKeepingDrawnTexts(true);
        const auto encoder = makeZintBarcodeEncoder();
        labels::LabelImageCache images;
        labels::LabelElementPainter painter(surface, *encoder, images);
        const Json element{{"type", "data_text"}, {"binding", "title"}, {"x", 1}, {"y", 1},
                           {"w", 36},            {"h", heightMm},      {"font_size", 7}};
        painter.draw(element, 1, 1, Json{{"title", title}}, QPointF(0, 0));
        for (const auto& text : surface.drawnTexts()) {
            drawn.push_back({text.text, surface.textHeight(text.text, pdf::textStyle(text.size, text.bold), text.rect.width()),
                             text.rect.height()});
        }
    }
    buffer.finish({page});
    return drawn;
}

TEST(LabelTextBoxTest, ATitleKeepsNoMoreLinesThanItsBoxHoldsAndMarksWhatWasCut) {
    const std::string latin = "The Complete Works of an Author Whose Title Runs Over Several Lines Of Text Here";
    const std::string arabic = "كتاب الرمل والحكايات القديمة عن المدن البعيدة والبحار الواسعة والناس الذين عاشوا فيها طويلا";
    const std::string bengali = "রবীন্দ্রনাথ ঠাকুরের গল্পগুচ্ছ সম্পূর্ণ সংকলন প্রথম খণ্ড দ্বিতীয় খণ্ড তৃতীয় খণ্ড এবং আরও অনেক";
    // Each at least four lines long in the box.
    const std::string latinTwice = latin + " " + latin, arabicTwice = arabic + " " + arabic,
                      bengaliTwice = bengali + " " + bengali;
    struct Case {
        const std::string* title;
        double heightMm;
    };
    const Case cases[] = {{&latin, 3.5},       {&latin, 7},        {&latinTwice, 12},
                          {&arabic, 3.5},      {&arabic, 7},       {&arabicTwice, 12},
                          {&bengali, 3.5},     {&bengali, 7},      {&bengaliTwice, 12}};
    for (const auto& c : cases) {
        const auto drawn = drawnTitle(*c.title, c.heightMm);
        ASSERT_EQ(drawn.size(), 1U) << *c.title << " " << c.heightMm;
        const QString text = drawn.front().text;
        const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 3);
        // Every title here is longer than three lines of its box: the cut is marked.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\u2026"))) << text.toStdString() << " " << c.heightMm;
        // Nothing runs below the box, unless a single line is all it has.
        if (lines > 1) EXPECT_LE(drawn.front().height, drawn.front().boxHeight + 0.01) << text.toStdString();
    }
}

TEST(LabelTextBoxTest, AShortTitleIsDrawnWhole) {
    const auto drawn = drawnTitle("Gitanjali", 7);
    ASSERT_EQ(drawn.size(), 1U);
    EXPECT_EQ(drawn.front().text, QStringLiteral("Gitanjali"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
