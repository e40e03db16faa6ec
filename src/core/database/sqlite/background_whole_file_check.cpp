#include "core/database/sqlite/background_whole_file_check.h"

#include <sqlcipher/sqlite3.h>

#include <exception>

#include "core/database/sqlite/store_soundness.h"
#include "core/database/store_open_failure.h"

namespace shelvora::store_soundness {

BackgroundWholeFileCheck::~BackgroundWholeFileCheck() { stop(); }

void BackgroundWholeFileCheck::start(Verdicts verdicts) {
    stop();
    std::lock_guard lock(_mutex);
    _stopping = false;
    _running = true;
    _thread = std::thread([this, verdicts = std::move(verdicts)] { run(verdicts); });
}

void BackgroundWholeFileCheck::stop() {
    std::thread finishing;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        // The handle stays valid while it is published: the check clears it under this lock
        // before its connection closes.
        if (_handle) sqlite3_interrupt(_handle);
        finishing = std::move(_thread);
    }
    if (finishing.joinable()) finishing.join();
    std::lock_guard lock(_mutex);
    _running = false;
}

bool BackgroundWholeFileCheck::running() const {
    std::lock_guard lock(_mutex);
    return _running;
}

void BackgroundWholeFileCheck::run(const Verdicts& verdicts) {
    enum class Outcome { Sound, Damaged, NotRun } outcome = Outcome::NotRun;
    std::string answer;
    try {
        sqlite::Connection connection = verdicts.open();
        {
            std::lock_guard lock(_mutex);
            if (_stopping) return;
            _handle = connection.handle();
        }
        try {
            requireWholeFileSound(connection);
            outcome = Outcome::Sound;
        } catch (const DatabaseDamagedError& damage) {
            outcome = Outcome::Damaged;
            answer = damage.what();
        }
        std::lock_guard lock(_mutex);
        _handle = nullptr;
        // An interrupted check reads as damage ("interrupted"); it is no verdict.
        if (_stopping) return;
    } catch (const std::exception& failure) {
        answer = failure.what();
    }
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
    }
    switch (outcome) {
        case Outcome::Sound: verdicts.sound(); break;
        case Outcome::Damaged: verdicts.damaged(answer); break;
        case Outcome::NotRun: verdicts.notRun(answer); break;
    }
    std::lock_guard lock(_mutex);
    _running = false;
}

}  // namespace shelvora::store_soundness
