#include "core/widgets/column_fit.h"

#include <algorithm>

#include <QAbstractItemModel>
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
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.rect = QRect(0, 0, 1000, std::max(1, view->verticalHeader()->defaultSectionSize()));
    const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    return std::clamp(option.rect.width() - text.width(), 0, 200);
}

}  // namespace

int fitColumnToCellWidgets(QTableView* view, int column, int base) {
    if (view == nullptr || view->model() == nullptr || column < 0 || column >= view->model()->columnCount()) return base;
    int width = std::max(base, 0);
    if (QHeaderView* header = view->horizontalHeader(); header != nullptr && !header->isHidden())
        width = std::max(width, header->sectionSizeHint(column));
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        if (QWidget* cell = view->indexWidget(model->index(row, column))) widest = std::max(widest, cellWidgetWidth(cell));
    }
    if (widest > 0) width = std::max(width, widest + cellInset(view));
    if (view->columnWidth(column) != width) view->setColumnWidth(column, width);
    return width;
}

}  // namespace shelvora::column_fit
