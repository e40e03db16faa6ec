#include <gtest/gtest.h>

#include "core/printing/library_card/card_text_drawing.h"
#include "core/theme/app_fonts.h"
#include "core/domain/library_cards/card_element.h"
#include "core/domain/library_cards/preview_sample_name_fit.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace card_printing;

TEST(CardTextDrawing, ANameInAnyScriptTakesTheLineHeightOfTheElementsFace) {
    AppFonts::ensureRegistered();
    const CardFont font = cardFont("Inter", 18, 900, false);
    const auto measure = [&](std::string_view text, std::optional<int> maxLines, double width) {
        const auto block = layOutCardText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), font,
                                          cardTextOption(Qt::AlignLeft, true), width, maxLines);
        return library_cards::CardTextLayout{block.height, maxLines && block.lineCount > *maxLines};
    };
    auto element = library_cards::CardElement::forType("n", "data_field");
    element.value = "{{full_name}}";
    element.fontSize = 18;
    const double latin = measure("Rahim Uddin", 1, 210).height;
    // The Horizontal ID Card's name box: 210 x 28 at 18 px.
    for (const char* name : {"Rahim Uddin", "রহিম উদ্দিন আহমেদ", "رحيم الدين أحمد"}) {
        EXPECT_DOUBLE_EQ(measure(name, 1, 210).height, latin) << name;
        EXPECT_EQ(library_cards::fitMemberNameForPreview(element, name, 28, 210, measure), name);
    }
    // Too long for one line: initials first, then a cut.
    EXPECT_EQ(library_cards::fitMemberNameForPreview(element, "Alexandra Maria Fernandes Dos Santos", 28, 210, measure),
              "A. M. F. Dos Santos");
    // Fractional sizes keep their fraction: 11.2 px is not drawn at 11.
    EXPECT_NEAR(cardLineHeight(cardFont("Inter", 11.2, 400, false)) / cardLineHeight(cardFont("Inter", 14, 400, false)),
                0.8, 0.01);
}


TEST(CardTextDrawing, LinesTypedApartStayApartWhateverTheLineEnding) {
    AppFonts::ensureRegistered();
    const CardFont font = cardFont("Inter", 12, 400, false);
    // Wide enough for every rule on one line: only the typed breaks make lines.
    for (const char* text : {"1. Carry your card.\n2. Do not share it.\n3. Report a loss.",
                             "1. Carry your card.\r\n2. Do not share it.\r\n3. Report a loss.",
                             "1. Carry your card.\r2. Do not share it.\r3. Report a loss."}) {
        const auto wrapped = layOutCardText(QString::fromUtf8(text), font, cardTextOption(Qt::AlignLeft, true), 2000);
        EXPECT_EQ(wrapped.lineCount, 3) << text;
        const auto single = layOutCardText(QString::fromUtf8(text), font, cardTextOption(Qt::AlignLeft, false), 2000);
        EXPECT_EQ(single.lineCount, 1) << text;
        EXPECT_FALSE(single.layout->text().contains(QLatin1Char('\n')) || single.layout->text().contains(QLatin1Char('\r')) ||
                     single.layout->text().contains(QChar::LineSeparator));
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
