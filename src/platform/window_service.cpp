#include "platform/window_service.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QWidget>

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/errors/errors.h"
#include "core/utils/debug_print.h"
#include "core/utils/support_logger.h"
#include "platform/application_restart.h"

namespace shelvora {
namespace {

constexpr Qt::WindowFlags kSplashFlags = Qt::Window | Qt::FramelessWindowHint;
constexpr Qt::WindowFlags kNormalFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

QPointer<QWidget>& managedWindow() {
    static QPointer<QWidget> window;
    return window;
}

QWidget& requireWindow() {
    QWidget* window = managedWindow().data();
    if (window == nullptr) throw std::logic_error("the window is not initialized");
    return *window;
}

void printError(const char* operation, const std::exception& error) {
    debugPrint(std::string("WindowService: ") + operation + " Error: " + error.what());
}

QRect availableArea(const QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void centre(QWidget& window) {
    const QRect area = availableArea(window);
    if (area.isEmpty()) return;
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

// Changing the flags hides a visible window, so only a real change is applied.
void applyFlags(QWidget& window, Qt::WindowFlags flags) {
    if (window.windowFlags() != flags) window.setWindowFlags(flags);
}

void focus(QWidget& window) {
    window.raise();
    window.activateWindow();
}

}  // namespace

void WindowService::initialize(QWidget* window) {
    try {
        if (!managedWindow().isNull()) return;
        if (window == nullptr) throw std::invalid_argument("no window was given");
        managedWindow() = window;
    } catch (const std::exception& error) {
        printError("Initialization", error);
    }
}

void WindowService::setToSplash() {
    try {
        QWidget& window = requireWindow();
        window.hide();
        if (window.isMaximized()) window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
        // Frameless, and without Qt::NoDropShadowWindowHint so the window manager keeps its shadow.
        applyFlags(window, kSplashFlags);
        window.setFixedSize(kSplashSize);
        centre(window);
        window.show();
        focus(window);
    } catch (const std::exception& error) {
        printError("setToSplash", error);
    }
}

void WindowService::setToNormal(const QString& title, bool maximize, std::optional<QSize> size) {
    try {
        QWidget& window = requireWindow();
        applyFlags(window, kNormalFlags);

        const QSize target = size.value_or(kDefaultNormalSize);
        QSize minimum = kMinimumNormalSize;
        if (const QRect area = availableArea(window); !area.isEmpty()) minimum = minimum.boundedTo(area.size());
        if (!maximize) minimum = minimum.boundedTo(target);
        window.setMinimumSize(minimum);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

        if (maximize) {
            window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        } else {
            // A maximised window would ignore the size it is given.
            window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
            window.resize(target);
            centre(window);
        }
        window.show();
        focus(window);
        window.setWindowTitle(title);
    } catch (const std::exception& error) {
        printError("setToNormal", error);
    }
}

void WindowService::hide() { requireWindow().hide(); }

void WindowService::updateTitle(const QString& title) {
    try {
        requireWindow().setWindowTitle(title);
    } catch (const std::exception& error) {
        printError("updateTitle", error);
    }
}

}  // namespace shelvora

// --- Restarting the application ----------------------------------------------------------------

namespace shelvora {
namespace {

constexpr const char* kRestartWaitVariable = "SHELVORA_RESTART_AFTER_PID";

// Ended, or ended and not yet collected by its parent (a zombie holds no files or locks).
bool restartPredecessorEnded(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

void restartApplication() {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRestartWaitVariable), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    if (!process.startDetached()) throw StateError("The application could not be started again.");
    SupportLogger::log("App: restarting");
    QCoreApplication::quit();
}

void waitForRestartedPredecessor(std::chrono::milliseconds limit) {
    const QByteArray value = qgetenv(kRestartWaitVariable);
    if (value.isEmpty()) return;
    // Read once: a later restart sets it again, and nothing started from here inherits it.
    qunsetenv(kRestartWaitVariable);
    bool valid = false;
    const qint64 pid = value.toLongLong(&valid);
    if (!valid || pid <= 1 || pid == QCoreApplication::applicationPid()) return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!restartPredecessorEnded(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            SupportLogger::log("App: the previous run had not ended in time; starting anyway");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace shelvora
