#include "app/application_shutdown.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QThreadPool>

#include <algorithm>

#include "core/utils/background_shutdown.h"
#include "core/utils/support_logger.h"

namespace shelvora {

ShutdownOutcome shutdownApplication(const std::function<void()>& releaseState, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const auto left = [deadline] {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return std::max(rest, std::chrono::milliseconds(0));
    };
    background_shutdown::request();
    // A screen's queued work may be a save: it runs, it is not dropped. Its calls are short
    // (one transaction each), and work past the bound is still waited for below, since it holds
    // the application state.
    QThreadPool* pool = QThreadPool::globalInstance();
    const bool poolDone = pool->waitForDone(static_cast<int>(left().count()));
    if (!poolDone) pool->waitForDone();
    // Before the state goes: its services' executors would otherwise finish their whole queue.
    std::vector<std::string> stillRunning = background_shutdown::stopEveryExecutor(left());
    if (releaseState) releaseState();
    ShutdownOutcome outcome = shutdownBackgroundWorkAndStore(left());
    outcome.stillRunning.insert(outcome.stillRunning.begin(), stillRunning.begin(), stillRunning.end());
    if (!poolDone) {
        SupportLogger::error("Shutdown", "Background work outlasted the shutdown's bound", "screen work");
        outcome.stillRunning.insert(outcome.stillRunning.begin(), "screen work");
    }
    return outcome;
}

void quitLikeWindowClose() {
    background_shutdown::request();
    QCoreApplication::quit();
}

void installSessionEndHandling(QGuiApplication& application) {
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application, [](QSessionManager&) {
        SupportLogger::log("Shutdown: the desktop session ends; closing as the window does");
        quitLikeWindowClose();
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [] { background_shutdown::request(); });
}

}  // namespace shelvora
