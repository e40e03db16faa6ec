#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <time.h>

#include <algorithm>

namespace shelvora::testing {

// How long the UI thread went without turning its event loop: a timer on the UI thread (1 ms
// unless told) and the longest interval between two of its ticks while the probe runs. Work done
// on the UI thread (a redraw, a store call made there by mistake) shows as a long interval; work
// on workers does not. The figure includes the timer's own interval. On a loaded machine the
// thread may also wait for a processor: the most processor time the UI thread itself used between
// two ticks tells its own work apart from that wait.
class UiLoopGapProbe {
public:
    explicit UiLoopGapProbe(int intervalMs = 1) {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(intervalMs);
        QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start() {
        _longestNs = 0;
        _longestBusyNs = 0;
        _clock.start();
        _lastNs = 0;
        _lastCpuNs = threadCpuNs();
        _timer.start();
    }
    // Counts the interval up to now as well, so a thread held until the end is not missed.
    void stop() {
        if (!_timer.isActive()) return;
        tick();
        _timer.stop();
    }
    double longestMs() const { return static_cast<double>(_longestNs) / 1e6; }
    double longestBusyMs() const { return static_cast<double>(_longestBusyNs) / 1e6; }

private:
    void tick() {
        const qint64 now = _clock.nsecsElapsed();
        _longestNs = std::max(_longestNs, now - _lastNs);
        _lastNs = now;
        const qint64 cpu = threadCpuNs();
        _longestBusyNs = std::max(_longestBusyNs, cpu - _lastCpuNs);
        _lastCpuNs = cpu;
    }
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastNs = 0;
    qint64 _longestNs = 0;
    qint64 _lastCpuNs = 0;
    qint64 _longestBusyNs = 0;
};

}  // namespace shelvora::testing
