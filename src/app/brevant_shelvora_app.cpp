#include "app/brevant_shelvora_app.h"

#include <QApplication>
#include <QStyleHints>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/utils/support_logger.h"
#include "core/widgets/screen_stack.h"
#include "features/auth/presentation/login_screen.h"
#include "features/setup_wizard/presentation/setup_wizard_screen.h"
#include "features/startup/presentation/repair_screen.h"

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

    if (_options.watchStoreDamage) {
        // Heard on the check's thread; shown on this one. An event still queued when the view
        // goes is dropped with it.
        _stopWatchingDamage = _options.watchStoreDamage([this](const StoreOpenFailure& damage) {
            QMetaObject::invokeMethod(this, [this, damage] { showStoreDamage(damage); }, Qt::QueuedConnection);
        });
    }
}

BrevantShelvoraApp::~BrevantShelvoraApp() {
    // Ended before the view goes: the subscription waits for a call under way.
    if (_stopWatchingDamage) _stopWatchingDamage();
}

void BrevantShelvoraApp::start() { _screens->showRoute(QString::fromLatin1(AppRoutes::home)); }

void BrevantShelvoraApp::showStoreDamage(const StoreOpenFailure& damage) {
    QWidget* current = _screens->currentWidget();
    if (qobject_cast<RepairScreen*>(current)) return;
    SupportLogger::log("App: The local database is damaged; showing the repair screen: " + damage.message);
    RepairOptions repair = _options.splash.repair;
    repair.window = _options.window;
    auto* screen = new RepairScreen(damage, repair);
    if (!current || !_screens->replace(current, screen)) {
        _screens->addWidget(screen);
        _screens->setCurrentWidget(screen);
    }
}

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
