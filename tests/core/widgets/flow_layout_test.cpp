#include <QWidget>

#include <gtest/gtest.h>

#include "core/widgets/flow_layout.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

QWidget* fixedBox(QWidget* host, int width) {
    auto* box = new QWidget(host);
    box->setFixedSize(width, 30);
    return box;
}

// The line filler counts at its minimum width when the lines form and then takes what its line
// leaves over; the height for a width follows from that width alone, whatever geometry the
// layout had before (a scroll area asks for widths the layout does not have yet).
TEST(FlowLayoutTest, TheLineFillerTakesWhatItsLineLeavesOver) {
    QWidget host;
    auto* flow = new FlowLayout(&host, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    QWidget* first = fixedBox(&host, 100);
    auto* filler = new QWidget(&host);
    filler->setMinimumWidth(200);
    filler->setFixedHeight(30);
    QWidget* last = fixedBox(&host, 100);
    for (QWidget* widget : {first, filler, last}) flow->addWidget(widget);
    flow->setLineFiller(filler);

    flow->setGeometry(QRect(0, 0, 500, 100));
    EXPECT_EQ(filler->geometry(), QRect(110, 0, 280, 30));
    EXPECT_EQ(last->x(), 400);
    for (const int current : {500, 419, 800}) {
        flow->setGeometry(QRect(0, 0, current, 100));
        EXPECT_EQ(flow->heightForWidth(420), 30) << current;
        EXPECT_EQ(flow->heightForWidth(419), 70) << current;
    }
    // Too narrow for the three: the last goes under, the filler still reaches the line's end.
    flow->setGeometry(QRect(0, 0, 419, 100));
    EXPECT_EQ(filler->geometry(), QRect(110, 0, 309, 30));
    EXPECT_EQ(last->pos(), QPoint(0, 40));

    // Right to left: the filler grows towards the left and the last box stays at the line's end.
    host.setLayoutDirection(Qt::RightToLeft);
    flow->setGeometry(QRect(0, 0, 500, 100));
    EXPECT_EQ(first->x(), 400);
    EXPECT_EQ(filler->geometry(), QRect(110, 0, 280, 30));
    EXPECT_EQ(last->x(), 0);
}

// Items of one line are centred on its tallest unless their alignment sets them at its top or
// bottom; the next line starts under the tallest either way.
TEST(FlowLayoutTest, AnItemsAlignmentSetsItWithinItsLine) {
    QWidget host;
    auto* flow = new FlowLayout(&host, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* tall = new QWidget(&host);
    tall->setFixedSize(100, 90);
    QWidget* centred = fixedBox(&host, 100);
    QWidget* top = fixedBox(&host, 100);
    QWidget* bottom = fixedBox(&host, 100);
    QWidget* next = fixedBox(&host, 100);
    for (QWidget* widget : {tall, centred, top, bottom, next}) flow->addWidget(widget);
    flow->setAlignment(top, Qt::AlignTop);
    flow->setAlignment(bottom, Qt::AlignBottom);

    flow->setGeometry(QRect(0, 0, 440, 300));
    EXPECT_EQ(centred->geometry(), QRect(110, 30, 100, 30));
    EXPECT_EQ(top->geometry(), QRect(220, 0, 100, 30));
    EXPECT_EQ(bottom->geometry(), QRect(330, 60, 100, 30));
    EXPECT_EQ(next->pos(), QPoint(0, 100));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
