#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace shelvora::bench {

// Runs the event loop until `done`, waking as soon as an answer from a worker arrives.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

}  // namespace shelvora::bench
