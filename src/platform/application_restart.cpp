#include "platform/application_restart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

#include "core/errors/errors.h"
#include "core/utils/support_logger.h"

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
