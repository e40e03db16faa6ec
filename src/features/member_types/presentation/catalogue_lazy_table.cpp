#include "features/member_types/presentation/catalogue_lazy_table.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "core/widgets/operational_table_view.h"

namespace shelvora {
namespace {

// Rows made beyond each edge of the view, so a short scroll shows made rows at once.
constexpr int kRowsAround = 3;

}  // namespace

SmallDataTable* makeLazyCatalogueTable(const CatalogueTableShape& shape, int rowCount, CatalogueRowCells cells,
                                       std::vector<QWidget*> cards, const QString& emptyText, QWidget* parent) {
    // The shared table, given empty rows; the cells come from the lazy maker below.
    std::vector<CatalogueTableRow> rows(static_cast<std::size_t>(std::max(0, rowCount)));
    if (cards.size() == rows.size()) {
        for (std::size_t index = 0; index < rows.size(); ++index) rows[index].card = cards[index];
    } else {
        for (QWidget* card : cards) delete card;
    }
    SmallDataTable* table = makeCatalogueTable(shape, std::move(rows), emptyText, parent);
    int sticky = -1;
    for (std::size_t column = 0; column < shape.columns.size(); ++column) {
        if (shape.columns[column].sticky) sticky = static_cast<int>(column);
    }
    auto* lazy = new CatalogueLazyRows(table, sticky, std::max(0, rowCount), static_cast<int>(shape.columns.size()),
                                       std::move(cells));
    // Until the table is laid out, the rows that fill its tallest body.
    const int firstScreen = static_cast<int>(std::ceil(shape.rowHeight > 0 ? 560.0 / shape.rowHeight : 8.0)) + 1;
    for (int row = 0; row < std::min(rowCount, firstScreen); ++row) lazy->ensureRow(row);
    return table;
}

CatalogueLazyRows::CatalogueLazyRows(SmallDataTable* table, int sticky, int rowCount, int columns,
                                     CatalogueRowCells cells)
    : QObject(table), _table(table), _sticky(sticky), _columns(columns), _cells(std::move(cells)),
      _made(static_cast<std::size_t>(rowCount), false) {
    setObjectName(QStringLiteral("catalogue-lazy-rows"));
    OperationalTableView* view = table->scrollingView();
    if (!view) return;
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ensureVisibleRows(); });
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ensureVisibleRows(); });
    view->viewport()->installEventFilter(this);
}

void CatalogueLazyRows::ensureRow(int row) {
    if (row < 0 || row >= static_cast<int>(_made.size()) || _made[static_cast<std::size_t>(row)] || !_cells) return;
    _made[static_cast<std::size_t>(row)] = true;
    const std::vector<QWidget*> cells = _cells(row);
    QAbstractItemModel* model = _table->scrollingView() ? _table->scrollingView()->model() : nullptr;
    for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
        QWidget* cell = cells[static_cast<std::size_t>(column)];
        if (!cell) continue;
        if (!model || column >= _columns) {
            delete cell;
            continue;
        }
        OperationalTableView* view = column == _sticky && _table->stickyView() ? _table->stickyView() : _table->scrollingView();
        view->setIndexWidget(model->index(row, column), cell);
    }
}

void CatalogueLazyRows::ensureVisibleRows() {
    OperationalTableView* view = _table->scrollingView();
    if (!view || _made.empty()) return;
    const int last = static_cast<int>(_made.size()) - 1;
    int first = view->rowAt(0);
    int end = view->rowAt(std::max(0, view->viewport()->height() - 1));
    if (first < 0) first = 0;
    if (end < 0) end = last;
    // A few shown rows on each side; rows a search hides are not made.
    for (int around = 0; first > 0 && around < kRowsAround;) {
        if (!view->isRowHidden(--first)) ++around;
    }
    for (int around = 0; end < last && around < kRowsAround;) {
        if (!view->isRowHidden(++end)) ++around;
    }
    for (int row = first; row <= std::min(last, end); ++row) {
        if (!view->isRowHidden(row)) ensureRow(row);
    }
}

bool CatalogueLazyRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) ensureVisibleRows();
    return QObject::eventFilter(watched, event);
}

}  // namespace shelvora

#include "moc_catalogue_lazy_table.cpp"
