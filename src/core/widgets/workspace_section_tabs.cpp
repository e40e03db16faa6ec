#include "core/widgets/workspace_section_tabs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

namespace shelvora {

WorkspaceSectionTabs::WorkspaceSectionTabs(const QString& semanticLabel, std::vector<AppSelectItem<QString>> items,
                                           const QString& value, std::function<void(QString)> onChanged, QWidget* parent)
    : QScrollArea(parent), _items(std::move(items)), _value(value), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("workspaceSectionTabs"));
    setAccessibleName(semanticLabel);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QScrollArea#workspaceSectionTabs, QScrollArea#workspaceSectionTabs > QWidget > QWidget "
                                 "{ background: transparent; border: none; }"));
    _strip = new QWidget;
    _row = new QHBoxLayout(_strip);
    _row->setContentsMargins(2, 4, 2, 4);
    _row->setSpacing(8);
    setWidget(_strip);
    rebuild();
}

void WorkspaceSectionTabs::setItems(std::vector<AppSelectItem<QString>> items) {
    _items = std::move(items);
    rebuild();
}

void WorkspaceSectionTabs::setValue(const QString& value) {
    _value = value;
    restyle();
}

QPushButton* WorkspaceSectionTabs::tab(const QString& value) const { return _tabs.value(value).data(); }

void WorkspaceSectionTabs::rebuild() {
    while (QLayoutItem* item = _row->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->hide();
        delete item;
    }
    for (const AppSelectItem<QString>& item : _items) {
        QPointer<QPushButton>& tab = _tabs[item.value];
        if (!tab) {
            tab = new QPushButton(_strip);
            tab->setObjectName(QStringLiteral("workspace-section-") + item.value);
            tab->setCursor(Qt::PointingHandCursor);
            tab->setAutoDefault(false);
            tab->installEventFilter(this);
            connect(tab, &QPushButton::clicked, this, [this, value = item.value] {
                if (value != _value && _onChanged) _onChanged(value);
            });
        }
        tab->setText(item.label);
        tab->setAccessibleName(item.label);
        tab->show();
        _row->addWidget(tab);
    }
    _row->addStretch(1);
    const int height = _strip->sizeHint().height() + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
    setFixedHeight(qMax(height, 48));
    restyle();
}

void WorkspaceSectionTabs::restyle() {
    const bool dark = AppTheme::isDarkActive();
    const QString teal = QColor::fromRgba(AppColors::brandTeal).name();
    for (const AppSelectItem<QString>& item : _items) {
        QPushButton* chip = tab(item.value);
        if (!chip) continue;
        const bool selected = item.value == _value;
        chip->setProperty("selected", selected);
        chip->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        const QString background = selected ? teal : (dark ? QStringLiteral("#161F33") : QStringLiteral("#FFFFFF"));
        const QString colour = selected ? QStringLiteral("#FFFFFF") : (dark ? QStringLiteral("#FFFFFF") : teal);
        chip->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 10px; padding: 7px 14px; min-height: 20px; font-size: 13px; "
                                           "font-weight: 700; } QPushButton:hover { border-color: %3; } "
                                           "QPushButton:focus { border: 2px solid %4; padding: 6px 13px; }")
                                .arg(background, colour, selected ? teal : (dark ? QStringLiteral("#2E394D") : QStringLiteral("#99DDD5")),
                                     dark ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E")));
    }
    // The selected tab comes into view once laid out, if it is still the selected one then.
    if (!_value.isEmpty() && _value != _scrolledTo && tab(_value)) {
        _scrolledTo = _value;
        QTimer::singleShot(0, this, [this, value = _value] {
            if (value == _value && tab(value)) scrollToCentre(tab(value));
        });
    }
}

void WorkspaceSectionTabs::scrollToCentre(QWidget* chip) {
    QScrollBar* bar = horizontalScrollBar();
    const int centre = chip->geometry().center().x();
    bar->setValue(centre - viewport()->width() / 2);
}

bool WorkspaceSectionTabs::eventFilter(QObject* watched, QEvent* event) {
    auto* chip = qobject_cast<QPushButton*>(watched);
    if (!chip) return QScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        scrollToCentre(chip);
    } else if (event->type() == QEvent::KeyPress && !_items.empty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) return false;
        int index = -1;
        for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
            if (tab(_items[i].value) == chip) index = i;
        }
        if (index < 0) return false;
        const bool forward = (key->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        const int count = static_cast<int>(_items.size());
        const int next = (index + (forward ? 1 : count - 1)) % count;
        if (QPushButton* target = tab(_items[next].value)) target->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace shelvora

#include "moc_workspace_section_tabs.cpp"
