#include "features/collection_manager/presentation/entry_forms/required_field_navigator.h"

#include <QApplication>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace shelvora {

RequiredFieldNavigator::RequiredFieldNavigator(QWidget* host) : QObject(host), _host(host) {
    auto bind = [&](QKeySequence keys, bool backwards) {
        auto* shortcut = new QShortcut(keys, host);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, backwards] { focusRequiredField(backwards); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), false);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), true);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), true);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Backtab), true);
}

void RequiredFieldNavigator::registerField(const QString& focusKey, QWidget* target) {
    for (auto& [key, widget] : _targets) {
        if (key == focusKey) {
            widget = target;
            return;
        }
    }
    _targets.emplace_back(focusKey, target);
}

QWidget* RequiredFieldNavigator::targetFor(const QString& focusKey) const {
    for (const auto& [key, widget] : _targets) {
        if (key == focusKey) return widget;
    }
    return nullptr;
}

std::vector<QWidget*> RequiredFieldNavigator::visibleTargets() const {
    QWidget* window = _host->window();
    std::vector<std::pair<QPoint, QWidget*>> candidates;
    for (const auto& [key, widget] : _targets) {
        if (!widget || !widget->isVisibleTo(window) || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus) continue;
        if (!_host->isAncestorOf(widget)) continue;
        QPoint corner = widget->mapTo(window, QPoint(0, 0));
        // In right-to-left forms the reading order starts at the right edge.
        if (window->layoutDirection() == Qt::RightToLeft) corner.setX(window->width() - corner.x() - widget->width());
        candidates.emplace_back(corner, widget);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    std::vector<QWidget*> targets;
    for (const auto& candidate : candidates) targets.push_back(candidate.second);
    return targets;
}

void RequiredFieldNavigator::focusRequiredField(bool backwards) {
    const auto targets = visibleTargets();
    if (targets.empty()) return;
    QWidget* focused = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        if (focused && (focused == targets[i] || targets[i]->isAncestorOf(focused))) current = i;
    }
    const int count = static_cast<int>(targets.size());
    const int next = current < 0 ? 0 : (backwards ? (current - 1 + count) % count : (current + 1) % count);
    QWidget* target = targets[static_cast<std::size_t>(next)];
    target->setFocus(Qt::TabFocusReason);
    // Scrolled so that the field sits at 35 % of the visible height.
    for (QWidget* ancestor = target->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(ancestor)) {
            if (!area->widget()) break;
            const int top = target->mapTo(area->widget(), QPoint(0, 0)).y();
            area->verticalScrollBar()->setValue(top - static_cast<int>(area->viewport()->height() * 0.35));
            break;
        }
    }
}

}  // namespace shelvora

#include "moc_required_field_navigator.cpp"
