#include "core/printing/pdf/pdf_surface.h"

#include <gtest/gtest.h>

#include "core/printing/pdf/pdf_fonts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

pdf::TextStyle unshapedStyle(double size, bool bold) {
    pdf::TextStyle style = pdf::textStyle(size, bold);
    style.plainAsciiUnshaped = true;
    return style;
}

// A table cell's height is the number of lines its text wraps to times one line: measured from
// the characters' advances where the text plainly fits, it must come out as the full layout's at
// every width, most of all at the widths where the text just fits or just does not.
TEST(PdfSurfaceMeasureTest, AnUnshapedAsciiCellIsAsHighAsItsLaidOutLines) {
    pdf::PageFormat format;
    pdf::PdfBuffer buffer(format);
    const pdf::Surface surface(buffer.device(), format, pdf::documentFonts(false, false), false, false);
    const QString texts[] = {
        QStringLiteral("A100000"),
        QStringLiteral("Title 24991"),
        QStringLiteral("Shelf 17"),
        QStringLiteral("withdrawn"),
        QStringLiteral("AVAWAY To Tyre, LT. Yo."),
        QStringLiteral("The collected works, volume 12"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("Supercalifragilisticexpialidocious"),
        QStringLiteral("1,250.00"),
        QStringLiteral("~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./"),
    };
    for (const bool bold : {false, true}) {
        for (const double size : {8.0, 6.5}) {
            const pdf::TextStyle style = unshapedStyle(size, bold);
            const double lineHeight = surface.textHeight(QStringLiteral("Ag"), style, 1000);
            ASSERT_GT(lineHeight, 0);
            for (const QString& text : texts) {
                const double natural = surface.textWidth(text, style);
                for (const double width : {natural * 0.4, natural - 0.5, natural - 0.02, natural, natural + 0.02,
                                           natural + 0.5, natural * 2}) {
                    const auto lines = surface.splitLines(text, style, width);
                    EXPECT_DOUBLE_EQ(surface.textHeight(text, style, width),
                                     lineHeight * static_cast<double>(lines.size()))
                        << text.toStdString() << " at " << width << " (natural " << natural << "), size " << size
                        << (bold ? " bold" : "");
                }
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
