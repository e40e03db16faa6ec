#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace shelvora {

class ManualUiTimeSource;

// A one-shot timer for controls (notification lifetimes, confirmation marks, typing pauses).
// Destroying it cancels it. While a ManualUiTimeSource exists, timers started on the UI thread
// follow that source instead of the real clock, so tests decide when time passes.
class UiTimer {
public:
    UiTimer();
    ~UiTimer();
    UiTimer(const UiTimer&) = delete;
    UiTimer& operator=(const UiTimer&) = delete;

    // Cancels a pending run, then runs `onTimeout` once after `milliseconds`.
    void start(int milliseconds, std::function<void()> onTimeout);
    void cancel();
    bool isActive() const;

private:
    friend class ManualUiTimeSource;

    QTimer _timer;
    std::function<void()> _onTimeout;
    std::uint64_t _manualId = 0;  // non-zero while queued on the manual source
};

// The stand-in clock of UI tests: created on the stack of a test, it drives every UiTimer started
// while it exists. At most one exists at a time.
class ManualUiTimeSource {
public:
    ManualUiTimeSource();
    ~ManualUiTimeSource();
    ManualUiTimeSource(const ManualUiTimeSource&) = delete;
    ManualUiTimeSource& operator=(const ManualUiTimeSource&) = delete;

    // Moves time on, running every timer that falls due in deadline order.
    void advance(int milliseconds);
    // The timers waiting now.
    int pendingCount() const;

    static ManualUiTimeSource* active();

private:
    friend class UiTimer;
    struct Entry;

    std::uint64_t schedule(UiTimer* timer, int milliseconds);
    void unschedule(std::uint64_t id);

    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace shelvora
