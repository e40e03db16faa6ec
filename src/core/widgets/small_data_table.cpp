#include "core/widgets/small_data_table.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/operational_table_viewport.h"
#include "core/widgets/split_operational_table_viewport.h"
#include "core/widgets/table_keyboard_scroll.h"

namespace shelvora {

namespace {

constexpr QRgb kSmallTableFocusTeal = 0xFF14B8A6;

QString smallTableHeaderStyle(bool accent, bool dark) {
    const QString background = accent ? (dark ? QStringLiteral("#102B31") : QStringLiteral("#EAF7F5"))
                                      : (dark ? QStringLiteral("#0F172A") : QStringLiteral("#F8FAFC"));
    const QString text = dark ? QStringLiteral("rgba(255,255,255,178)") : QStringLiteral("#475569");
    return QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; padding: 0 8px;"
                          " font-weight: 900; letter-spacing: 1.1px; font-size: 11px; }")
        .arg(background, text);
}

}  // namespace

SmallDataTable::SmallDataTable(QAbstractItemModel* model, SmallDataTableOptions options, QWidget* emptyState,
                               std::vector<QWidget*> compactRows, QWidget* compactHeader, QWidget* parent)
    : QFrame(parent), _model(model), _options(std::move(options)), _emptyState(emptyState) {
    setObjectName(QStringLiteral("smallDataTable"));
    setFocusPolicy(Qt::TabFocus);
    _stack = new QStackedLayout(this);

    // Empty state, with 28 of space around it.
    auto* emptyHost = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(emptyHost);
    emptyLayout->setContentsMargins(28, 28, 28, 28);
    if (_emptyState) {
        // A wrapping label takes the whole width and centres its own lines: centred by the layout
        // it would get the narrow width of its size hint and lose its second line.
        auto* label = qobject_cast<QLabel*>(_emptyState.data());
        emptyLayout->addWidget(_emptyState, 0, label && label->wordWrap() ? Qt::AlignVCenter : Qt::AlignCenter);
    }
    _stack->addWidget(emptyHost);

    // Cards for narrow widths.
    _cards = new QWidget(this);
    auto* cardColumn = new QVBoxLayout(_cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    const bool dark = AppTheme::isDarkActive();
    if (compactHeader) {
        auto* bar = new QFrame(_cards);
        bar->setObjectName(QStringLiteral("small-data-table-mobile-header"));
        bar->setFixedHeight(48);
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(16, 0, 16, 0);
        barLayout->addWidget(compactHeader, 0, Qt::AlignLeading | Qt::AlignVCenter);
        barLayout->addStretch(1);
        cardColumn->addWidget(bar);
    }
    _cardRows = compactRows;
    for (std::size_t i = 0; i < compactRows.size(); ++i) {
        cardColumn->addWidget(compactRows[i]);
        if (i + 1 < compactRows.size()) {
            auto* line = new QFrame(_cards);
            line->setObjectName(QStringLiteral("smallDataTableCardDivider"));
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;")
                                    .arg(AppColors::withOpacity(AppColors::forTheme(dark).border, 0.12).name(QColor::HexArgb)));
            cardColumn->addWidget(line);
            _cardDividers.push_back(line);
        }
    }
    _cards->setProperty("hasCards", !compactRows.empty());
    _stack->addWidget(_cards);

    _tableHost = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(_tableHost);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    std::vector<int> widths;
    for (const SmallDataColumn& column : _options.columns) widths.push_back(static_cast<int>(column.width));
    std::vector<bool> sticky;
    for (const SmallDataColumn& column : _options.columns) sticky.push_back(column.sticky);
    const bool hasSticky = std::find(sticky.begin(), sticky.end(), true) != sticky.end();
    if (hasSticky) {
        SplitOperationalTableOptions split;
        int stickyColumn = 0;
        for (int i = 0; i < static_cast<int>(sticky.size()); ++i) {
            if (sticky[i]) stickyColumn = i;
        }
        split.pinnedColumns = {stickyColumn};
        split.columnWidths = widths;
        split.headerHeight = 48;
        split.pinnedAtEnd = true;
        split.showDivider = _options.showStickyDivider;
        _split = new SplitOperationalTableViewport(model, split, _tableHost);
        // Marked columns that are not the sticky one are not shown.
        for (int i = 0; i < static_cast<int>(sticky.size()); ++i) {
            if (sticky[i] && i != stickyColumn) _split->pinnedView()->setColumnHidden(i, true);
        }
        tableLayout->addWidget(_split);
    } else {
        OperationalTableOptions plain;
        plain.columnWidths = widths;
        plain.headerHeight = 48;
        plain.emptyBodyHeight = 112;
        _plain = new OperationalTableViewport(model, plain, nullptr, _tableHost);
        tableLayout->addWidget(_plain);
    }
    tableLayout->addStretch(1);
    _stack->addWidget(_tableHost);

    for (OperationalTableView* view : {scrollingView(), stickyView()}) {
        if (!view) continue;
        view->horizontalHeader()->setStyleSheet(smallTableHeaderStyle(_options.accentHeader, dark));
        view->setObjectName(view == stickyView() ? QStringLiteral("smallDataTableSticky") : QStringLiteral("small-data-table-header"));
        new TableRowContextMenu(view, _options.rowActions);
        if (!_options.virtualized) view->setFocusPolicy(Qt::NoFocus);
    }
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, &SmallDataTable::relayout);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &SmallDataTable::relayout);
    applyFrameStyle();
    relayout();
}

OperationalTableView* SmallDataTable::scrollingView() const { return _split ? _split->scrollView() : _plain->view(); }
OperationalTableView* SmallDataTable::stickyView() const { return _split ? _split->pinnedView() : nullptr; }

bool SmallDataTable::showsCards() const { return _stack->currentWidget() == _cards; }
bool SmallDataTable::showsEmptyState() const { return _stack->currentIndex() == 0; }

int SmallDataTable::rowHeightAt(int row) const { return scrollingView()->rowHeight(row); }

int SmallDataTable::shownRowCount() const { return scrollingView()->shownRowCount(); }

void SmallDataTable::showOnlyRows(const std::vector<bool>& shown) {
    const int rows = _model->rowCount();
    const auto isShown = [&](int row) { return row >= static_cast<int>(shown.size()) || shown[static_cast<std::size_t>(row)]; };
    for (OperationalTableView* view : {scrollingView(), stickyView()}) {
        if (!view) continue;
        for (int row = 0; row < rows; ++row) {
            if (view->isRowHidden(row) == isShown(row)) view->setRowHidden(row, !isShown(row));
        }
    }
    // A divider shows between two shown cards: the one after the card before each shown card.
    bool earlier = false;
    for (std::size_t i = 0; i < _cardRows.size(); ++i) {
        const bool visible = isShown(static_cast<int>(i));
        _cardRows[i]->setVisible(visible);
        if (i > 0 && i - 1 < _cardDividers.size()) _cardDividers[i - 1]->setVisible(visible && earlier);
        earlier = earlier || visible;
    }
    relayout();
    // The page shown may have changed (rows, cards or the empty state): the parent lays out anew.
    _stack->invalidate();
    updateGeometry();
}

namespace {

// Shows one page of the stack; the hidden ones stop counting for its height, so a table is not
// drawn as tall as its (hidden) cards.
void showSmallTablePage(QStackedLayout* stack, QWidget* page) {
    stack->setCurrentWidget(page);
    for (int index = 0; index < stack->count(); ++index) {
        QWidget* other = stack->widget(index);
        QSizePolicy policy = other->sizePolicy();
        policy.setVerticalPolicy(other == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        other->setSizePolicy(policy);
    }
}

}  // namespace

void SmallDataTable::relayout() {
    const int rows = _model->rowCount();
    if (shownRowCount() == 0) {
        showSmallTablePage(_stack, _stack->widget(0));
        return;
    }
    SmallDataTableRules::Input input;
    for (const SmallDataColumn& column : _options.columns) {
        input.columnWidths.push_back(column.width);
        input.sticky.push_back(column.sticky);
    }
    // The viewport sits inside the frame's margins and, beside a sticky column, its divider: the
    // columns share what is left, so the sideways bar shows only when they really do not fit.
    const bool divided = _split && _options.showStickyDivider;
    input.offeredWidth = std::max(0, contentsRect().width() - (divided ? 1 : 0));
    input.minTableWidth = _options.minTableWidth;
    // The breakpoint is about the control's own width, not the room inside it.
    input.compactBreakpoint = _options.compactBreakpoint - (width() - input.offeredWidth);
    input.hasCompactRows = _cards->property("hasCards").toBool();
    _layout = SmallDataTableRules::layout(input);
    if (_layout.mode == SmallDataTableRules::Mode::Cards) {
        showSmallTablePage(_stack, _cards);
        return;
    }
    showSmallTablePage(_stack, _tableHost);

    // Scaled widths; the first and last scrolling columns carry the 24 of inset on each side.
    std::vector<int> widths(_options.columns.size(), 0);
    for (std::size_t i = 0; i < _options.columns.size(); ++i) {
        widths[i] = static_cast<int>(std::round(_options.columns[i].width * _layout.scale));
    }
    if (!_layout.scrollingColumns.empty()) {
        // Rounding each column may add up past the content width: the last one takes the difference.
        int sum = 0;
        for (const int i : _layout.scrollingColumns) sum += widths[i];
        widths[_layout.scrollingColumns.back()] += static_cast<int>(std::floor(_layout.contentWidth)) - sum;
        widths[_layout.scrollingColumns.front()] += 24;
        widths[_layout.scrollingColumns.back()] += 24;
    }
    if (_layout.stickyColumn) widths[*_layout.stickyColumn] = static_cast<int>(_layout.stickyWidth);

    // Every row takes the first row's height in the lazy table; the full table keeps each row's.
    const double first = SmallDataTableRules::rowHeight(_options.rowHeights, 0, _options.rowHeight, _layout.narrowSticky);
    double total = 0;
    for (int row = 0; row < rows; ++row) {
        if (scrollingView()->isRowHidden(row)) continue;
        total += SmallDataTableRules::rowHeight(_options.rowHeights, row, _options.rowHeight, _layout.narrowSticky);
    }
    const double maxBody = _options.virtualized ? _options.maxBodyHeight : total;
    if (_split) {
        SplitOperationalTableOptions split;
        split.pinnedColumns = {_layout.stickyColumn.value_or(0)};
        split.pinnedWidth = _layout.stickyWidth;
        split.scrollWidth = _layout.scrollingWidth;
        split.columnWidths = widths;
        split.headerHeight = 48;
        split.rowHeight = static_cast<int>(first);
        split.maxBodyHeight = maxBody;
        split.pinnedAtEnd = true;
        split.showDivider = _options.showStickyDivider;
        _split->setOptions(split);
        for (std::size_t i = 0; i < _options.columns.size(); ++i) {
            if (_options.columns[i].sticky && static_cast<int>(i) != *_layout.stickyColumn) {
                _split->pinnedView()->setColumnHidden(static_cast<int>(i), true);
                _split->scrollView()->setColumnHidden(static_cast<int>(i), true);
            }
        }
    } else {
        OperationalTableOptions plain;
        plain.minTableWidth = _layout.scrollingWidth;
        plain.columnWidths = widths;
        plain.headerHeight = 48;
        plain.rowHeight = static_cast<int>(first);
        plain.maxBodyHeight = maxBody;
        plain.emptyBodyHeight = 112;
        _plain->setOptions(plain);
    }
    if (!_options.virtualized) {
        for (OperationalTableView* view : {scrollingView(), stickyView()}) {
            if (!view) continue;
            for (int row = 0; row < rows; ++row) {
                view->setRowHeight(row, static_cast<int>(SmallDataTableRules::rowHeight(_options.rowHeights, row, _options.rowHeight,
                                                                                        _layout.narrowSticky)));
            }
        }
    }
    applyHeaderTitles();
}

void SmallDataTable::applyHeaderTitles() {
    // The header paints a leading alignment on the left whatever the direction, while the cells
    // start on the reading side: a leading title is pinned to that same side.
    const Qt::Alignment readingSide = Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    for (std::size_t i = 0; i < _options.columns.size(); ++i) {
        Qt::Alignment alignment = _options.columns[i].alignment;
        const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
        if (horizontal == Qt::AlignLeading || horizontal == Qt::AlignTrailing) {
            const bool leading = horizontal == Qt::AlignLeading;
            const Qt::Alignment side =
                leading ? readingSide : Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignLeft : Qt::AlignRight);
            alignment = (alignment & ~Qt::AlignHorizontal_Mask) | side;
        }
        _model->setHeaderData(static_cast<int>(i), Qt::Horizontal, _options.columns[i].label);
        _model->setHeaderData(static_cast<int>(i), Qt::Horizontal, static_cast<int>(alignment), Qt::TextAlignmentRole);
    }
}

void SmallDataTable::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) applyHeaderTitles();
}

void SmallDataTable::keyPressEvent(QKeyEvent* event) {
    if (TableKeyboardScroll::handleHorizontalKey(event, this, scrollingView())) {
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SmallDataTable::focusInEvent(QFocusEvent* event) {
    _hasFocus = true;
    update();
    QFrame::focusInEvent(event);
}

void SmallDataTable::focusOutEvent(QFocusEvent* event) {
    _hasFocus = false;
    update();
    QFrame::focusOutEvent(event);
}

void SmallDataTable::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    relayout();
}

void SmallDataTable::applyFrameStyle() {
    setContentsMargins(2, 2, 2, 2);
}

void SmallDataTable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkActive();
    const QColor border = _hasFocus ? QColor::fromRgba(kSmallTableFocusTeal)
                                    : AppColors::withOpacity(AppColors::forTheme(dark).border, dark ? 0.18 : 0.12);
    const qreal width = _hasFocus ? 2 : 1;
    p.setPen(QPen(border, width));
    p.setBrush(dark ? QColor(0x1E, 0x29, 0x3B) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), _options.borderRadius,
                      _options.borderRadius);
}

}  // namespace shelvora

#include "moc_small_data_table.cpp"
