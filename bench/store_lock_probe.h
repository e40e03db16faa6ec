#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::bench {

// The longest a tiny read waits for the store's lock while it lives: the store's one connection
// serves every other screen and the desk's lookups too, so this is the longest anyone else held
// the store meanwhile (how long a barcode scan could stall).
class LockWaitProbe {
public:
    explicit LockWaitProbe(SqliteDatabase& store) : _thread([this, &store] {
        while (!_stop) {
            const auto asked = std::chrono::steady_clock::now();
            store.withConnection([](sqlite::Connection& db) { db.queryValue("SELECT 1"); });
            const auto waited =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
            _longest = std::max(_longest.load(), waited);
            ++_rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {
        // A thread can start late on busy cores: the probe watches only once it has taken the lock.
        while (_rounds == 0) std::this_thread::yield();
    }
    ~LockWaitProbe() {
        _stop = true;
        _thread.join();
    }
    LockWaitProbe(const LockWaitProbe&) = delete;
    LockWaitProbe& operator=(const LockWaitProbe&) = delete;
    double longest() const { return _longest; }

private:
    std::atomic<bool> _stop{false};
    std::atomic<double> _longest{0};
    std::atomic<long long> _rounds{0};
    std::thread _thread;
};

}  // namespace shelvora::bench
