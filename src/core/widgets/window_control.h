#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace shelvora {

// The window operations screens ask for (splash form, normal form, hiding, title). Screens take
// them as values so that tests can run screens without moving a real window.
struct WindowControl {
    std::function<void()> setToSplash;
    std::function<void(const QString& title, bool maximize, std::optional<QSize> size)> setToNormal;
    // May throw: hiding is the one operation whose failure reaches its caller.
    std::function<void()> hide;
    std::function<void(const QString& title)> updateTitle;

    // The application window, through WindowService.
    static WindowControl application();
    // Does nothing.
    static WindowControl inert();
};

}  // namespace shelvora
