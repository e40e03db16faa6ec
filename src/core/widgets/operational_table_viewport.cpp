#include "core/widgets/operational_table_viewport.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/widgets/operational_table_view.h"
#include "core/widgets/table_viewport_rules.h"

namespace shelvora {

void applyOperationalColumns(OperationalTableView* view, const std::vector<int>& columnWidths, double tableWidth) {
    const int columns = view->model() ? view->model()->columnCount() : 0;
    int last = -1;
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        const int natural = c < static_cast<int>(columnWidths.size()) ? columnWidths[c] : view->columnWidth(c);
        view->setColumnWidth(c, natural);
        if (view->isColumnHidden(c)) continue;
        if (last >= 0) used += view->columnWidth(last);
        last = c;
    }
    // The last shown column takes what the table width leaves over.
    if (last >= 0) view->setColumnWidth(last, std::max(view->columnWidth(last), static_cast<int>(std::ceil(tableWidth)) - used));
}

OperationalTableViewport::OperationalTableViewport(QAbstractItemModel* model, OperationalTableOptions options,
                                                   QWidget* emptyState, QWidget* parent)
    : QFrame(parent), _view(new OperationalTableView(this)), _emptyState(emptyState), _options(std::move(options)) {
    setObjectName(QStringLiteral("operationalTableViewport"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_view);
    layout->addStretch(1);
    _view->setModel(model);
    if (_emptyState) _emptyState->setParent(_view->viewport());
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, &OperationalTableViewport::relayout);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &OperationalTableViewport::relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, &OperationalTableViewport::relayout);
    relayout();
}

QScrollBar* OperationalTableViewport::horizontalScrollBar() const { return _view->horizontalScrollBar(); }

void OperationalTableViewport::setOptions(OperationalTableOptions options) {
    _options = std::move(options);
    relayout();
}

void OperationalTableViewport::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    relayout();
}

void OperationalTableViewport::relayout() {
    namespace rules = TableViewportRules;
    const int rows = _view->shownRowCount();
    const double available = width();
    _tableWidth = std::max(_options.minTableWidth, available);
    _horizontalBar = rules::horizontalBarShown(_tableWidth, available);
    _bodyHeight = rules::bodyHeight(rows, _options.rowHeight, _options.maxBodyHeight, _options.emptyBodyHeight);
    _bodyScrolls = rules::bodyScrolls(rows, _options.rowHeight, _bodyHeight);

    _view->setHeaderHeight(_options.headerHeight);
    _view->setFixedRowHeight(_options.rowHeight);
    // A vertical bar, when shown, sits inside the table's width.
    const int verticalBar = _bodyScrolls ? _view->verticalScrollBar()->sizeHint().width() : 0;
    applyOperationalColumns(_view, _options.columnWidths, _tableWidth - verticalBar);
    _view->setHorizontalScrollBarPolicy(_horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollBarPolicy(_bodyScrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (!_bodyScrolls) _view->verticalScrollBar()->setValue(0);
    const int bar = _horizontalBar ? _view->horizontalScrollBar()->sizeHint().height() : 0;
    _view->setFixedHeight(_options.headerHeight + static_cast<int>(std::ceil(_bodyHeight)) + bar);
    if (_emptyState) {
        _emptyState->setVisible(rows == 0);
        _emptyState->setGeometry(0, 0, static_cast<int>(available), static_cast<int>(_options.emptyBodyHeight));
    }
}

}  // namespace shelvora

#include "moc_operational_table_viewport.cpp"
