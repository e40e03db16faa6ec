#include "app/brevant_shelvora_app.h"

#include <QApplication>
#include <QStyleHints>

#include "app/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "features/auth/presentation/login_screen.h"
#include "features/setup_wizard/presentation/setup_wizard_screen.h"

namespace shelvora {

BrevantShelvoraApp::BrevantShelvoraApp(AppConfig& config, RootViewOptions options, QWidget* parent)
    : QMainWindow(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("brevantShelvoraApp"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(AppLogo::icon());

    _screens = new ScreenStack(this);
    setCentralWidget(_screens);

    _options.splash.window = _options.window;
    _screens->setRoute(QString::fromLatin1(AppRoutes::home), [this]() -> QWidget* {
        return new SplashScreen(SplashStartupState::of(_config), _options.splash);
    });
    _options.setupWizard.window = _options.window;
    _screens->setRoute(QString::fromLatin1(AppRoutes::setupWizard),
                       [this]() -> QWidget* { return new SetupWizardScreen(_config, _options.setupWizard); });
    _options.login.window = _options.window;
    _screens->setRoute(QString::fromLatin1(AppRoutes::login),
                       [this]() -> QWidget* { return new LoginScreen(_config, _options.login); });
    _options.dashboard.window = _options.window;
    _screens->setRoute(QString::fromLatin1(AppRoutes::dashboard),
                       [this]() -> QWidget* { return new DashboardScreen(_config, _options.dashboard); });

    _notifier = new AppConfigNotifier(_config, this);
    connect(_notifier, &AppConfigNotifier::changed, this, [this] { applyAppearance(); });
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // The system theme mode follows the desktop's light or dark setting as it changes.
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] {
        if (_appliedThemeMode == ThemeMode::System) applyAppearance(true);
    });
#endif
    applyAppearance(true);
}

BrevantShelvoraApp::~BrevantShelvoraApp() = default;

void BrevantShelvoraApp::start() { _screens->showRoute(QString::fromLatin1(AppRoutes::home)); }

void BrevantShelvoraApp::applyAppearance(bool force) {
    const ThemeMode mode = _config.themeMode();
    const std::string language = normalizeLanguage(_config.language());
    if (!force && _appliedThemeMode == mode && _appliedLanguage == language) return;
    _appliedThemeMode = mode;
    _appliedLanguage = language;
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AppTheme::apply(*application, mode, language);
    }
    LocalizationScope::setLanguage(language);
}

}  // namespace shelvora

#include "moc_brevant_shelvora_app.cpp"
