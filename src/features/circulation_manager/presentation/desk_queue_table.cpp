#include "features/circulation_manager/presentation/desk_queue_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/column_fit.h"
#include "core/widgets/header_section_overlay.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_queue_rules.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "features/circulation_manager/presentation/desk_queue_cells.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kQueueAreaMaximumHeight = 280;

QString queueTableText(std::string_view text) { return LocalizationScope::text(text); }

bool queueTableFlag(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

DeskQueueTable::DeskQueueTable(Actions actions, QWidget* parent) : QTableWidget(parent), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("desk-queue-table"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    setMaximumHeight(kQueueAreaMaximumHeight);
}

QSize DeskQueueTable::sizeHint() const {
    const QHeaderView* header = horizontalHeader();
    int height = 2 * frameWidth() + std::max(header->height(), header->sizeHint().height());
    for (int row = 0; row < rowCount() && height < kQueueAreaMaximumHeight; ++row) height += rowHeight(row);
    if (horizontalScrollBar()->isVisible()) height += horizontalScrollBar()->height();
    return {QTableWidget::sizeHint().width(), std::min(height, kQueueAreaMaximumHeight)};
}

void DeskQueueTable::fillRow(int row, const Json& entry, const std::string& mode, const DeskRowLook& look, bool busy) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    const std::size_t index = static_cast<std::size_t>(row);
    const desk_queue_cells::EntryCells cells = desk_queue_cells::entryCells(entry, mode, look, texts);
    if (_tickColumn >= 0) {
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("desk-queue-tick"));
        tick->setChecked(cells.ticked);
        tick->setEnabled(!busy && cells.tickable);
        connect(tick, &QCheckBox::toggled, this, [this, index](bool on) {
            if (_actions.onTick) _actions.onTick(index, on);
        });
        setCellWidget(row, _tickColumn, tick);
    }
    if (_coverColumn >= 0) {
        auto* holder = new QWidget;
        auto* centre = new QHBoxLayout(holder);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(desk_widgets::itemCover(entry, true, holder), 0, Qt::AlignCenter);
        setCellWidget(row, _coverColumn, holder);
    }
    auto* item = new QLabel(desk_queue_cells::titleAndReasonHtml(cells));
    item->setObjectName(QStringLiteral("desk-queue-item"));
    item->setAccessibleName(cells.reason);
    keepOnReadingSide(item);
    setCellWidget(row, itemColumn(), item);
    setItem(row, itemColumn() + 1, new QTableWidgetItem(cells.accession));
    setItem(row, itemColumn() + 2, new QTableWidgetItem(cells.shelf));
    setItem(row, itemColumn() + 3, new QTableWidgetItem(look.status(entry, false).label));
    setItem(row, itemColumn() + 4, new QTableWidgetItem(mode == "renew" ? QString() : cells.date));
    if (mode == "renew") {
        // The loan's current due date above the date the renewal would give.
        auto* dates = new QLabel(desk_queue_cells::renewDatesHtml(cells, texts));
        dates->setObjectName(QStringLiteral("desk-queue-dates"));
        setCellWidget(row, itemColumn() + 4, dates);
    }
    if (_dispositionColumn >= 0) {
        QComboBox* disposition = desk_queue_cells::dispositionField(entry, texts, busy);
        connect(disposition, &QComboBox::currentIndexChanged, this, [this, index, disposition](int) {
            if (_actions.onCondition) _actions.onCondition(index, disposition->currentData().toString().toStdString());
        });
        setCellWidget(row, _dispositionColumn, disposition);
    }
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("desk-queue-remove"));
    remove->setText(QStringLiteral("\u2715"));
    remove->setToolTip(queueTableText(texts.removeFromQueue));
    remove->setAccessibleName(queueTableText(texts.removeFromQueue));
    remove->setEnabled(!busy);
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (_actions.onRemove) _actions.onRemove(index);
    });
    setCellWidget(row, removeColumn(), remove);
    if (!cells.state.ready || cells.failed) {
        for (int column = 0; column < columnCount(); ++column) {
            if (QTableWidgetItem* cell = this->item(row, column)) cell->setBackground(QColor(0xFF, 0xEB, 0xEE));
        }
    }
    setRowHeight(row, 60);
}

void DeskQueueTable::showQueue(const std::vector<Json>& queue, const std::string& mode, const DeskRowLook& look,
                               bool busy, bool showCover) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    const bool ticks = mode == "return" || mode == "renew";
    const desk_queue_cells::Frame frame = desk_queue_cells::frameOf(mode, look, busy, showCover);
    if (frame != _frame) {
        _frame = frame;
        _shown.clear();
        QStringList headings;
        _tickColumn = ticks ? 0 : -1;
        if (ticks) headings << QString();
        _coverColumn = showCover ? static_cast<int>(headings.size()) : -1;
        if (showCover) headings << queueTableText(texts.cover);
        _itemColumn = static_cast<int>(headings.size());
        headings << queueTableText(texts.item) << queueTableText(texts.accession) << queueTableText(texts.shelfLocation)
                 << queueTableText(texts.status)
                 << queueTableText(mode == "renew" ? texts.newDueDateColumn : texts.returnDateColumn);
        _dispositionColumn = mode == "return" ? static_cast<int>(headings.size()) : -1;
        if (mode == "return") headings << queueTableText(texts.dispositionColumn);
        headings << QString();
        clear();
        setRowCount(0);
        setColumnCount(static_cast<int>(headings.size()));
        setHorizontalHeaderLabels(headings);
        // Header changes move every cell widget, so only what differs is changed.
        QHeaderView* header = horizontalHeader();
        for (int column = 0; column < columnCount(); ++column) {
            QHeaderView::ResizeMode wanted = QHeaderView::Interactive;
            if (column == itemColumn()) wanted = QHeaderView::Stretch;
            if (column == _coverColumn) wanted = QHeaderView::Fixed;
            if (header->sectionResizeMode(column) != wanted) header->setSectionResizeMode(column, wanted);
        }
        // Every heading is read whole ("Shelf Location" was cut at the default width). A section
        // keeps no width from the mode before: after Return its wide Item section would fall to
        // Accession and squeeze Item to its minimum.
        const QFontMetrics headingMetrics(header->font());
        for (int column = 0; column < columnCount(); ++column) {
            if (column == itemColumn()) continue;
            const int wanted = std::max(header->defaultSectionSize(), headingMetrics.horizontalAdvance(headings[column]) + 28);
            if (header->sectionSize(column) != wanted) header->resizeSection(column, wanted);
        }
        // The cover column is as wide as a compact cover; the disposition field shows its whole choice.
        const int coverWidth = _coverColumn >= 0 ? std::max(56, headingMetrics.horizontalAdvance(headings[_coverColumn]) + 20) : 0;
        if (_coverColumn >= 0 && header->sectionSize(_coverColumn) != coverWidth) header->resizeSection(_coverColumn, coverWidth);
        if (_dispositionColumn >= 0 && header->sectionSize(_dispositionColumn) != 180) {
            header->resizeSection(_dispositionColumn, 180);
        }
    }

    // Only the entries that changed are drawn again: every scan otherwise rebuilt the whole queue.
    setRowCount(static_cast<int>(queue.size()));
    for (std::size_t index = 0; index < queue.size(); ++index) {
        if (index < _shown.size() && _shown[index] == queue[index]) continue;
        fillRow(static_cast<int>(index), queue[index], mode, look, busy);
    }
    _shown = queue;
    // The date column shows its whole dates: a renewal's current and new due dates were cut at
    // the heading's width. It widens only while the mode stays; a new mode sets it anew above.
    const int dateColumn = itemColumn() + 4;
    column_fit::fitColumnToCellWidgets(this, dateColumn, std::max(columnWidth(dateColumn), sizeHintForColumn(dateColumn)));
    // The status reads whole on one line: an overdue loan's "Fine : <amount>" lost its amount in
    // Arabic at the heading's width. Like the dates, it only widens while the mode stays.
    const int statusColumn = itemColumn() + 3;
    const int statusWidth = column_fit::columnWidthForOneLineTexts(this, statusColumn, columnWidth(statusColumn));
    if (statusWidth != columnWidth(statusColumn)) setColumnWidth(statusColumn, statusWidth);
    setVisible(!queue.empty());
    updateGeometry();

    // The select-all box sits in the tick column's heading, in either reading direction and when
    // the table scrolls sideways.
    if (!_selectAll) {
        _selectAll = new QCheckBox(horizontalHeader());
        _selectAll->setObjectName(QStringLiteral("desk-queue-select-all"));
        connect(_selectAll, &QCheckBox::clicked, this, [this](bool on) {
            if (_actions.onSelectAll) _actions.onSelectAll(on);
        });
        _selectAllOverlay = HeaderSectionOverlay::keep(horizontalHeader(), _tickColumn, _selectAll);
    }
    bool allTicked = ticks && !queue.empty();
    for (const Json& entry : queue) {
        const bool tickable = mode == "return" || queueTableFlag(entry, "renewAllowed");
        if (tickable && !queueTableFlag(entry, "returnSelected")) allTicked = false;
    }
    _selectAll->setAccessibleName(queueTableText(texts.selectAllQueued));
    _selectAll->setToolTip(queueTableText(texts.selectAllQueued));
    _selectAll->setChecked(allTicked);
    _selectAll->setEnabled(!busy);
    _selectAll->setVisible(ticks && !queue.empty());
    _selectAllOverlay->setSection(_tickColumn);
}

}  // namespace shelvora

#include "moc_desk_queue_table.cpp"
