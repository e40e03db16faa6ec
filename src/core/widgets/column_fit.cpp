#include "core/widgets/column_fit.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLayout>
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

int fitColumnToCellWidgets(QTableView* view, int column, int base) {
    if (view == nullptr || view->model() == nullptr || column < 0 || column >= view->model()->columnCount()) return base;
    int width = std::max(base, 0);
    if (QHeaderView* header = view->horizontalHeader(); header != nullptr && !header->isHidden())
        width = std::max(width, header->sectionSizeHint(column));
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (QWidget* cell = view->indexWidget(model->index(row, column))) width = std::max(width, cellWidgetWidth(cell));
    }
    if (view->columnWidth(column) != width) view->setColumnWidth(column, width);
    return width;
}

}  // namespace shelvora::column_fit
