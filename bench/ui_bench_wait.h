#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace shelvora::bench {

// Runs the event loop until `done`, sleeping between events and waking as soon as an answer from
// a worker arrives. (processEvents with a time limit never sleeps: it would spin on a core the
// workers being measured need.) A 5 ms timer wakes the loop when nothing else does, so that the
// timeout counts.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace shelvora::bench
