#include "features/collection_manager/presentation/print_labels/label_manager_table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/table_row_context_menu.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {

LabelManagerTable::LabelManagerTable(std::vector<LabelManagerColumn> columns, int rowCount, FillRow fill,
                                     RowActions actions, const QString& objectName, QWidget* parent, FillRow fillWidgets)
    : QWidget(parent), _rows(rowCount), _actions(std::move(actions)), _fillWidgets(std::move(fillWidgets)), _selected(static_cast<std::size_t>(rowCount), false) {
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        if (columns[c].stretch) {
            _stretch = c;
            break;
        }
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const int count = static_cast<int>(columns.size());
    _table = new QTableWidget(rowCount, count, this);
    _table->setObjectName(objectName);
    QStringList titles;
    for (const auto& c : columns) titles << c.title;
    _table->setHorizontalHeaderLabels(titles);
    _table->verticalHeader()->hide();
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setFocusPolicy(Qt::NoFocus);
    _table->setShowGrid(false);
    _table->setWordWrap(false);
    _table->setTextElideMode(Qt::ElideRight);
    _table->horizontalHeader()->setFixedHeight(46);
    _table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    _table->verticalHeader()->setDefaultSectionSize(58);
    for (int c = 0; c < count; ++c) _table->setColumnWidth(c, columns[c].width);
    _stretchMinimum = columns.empty() ? 0 : columns[static_cast<std::size_t>(_stretch)].width;
    _table->horizontalHeader()->setMinimumSectionSize(56);
    const QColor heading = AppColors::withOpacity(print_labels_style::kAccent, 0.06);
    _table->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; border: none; padding: 0 12px; font-weight: 700; }"
                                         "QTableWidget { border: 1px solid %2; border-radius: 16px; background: transparent; }"
                                         "QTableWidget::item:selected { background: %3; color: palette(text); }")
                              .arg(heading.name(QColor::HexArgb), print_labels_style::softBorderColor().name(QColor::HexArgb),
                                   AppColors::withOpacity(print_labels_style::kAccent, 0.07).name(QColor::HexArgb)));
    for (int r = 0; r < rowCount; ++r) fill(_table, r);
    // Room for the sideways scroll bar of a narrow window, so that a short table never scrolls down.
    _table->setFixedHeight(std::min(460, 58 * std::max(rowCount, 1)) + 46 + 4 + _table->horizontalScrollBar()->sizeHint().height());
    _table->viewport()->installEventFilter(this);
    new TableRowContextMenu(_table, [this](int r) -> std::optional<TableRowMenu> {
        if (r < 0 || r >= _rows) return std::nullopt;
        return TableRowMenu{_actions(r), false};
    });
    connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { addVisibleMenus(); });
    column->addWidget(_table);
    addVisibleMenus();
}

void LabelManagerTable::markSelected(int row) {
    if (row < 0 || row >= _rows) return;
    _selected[static_cast<std::size_t>(row)] = true;
    // Drawn through the selection (the user cannot select: rows only carry their marks).
    for (int c = 0; c < _table->columnCount(); ++c) {
        if (!_table->item(row, c)) _table->setItem(row, c, new QTableWidgetItem);
        _table->item(row, c)->setSelected(true);
    }
}

bool LabelManagerTable::isMarkedSelected(int row) const {
    return row >= 0 && row < _rows && _selected[static_cast<std::size_t>(row)];
}

std::vector<TableActionItem> LabelManagerTable::rowActions(int row) const {
    if (row < 0 || row >= _rows) return {};
    return presentTableActions(_actions(row));
}

bool LabelManagerTable::triggerRowAction(int row, const QString& label) {
    for (const auto& item : rowActions(row)) {
        if (item.label != label) continue;
        if (!item.enabled || !item.onSelected) return false;
        item.onSelected();
        return true;
    }
    return false;
}

bool LabelManagerTable::hasRowAction(int row, const QString& label) const {
    const auto items = rowActions(row);
    return std::any_of(items.begin(), items.end(), [&](const TableActionItem& item) { return item.label == label; });
}

bool LabelManagerTable::isRowActionEnabled(int row, const QString& label) const {
    for (const auto& item : rowActions(row)) {
        if (item.label == label) return item.enabled;
    }
    return false;
}

bool LabelManagerTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _table->viewport() && event->type() == QEvent::Resize) {
        int others = 0;
        for (int c = 0; c < _table->columnCount(); ++c) {
            if (c != _stretch) others += _table->columnWidth(c);
        }
        _table->setColumnWidth(_stretch, std::max(_stretchMinimum, _table->viewport()->width() - others));
        addVisibleMenus();
    }
    return QWidget::eventFilter(watched, event);
}

void LabelManagerTable::addVisibleMenus() {
    if (_rows == 0) return;
    const int first = std::max(0, _table->rowAt(0));
    int last = _table->rowAt(_table->viewport()->height());
    if (last < 0) last = std::min(_rows - 1, first + 8);
    for (int r = first; r <= last + 1 && r < _rows; ++r) addRowMenu(r);
}

void LabelManagerTable::addRowMenu(int row) {
    const int column = _table->columnCount() - 1;
    if (_table->cellWidget(row, column)) return;
    if (_fillWidgets) _fillWidgets(_table, row);
    auto* host = new QWidget;
    auto* line = new QHBoxLayout(host);
    line->setContentsMargins(8, 0, 8, 0);
    TableActionMenu::Options options;
    const QTableWidgetItem* first = _table->item(row, 0);
    options.label = _table->horizontalHeaderItem(column)->text() + (first ? QStringLiteral(": ") + first->text() : QString());
    line->addWidget(new TableActionMenu(_actions(row), options, host));
    line->addStretch(1);
    _table->setCellWidget(row, column, host);
}

QWidget* labelMarkChips(const std::vector<std::pair<QString, bool>>& marks, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* line = new QHBoxLayout(host);
    line->setContentsMargins(12, 0, 8, 0);
    line->setSpacing(6);
    line->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    const bool dark = AppTheme::isDarkActive();
    for (const auto& [text, accent] : marks) {
        auto* chip = new QLabel(text, host);
        chip->setObjectName(QStringLiteral("label-mark"));
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chip->setTextFormat(Qt::PlainText);
        const QColor fill = accent ? AppColors::withOpacity(print_labels_style::kAccent, 0.14)
                                   : AppColors::withOpacity(AppColors::forTheme(dark).mutedText, 0.14);
        const QColor ink = accent ? QColor::fromRgb(print_labels_style::kAccent) : QColor::fromRgb(AppColors::forTheme(dark).text);
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 8px;"
                                           " font-size: 12px; font-weight: 700; }")
                                .arg(fill.name(QColor::HexArgb), ink.name()));
        line->addWidget(chip);
    }
    line->addStretch(1);
    return host;
}

}  // namespace shelvora

#include "moc_label_manager_table.cpp"
