#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/config/app_settings.h"
#include "core/database/store_open_failure.h"
#include "core/services/environment_service.h"
#include "core/widgets/window_control.h"
#include "features/startup/presentation/repair_screen.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace shelvora {

class AppConfig;
class RecordingIndicator;

// What the splash reads of the application state while it waits for it.
struct SplashStartupState {
    std::function<bool()> isLoading;
    std::function<bool()> isSetupComplete;
    std::function<bool()> configFileExists;
    std::function<AppMode()> mode;
    // Why the local database did not open, once its opening has failed. None: never.
    std::function<std::optional<StoreOpenFailure>()> storeFailure;

    // Reads the live values of `config`, which must outlive the splash.
    static SplashStartupState of(const AppConfig& config);
};

struct SplashOptions {
    WindowControl window = WindowControl::application();
    // Runs on a worker. None: EnvironmentService::checkIntegrity.
    std::function<EnvironmentStatus()> checkIntegrity;
    // Runs on a worker; "3.2.0+41". None: EnvironmentInfoService::getSoftwareVersion.
    std::function<std::string()> softwareVersion;
    // For the repair screen the splash opens; its window control is the splash's.
    RepairOptions repair;
    // Multiplies every wait of the start-up sequence (tests run it at 0).
    double timeScale = 1.0;
};

// The first screen of every run. It turns the window into the borderless splash, shows the logo,
// the version and an indeterminate progress line, checks the machine and waits for the
// application state (for as long as the local database takes to open, saying so after a while),
// then puts the repair screen, the setup wizard or the login screen in its place. A local
// database that failed to open leads to the repair screen with its reason as soon as the failure
// is known, instead of a setup or login screen that could not work. A long press on the logo
// switches the diagnostic support log on or off.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumShowMs = 4000;
    static constexpr int kConfigPollMs = 250;
    // Polls after which the splash says that it is opening the library database.
    static constexpr int kMaxConfigPolls = 20;
    static constexpr int kLongPressMs = 500;
    static constexpr int kSnackBarMs = 2000;

    explicit SplashScreen(SplashStartupState state, SplashOptions options = {}, QWidget* parent = nullptr);

    QString versionText() const { return _version; }
    RecordingIndicator* recordingIndicator() const { return _indicator; }
    // What a long press on the logo does.
    void toggleDiagnosticMode();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isShown() const;
    void wait(int milliseconds, std::function<void()> next);
    void log(const std::string& line);
    void fail(const std::string& error);
    // Runs a step of the guarded part of the sequence; a failure ends it on the maintenance screen.
    void guarded(const std::function<void()>& step);

    void initPackageInfo();
    void checkConfig();
    void checkEnvironment();
    void onEnvironmentChecked(const EnvironmentStatus& status);
    void pollConfig();
    // Opens the repair screen when the local database failed to open; answers whether it did.
    bool routeStoreFailure();
    void showOpeningStore();
    void decide();
    void navigateToLogin();

    void retranslate();
    // The colours that follow the theme.
    void restyle();
    void placeIndicator();
    void showVersion();

    SplashStartupState _state;
    SplashOptions _options;
    QString _version;
    int _configPolls = 0;
    bool _styledDark = false;
    bool _openingStore = false;

    QWidget* _logo = nullptr;
    RecordingIndicator* _indicator = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _initializing = nullptr;
    QLabel* _versionLabel = nullptr;
    QLabel* _notice = nullptr;
    QTimer* _longPress = nullptr;
};

}  // namespace shelvora
