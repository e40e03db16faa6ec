#include "core/widgets/table_keyboard_scroll.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <cmath>
#include <optional>

#include "core/widgets/table_viewport_rules.h"

namespace shelvora::TableKeyboardScroll {

namespace {

using TableViewportRules::ScrollKey;

const QString kTableScrollAnimationName = QStringLiteral("tableKeyboardScroll");

bool keyboardScrollAttached(QAbstractScrollArea* area) { return area != nullptr && area->isVisible(); }

TableViewportRules::ScrollState keyboardAxis(QScrollBar* bar, int viewportExtent) {
    return {static_cast<double>(bar->value()), static_cast<double>(bar->maximum()), static_cast<double>(viewportExtent)};
}

std::optional<ScrollKey> keyboardKey(const QKeyEvent* event) {
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
        case Qt::Key_Home: return control ? std::optional(ScrollKey::ControlHome) : std::nullopt;
        case Qt::Key_End: return control ? std::optional(ScrollKey::ControlEnd) : std::nullopt;
        case Qt::Key_Right: return ScrollKey::Right;
        case Qt::Key_Left: return ScrollKey::Left;
        case Qt::Key_PageDown: return ScrollKey::PageDown;
        case Qt::Key_PageUp: return ScrollKey::PageUp;
        default: return std::nullopt;
    }
}

bool keyboardEventCounts(const QKeyEvent* event, const QWidget* focusOwner) {
    return event->type() == QEvent::KeyPress && !event->isAutoRepeat() && focusOwner != nullptr && focusOwner->hasFocus();
}

}  // namespace

void animateTo(QScrollBar* bar, int target) {
    for (QPropertyAnimation* running : bar->findChildren<QPropertyAnimation*>(kTableScrollAnimationName, Qt::FindDirectChildrenOnly)) {
        running->setObjectName(QString());
        running->stop();
    }
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(TableViewportRules::keyboardScrollMilliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setObjectName(kTableScrollAnimationName);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool handleViewportKey(QKeyEvent* event, const QWidget* focusOwner, QAbstractScrollArea* horizontal,
                       QAbstractScrollArea* vertical) {
    if (!keyboardEventCounts(event, focusOwner)) return false;
    const std::optional<ScrollKey> key = keyboardKey(event);
    if (!key) return false;
    const bool vertically = *key == ScrollKey::PageDown || *key == ScrollKey::PageUp;
    QAbstractScrollArea* area = vertically ? vertical : horizontal;
    if (!keyboardScrollAttached(area)) return false;
    QScrollBar* bar = vertically ? area->verticalScrollBar() : area->horizontalScrollBar();
    const int extent = vertically ? area->viewport()->height() : area->viewport()->width();
    const double target = TableViewportRules::keyboardScrollTarget(*key, keyboardAxis(bar, extent));
    animateTo(bar, static_cast<int>(std::lround(target)));
    return true;
}

bool handleHorizontalKey(QKeyEvent* event, const QWidget* focusOwner, QAbstractScrollArea* horizontal) {
    if (!keyboardEventCounts(event, focusOwner) || !keyboardScrollAttached(horizontal)) return false;
    const std::optional<ScrollKey> key = keyboardKey(event);
    if (!key || *key == ScrollKey::PageDown || *key == ScrollKey::PageUp) return false;
    QScrollBar* bar = horizontal->horizontalScrollBar();
    const int width = horizontal->viewport()->width();
    double step = width > 0 ? 0.42 * width : 160;
    if (horizontal->layoutDirection() == Qt::RightToLeft) step = -step;
    const double target = TableViewportRules::keyboardScrollTarget(*key, keyboardAxis(bar, width), step);
    animateTo(bar, static_cast<int>(std::lround(target)));
    return true;
}

}  // namespace shelvora::TableKeyboardScroll
