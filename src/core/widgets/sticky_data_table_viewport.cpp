#include "core/widgets/sticky_data_table_viewport.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPolygonF>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/theme/app_colors.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/operational_table_viewport.h"

namespace shelvora {

// The view's heading row with the select-all box drawn in the checkbox column.
class StickyTableHeader : public QHeaderView {
public:
    StickyTableHeader(StickyDataTableViewport* owner, std::function<void(bool)> onSelectAll, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), _owner(owner), _onSelectAll(std::move(onSelectAll)) {
        setSectionsClickable(true);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
    }

    QRect checkBoxRect() const {
        const int x = sectionViewportPosition(0);
        const int w = sectionSize(0);
        return QRect(x + (w - 18) / 2, (height() - 18) / 2, 18, 18);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (logicalIndex != 0) return;
        const auto state = _owner->selectAllState();
        if (!state) return;
        // Drawn here so that ticked, mixed and empty look alike in every theme.
        const QRectF box(rect.x() + (rect.width() - 18) / 2.0, rect.y() + (rect.height() - 18) / 2.0, 18, 18);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor teal = QColor::fromRgba(AppColors::brandTeal);
        if (*state == Qt::Unchecked) {
            painter->setPen(QPen(palette().color(QPalette::Text), 1.6));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(teal);
            painter->drawRoundedRect(box, 3, 3);
            painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if (*state == Qt::Checked) {
                painter->drawPolyline(QPolygonF({box.topLeft() + QPointF(4.5, 9.5), box.topLeft() + QPointF(7.8, 12.6),
                                                 box.topLeft() + QPointF(13.5, 6)}));
            } else {
                painter->drawLine(box.topLeft() + QPointF(5, 9), box.topLeft() + QPointF(13, 9));
            }
        }
        painter->restore();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto state = _owner->selectAllState();
        if (state && _onSelectAll && logicalIndexAt(event->position().toPoint()) == 0) {
            _onSelectAll(*state != Qt::Checked);
            viewport()->update();
            return;
        }
        QHeaderView::mouseReleaseEvent(event);
    }

private:
    StickyDataTableViewport* _owner;
    std::function<void(bool)> _onSelectAll;
};

StickyDataTableViewport::StickyDataTableViewport(QAbstractItemModel* model, StickyDataTableOptions options, QWidget* parent)
    : QFrame(parent), _view(new OperationalTableView(this)), _options(std::move(options)) {
    setObjectName(QStringLiteral("stickyDataTableViewport"));
    _view->setObjectName(QStringLiteral("sticky-data-table-keyboard-focus"));
    _header = new StickyTableHeader(this, _options.onSelectAll, _view);
    _view->setHorizontalHeader(_header);
    _view->setModel(model);
    _view->setMouseDragEnabled(_options.enableMouseDrag);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_view);
    _gutter = new QWidget(this);
    _gutter->setObjectName(QStringLiteral("sticky-data-table-scrollbar-gutter"));
    layout->addWidget(_gutter);
    if (_options.enableRowContextMenus) _rowMenus = new TableRowContextMenu(_view, _options.rowActions);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, &StickyDataTableViewport::relayout);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &StickyDataTableViewport::relayout);
    connect(model, &QAbstractItemModel::dataChanged, _header->viewport(), qOverload<>(&QWidget::update));
    relayout();
}

QScrollBar* StickyDataTableViewport::horizontalScrollBar() const { return _view->horizontalScrollBar(); }

std::optional<Qt::CheckState> StickyDataTableViewport::selectAllState() const {
    const QAbstractItemModel* model = _view->model();
    if (!_options.showCheckboxColumn || model == nullptr) return std::nullopt;
    int selectable = 0;
    int selected = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, 0);
        if (!model->flags(cell).testFlag(Qt::ItemIsUserCheckable)) continue;
        ++selectable;
        if (cell.data(Qt::CheckStateRole).toInt() == Qt::Checked) ++selected;
    }
    if (selectable == 0) return std::nullopt;
    if (selected == 0) return Qt::Unchecked;
    return selected == selectable ? Qt::Checked : Qt::PartiallyChecked;
}

void StickyDataTableViewport::setOfferedHeight(std::optional<double> height) {
    _offeredHeight = height;
    relayout();
}

void StickyDataTableViewport::setColumns(std::vector<int> columnWidths, double minTableWidth) {
    _options.columnWidths = std::move(columnWidths);
    _options.minTableWidth = minTableWidth;
    relayout();
}

void StickyDataTableViewport::setRowHeight(int height) {
    _options.minRowHeight = height;
    _options.maxRowHeight = height;
    relayout();
}

QSize StickyDataTableViewport::sizeHint() const {
    return {static_cast<int>(_measures.tableWidth), static_cast<int>(std::ceil(_measures.totalHeight))};
}

void StickyDataTableViewport::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    relayout();
}

void StickyDataTableViewport::relayout() {
    TableViewportRules::StickyTableInput input;
    input.headingRowHeight = _options.headingRowHeight;
    input.minRowHeight = _options.minRowHeight;
    input.maxRowHeight = _options.maxRowHeight;
    input.rowCount = _view->model() ? _view->model()->rowCount() : 0;
    input.minTableWidth = _options.minTableWidth;
    input.maxBodyHeight = _options.maxBodyHeight;
    input.horizontalScrollbarPadding = _options.horizontalScrollbarPadding;
    input.offeredWidth = width();
    input.offeredHeight = _offeredHeight;
    _measures = TableViewportRules::stickyTableMeasures(input);
    // Qt's horizontal bar is drawn under the rows, outside the measured height: an offered height
    // leaves room for it, so the table never runs past what it was offered.
    if (_offeredHeight && _measures.horizontalBar) {
        input.offeredHeight = std::max(0.0, *_offeredHeight - _view->horizontalScrollBar()->sizeHint().height());
        _measures = TableViewportRules::stickyTableMeasures(input);
    }

    _view->setHeaderHeight(static_cast<int>(_measures.headingHeight));
    _view->setFixedRowHeight(_options.maxRowHeight.value_or(56));
    applyOperationalColumns(_view, _options.columnWidths, _measures.tableWidth);
    _view->setHorizontalScrollBarPolicy(_measures.horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A page that offers less height than the rows need still shows where the rows go on.
    const bool rowsCut = _measures.rowsHeight > _measures.bodyHeight + 0.5;
    _view->setVerticalScrollBarPolicy(_measures.forcedVerticalThumb || rowsCut ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
    // Qt's bar takes its own height under the rows; the gutter box follows it.
    const int bar = _measures.horizontalBar ? _view->horizontalScrollBar()->sizeHint().height() : 0;
    const int gutter = static_cast<int>(std::ceil(_measures.gutter));
    _gutter->setFixedHeight(gutter);
    _gutter->setVisible(gutter > 0);
    const int viewHeight = static_cast<int>(std::ceil(_measures.headingHeight + _measures.bodyHeight)) + bar;
    _view->setFixedHeight(viewHeight);
    setFixedHeight(viewHeight + gutter);
    updateGeometry();
}

}  // namespace shelvora

#include "moc_sticky_data_table_viewport.cpp"
