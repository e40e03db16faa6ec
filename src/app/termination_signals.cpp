#include "app/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "app/application_shutdown.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's two ends; the handler may only call async-signal-safe functions (write).
int g_pipe[2] = {-1, -1};

extern "C" void writeSignalByte(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : _onSignal(std::move(onSignal)) {
    if (!_onSignal) _onSignal = [](int) { quitLikeWindowClose(); };
    if (g_pipe[0] >= 0) return;  // one set of handlers per process
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        SupportLogger::error("Shutdown", "Termination signals are not handled", "the pipe could not be made");
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    _notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] {
        unsigned char byte = 0;
        int last = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) last = byte;
        if (last != 0) {
            SupportLogger::log("Shutdown: signal " + std::to_string(last) + " received; closing as the window does");
            // A second signal while the shutdown runs ends the process at once, as it would
            // without these handlers.
            setDisposition(SIG_DFL);
            _onSignal(last);
        }
    });
    setDisposition(writeSignalByte);
}

TerminationSignals::~TerminationSignals() {
    if (!_notifier) return;
    setDisposition(SIG_DFL);
    _notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace shelvora
