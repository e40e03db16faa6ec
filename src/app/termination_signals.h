#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace shelvora {

// SIGTERM, SIGINT and SIGHUP (a log-out, a system shutdown, Ctrl+C) reach the event loop through
// a self-pipe: the handler only writes one byte, and the UI thread runs `onSignal` (by default
// quitLikeWindowClose), so the process ends through the same shutdown as a closed window and
// leaves no session marker behind. Handlers are installed for the object's life.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal = {});
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void(int)> _onSignal;
    std::unique_ptr<QSocketNotifier> _notifier;
};

}  // namespace shelvora
