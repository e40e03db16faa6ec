#include "features/circulation_manager/presentation/desk_queue_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_queue_rules.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

QString queueTableText(std::string_view text) { return LocalizationScope::text(text); }

// The readiness of an entry in the interface language; a refused renewal keeps the service's words.
QString readinessText(const desk_queue::EntryState& state, const CirculationDeskTexts& texts) {
    const QString detail = QString::fromStdString(state.reasonDetail);
    switch (state.reasonKind) {
        case desk_queue::EntryReason::None: return queueTableText(texts.readyForAction);
        case desk_queue::EntryReason::NotLinkedToTitle: return queueTableText(texts.notLinkedToTitle);
        case desk_queue::EntryReason::RenewalRefused:
            return detail.isEmpty() ? queueTableText(texts.stateBlocked) : detail;
        case desk_queue::EntryReason::NoActiveLoan: return queueTableText(texts.noActiveLoanForItem);
        case desk_queue::EntryReason::AlreadyOnLoan: return queueTableText(texts.itemAlreadyOnLoan);
        case desk_queue::EntryReason::StatusRefused: return queueTableText(texts.itemStatusRefused).arg(detail);
        case desk_queue::EntryReason::CheckStatus: return queueTableText(texts.checkItemStatus).arg(detail);
    }
    return QString::fromStdString(state.reason);
}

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
    setMaximumHeight(280);
}

void DeskQueueTable::showQueue(const std::vector<Json>& queue, const std::string& mode, const DeskRowLook& look,
                               bool busy) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    const bool ticks = mode == "return" || mode == "renew";
    _tickColumn = ticks ? 0 : -1;
    QStringList headings;
    if (ticks) headings << QString();
    headings << queueTableText(texts.item) << queueTableText(texts.accession) << queueTableText(texts.shelfLocation)
             << queueTableText(texts.status)
             << queueTableText(mode == "renew" ? texts.newDueDateColumn : texts.returnDateColumn);
    _dispositionColumn = mode == "return" ? static_cast<int>(headings.size()) : -1;
    if (mode == "return") headings << queueTableText(texts.dispositionColumn);
    headings << QString();
    clear();
    setColumnCount(static_cast<int>(headings.size()));
    setHorizontalHeaderLabels(headings);
    setRowCount(static_cast<int>(queue.size()));
    horizontalHeader()->setSectionResizeMode(itemColumn(), QHeaderView::Stretch);

    for (std::size_t index = 0; index < queue.size(); ++index) {
        const Json& entry = queue[index];
        const int row = static_cast<int>(index);
        const desk_queue::EntryState state = desk_queue::entryState(entry, mode);
        if (ticks) {
            auto* tick = new QCheckBox;
            tick->setObjectName(QStringLiteral("desk-queue-tick"));
            tick->setChecked(queueTableFlag(entry, "returnSelected"));
            tick->setEnabled(!busy && (mode == "return" || queueTableFlag(entry, "renewAllowed")));
            connect(tick, &QCheckBox::toggled, this, [this, index](bool on) {
                if (_actions.onTick) _actions.onTick(index, on);
            });
            setCellWidget(row, _tickColumn, tick);
        }
        // A failure the service reported for the entry comes before the readiness reason.
        const std::string message = circulationRowText(entry, "queueMessage");
        const bool failed = !message.empty();
        const QString reasonText = failed ? QString::fromStdString(message) : readinessText(state, texts);
        auto* item = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:%2'>%3</span>")
                                    .arg(desk_widgets::cellText(entry, {"title", "catalogTitle"}).toHtmlEscaped(),
                                         state.ready && !failed ? QStringLiteral("#616161") : QStringLiteral("#D32F2F"),
                                         reasonText.toHtmlEscaped()));
        item->setObjectName(QStringLiteral("desk-queue-item"));
        item->setAccessibleName(reasonText);
        setCellWidget(row, itemColumn(), item);
        setItem(row, itemColumn() + 1, new QTableWidgetItem(desk_widgets::cellText(entry, {"accessionNumber", "barcode"})));
        setItem(row, itemColumn() + 2,
                new QTableWidgetItem(desk_status::isDigitalItem(entry) ? queueTableText(texts.digital)
                                                                       : desk_widgets::cellText(entry, {"shelfLocation"})));
        setItem(row, itemColumn() + 3, new QTableWidgetItem(look.status(entry, false).label));
        QString date = look.dateOnly(entry.value("returnDate", Json()));
        for (const char* key : {"expectedReturnDate", "dueAt", "dueDate"}) {
            if (!date.isEmpty() && date != QStringLiteral("-")) break;
            date = look.dateOnly(entry.value(key, Json()));
        }
        if (date.isEmpty()) date = QStringLiteral("-");
        setItem(row, itemColumn() + 4, new QTableWidgetItem(mode == "renew" ? QString() : date));
        if (mode == "renew") {
            // The loan's current due date above the date the renewal would give.
            QString current;
            for (const char* key : {"currentDueAt", "activeLoanDueAt", "activeDueAt"}) {
                current = look.dateOnly(entry.value(key, Json()));
                if (!current.isEmpty() && current != QStringLiteral("-")) break;
                current.clear();
            }
            QString html = QStringLiteral("<b>%1</b>").arg(date.toHtmlEscaped());
            if (!current.isEmpty()) {
                html.prepend(queueTableText(texts.currentDueLine).arg(current).toHtmlEscaped() + QStringLiteral("<br>"));
            }
            auto* dates = new QLabel(html);
            dates->setObjectName(QStringLiteral("desk-queue-dates"));
            setCellWidget(row, itemColumn() + 4, dates);
        }
        if (_dispositionColumn >= 0) {
            auto* disposition = new QComboBox;
            disposition->setObjectName(QStringLiteral("desk-queue-disposition"));
            disposition->setAccessibleName(queueTableText(texts.dispositionColumn));
            disposition->addItem(circulationText(CirculationText::conditionOk), QStringLiteral("ok"));
            disposition->addItem(circulationText(CirculationText::conditionLost), QStringLiteral("lost"));
            disposition->addItem(circulationText(CirculationText::conditionDamaged), QStringLiteral("damaged"));
            const QString condition = QString::fromStdString(circulationRowText(entry, "returnCondition"));
            disposition->setCurrentIndex(std::max(0, disposition->findData(condition.isEmpty() ? "ok" : condition)));
            disposition->setEnabled(!busy);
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
        if (!state.ready || failed) {
            for (int column = 0; column < columnCount(); ++column) {
                if (QTableWidgetItem* cell = this->item(row, column)) cell->setBackground(QColor(0xFF, 0xEB, 0xEE));
            }
        }
        setRowHeight(row, 60);
    }
    setVisible(!queue.empty());

    // The select-all box sits in the tick column's heading.
    if (!_selectAll) {
        _selectAll = new QCheckBox(horizontalHeader());
        _selectAll->setObjectName(QStringLiteral("desk-queue-select-all"));
        connect(_selectAll, &QCheckBox::clicked, this, [this](bool on) {
            if (_actions.onSelectAll) _actions.onSelectAll(on);
        });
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
    placeSelectAll();
}

void DeskQueueTable::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    placeSelectAll();
}

void DeskQueueTable::placeSelectAll() {
    if (!_selectAll || _tickColumn < 0) return;
    QHeaderView* header = horizontalHeader();
    const QSize size = _selectAll->sizeHint();
    const int left = header->sectionViewportPosition(_tickColumn) + (header->sectionSize(_tickColumn) - size.width()) / 2;
    _selectAll->setGeometry(left, (header->height() - size.height()) / 2, size.width(), size.height());
}

}  // namespace shelvora
