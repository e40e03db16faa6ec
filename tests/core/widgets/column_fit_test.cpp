#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <gtest/gtest.h>

#include "core/widgets/column_fit.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

QWidget* twoButtonCell(const QString& first, const QString& second) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(8);
    layout->addWidget(new QPushButton(first, cell));
    layout->addWidget(new QPushButton(second, cell));
    return cell;
}

TEST(ColumnFit, AColumnOfButtonsWidensToItsWidestCellInTheCurrentLanguageAndNeverNarrowsBelowItsBase) {
    // A padded button rule like the theme's, set on the cells so the test leaves the app alone.
    const QString rule = QStringLiteral("QPushButton { padding: 8px 18px; font-size: 14px; }");
    QStandardItemModel model(3, 2);
    QTableView view;
    // An item rule with padding, as the theme's tables have: the cell widget gets less than the column.
    view.setStyleSheet(QStringLiteral("QTableView::item { padding: 0 8px; }"));
    view.setModel(&model);
    view.resize(1200, 400);
    view.show();
    const struct {
        QString receive;
        QString none;
    } languages[] = {
        {QStringLiteral("Record Arrival"), QStringLiteral("No Arrival")},
        {QString::fromUtf8("আগমন রেকর্ড করুন"), QString::fromUtf8("আগমন হয়নি")},
        {QString::fromUtf8("تسجيل الوصول"), QString::fromUtf8("لم يصل")},
    };
    for (const auto& words : languages) {
        SCOPED_TRACE(words.receive.toStdString());
        view.setColumnWidth(1, 230);
        QWidget* narrow = twoButtonCell(QStringLiteral("A"), QStringLiteral("B"));
        QWidget* wide = twoButtonCell(words.receive, words.none);
        for (QWidget* cell : {narrow, wide}) cell->setStyleSheet(rule);
        view.setIndexWidget(model.index(0, 1), narrow);
        view.setIndexWidget(model.index(2, 1), wide);
        const int width = column_fit::fitColumnToCellWidgets(&view, 1, 230);
        EXPECT_EQ(view.columnWidth(1), width);
        EXPECT_GT(width, 230);  // each pair needs more than the former fixed column
        int buttons = 6 + 6 + 8;
        for (auto* button : wide->findChildren<QPushButton*>()) buttons += button->minimumSizeHint().width();
        EXPECT_GE(width, buttons);
        // No more than the item rule's padding either side takes (and a little slack).
        EXPECT_LE(width, buttons + 2 * 8 + 8);
        view.doItemsLayout();  // places the cell widgets in their columns
        EXPECT_GE(wide->width(), column_fit::cellWidgetWidth(wide));
    }

    // Only short cells: the base stays; a column without widgets or out of range is left alone.
    view.setIndexWidget(model.index(2, 1), twoButtonCell(QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_EQ(column_fit::fitColumnToCellWidgets(&view, 1, 400), 400);
    EXPECT_EQ(column_fit::fitColumnToCellWidgets(&view, 7, 120), 120);
    EXPECT_EQ(column_fit::cellWidgetWidth(nullptr), 0);
}

// Texts on one line: the width holds the widest text with the item rule's padding and the
// delegate's margins, so the style's text rectangle is never narrower than the text.
TEST(ColumnFit, AOneLineTextColumnLeavesTheTextItsWholeWidthInsideThePadding) {
    QStandardItemModel model(2, 1);
    QTableView view;
    view.setStyleSheet(QStringLiteral("QTableView::item { padding: 0 8px; }"));
    view.setModel(&model);
    view.resize(800, 200);
    view.show();
    const QString texts[] = {QStringLiteral("Fine : BDT1234.50"), QString::fromUtf8("জরিমানা : BDT1234.50"),
                             QString::fromUtf8("الغرامة : BDT1234.50")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        model.setData(model.index(1, 0), text);
        const int width = column_fit::columnWidthForOneLineTexts(&view, 0, 40);
        view.setColumnWidth(0, width);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = text;
        option.rect = view.visualRect(model.index(1, 0));
        const int margins = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
        const int room = view.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &view).width() - margins;
        EXPECT_GE(room, option.fontMetrics.horizontalAdvance(text));
        // The spacing asked for comes on top; a wide base stays.
        EXPECT_EQ(column_fit::columnWidthForOneLineTexts(&view, 0, 40, 10), width + 10);
        EXPECT_EQ(column_fit::columnWidthForOneLineTexts(&view, 0, 900), 900);
    }
    EXPECT_EQ(column_fit::columnWidthForOneLineTexts(&view, 5, 70), 70);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
