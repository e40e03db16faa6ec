#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/database/sqlite/sqlite_connection.h"

struct sqlite3;

namespace shelvora::store_soundness {

// The whole-file check of a store whose last session did not close, run on a thread and a
// connection of its own once the store is open, so that a large library reaches the sign-in at
// once (the check reads every page: tens of seconds for a million copies). The connection is one
// the caller opens read-only; the store's own connection and lock are never touched.
//
// A stop interrupts the engine mid-check and joins the thread; a check stopped so reaches neither
// verdict, and the file stays owed its check.
class BackgroundWholeFileCheck {
public:
    struct Verdicts {
        std::function<sqlite::Connection()> open;
        std::function<void()> sound;
        std::function<void(const std::string& answer)> damaged;
        // The connection could not be opened, or the engine failed other than by finding damage.
        std::function<void(const std::string& reason)> notRun;
    };

    BackgroundWholeFileCheck() = default;
    ~BackgroundWholeFileCheck();
    BackgroundWholeFileCheck(const BackgroundWholeFileCheck&) = delete;
    BackgroundWholeFileCheck& operator=(const BackgroundWholeFileCheck&) = delete;

    // Starts the check (after stopping one still running). Exactly one verdict is called, on the
    // check's thread, unless a stop comes first.
    void start(Verdicts verdicts);
    // Interrupts a running check and waits for its thread. Nothing when none runs.
    void stop();
    // Whether a check was started and has not reached its verdict or been stopped.
    bool running() const;

private:
    void run(const Verdicts& verdicts);

    mutable std::mutex _mutex;
    std::thread _thread;
    // The check's engine handle while it runs (guarded by _mutex), so a stop can interrupt it.
    sqlite3* _handle = nullptr;
    bool _stopping = false;
    bool _running = false;
};

}  // namespace shelvora::store_soundness
