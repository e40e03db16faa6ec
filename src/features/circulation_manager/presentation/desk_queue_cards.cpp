#include "features/circulation_manager/presentation/desk_queue_cards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "core/localization/circulation_desk_texts.h"
#include "core/theme/app_colors.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/presentation/desk_queue_cells.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

QString queueCardText(std::string_view text) { return LocalizationScope::text(text); }

// A label aligns by its own text's direction, so an accession number on an Arabic card would
// start at the left; every text starts on the interface's reading side instead.
QLabel* queueCardAligned(QLabel* label) {
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                        (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

// A caption in capitals over its value.
QWidget* queueCardFact(const QString& caption, QWidget* value, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* heading = queueCardAligned(new QLabel(caption.toUpper(), holder));
    heading->setObjectName(QStringLiteral("desk-queue-card-caption"));
    heading->setStyleSheet(QStringLiteral("QLabel { color: #757575; font-size: 11px; font-weight: 700; }"));
    column->addWidget(heading);
    value->setParent(holder);
    column->addWidget(value);
    return holder;
}

}  // namespace

DeskQueueCards::DeskQueueCards(DeskQueueTable::Actions actions, QWidget* parent)
    : QScrollArea(parent), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("desk-queue-cards"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMaximumHeight(292);
    _list = new QWidget;
    _column = new QVBoxLayout(_list);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    setWidget(_list);
}

int DeskQueueCards::cardCount() const { return _cards; }

QWidget* DeskQueueCards::card(int index) const {
    QLayoutItem* item = index >= 0 && index < _cards ? _column->itemAt(index) : nullptr;
    return item ? item->widget() : nullptr;
}

QWidget* DeskQueueCards::makeCard(std::size_t index, const Json& entry, const std::string& mode, const DeskRowLook& look,
                                  bool busy, bool showCover) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    const bool ticks = mode == "return" || mode == "renew";
    const desk_queue_cells::EntryCells cells = desk_queue_cells::entryCells(entry, mode, look, texts);
    const bool ready = cells.state.ready && !cells.failed;
    QFrame* card = desk_widgets::surface(_list);
    card->setObjectName(QStringLiteral("desk-queue-card"));
    card->setProperty("ready", ready);
    card->setAccessibleName(cells.title != QStringLiteral("-") ? cells.title : cells.accession);
    if (!ready) {
        const QColor error = QColor::fromRgb(AppColors::error);
        card->setStyleSheet(
            QStringLiteral("QFrame#desk-queue-card { background: rgba(%1, %2, %3, 26); border: 1px solid rgba(%1, %2, %3, 115); }")
                .arg(error.red())
                .arg(error.green())
                .arg(error.blue()));
    }
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(12, 10, 12, 10);
    body->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    if (ticks) {
        auto* tick = new QCheckBox(card);
        tick->setObjectName(QStringLiteral("desk-queue-tick"));
        tick->setAccessibleName(cells.title);
        tick->setChecked(cells.ticked);
        tick->setEnabled(!busy && cells.tickable);
        connect(tick, &QCheckBox::toggled, this, [this, index](bool on) {
            if (_actions.onTick) _actions.onTick(index, on);
        });
        top->addWidget(tick, 0, Qt::AlignTop);
    }
    if (showCover) top->addWidget(desk_widgets::itemCover(entry, true, card), 0, Qt::AlignTop);
    auto* title = queueCardAligned(new QLabel(desk_queue_cells::titleAndReasonHtml(cells), card));
    title->setObjectName(QStringLiteral("desk-queue-item"));
    title->setAccessibleName(cells.reason);
    title->setWordWrap(true);
    top->addWidget(title, 1);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("desk-queue-remove"));
    remove->setText(QStringLiteral("\u2715"));
    remove->setToolTip(queueCardText(texts.removeFromQueue));
    remove->setAccessibleName(queueCardText(texts.removeFromQueue));
    remove->setEnabled(!busy);
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (_actions.onRemove) _actions.onRemove(index);
    });
    top->addWidget(remove, 0, Qt::AlignTop);
    body->addLayout(top);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(16);
    facts->setVerticalSpacing(8);
    const DeskRowLook::Status status = look.status(entry, false);
    auto* statusBox = new QWidget;
    auto* statusColumn = new QVBoxLayout(statusBox);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(2);
    statusColumn->addWidget(desk_widgets::statusChip(status.label, status.chip, statusBox), 0, Qt::AlignLeading);
    if (status.issued && !status.subLabel.isEmpty()) {
        auto* due = queueCardAligned(new QLabel(status.subLabel, statusBox));
        due->setToolTip(status.tooltip);
        if (status.overdue) due->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; }"));
        statusColumn->addWidget(due);
    }
    QLabel* date =
        queueCardAligned(new QLabel(mode == "renew" ? desk_queue_cells::renewDatesHtml(cells, texts) : cells.date));
    date->setObjectName(QStringLiteral("desk-queue-dates"));
    facts->addWidget(queueCardFact(queueCardText(texts.status), statusBox, card), 0, 0);
    facts->addWidget(queueCardFact(queueCardText(texts.accession), queueCardAligned(new QLabel(cells.accession)), card), 0, 1);
    facts->addWidget(queueCardFact(queueCardText(texts.shelfLocation), queueCardAligned(new QLabel(cells.shelf)), card), 1, 0);
    facts->addWidget(
        queueCardFact(queueCardText(mode == "renew" ? texts.newDueDateColumn : texts.returnDateColumn), date, card), 1,
        1);
    facts->setColumnStretch(0, 1);
    facts->setColumnStretch(1, 1);
    body->addLayout(facts);

    if (mode == "return") {
        QComboBox* disposition = desk_queue_cells::dispositionField(entry, texts, busy);
        connect(disposition, &QComboBox::currentIndexChanged, this, [this, index, disposition](int) {
            if (_actions.onCondition) _actions.onCondition(index, disposition->currentData().toString().toStdString());
        });
        disposition->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        body->addWidget(queueCardFact(queueCardText(texts.dispositionColumn), disposition, card));
    }
    return card;
}

void DeskQueueCards::showQueue(const std::vector<Json>& queue, const std::string& mode, const DeskRowLook& look,
                               bool busy, bool showCover) {
    const desk_queue_cells::Frame frame = desk_queue_cells::frameOf(mode, look, busy, showCover);
    if (frame != _frame) {
        _frame = frame;
        _shown.clear();
    }
    // The cards before the first changed entry stay; the rest and the trailing stretch are drawn
    // again, so a queue that grows by one scan adds one card.
    const auto drop = [](QLayoutItem* old) {
        if (QWidget* gone = old->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        delete old;
    };
    if (_column->count() > _cards) drop(_column->takeAt(_column->count() - 1));
    std::size_t kept = 0;
    while (kept < queue.size() && kept < _shown.size() && static_cast<int>(kept) < _cards && _shown[kept] == queue[kept]) {
        ++kept;
    }
    while (_column->count() > static_cast<int>(kept)) drop(_column->takeAt(_column->count() - 1));
    for (std::size_t index = kept; index < queue.size(); ++index) {
        _column->addWidget(makeCard(index, queue[index], mode, look, busy, showCover));
    }
    _shown = queue;
    _cards = static_cast<int>(queue.size());
    _column->addStretch(1);
    setVisible(!queue.empty());
}

}  // namespace shelvora

#include "moc_desk_queue_cards.cpp"
