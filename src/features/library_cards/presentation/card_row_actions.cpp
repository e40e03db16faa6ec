#include "features/library_cards/presentation/card_row_actions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QToolButton>

#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {
namespace {

constexpr QRgb kRowActionAmber = 0xFFD97706;
constexpr QRgb kRowActionAmberFill = 0xFFFEF3C7;

// Which of the table's button looks a button takes (cardRowActionsStyleSheet).
const char* rowActionTone(const CardRowAction& action) {
    return action.destructive ? "danger" : action.highlighted ? "highlight" : "accent";
}

// The action runs once the click has returned: it may redraw the table that holds this button.
std::function<void()> runAfterTheClick(std::function<void()> run) {
    if (!run) return {};
    return [run] { QMetaObject::invokeMethod(qApp, run, Qt::QueuedConnection); };
}

}  // namespace

CardRowActions::CardRowActions(std::vector<CardRowAction> actions, bool inlineForm, const QString& menuTooltip,
                               QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    if (inlineForm) {
        for (const CardRowAction& action : _actions) {
            auto* button = new QToolButton(this);
            button->setObjectName(QStringLiteral("card-row-action-") + action.key);
            button->setText(action.glyph);
            button->setToolTip(action.label);
            button->setAccessibleName(action.label);
            button->setCheckable(action.highlighted);
            button->setChecked(action.highlighted);
            button->setEnabled(static_cast<bool>(action.run));
            button->setProperty("tone", rowActionTone(action));
            button->setFixedSize(34, 34);
            button->setCursor(Qt::PointingHandCursor);
            const auto run = runAfterTheClick(action.run);
            connect(button, &QToolButton::clicked, this, [run] {
                if (run) run();
            });
            row->addWidget(button);
            _buttons.push_back(button);
        }
        return;
    }
    TableActionItems items;
    for (const CardRowAction& action : _actions) {
        TableActionItem item;
        item.label = action.label;
        item.onSelected = runAfterTheClick(action.run);
        item.enabled = static_cast<bool>(action.run);
        item.destructive = action.destructive;
        items.push_back(item);
    }
    TableActionMenuOptions options;
    options.tooltip = menuTooltip;
    _menu = new TableActionMenu(std::move(items), options, this);
    _menu->setObjectName(QStringLiteral("card-row-actions-menu"));
    row->addWidget(_menu);
}

QToolButton* CardRowActions::button(const QString& key) const {
    for (std::size_t index = 0; index < _buttons.size(); ++index) {
        if (_actions[index].key == key) return _buttons[index];
    }
    return nullptr;
}

bool CardRowActions::trigger(const QString& key) const {
    for (const CardRowAction& action : _actions) {
        if (action.key == key && action.run) {
            action.run();
            return true;
        }
    }
    return false;
}

QString cardRowActionsStyleSheet() {
    const QString accent = QColor::fromRgb(print_labels_style::kAccent).name();
    const QString danger = QColor::fromRgb(print_labels_style::kDanger).name();
    const QString amber = QColor::fromRgb(kRowActionAmber).name();
    const QString amberFill = QColor::fromRgb(kRowActionAmberFill).name();
    // One sheet for every row's buttons: a sheet per button costs more than the rest of the row.
    // The colours stay when a button is disabled (the current default).
    return QStringLiteral(
               "QToolButton[tone] { background: transparent; border: 1px solid %1; border-radius: 8px; font-size: 14px;"
               " padding: 0; color: %1; }"
               "QToolButton[tone=\"danger\"], QToolButton[tone=\"danger\"]:disabled { color: %2; border-color: %2; }"
               "QToolButton[tone=\"highlight\"], QToolButton[tone=\"highlight\"]:disabled { color: %3; border-color: %3;"
               " background: %4; }"
               "QToolButton[tone=\"accent\"]:disabled { color: %1; }"
               "QToolButton[tone]:hover { background: rgba(20,184,166,0.12); }")
        .arg(accent, danger, amber, amberFill);
}

}  // namespace shelvora

#include "moc_card_row_actions.cpp"
