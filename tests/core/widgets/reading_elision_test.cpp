#include "core/widgets/reading_elision.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {

// A cut title keeps its ellipsis in its own script's direction, whatever the screen's; a title
// that fits is left as it is.
TEST(ReadingElision, ACutTextEndsWithTheMarkOfItsOwnDirection) {
    const QFontMetrics metrics{QFont()};
    struct Case {
        QString text;
        QChar mark;
    };
    for (const Case& c : {Case{QStringLiteral("The Left Hand of Darkness and Other Stories"), QChar(0x200E)},
                          Case{QStringLiteral("اليد اليسرى للظلام وقصص أخرى من الخيال"), QChar(0x200F)}}) {
        const QString cut = elidedInReadingOrder(metrics, c.text, metrics.horizontalAdvance(c.text) / 2);
        ASSERT_LT(cut.size(), c.text.size());
        EXPECT_EQ(cut.right(2), QString(QChar(0x2026)) + c.mark) << cut.toStdString();
        EXPECT_EQ(elidedInReadingOrder(metrics, c.text, metrics.horizontalAdvance(c.text) + 10), c.text);
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
