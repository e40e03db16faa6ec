#include "core/widgets/table_action_menu.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>

#include <functional>
#include <typeinfo>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu_rules.h"
#include "core/widgets/table_action_popup.h"
#include "core/widgets/table_icons.h"

namespace shelvora {

std::vector<TableActionItem> presentTableActions(const TableActionItems& items) {
    std::vector<TableActionItem> present;
    for (const auto& item : items) {
        if (item) present.push_back(*item);
    }
    return present;
}

TableActionMenu::TableActionMenu(TableActionItems items, Options options, QWidget* parent)
    : QToolButton(parent), _items(std::move(items)), _options(std::move(options)) {
    setObjectName(QStringLiteral("tableActionMenu"));
    setFixedSize(44, 44);
    setAutoRaise(false);
    setCursor(Qt::PointingHandCursor);
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setIcon(ControlIcons::icon(TableIcons::moreVertical(18, QColor::fromRgba(colours.text))));
    setIconSize(QSize(18, 18));
    setStyleSheet(QStringLiteral("QToolButton#tableActionMenu { border: 1px solid %1; border-radius: 12px; background: transparent; }"
                                 "QToolButton#tableActionMenu:hover { background: %2; }")
                      .arg(QColor::fromRgba(colours.border).name(), AppColors::withOpacity(AppColors::brandTeal, 0.08).name(QColor::HexArgb)));
    refreshTexts();
    connect(this, &QToolButton::clicked, this, &TableActionMenu::open);
}

QString TableActionMenu::buttonText() const {
    if (!_options.tooltip.isEmpty()) return _options.tooltip;
    if (!_options.label.isEmpty()) return _options.label;
    return LocalizationScope::text(LocalizationScope::current().controls_actions());
}

void TableActionMenu::refreshTexts() {
    setToolTip(buttonText());
    setAccessibleName(buttonText());
}

void TableActionMenu::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refreshTexts();
    QToolButton::changeEvent(event);
}

bool TableActionMenu::isNarrowWindow(const QWidget* context) {
    return context != nullptr && context->window()->width() < TableActionMenuRules::kNarrowWindow;
}

void TableActionMenu::open() {
    if (_options.useBottomSheetOnNarrow && isNarrowWindow(this)) {
        showBottomSheet(this, _items);
        return;
    }
    const QPoint under = mapToGlobal(QPoint(layoutDirection() == Qt::RightToLeft ? width() : 0, height()));
    showAt(this, under, _items);
}

TableActionPopup* TableActionMenu::showAt(QWidget* context, QPoint globalPosition, const TableActionItems& items) {
    const std::vector<TableActionItem> present = presentTableActions(items);
    if (present.empty() || context == nullptr) return nullptr;
    QWidget* window = context->window();
    const QPoint inWindow = window->mapFromGlobal(globalPosition);
    const QPointF origin = TableActionMenuRules::menuOrigin(inWindow, window->size());
    auto* popup = new TableActionPopup(present, window);
    popup->setLayoutDirection(context->layoutDirection());
    popup->popup(window->mapToGlobal(origin.toPoint()));
    return popup;
}

TableActionSheet* TableActionMenu::showBottomSheet(QWidget* context, const TableActionItems& items) {
    const std::vector<TableActionItem> present = presentTableActions(items);
    if (present.empty() || context == nullptr) return nullptr;
    auto* sheet = new TableActionSheet(present, context);
    sheet->setLayoutDirection(context->layoutDirection());
    sheet->open();
    return sheet;
}

TableActionMenu* TableActionMenu::fromWidget(QWidget* widget) {
    if (widget == nullptr) return nullptr;
    if (auto* menu = qobject_cast<TableActionMenu*>(widget)) return menu;
    // Only plain containers are looked into: a page's own widget kinds keep their insides.
    if (typeid(*widget) != typeid(QWidget) && typeid(*widget) != typeid(QFrame)) return nullptr;
    QLayout* layout = widget->layout();
    if (layout == nullptr) return nullptr;
    std::vector<QWidget*> children;
    const std::function<void(QLayout*)> collect = [&](QLayout* from) {
        for (int i = 0; i < from->count(); ++i) {
            QLayoutItem* item = from->itemAt(i);
            if (item->widget()) children.push_back(item->widget());
            else if (item->layout()) collect(item->layout());
        }
    };
    collect(layout);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (TableActionMenu* menu = fromWidget(*it)) return menu;
    }
    return nullptr;
}

}  // namespace shelvora

#include "moc_table_action_menu.cpp"
