#pragma once

#include <condition_variable>
#include <mutex>

namespace shelvora::testing {

// Holds worker calls until the test lets them go, so a test can look at a screen while a call
// is still running.
class Gate {
public:
    void close() {
        std::lock_guard lock(_mutex);
        _open = false;
    }
    void open() {
        {
            std::lock_guard lock(_mutex);
            _open = true;
        }
        _changed.notify_all();
    }
    void pass() {
        std::unique_lock lock(_mutex);
        ++_waiting;
        _changed.wait(lock, [this] { return _open; });
        --_waiting;
    }
    int waiting() {
        std::lock_guard lock(_mutex);
        return _waiting;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = true;
    int _waiting = 0;
};

}  // namespace shelvora::testing
