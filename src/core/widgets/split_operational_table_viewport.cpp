#include "core/widgets/split_operational_table_viewport.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/operational_table_viewport.h"
#include "core/widgets/table_viewport_rules.h"

namespace shelvora {

namespace {

bool splitIsPinned(const std::vector<int>& pinned, int column) {
    return std::find(pinned.begin(), pinned.end(), column) != pinned.end();
}

}  // namespace

SplitOperationalTableViewport::SplitOperationalTableViewport(QAbstractItemModel* model, SplitOperationalTableOptions options,
                                                             QWidget* parent)
    : QFrame(parent),
      _pinned(new OperationalTableView(this)),
      _scroll(new OperationalTableView(this)),
      _divider(new QFrame(this)),
      _options(std::move(options)) {
    setObjectName(QStringLiteral("splitOperationalTableViewport"));
    _pinned->setModel(model);
    _scroll->setModel(model);
    applyColumnSplit();
    // One focus stop: the scrolling block, whose keys move its own bars.
    _pinned->setFocusPolicy(Qt::NoFocus);
    _scroll->setObjectName(QStringLiteral("split-operational-table-keyboard-focus"));
    _pinned->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _pinned->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _divider->setFixedWidth(1);
    _divider->setAutoFillBackground(true);
    QPalette palette = _divider->palette();
    palette.setColor(QPalette::Window, AppColors::withOpacity(AppColors::forTheme(AppTheme::isDarkActive()).border, 0.3));
    _divider->setPalette(palette);
    _divider->setVisible(_options.showDivider);

    connect(_pinned->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncVertical(_pinned, _scroll); });
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncVertical(_scroll, _pinned); });
    connect(model, &QAbstractItemModel::modelReset, this, &SplitOperationalTableViewport::relayout);
    connect(model, &QAbstractItemModel::rowsInserted, this, &SplitOperationalTableViewport::relayout);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &SplitOperationalTableViewport::relayout);
    relayout();
}

void SplitOperationalTableViewport::applyColumnSplit() {
    for (int c = 0; c < _scroll->model()->columnCount(); ++c) {
        const bool pinned = splitIsPinned(_options.pinnedColumns, c);
        _pinned->setColumnHidden(c, !pinned);
        _scroll->setColumnHidden(c, pinned);
    }
}

void SplitOperationalTableViewport::setOptions(SplitOperationalTableOptions options) {
    _options = std::move(options);
    _divider->setVisible(_options.showDivider);
    applyColumnSplit();
    relayout();
}

QScrollBar* SplitOperationalTableViewport::horizontalScrollBar() const { return _scroll->horizontalScrollBar(); }

void SplitOperationalTableViewport::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    relayout();
}

void SplitOperationalTableViewport::syncVertical(OperationalTableView* source, OperationalTableView* target) {
    if (_syncing) return;
    QScrollBar* from = source->verticalScrollBar();
    QScrollBar* to = target->verticalScrollBar();
    const auto jump = TableViewportRules::splitSyncTarget(from->value(), to->maximum(), to->value());
    if (!jump) return;
    _syncing = true;
    to->setValue(static_cast<int>(std::lround(*jump)));
    _syncing = false;
}

void SplitOperationalTableViewport::relayout() {
    namespace rules = TableViewportRules;
    const int rows = _scroll->shownRowCount();
    const double available = width() > 0 ? width() : _options.pinnedWidth + _options.scrollWidth;
    _pinnedBlockWidth = rules::splitPinnedWidth(_options.pinnedWidth, available);
    const double divider = _options.showDivider ? 1 : 0;
    const double scrollBlock = std::max(0.0, available - _pinnedBlockWidth - divider);
    _horizontalBar = rules::horizontalBarShown(_options.scrollWidth, scrollBlock);
    _bodyHeight = rules::bodyHeight(rows, _options.rowHeight, _options.maxBodyHeight, kEmptyBodyHeight);

    for (OperationalTableView* view : {_pinned, _scroll}) {
        view->setHeaderHeight(_options.headerHeight);
        view->setFixedRowHeight(_options.rowHeight);
    }
    applyOperationalColumns(_pinned, _options.columnWidths, _pinnedBlockWidth);
    applyOperationalColumns(_scroll, _options.columnWidths, std::max(_options.scrollWidth, scrollBlock));
    _scroll->setHorizontalScrollBarPolicy(_horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int body = static_cast<int>(std::ceil(_bodyHeight));
    const int bar = _horizontalBar ? _scroll->horizontalScrollBar()->sizeHint().height() : 0;
    const int totalHeight = _options.headerHeight + body + bar;
    setFixedHeight(totalHeight);
    // The blocks are placed by hand: the offered width decides their widths, so neither may hold
    // the viewport open. Pinned first on the leading side, or after the scrolling block.
    const int pinnedWidth = static_cast<int>(std::round(_pinnedBlockWidth));
    const int dividerWidth = _options.showDivider ? 1 : 0;
    const int scrollWidth = std::max(0, width() - pinnedWidth - dividerWidth);
    const bool pinnedLeft = _options.pinnedAtEnd == (layoutDirection() == Qt::RightToLeft);
    const int pinnedX = pinnedLeft ? 0 : scrollWidth + dividerWidth;
    const int scrollX = pinnedLeft ? pinnedWidth + dividerWidth : 0;
    // The pinned block keeps the same row area; its bottom stays clear of the other's bar.
    _pinned->setGeometry(pinnedX, 0, pinnedWidth, _options.headerHeight + body);
    _scroll->setGeometry(scrollX, 0, scrollWidth, totalHeight);
    _divider->setGeometry(pinnedLeft ? pinnedWidth : scrollWidth, 0, dividerWidth, _options.headerHeight + body);
}

}  // namespace shelvora

#include "moc_split_operational_table_viewport.cpp"
