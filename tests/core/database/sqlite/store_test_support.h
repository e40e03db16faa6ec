#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <sqlcipher/sqlite3.h>

#include "core/database/migration.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/atomic_file.h"

namespace shelvora::testing {

// Raw 256-bit keys ("x'<hex>'") skip the engine's key derivation, which keeps these tests fast.
inline const std::string kKeyA = "x'" + std::string(64, 'a') + "'";
inline const std::string kKeyB = "x'" + std::string(64, 'b') + "'";

// A key provider that answers a fixed key, counts its calls and can hold the first call until
// the test releases it (to keep an init running) or fail it.
class FixedKeyProvider final : public DatabaseKeyProvider {
public:
    explicit FixedKeyProvider(std::optional<std::string> key) : _key(std::move(key)) {}

    DatabaseKeys keys(bool /*databaseHoldsData*/) override {
        ++calls;
        std::unique_lock lock(_mutex);
        if (_holdNext) {
            _holdNext = false;
            _entered = true;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _released; });
        }
        if (_failWith) throw std::runtime_error(*_failWith);
        return {_key, std::nullopt};
    }

    void holdNextCall() {
        std::lock_guard lock(_mutex);
        _holdNext = true;
        _entered = false;
        _released = false;
    }
    void waitUntilHeld() {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _entered; });
    }
    void release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    void failWith(std::optional<std::string> message) {
        std::lock_guard lock(_mutex);
        _failWith = std::move(message);
    }

    std::atomic<int> calls{0};

private:
    std::optional<std::string> _key;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _holdNext = false;
    bool _entered = false;
    bool _released = false;
    std::optional<std::string> _failWith;
};

// A migration whose step is a function of the test.
class FunctionMigration final : public Migration {
public:
    FunctionMigration(std::string id, std::function<void(sqlite::Connection&)> step)
        : Migration(std::move(id), "Test migration"), _step(std::move(step)) {}
    void up(sqlite::Connection& executor, const Clock&) const override { _step(executor); }

private:
    std::function<void(sqlite::Connection&)> _step;
};

inline std::shared_ptr<const Migration> migration(std::string id,
                                                  std::function<void(sqlite::Connection&)> step = {}) {
    if (!step) step = [](sqlite::Connection&) {};
    return std::make_shared<FunctionMigration>(std::move(id), std::move(step));
}

inline SqliteDatabaseOptions storeOptions(const std::filesystem::path& file,
                                          std::shared_ptr<DatabaseKeyProvider> keys) {
    SqliteDatabaseOptions options;
    options.databaseFile = file;
    options.keyProvider = std::move(keys);
    return options;
}

// Opens a file directly (not through the store), keyed when a key is given.
inline sqlite::Connection openDirect(const std::filesystem::path& file, const std::optional<std::string>& key) {
    auto db = sqlite::Connection::open(file);
    if (key) db.key(*key);
    return db;
}

// A full disk, as the engine itself meets it: while this lives, the database file may grow by at
// most extraPages pages. The write that needs one more fails with SQLITE_FULL, and the engine
// rolls the whole open transaction back. Set and lifted through the C API, so lifting it also
// works on a connection whose transaction the engine has just ended.
class FileGrowthLimit {
public:
    FileGrowthLimit(sqlite::Connection& db, long long extraPages) : _db(db.handle()) {
        _previous = pragma("max_page_count");
        run("PRAGMA max_page_count = " + std::to_string(pragma("page_count") + extraPages));
    }
    ~FileGrowthLimit() { run("PRAGMA max_page_count = " + std::to_string(_previous)); }
    FileGrowthLimit(const FileGrowthLimit&) = delete;
    FileGrowthLimit& operator=(const FileGrowthLimit&) = delete;

private:
    long long pragma(const std::string& name) {
        long long value = 0;
        run("PRAGMA " + name, &value);
        return value;
    }
    void run(const std::string& sql, long long* value = nullptr) {
        const auto read = [](void* out, int, char** columns, char**) {
            if (out != nullptr && columns[0] != nullptr) *static_cast<long long*>(out) = std::stoll(columns[0]);
            return 0;
        };
        if (sqlite3_exec(_db, sql.c_str(), read, value, nullptr) != SQLITE_OK) {
            throw std::runtime_error("FileGrowthLimit: " + std::string(sqlite3_errmsg(_db)));
        }
    }

    sqlite3* _db;
    long long _previous = 0;
};

// The engine itself ends the open transaction part-way, as it does after SQLITE_FULL, an I/O
// error or running out of memory, wherever a page happens to be needed: the n-th statement from
// now that writes (1 = the next one; a trigger's statements do not count) is interrupted before
// it changes anything, and the engine rolls the whole transaction back (SQLITE_INTERRUPT).
// The interrupt comes from the progress handler, at the statement's next instruction: a kept
// statement that a schema change has outdated is compiled again inside its run, and the engine
// forgets an sqlite3_interrupt made before that.
class EngineRollbackAt {
public:
    EngineRollbackAt(sqlite::Connection& db, int n) : _db(db.handle()), _remaining(n) {
        sqlite3_trace_v2(_db, SQLITE_TRACE_STMT, &EngineRollbackAt::onStatement, this);
        sqlite3_progress_handler(_db, 1, &EngineRollbackAt::onProgress, this);
    }
    ~EngineRollbackAt() {
        sqlite3_progress_handler(_db, 0, nullptr, nullptr);
        sqlite3_trace_v2(_db, 0, nullptr, nullptr);
    }
    EngineRollbackAt(const EngineRollbackAt&) = delete;
    EngineRollbackAt& operator=(const EngineRollbackAt&) = delete;

    // True once the n-th writing statement has been reached.
    bool fired() const { return _remaining == 0; }

private:
    static int onStatement(unsigned, void* context, void* statement, void* sql) {
        auto* self = static_cast<EngineRollbackAt*>(context);
        const auto* text = static_cast<const char*>(sql);
        if (text != nullptr && text[0] == '-' && text[1] == '-') return 0;  // inside a trigger
        if (sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(statement)) != 0) return 0;
        if (self->_remaining > 0 && --self->_remaining == 0) self->_interrupt = true;
        return 0;
    }
    static int onProgress(void* context) {
        auto* self = static_cast<EngineRollbackAt*>(context);
        if (!self->_interrupt) return 0;
        self->_interrupt = false;
        return 1;
    }

    sqlite3* _db;
    int _remaining;
    bool _interrupt = false;
};

inline std::string fileBytes(const std::filesystem::path& file) { return readWholeFile(file).value_or(""); }

// Polls until the condition holds; fails the wait (returns false) after a generous bound so a
// broken build cannot hang the test run.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace shelvora::testing
