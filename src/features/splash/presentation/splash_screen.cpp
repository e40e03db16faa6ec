#include "features/splash/presentation/splash_screen.h"

#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "core/config/app_config.h"
#include "core/services/environment_info_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/utils/debug_print.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/recording_indicator.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/splash/presentation/system_maintenance_screen.h"

namespace shelvora {

namespace {

constexpr int kColumnMaxWidth = 600;
constexpr int kLogoWidth = 250;
constexpr int kMarkSize = 120;
constexpr int kProgressWidth = 300;
constexpr QRgb kProgressBlue = 0xFF2196F3;
constexpr QRgb kProgressTrack = 0xFFE3F2FD;
// On the dark page the pale track would glare; the same blue, faint, keeps the bar's look.
constexpr double kDarkTrackOpacity = 0.25;

const char* boolText(bool value) { return value ? "true" : "false"; }

// The package version without the build number: "3.2.0" of "3.2.0+41".
QString packageVersion(const std::string& softwareVersion) {
    const QString text = QString::fromStdString(softwareVersion).trimmed();
    return text.section(QLatin1Char('+'), 0, 0).trimmed();
}

}  // namespace

SplashStartupState SplashStartupState::of(const AppConfig& config) {
    SplashStartupState state;
    state.isLoading = [&config] { return config.isLoading(); };
    state.isSetupComplete = [&config] { return config.isSetupComplete(); };
    state.configFileExists = [&config] { return config.configFileExists(); };
    state.mode = [&config] { return config.mode(); };
    state.storeFailure = [&config] { return config.localDatabaseFailure(); };
    return state;
}

SplashScreen::SplashScreen(SplashStartupState state, SplashOptions options, QWidget* parent)
    : QWidget(parent), _state(std::move(state)), _options(std::move(options)) {
    setObjectName(QStringLiteral("splashScreen"));
    if (!_options.window.setToSplash) _options.window = WindowControl::application();
    if (!_options.checkIntegrity) _options.checkIntegrity = [] { return EnvironmentService::checkIntegrity(); };
    if (!_options.softwareVersion) _options.softwareVersion = [] { return EnvironmentInfoService::getSoftwareVersion(); };
    _options.repair.window = _options.window;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 16);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kColumnMaxWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    // The logo: the product mark above the product name, with the recording dot over its top
    // right corner. A long press here toggles the diagnostic log.
    _logo = new QWidget(column);
    _logo->setObjectName(QStringLiteral("splashLogo"));
    _logo->setFixedWidth(kLogoWidth);
    auto* logoLayout = new QVBoxLayout(_logo);
    // Room above the mark for the recording dot over its corner.
    logoLayout->setContentsMargins(0, 10, 0, 0);
    logoLayout->setSpacing(12);
    auto* mark = new QLabel(_logo);
    mark->setObjectName(QStringLiteral("splashMark"));
    mark->setPixmap(AppLogo::pixmap(QSize(kMarkSize, kMarkSize), devicePixelRatioF()));
    mark->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("Shelvora"), _logo);
    name->setObjectName(QStringLiteral("splashProductName"));
    name->setAlignment(Qt::AlignCenter);
    AppTheme::setTextRole(name, TextRole::DisplayLarge);
    logoLayout->addWidget(mark);
    logoLayout->addWidget(name);
    _logo->installEventFilter(this);
    for (QWidget* child : {static_cast<QWidget*>(mark), static_cast<QWidget*>(name)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    _indicator = new RecordingIndicator(_logo);
    _indicator->raise();

    _progress = new QProgressBar(column);
    _progress->setObjectName(QStringLiteral("splashProgress"));
    _progress->setRange(0, 0);  // indeterminate for as long as the splash is shown
    _progress->setTextVisible(false);
    _progress->setFixedSize(kProgressWidth, 4);

    _initializing = new QLabel(column);
    _initializing->setObjectName(QStringLiteral("splashInitializing"));
    _initializing->setAlignment(Qt::AlignCenter);
    AppTheme::setTextRole(_initializing, TextRole::BodyMedium);

    columnLayout->addWidget(_logo, 0, Qt::AlignHCenter);
    columnLayout->addSpacing(40);
    columnLayout->addWidget(_progress, 0, Qt::AlignHCenter);
    columnLayout->addSpacing(14);
    columnLayout->addWidget(_initializing, 0, Qt::AlignHCenter);

    _versionLabel = new QLabel(page);
    _versionLabel->setObjectName(QStringLiteral("splashVersion"));
    _versionLabel->setAlignment(Qt::AlignCenter);
    _versionLabel->hide();
    _notice = new QLabel(QStringLiteral("%1 \u00A9 Brevant Shelvora. All rights reserved.").arg(QDate::currentDate().year()),
                         page);
    _notice->setObjectName(QStringLiteral("splashNotice"));
    _notice->setAlignment(Qt::AlignCenter);

    pageLayout->addStretch(3);
    pageLayout->addWidget(column, 0, Qt::AlignHCenter);
    pageLayout->addStretch(4);
    pageLayout->addWidget(_versionLabel);
    pageLayout->addSpacing(2);
    pageLayout->addWidget(_notice);
    scroll->setWidget(page);

    _longPress = new QTimer(this);
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, &SplashScreen::toggleDiagnosticMode);

    restyle();
    retranslate();

    // Both start at once and neither waits for the other; they begin once the splash is in place.
    QTimer::singleShot(0, this, [this] {
        initPackageInfo();
        checkConfig();
    });
}

// --- The start-up sequence ---------------------------------------------------------------------

bool SplashScreen::isShown() const {
    const ScreenStack* stack = ScreenStack::of(this);
    return stack && stack->isShowing(this);
}

void SplashScreen::wait(int milliseconds, std::function<void()> next) {
    const int scaled = static_cast<int>(std::lround(milliseconds * std::max(0.0, _options.timeScale)));
    // Bound to this screen: nothing runs once it is deleted.
    QTimer::singleShot(scaled, this, [this, next = std::move(next)] {
        if (isShown()) next();
    });
}

void SplashScreen::log(const std::string& line) { SupportLogger::log(line); }

void SplashScreen::initPackageInfo() {
    runInBackground(
        this, [version = _options.softwareVersion] { return version(); },
        [this](std::string version) {
            if (!isShown()) return;
            _version = packageVersion(version);
            showVersion();
        },
        [](std::exception_ptr) {
            // No version: the footer shows the product notice alone.
        });
}

void SplashScreen::checkConfig() {
    if (!isShown()) return;
    try {
        _options.window.setToSplash();
    } catch (const std::exception& failure) {
        // Shaping the window is cosmetic; the sequence goes on in the window as it is.
        debugPrint(std::string("SplashScreen: splash window: ") + failure.what());
    }
    wait(kMinimumShowMs, [this] { checkEnvironment(); });
}

void SplashScreen::checkEnvironment() {
    log("SplashScreen: Checking environment integrity...");
    runInBackground(
        this, [check = _options.checkIntegrity] { return check(); },
        [this](EnvironmentStatus status) {
            if (isShown()) onEnvironmentChecked(status);
        },
        [this](std::exception_ptr failure) {
            // The check reports problems as false flags; anything else is a fault of its own.
            if (isShown()) fail(describeFailure(failure));
        });
}

void SplashScreen::onEnvironmentChecked(const EnvironmentStatus& status) {
    if (!status.allPassed()) {
        log("SplashScreen: Integrity FAILED: " + status.toString());
        if (ScreenStack* stack = ScreenStack::of(this)) stack->replace(this, new RepairScreen(status, _options.repair));
        return;
    }
    log("SplashScreen: Integrity OK.");
    guarded([this] {
        log("SplashScreen: Waiting for config to load...");
        _configPolls = 0;
        pollConfig();
    });
}

void SplashScreen::pollConfig() {
    guarded([this] {
        if (routeStoreFailure()) return;
        if (_state.isLoading()) {
            // The sign-in form waits for the store: a form shown before it could only hang. A
            // store that must upgrade a large library may take a while.
            ++_configPolls;
            if (_configPolls == kMaxConfigPolls) showOpeningStore();
            wait(kConfigPollMs, [this] { pollConfig(); });
            return;
        }
        decide();
    });
}

void SplashScreen::showOpeningStore() {
    log("SplashScreen: Still opening the local database...");
    _openingStore = true;
    retranslate();
}

bool SplashScreen::routeStoreFailure() {
    const std::optional<StoreOpenFailure> failure = _state.storeFailure ? _state.storeFailure() : std::nullopt;
    if (!failure) return false;
    log("SplashScreen: Local database FAILED: " + std::string(StoreOpenFailure::code(failure->kind)) + ": " +
        failure->message);
    if (ScreenStack* stack = ScreenStack::of(this)) stack->replace(this, new RepairScreen(*failure, _options.repair));
    return true;
}

void SplashScreen::decide() {
    log("SplashScreen: Config loaded (attempts: " + std::to_string(_configPolls) + ").");
    const bool setupComplete = _state.isSetupComplete();
    const bool configExists = _state.configFileExists();
    log(std::string("SplashScreen: Checking setup state: isSetupComplete=") + boolText(setupComplete) +
        ", configFileExists=" + boolText(configExists));
    if (!setupComplete || !configExists) {
        debugPrint("SplashScreen: Setup incomplete or config file missing. Redirecting to Setup Wizard.");
        log("SplashScreen: Redirecting to Setup Wizard (Incomplete setup).");
        // The wizard sizes and shows the window again once it is in place.
        _options.window.hide();
        if (ScreenStack* stack = ScreenStack::of(this)) stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::setupWizard));
        return;
    }
    const AppMode mode = _state.mode();
    log("SplashScreen: App Mode: AppMode." + std::string(appModeName(mode)));
    if (mode == AppMode::Cloud) log("SplashScreen: Redirecting to Login (Cloud setup).");
    // The window keeps its splash form; the login screen resizes it.
    navigateToLogin();
}

void SplashScreen::navigateToLogin() {
    if (!isShown()) return;
    if (ScreenStack* stack = ScreenStack::of(this)) stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::login));
}

void SplashScreen::guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& failure) {
        fail(failure.what());
    } catch (...) {
        fail("unknown error");
    }
}

void SplashScreen::fail(const std::string& error) {
    log("SplashScreen: FATAL Error: " + error);
    if (!isShown()) return;
    if (ScreenStack* stack = ScreenStack::of(this)) {
        stack->replace(this, new SystemMaintenanceScreen(_options.repair.exitApplication));
    }
}

// --- Diagnostic switch ---------------------------------------------------------------------------

void SplashScreen::toggleDiagnosticMode() {
    runInBackground(
        this,
        [] {
            SupportLogger::toggleLogging();
            return SupportLogger::isEnabled();
        },
        [this](bool enabled) {
            if (!isShown()) return;
            _indicator->refresh();
            placeIndicator();  // the dot takes room only while it shows
            const AppLocalizations& l = LocalizationScope::current();
            SnackBar::showMessage(
                this, LocalizationScope::text(enabled ? l.splash_diagnosticModeOn() : l.splash_diagnosticModeOff()),
                kSnackBarMs);
        });
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _logo) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) _longPress->start();
                break;
            case QEvent::MouseButtonRelease:
            case QEvent::Leave:
                _longPress->stop();
                break;
            case QEvent::Resize:
                placeIndicator();
                break;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Texts ---------------------------------------------------------------------------------------

void SplashScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::PaletteChange && _styledDark != AppTheme::isDarkActive()) restyle();
}

void SplashScreen::placeIndicator() {
    // Over the top right corner of the mark (centred in the logo), in either layout direction.
    _logo->layout()->activate();
    const QWidget* mark = _logo->findChild<QWidget*>(QStringLiteral("splashMark"));
    const QPoint corner(_logo->width() / 2 + kMarkSize / 2, mark ? mark->y() : 0);
    _indicator->move(corner.x() - _indicator->width() / 2 - 3, corner.y() - _indicator->height() / 2 + 3);
}

void SplashScreen::restyle() {
    _styledDark = AppTheme::isDarkActive();
    const QColor track =
        _styledDark ? AppColors::withOpacity(kProgressBlue, kDarkTrackOpacity) : QColor::fromRgba(kProgressTrack);
    _progress->setStyleSheet(QStringLiteral("QProgressBar { background-color: rgba(%1, %2, %3, %4); border: none; "
                                            "border-radius: 2px; min-height: 4px; max-height: 4px; }"
                                            "QProgressBar::chunk { background-color: %5; border-radius: 2px; }")
                                 .arg(track.red())
                                 .arg(track.green())
                                 .arg(track.blue())
                                 .arg(track.alpha())
                                 .arg(QColor::fromRgba(kProgressBlue).name()));
    const QString muted = QColor::fromRgba(AppColors::forTheme(_styledDark).mutedText).name();
    _versionLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(muted));
    _notice->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(muted));
}

void SplashScreen::retranslate() {
    const AppLocalizations& l = LocalizationScope::current();
    _initializing->setText(LocalizationScope::text(_openingStore ? l.splash_openingDatabase() : l.splash_initializing()));
    showVersion();
}

void SplashScreen::showVersion() {
    if (_version.isEmpty()) {
        _versionLabel->hide();
        return;
    }
    _versionLabel->setText(QString::fromStdString(LocalizationScope::current().splash_version(_version.toStdString())));
    _versionLabel->show();
}

}  // namespace shelvora

#include "moc_splash_screen.cpp"
