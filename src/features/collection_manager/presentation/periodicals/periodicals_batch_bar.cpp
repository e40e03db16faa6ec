#include "features/collection_manager/presentation/periodicals/periodicals_batch_bar.h"

#include <QLabel>
#include <QPushButton>

#include "core/widgets/destructive_batch_action_button.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"

namespace shelvora {

namespace {

const PeriodicalReceivingTexts& barTexts() { return periodicalReceivingTexts(LocalizationScope::current()); }
QString barText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

PeriodicalsBatchBar::PeriodicalsBatchBar(Actions actions, QWidget* parent) : QFrame(parent), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("PeriodicalsBatchBar"));
    _flow = new FlowLayout(this, 10, 10);
    _flow->setContentsMargins(12, 10, 12, 10);
    _count = new QLabel(this);
    _count->setObjectName(QStringLiteral("PeriodicalsBatchCount"));
    _count->setStyleSheet(QStringLiteral("QLabel#PeriodicalsBatchCount{border-radius:18px;padding:8px 14px;"
                                         "background:palette(highlight);color:palette(highlighted-text);font-weight:700;}"));
    _flow->addWidget(_count);
    _selectAll = addButton(_actions.selectAll);
    _labels = addButton(_actions.createLabelList);
    _transfer = addButton(_actions.transferCopies);
    _update = addButton(_actions.batchUpdate);
    _archive = addButton(_actions.archiveIssues);
    _export = addButton(_actions.exportRows);
    if (_actions.deleteSelected) {
        _delete = new DestructiveBatchActionButton(QString(), _actions.deleteSelected, false, 36, this);
        _flow->addWidget(_delete);
    }
    _clear = new QPushButton(this);
    _clear->setFlat(true);
    connect(_clear, &QPushButton::clicked, this, [this] {
        if (_actions.clear) _actions.clear();
    });
    _flow->addWidget(_clear);
    retranslate();
}

QPushButton* PeriodicalsBatchBar::addButton(const std::function<void()>& action) {
    auto* button = new QPushButton(this);
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid palette(highlight);border-radius:18px;padding:0 14px;"
                                         "color:palette(highlight);}QPushButton:disabled{color:palette(mid);"
                                         "border-color:palette(mid);}"));
    connect(button, &QPushButton::clicked, this, [action] {
        if (action) action();
    });
    button->setVisible(static_cast<bool>(action));
    _flow->addWidget(button);
    return button;
}

void PeriodicalsBatchBar::retranslate() {
    const auto& t = barTexts();
    _labels->setText(barText(t.createLabelList));
    _transfer->setText(barText(t.transferCopies));
    _update->setText(barText(t.batchUpdate));
    _archive->setText(barText(t.archivedIssues));
    _export->setText(barText(t.exportAction));
    if (_delete) _delete->setText(barText(t.deleteSelected));
    _clear->setText(barText(t.clear));
    setState(_selected, _total, _busy, _selectingAll);
}

void PeriodicalsBatchBar::setState(long long selectedCount, long long totalCount, bool busy, bool selectingAll) {
    _selected = selectedCount;
    _total = totalCount;
    _busy = busy;
    _selectingAll = selectingAll;
    const auto& t = barTexts();
    _count->setText(QString::fromStdString(fillCollectionsText(t.selectedCount, {{"count", std::to_string(selectedCount)}})));
    _selectAll->setVisible(static_cast<bool>(_actions.selectAll) && selectedCount < totalCount);
    _selectAll->setText(selectingAll ? barText(t.selecting)
                                     : QString::fromStdString(
                                           fillCollectionsText(t.selectAll, {{"count", std::to_string(totalCount)}})));
    const bool enabled = !busy && !selectingAll;
    for (QPushButton* button : {_selectAll, _labels, _transfer, _update, _archive, _export, _clear}) button->setEnabled(enabled);
    if (_delete) _delete->setEnabled(enabled);
}

}  // namespace shelvora

#include "moc_periodicals_batch_bar.cpp"
