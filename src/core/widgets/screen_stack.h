#pragma once

#include <QHash>
#include <QStackedWidget>
#include <QString>

#include <functional>

namespace shelvora {

// The one window's screens: shows one screen at a time, builds named routes ("/", "/login", ...)
// and lets a screen put another in its own place. A replaced screen leaves the stack at once, so
// nothing can go back to it, and is deleted once control returns to the event loop.
class ScreenStack : public QStackedWidget {
    Q_OBJECT
public:
    using RouteBuilder = std::function<QWidget*()>;

    explicit ScreenStack(QWidget* parent = nullptr);

    void setRoute(const QString& name, RouteBuilder builder);
    bool hasRoute(const QString& name) const;

    // Drops every screen and shows the route alone. Answers the new screen, or null for an
    // unknown route.
    QWidget* showRoute(const QString& name);

    // Shows `next` in place of `current`. When `current` is no longer shown here (it was replaced
    // already), nothing changes and `next` is deleted; answers whether the replacement happened.
    bool replace(QWidget* current, QWidget* next);
    // The same with a screen built by a named route; false for an unknown route.
    bool replaceWithRoute(QWidget* current, const QString& name);

    // Whether `screen` is the screen shown now.
    bool isShowing(const QWidget* screen) const;

    // The stack that holds `widget` (or one of its parents), or null.
    static ScreenStack* of(const QWidget* widget);

signals:
    void screenChanged(QWidget* screen);

private:
    void discard(QWidget* screen);

    QHash<QString, RouteBuilder> _routes;
};

}  // namespace shelvora
