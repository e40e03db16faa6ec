#pragma once

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
            if (waited > _longest) {
                _longest = waited;
                _longestAsked = asked.time_since_epoch().count();
            }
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
    // When the longest wait began: with longest(), the span another screen stood waiting, to set
    // beside what the store ran meanwhile.
    std::chrono::steady_clock::time_point longestAsked() const {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(_longestAsked.load()));
    }

private:
    std::atomic<bool> _stop{false};
    std::atomic<double> _longest{0};
    std::atomic<std::chrono::steady_clock::rep> _longestAsked{0};
    std::atomic<long long> _rounds{0};
    std::thread _thread;
};

// How much written data the system still holds for the disks (Dirty and Writeback of
// /proc/meminfo), in MiB: while gigabytes wait, every flush and many reads queue behind them.
inline double unwrittenMegabytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0, total = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "Dirty:" || key == "Writeback:") total += kilobytes;
    }
    return total / 1024.0;
}

// The statements of the store's connection that ran for at least `threshold` while it lives, by
// the engine's own timing (first step to reset: under the store's lock, with the caller's work
// between steps). Beside a long wait it tells a long statement (a commit, a read) from a hold
// that was no statement.
class SlowStatementTrace {
public:
    struct Statement {
        double ms = 0;
        std::string sql;
        bool otherThread = false;  // not the thread that made the trace
        std::chrono::steady_clock::time_point ended;  // when the engine timed its end
    };

    SlowStatementTrace(SqliteDatabase& store, std::chrono::milliseconds threshold)
        : _store(store), _thresholdNs(std::chrono::nanoseconds(threshold).count()), _owner(std::this_thread::get_id()) {
        _store.withConnection(
            [this](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, noted, this); });
    }
    ~SlowStatementTrace() {
        _store.withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    }
    SlowStatementTrace(const SlowStatementTrace&) = delete;
    SlowStatementTrace& operator=(const SlowStatementTrace&) = delete;

    // Slowest first.
    std::vector<Statement> slowest(std::size_t count) const {
        std::lock_guard lock(_mutex);
        std::vector<Statement> sorted = _slow;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
        if (sorted.size() > count) sorted.resize(count);
        return sorted;
    }
    // Those that ran at some time within [from, to], slowest first: what held the store while
    // another screen waited then.
    std::vector<Statement> within(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) const {
        std::vector<Statement> found;
        for (const auto& statement : slowest(std::numeric_limits<std::size_t>::max())) {
            const auto began = statement.ended - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double, std::milli>(statement.ms));
            if (began <= to && statement.ended >= from) found.push_back(statement);
        }
        return found;
    }
    // One line: the slowest few, each as its time and the start of its text ("[other thread]"
    // after those of another thread than the trace's).
    std::string summary(std::size_t count = 3) const { return summaryOf(slowest(count)); }
    static std::string summaryOf(const std::vector<Statement>& statements) {
        std::string line;
        for (const auto& statement : statements) {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%.1f ms ", statement.ms);
            line += (line.empty() ? "" : "; ") + std::string(figure) + statement.sql.substr(0, 70) +
                    (statement.otherThread ? " [other thread]" : "");
        }
        return line.empty() ? "none" : line;
    }

private:
    static int noted(unsigned, void* context, void* statement, void* nanoseconds) {
        auto* self = static_cast<SlowStatementTrace*>(context);
        const auto ns = *static_cast<sqlite3_int64*>(nanoseconds);
        if (ns < self->_thresholdNs) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        std::lock_guard lock(self->_mutex);
        self->_slow.push_back({static_cast<double>(ns) / 1e6, sql ? sql : "", std::this_thread::get_id() != self->_owner,
                               std::chrono::steady_clock::now()});
        return 0;
    }

    SqliteDatabase& _store;
    const long long _thresholdNs;
    const std::thread::id _owner;
    mutable std::mutex _mutex;
    std::vector<Statement> _slow;
};

}  // namespace shelvora::bench
