#include "core/widgets/screen_stack.h"

namespace shelvora {

ScreenStack::ScreenStack(QWidget* parent) : QStackedWidget(parent) {}

void ScreenStack::setRoute(const QString& name, RouteBuilder builder) { _routes.insert(name, std::move(builder)); }

bool ScreenStack::hasRoute(const QString& name) const { return _routes.contains(name); }

QWidget* ScreenStack::showRoute(const QString& name) {
    const auto route = _routes.constFind(name);
    if (route == _routes.constEnd()) return nullptr;
    QWidget* screen = (*route)();
    if (!screen) return nullptr;
    while (count() > 0) discard(widget(0));
    addWidget(screen);
    setCurrentWidget(screen);
    emit screenChanged(screen);
    return screen;
}

bool ScreenStack::replace(QWidget* current, QWidget* next) {
    if (!next) return false;
    if (!current || !isShowing(current)) {
        delete next;
        return false;
    }
    addWidget(next);
    setCurrentWidget(next);
    discard(current);
    emit screenChanged(next);
    return true;
}

bool ScreenStack::replaceWithRoute(QWidget* current, const QString& name) {
    if (!isShowing(current)) return false;
    const auto route = _routes.constFind(name);
    if (route == _routes.constEnd()) return false;
    return replace(current, (*route)());
}

bool ScreenStack::isShowing(const QWidget* screen) const { return screen && currentWidget() == screen; }

ScreenStack* ScreenStack::of(const QWidget* widget) {
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<ScreenStack*>(parent)) return stack;
    }
    return nullptr;
}

void ScreenStack::discard(QWidget* screen) {
    removeWidget(screen);
    screen->hide();
    // The screen may be the caller still running; it goes once control is back in the event loop.
    screen->deleteLater();
}

}  // namespace shelvora

#include "moc_screen_stack.cpp"
