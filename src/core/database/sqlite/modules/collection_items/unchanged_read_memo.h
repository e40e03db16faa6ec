#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/clock.h"

namespace shelvora::collection {

// What tells one state of the store from a later one on a connection.
struct UnchangedReadStamp {
    const void* handle = nullptr;
    std::int64_t totalChanges = -1;
    std::int64_t dataVersion = -1;
    bool operator==(const UnchangedReadStamp&) const = default;
};

UnchangedReadStamp unchangedReadStampOf(sqlite::Connection& db);

// Remembers the answer of the last run of one read (its SQL text and arguments) and hands it back
// only while the store cannot have changed since: same connection, no row written through it
// (sqlite3_total_changes64, which counts uncommitted and trigger writes too) and nothing committed
// by another connection (PRAGMA data_version), and for a minute at most, as a filter may read the
// clock ("recent" items). Select-all asks for the same filtered ids and count once per 5,000 ids;
// each of those reads walks every holding.
template <typename Answer>
class UnchangedReadMemo {
public:
    // `clock` dates each answer (none: the system clock).
    explicit UnchangedReadMemo(std::shared_ptr<const Clock> clock = {})
        : _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

    // The remembered answer of `sql` with `args` on `db`, or the one `read` gives (then remembered).
    // Shared, not copied: a caller cuts one page from a list of every id of a library.
    template <typename Read>
    std::shared_ptr<const Answer> get(sqlite::Connection& db, std::string_view sql, const sqlite::Params& args,
                                      Read&& read) {
        std::string key(sql);
        for (const auto& arg : args) {
            key += '\x1f';
            key += arg.toJson().dump();
        }
        const Stamp before = stampOf(db);
        const auto now = _clock->now();
        {
            std::lock_guard lock(_mutex);
            if (_answer && _key == key && _stamp == before && fresh(now)) return _answer;
        }
        auto answer = std::make_shared<const Answer>(read());
        // A read that wrote nothing keeps the stamp it started with.
        const Stamp after = stampOf(db);
        std::lock_guard lock(_mutex);
        if (after == before) {
            _key = std::move(key);
            _stamp = after;
            _readAt = now;
            _answer = answer;
        } else {
            _answer.reset();
        }
        return answer;
    }

private:
    using Stamp = UnchangedReadStamp;
    static constexpr std::chrono::seconds kMaxAge{60};
    static Stamp stampOf(sqlite::Connection& db) { return unchangedReadStampOf(db); }
    // A clock set back since the read makes the answer's age unknown: it is read again.
    bool fresh(std::chrono::system_clock::time_point now) const {
        return now >= _readAt && now - _readAt < kMaxAge;
    }

    std::shared_ptr<const Clock> _clock;
    std::mutex _mutex;
    std::string _key;
    Stamp _stamp;
    std::chrono::system_clock::time_point _readAt;
    std::shared_ptr<const Answer> _answer;
};

}  // namespace shelvora::collection
