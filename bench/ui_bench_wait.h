#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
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

// A 10 ms timer standing for the user's input: the longest wait between two of its ticks is how
// long a click would have waited. It ticks from construction on.
class UiTickGaps {
public:
    UiTickGaps() {
        _clock.start();
        QObject::connect(&_ticker, &QTimer::timeout, [this] {
            const qint64 now = _clock.elapsed();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _ticker.start(10);
    }
    qint64 longestMs() const { return _longest; }
    const QElapsedTimer& clock() const { return _clock; }
    void stop() { _ticker.stop(); }

private:
    QElapsedTimer _clock;
    QTimer _ticker;
    qint64 _last = 0;
    qint64 _longest = 0;
};

}  // namespace shelvora::bench
