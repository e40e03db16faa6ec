#include "core/widgets/column_fit.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QWidget>

namespace shelvora::column_fit {

int cellWidgetWidth(QWidget* cell) {
    if (cell == nullptr) return 0;
    // Polishing applies the style sheet's font and padding to the cell and the widgets inside.
    cell->ensurePolished();
    if (cell->layout() != nullptr) cell->layout()->invalidate();
    return std::max({cell->sizeHint().width(), cell->minimumSizeHint().width(), cell->minimumWidth()});
}

namespace {

// What the view's item rule (its padding, its border) takes from a cell's width: the delegate
// places a cell widget in the item's text rectangle, not the whole column.
int cellInset(const QTableView* view) {
    // The size the style gives an item holding a known text, less that text: the item rule's
    // padding and border and the delegate's own margins. (The text rectangle of an empty item is
    // no guide: it is as wide as its text, so nearly the whole column looked like inset.)
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("MMMMMMMMMM");
    const int text = option.fontMetrics.horizontalAdvance(option.text);
    const QSize item = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
    return std::clamp(item.width() - text, 0, 200);
}

}  // namespace

int widestCellWidget(const QTableView* view, int column) {
    if (view == nullptr || view->model() == nullptr || column < 0 || column >= view->model()->columnCount()) return 0;
    const QAbstractItemModel* model = view->model();
    int widest = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (QWidget* cell = view->indexWidget(model->index(row, column))) widest = std::max(widest, cellWidgetWidth(cell));
    }
    return widest;
}

int fitColumnToCellWidgets(QTableView* view, int column, int base) {
    if (view == nullptr || view->model() == nullptr || column < 0 || column >= view->model()->columnCount()) return base;
    int width = std::max(base, 0);
    if (QHeaderView* header = view->horizontalHeader(); header != nullptr && !header->isHidden())
        width = std::max(width, header->sectionSizeHint(column));
    if (const int widest = widestCellWidget(view, column); widest > 0) width = std::max(width, widest + cellInset(view));
    if (view->columnWidth(column) != width) view->setColumnWidth(column, width);
    return width;
}

int columnWidthForOneLineTexts(const QTableView* view, int column, int base, int spacing) {
    if (view == nullptr || view->model() == nullptr || column < 0 || column >= view->model()->columnCount()) return base;
    const QAbstractItemModel* model = view->model();
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        widest = std::max(widest, metrics.horizontalAdvance(model->index(row, column).data(Qt::DisplayRole).toString()));
    }
    // The item rule's padding and the delegate's margins inside the text rectangle: the margins
    // alone left the theme's padding out, and an Arabic overdue fine lost its amount to it.
    // A table's grid line takes a pixel of the column from the cell.
    const int grid = view->showGrid() ? 1 : 0;
    int width = std::max(base, widest > 0 ? widest + cellInset(view) + grid + spacing : 0);
    if (const QHeaderView* header = view->horizontalHeader(); header != nullptr && !header->isHidden())
        width = std::max(width, header->sectionSizeHint(column));
    return width;
}

}  // namespace shelvora::column_fit
