#include "core/widgets/ui_timer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace shelvora {

namespace {
ManualUiTimeSource* g_manualSource = nullptr;
}

struct ManualUiTimeSource::Entry {
    std::uint64_t id;
    std::int64_t deadline;
    UiTimer* timer;
};

struct ManualUiTimeSource::State {
    std::int64_t now = 0;
    std::uint64_t nextId = 1;
    std::vector<Entry> entries;
};

UiTimer::UiTimer() {
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        // Moved out first: the callback may start this timer again.
        auto onTimeout = std::move(_onTimeout);
        _onTimeout = nullptr;
        if (onTimeout) onTimeout();
    });
}

UiTimer::~UiTimer() { cancel(); }

void UiTimer::start(int milliseconds, std::function<void()> onTimeout) {
    cancel();
    _onTimeout = std::move(onTimeout);
    if (ManualUiTimeSource* source = ManualUiTimeSource::active()) {
        _manualId = source->schedule(this, milliseconds);
    } else {
        _timer.start(milliseconds);
    }
}

void UiTimer::cancel() {
    _timer.stop();
    if (_manualId != 0) {
        if (ManualUiTimeSource* source = ManualUiTimeSource::active()) source->unschedule(_manualId);
        _manualId = 0;
    }
    _onTimeout = nullptr;
}

bool UiTimer::isActive() const { return _timer.isActive() || _manualId != 0; }

ManualUiTimeSource::ManualUiTimeSource() : _state(std::make_unique<State>()) { g_manualSource = this; }

ManualUiTimeSource::~ManualUiTimeSource() {
    for (const Entry& entry : _state->entries) entry.timer->_manualId = 0;
    if (g_manualSource == this) g_manualSource = nullptr;
}

ManualUiTimeSource* ManualUiTimeSource::active() { return g_manualSource; }

void ManualUiTimeSource::advance(int milliseconds) {
    const std::int64_t target = _state->now + milliseconds;
    for (;;) {
        auto due = std::min_element(_state->entries.begin(), _state->entries.end(),
                                    [](const Entry& a, const Entry& b) {
                                        return a.deadline != b.deadline ? a.deadline < b.deadline : a.id < b.id;
                                    });
        if (due == _state->entries.end() || due->deadline > target) break;
        const Entry entry = *due;
        _state->entries.erase(due);
        _state->now = entry.deadline;
        UiTimer* timer = entry.timer;
        timer->_manualId = 0;
        auto onTimeout = std::move(timer->_onTimeout);
        timer->_onTimeout = nullptr;
        if (onTimeout) onTimeout();
    }
    _state->now = target;
}

int ManualUiTimeSource::pendingCount() const { return static_cast<int>(_state->entries.size()); }

std::uint64_t ManualUiTimeSource::schedule(UiTimer* timer, int milliseconds) {
    const std::uint64_t id = _state->nextId++;
    _state->entries.push_back({id, _state->now + std::max(0, milliseconds), timer});
    return id;
}

void ManualUiTimeSource::unschedule(std::uint64_t id) {
    std::erase_if(_state->entries, [id](const Entry& entry) { return entry.id == id; });
}

}  // namespace shelvora
