#pragma once

#include <QMainWindow>

#include <functional>
#include <optional>
#include <string>

#include "core/config/app_settings.h"
#include "core/database/store_open_failure.h"
#include "core/widgets/window_control.h"
#include "features/auth/presentation/login_screen_options.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/setup_wizard/presentation/setup_wizard_options.h"
#include "features/splash/presentation/splash_screen.h"

namespace shelvora {

class AppConfig;
class AppConfigNotifier;
class ScreenStack;

struct RootViewOptions {
    WindowControl window = WindowControl::application();
    // For the splash screen; its window control is the root view's.
    SplashOptions splash;
    // For the setup wizard; its window control is the root view's.
    SetupWizardOptions setupWizard;
    // For the login screen; its window control is the root view's.
    LoginScreenOptions login;
    // For the dashboard; its window control is the root view's.
    DashboardScreenOptions dashboard;
    // Subscribes to damage the local store finds once it is open (the whole-file check after a
    // session that did not close; the call may come from any thread) and answers how to end the
    // subscription. Empty: none is heard.
    std::function<std::function<void()>(std::function<void(const StoreOpenFailure&)>)> watchStoreDamage;
};

// The root view: the one application window. It shows the theme and language of AppConfig (and
// follows their changes), lays Arabic out right to left, and hosts the screens: the splash screen
// as home and the named routes "/login" and "/dashboard".
class BrevantShelvoraApp : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Brevant Shelvora - Easy Library Management software";

    // `config` must outlive the view.
    explicit BrevantShelvoraApp(AppConfig& config, RootViewOptions options = {}, QWidget* parent = nullptr);
    ~BrevantShelvoraApp() override;

    ScreenStack* screens() const { return _screens; }
    // Shows the home route, which starts the splash's sequence.
    void start();
    // Puts the repair screen for the store's damage in place of whatever screen shows (the
    // sign-in, the dashboard); nothing when a repair screen shows already.
    void showStoreDamage(const StoreOpenFailure& damage);

private:
    // Puts AppConfig's theme mode and language on the application when either differs from what
    // was applied last (other changes of AppConfig leave the view alone).
    void applyAppearance(bool force = false);

    AppConfig& _config;
    RootViewOptions _options;
    AppConfigNotifier* _notifier = nullptr;
    ScreenStack* _screens = nullptr;
    std::function<void()> _stopWatchingDamage;
    std::optional<ThemeMode> _appliedThemeMode;
    std::string _appliedLanguage;
};

}  // namespace shelvora
