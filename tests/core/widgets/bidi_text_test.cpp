#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "core/widgets/bidi_text.h"
#include "core/widgets/reading_side.h"
#include "support/right_to_left_layout.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Where each character of `part` (blanks left out) lands when `text` is laid out right to left.
// The cursor before the first one stands where the two directions meet, on either side: it is
// left out too.
std::vector<qreal> laidOutPositions(const QString& text, const QString& part) {
    const std::vector<qreal> all = testing::rightToLeftCursorPositions(text);
    const auto start = text.indexOf(part);
    std::vector<qreal> positions;
    for (auto index = start + 1; index < start + part.size(); ++index) {
        if (!text[index].isSpace()) positions.push_back(all[static_cast<std::size_t>(index)]);
    }
    return positions;
}

// Read from left to right, the characters come in the order they were written.
bool readsInWrittenOrder(const std::vector<qreal>& positions) {
    for (std::size_t index = 1; index < positions.size(); ++index) {
        if (positions[index] <= positions[index - 1]) return false;
    }
    return !positions.empty();
}

TEST(BidiText, MixedRunsInAnArabicLineKeepTheirWrittenOrder) {
    const QString before = QStringLiteral("الموعد ");
    const QString after = QStringLiteral(" متاح");
    struct Case {
        QString shown;  // what goes into the line
        QString part;   // what must read in written order
    };
    const Case cases[] = {
        {rangeRun(QStringLiteral("08:00"), QStringLiteral("09:00")), QStringLiteral("08:00\u201309:00")},
        {leftToRightRun(QStringLiteral("09:05 AM")), QStringLiteral("09:05 AM")},
        {leftToRightRun(QStringLiteral("ISBN 978-0-13-468599-1")), QStringLiteral("ISBN 978-0-13-468599-1")},
        {leftToRightRun(QStringLiteral("ACC-2026-0042")), QStringLiteral("ACC-2026-0042")},
        {firstStrongRun(QStringLiteral("Clean Code, 2nd ed.")), QStringLiteral("Clean Code, 2nd ed.")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.part.toStdString());
        EXPECT_TRUE(readsInWrittenOrder(laidOutPositions(before + item.shown + after, item.part)));
    }
    // Without the isolate the range turns around: the test sees the fault it guards against.
    const QString bare = QStringLiteral("08:00\u201309:00");
    EXPECT_FALSE(readsInWrittenOrder(laidOutPositions(before + bare + after, bare)));
}

TEST(BidiText, ALatinLabelStartsAtTheLayoutsStartEdgeAndFollowsASwitch) {
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* label = new QLabel(QStringLiteral("ISBN: 978-0-13-468599-1"), &page);
    keepOnReadingSide(label);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label->alignment() & Qt::AlignAbsolute);
    page.setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    page.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
