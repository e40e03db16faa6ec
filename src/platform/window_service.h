#pragma once

#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace shelvora {

// Shapes the one application window: a fixed borderless splash, then a normal resizable window
// for the setup wizard, the login screen and the dashboard. Call on the user-interface thread.
// Failures are printed to the debug console and never reach the caller, except for hide().
class WindowService {
public:
    static constexpr QSize kSplashSize{800, 600};
    static constexpr QSize kDefaultNormalSize{850, 650};
    // Screens are laid out for at least the splash's size; a smaller normal window clips them.
    static constexpr QSize kMinimumNormalSize{800, 600};

    // Takes the window the other operations act on. Does nothing while a window taken by an
    // earlier call still exists.
    static void initialize(QWidget* window);
    // Hidden, restored from maximised, without title bar, fixed at 800 by 600, centred, then
    // shown and focused.
    static void setToSplash();
    // Normal title bar with close, minimise and maximise buttons, resizable; maximised, or
    // `size` (850 by 650 when none) centred on the screen; shown, focused and titled.
    static void setToNormal(const QString& title, bool maximize = false, std::optional<QSize> size = std::nullopt);
    // Throws std::logic_error when no window was initialised.
    static void hide();
    static void updateTitle(const QString& title);
};

}  // namespace shelvora
