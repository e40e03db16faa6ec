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
        // Cleared under the lock before the connection closes, however the check ends.
        struct Unpublish {
            BackgroundWholeFileCheck& check;
            ~Unpublish() {
                std::lock_guard lock(check._mutex);
                check._handle = nullptr;
            }
        } unpublish{*this};
        // Only a finding is damage: an engine failure that is none (busy, out of memory, an
        // interruption) leaves the check not run, and the marker for the next opening.
        if (const auto damage = wholeFileDamage(connection)) {
            outcome = Outcome::Damaged;
            answer = damagedFileText(*damage);
        } else {
            outcome = Outcome::Sound;
        }
    } catch (const std::exception& failure) {
        outcome = Outcome::NotRun;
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
