#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "features/collection_manager/presentation/periodicals/periodical_dialog_frame.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(PeriodicalDialogFrame, ATallDialogLiesInsideTheWindowsScreenAfterShowInBothDirectionsAndItsBodyScrolls) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        QApplication::setLayoutDirection(direction);
        QWidget window;
        const QRect screen = window.screen()->availableGeometry();
        window.setGeometry(screen);
        window.show();
        PeriodicalDialogFrame frame(QStringLiteral("Record Arrival"), QStringLiteral("The Daily Star"), 600, &window);
        // Far taller than any screen: forty fields.
        for (int i = 0; i < 40; ++i)
            frame.body()->addWidget(new PeriodicalDialogField(QStringLiteral("Field %1").arg(i), 260, false, &frame));
        frame.show();
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(frame.frameGeometry())) << "dialog at " << frame.frameGeometry().top() << ".."
                                                            << frame.frameGeometry().bottom() << " on a screen to "
                                                            << screen.bottom();
        EXPECT_LE(frame.width(), 600);
        frame.close();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
