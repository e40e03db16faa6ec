#include "core/database/sqlite/gathered_log_file.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace shelvora::sqlite {

namespace {
namespace gathered {

// The log's own header comes first; frames follow it.
constexpr sqlite3_int64 kLogHeaderBytes = 32;

struct DatabaseHandle;

struct Handle {
    sqlite3_file base;  // first, as the engine reads its methods from there
    GatheredLogFile* file;
    DatabaseHandle* database;  // the database it gathers for, while both are open
};

struct DatabaseHandle {
    sqlite3_file base;
    const char* name;
    Handle* log;
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + logDatabaseFileHeaderSize()); }
};

// The databases open through attachLogDatabaseFile, by the engine's name of each (one per
// connection: each pager keeps its own). Never destroyed: the last stores close while the
// program's statics are being destroyed.
std::mutex& openedMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::unordered_map<const char*, DatabaseHandle*>& opened() {
    static auto* databases = new std::unordered_map<const char*, DatabaseHandle*>;
    return *databases;
}

GatheredLogFile& of(sqlite3_file* handle) { return *reinterpret_cast<Handle*>(handle)->file; }
sqlite3_file* innerOf(sqlite3_file* handle) { return of(handle).inner(); }

// Every look at the file sees the writes made before it: what is held goes first.
template <class Call>
int afterFlush(sqlite3_file* handle, Call call) {
    const int rc = of(handle).flush();
    if (rc != SQLITE_OK) return rc;
    sqlite3_file* inner = of(handle).inner();
    return call(inner, inner->pMethods);
}

int closeFile(sqlite3_file* handle) {
    auto* h = reinterpret_cast<Handle*>(handle);
    if (h->database != nullptr) h->database->log = nullptr;
    h->database = nullptr;
    const int flushed = h->file->flush();
    sqlite3_file* inner = h->file->inner();
    const int closed = inner->pMethods != nullptr ? inner->pMethods->xClose(inner) : SQLITE_OK;
    delete h->file;
    h->file = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int readFile(sqlite3_file* handle, void* buffer, int amount, sqlite3_int64 offset) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xRead(inner, buffer, amount, offset); });
}

int writeFile(sqlite3_file* handle, const void* buffer, int amount, sqlite3_int64 offset) {
    return of(handle).write(buffer, amount, offset);
}

int truncateFile(sqlite3_file* handle, sqlite3_int64 size) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xTruncate(inner, size); });
}

int syncFile(sqlite3_file* handle, int flags) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xSync(inner, flags); });
}

int fileSize(sqlite3_file* handle, sqlite3_int64* size) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xFileSize(inner, size); });
}

int lockFile(sqlite3_file* handle, int level) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xLock(inner, level); });
}

int unlockFile(sqlite3_file* handle, int level) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xUnlock(inner, level); });
}

int checkReservedLock(sqlite3_file* handle, int* reserved) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xCheckReservedLock(inner, reserved); });
}

int fileControl(sqlite3_file* handle, int operation, void* argument) {
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xFileControl(inner, operation, argument); });
}

int sectorSize(sqlite3_file* handle) { return innerOf(handle)->pMethods->xSectorSize(innerOf(handle)); }

int deviceCharacteristics(sqlite3_file* handle) {
    return innerOf(handle)->pMethods->xDeviceCharacteristics(innerOf(handle));
}

int shmMap(sqlite3_file* handle, int region, int size, int extend, void volatile** memory) {
    return innerOf(handle)->pMethods->xShmMap(innerOf(handle), region, size, extend, memory);
}
int shmLock(sqlite3_file* handle, int offset, int count, int flags) {
    return innerOf(handle)->pMethods->xShmLock(innerOf(handle), offset, count, flags);
}
void shmBarrier(sqlite3_file* handle) { innerOf(handle)->pMethods->xShmBarrier(innerOf(handle)); }
int shmUnmap(sqlite3_file* handle, int remove) { return innerOf(handle)->pMethods->xShmUnmap(innerOf(handle), remove); }
int fetch(sqlite3_file* handle, sqlite3_int64 offset, int amount, void** pages) {
    // Mapped pages are read without a call here: what is held goes first.
    return afterFlush(handle, [&](sqlite3_file* inner, auto* m) { return m->xFetch(inner, offset, amount, pages); });
}
int unfetch(sqlite3_file* handle, sqlite3_int64 offset, void* pages) {
    return innerOf(handle)->pMethods->xUnfetch(innerOf(handle), offset, pages);
}

// The engine uses neither shared memory nor mapping of a log; they pass through all the same, as
// the underlying file offers them, for a layer put in front that copies these methods.
const sqlite3_io_methods kMethods = {
    3,        closeFile,  readFile,   writeFile,         truncateFile, syncFile,   fileSize,
    lockFile, unlockFile, checkReservedLock, fileControl, sectorSize,  deviceCharacteristics,
    shmMap,   shmLock,    shmBarrier, shmUnmap,          fetch,        unfetch};

// The database's calls pass straight through, but for a change of its shared-memory locks (the
// end of a write transaction among them) and a barrier: frames its log holds then (of a
// transaction given up) reach the file while this connection still holds the log for writing,
// never over frames another writer appended later.
DatabaseHandle& databaseOf(sqlite3_file* handle) { return *reinterpret_cast<DatabaseHandle*>(handle); }
sqlite3_file* below(sqlite3_file* handle) { return databaseOf(handle).inner(); }

int databaseClose(sqlite3_file* handle) {
    auto& database = databaseOf(handle);
    {
        std::lock_guard lock(openedMutex());
        opened().erase(database.name);
    }
    if (database.log != nullptr) {
        database.log->database = nullptr;
        database.log->file->writeStraight();
    }
    database.log = nullptr;
    return below(handle)->pMethods->xClose(below(handle));
}

int flushLogOf(sqlite3_file* handle) {
    return databaseOf(handle).log != nullptr ? databaseOf(handle).log->file->flush() : SQLITE_OK;
}

int databaseShmLock(sqlite3_file* handle, int offset, int count, int flags) {
    const int flushed = flushLogOf(handle);
    if (flushed != SQLITE_OK && (flags & SQLITE_SHM_UNLOCK) == 0) return flushed;
    return below(handle)->pMethods->xShmLock(below(handle), offset, count, flags);
}

// The engine publishes a commit to other connections past a barrier. Its frames are in the file
// by then (the commit's frame went first); this only makes sure of it.
void databaseShmBarrier(sqlite3_file* handle) {
    flushLogOf(handle);
    below(handle)->pMethods->xShmBarrier(below(handle));
}

const sqlite3_io_methods kDatabaseMethods = {
    3,
    databaseClose,
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return below(f)->pMethods->xRead(below(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return below(f)->pMethods->xWrite(below(f), b, n, o); },
    [](sqlite3_file* f, sqlite3_int64 n) { return below(f)->pMethods->xTruncate(below(f), n); },
    [](sqlite3_file* f, int flags) { return below(f)->pMethods->xSync(below(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* n) { return below(f)->pMethods->xFileSize(below(f), n); },
    [](sqlite3_file* f, int level) { return below(f)->pMethods->xLock(below(f), level); },
    [](sqlite3_file* f, int level) { return below(f)->pMethods->xUnlock(below(f), level); },
    [](sqlite3_file* f, int* reserved) { return below(f)->pMethods->xCheckReservedLock(below(f), reserved); },
    [](sqlite3_file* f, int operation, void* argument) { return below(f)->pMethods->xFileControl(below(f), operation, argument); },
    [](sqlite3_file* f) { return below(f)->pMethods->xSectorSize(below(f)); },
    [](sqlite3_file* f) { return below(f)->pMethods->xDeviceCharacteristics(below(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** memory) {
        return below(f)->pMethods->xShmMap(below(f), region, size, extend, memory);
    },
    databaseShmLock,
    databaseShmBarrier,
    [](sqlite3_file* f, int remove) { return below(f)->pMethods->xShmUnmap(below(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return below(f)->pMethods->xFetch(below(f), o, n, p); },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return below(f)->pMethods->xUnfetch(below(f), o, p); }};

// A frame's header names the database's size in pages (bytes 4 to 7) only on a commit's frame.
bool namesCommit(const unsigned char* header) {
    return header[4] != 0 || header[5] != 0 || header[6] != 0 || header[7] != 0;
}

}  // namespace gathered
}  // namespace

int GatheredLogFile::write(const void* buffer, int amount, sqlite3_int64 offset) {
    if (amount < 0 || offset < 0) return SQLITE_IOERR_WRITE;
    if (!_gathers) return _inner->pMethods->xWrite(_inner, buffer, amount, offset);
    const auto size = static_cast<std::size_t>(amount);
    const auto heldEnd = _heldFrom + static_cast<sqlite3_int64>(_held.size());
    if (!_held.empty() && (offset != heldEnd || _held.size() + size > kGatherBytes)) {
        const int rc = flush();
        if (rc != SQLITE_OK) return rc;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const bool commitPage = offset == _commitPageAt;
    _commitPageAt = amount == kFrameHeaderBytes && offset >= gathered::kLogHeaderBytes && gathered::namesCommit(bytes) ? offset + amount : -1;
    if (size > kGatherBytes) return _inner->pMethods->xWrite(_inner, buffer, amount, offset);
    if (_held.capacity() < kGatherBytes) {
        // Only ever reserved while nothing is held; without the room, writes go straight on.
        try {
            _held.reserve(kGatherBytes);
        } catch (const std::bad_alloc&) {
            return _inner->pMethods->xWrite(_inner, buffer, amount, offset);
        }
    }
    if (_held.empty()) _heldFrom = offset;
    _held.insert(_held.end(), bytes, bytes + size);
    return commitPage ? flush() : SQLITE_OK;
}

int GatheredLogFile::flush() {
    if (_held.empty()) return SQLITE_OK;
    const int rc = _inner->pMethods->xWrite(_inner, _held.data(), static_cast<int>(_held.size()), _heldFrom);
    // Kept or not, the bytes are the file's now: on a failure the engine gives up the frames they
    // held, and writes them again if it still wants them.
    _held.clear();
    return rc;
}

void GatheredLogFile::writeStraight() {
    flush();
    _gathers = false;
}

std::size_t gatheredLogFileHeaderSize() { return (sizeof(gathered::Handle) + 7) / 8 * 8; }

std::size_t logDatabaseFileHeaderSize() { return (sizeof(gathered::DatabaseHandle) + 7) / 8 * 8; }

int attachGatheredLogFile(sqlite3_file* handle, sqlite3_vfs* base, const char* name, int flags, int* outFlags) {
    auto* h = reinterpret_cast<gathered::Handle*>(handle);
    h->base.pMethods = nullptr;
    h->file = nullptr;
    h->database = nullptr;
    auto* inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + gatheredLogFileHeaderSize());
    inner->pMethods = nullptr;
    const int rc = base->xOpen(base, name, inner, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (inner->pMethods != nullptr) inner->pMethods->xClose(inner);
        inner->pMethods = nullptr;
        return rc;
    }
    // The engine names a log after its database, in the same piece of memory as the name it
    // opened the database with.
    std::unique_lock lock(gathered::openedMutex());
    const auto found = name != nullptr ? gathered::opened().find(sqlite3_filename_database(name)) : gathered::opened().end();
    gathered::DatabaseHandle* database = found != gathered::opened().end() ? found->second : nullptr;
    lock.unlock();
    try {
        h->file = new GatheredLogFile(inner, database != nullptr);
    } catch (const std::bad_alloc&) {
        inner->pMethods->xClose(inner);
        inner->pMethods = nullptr;
        return SQLITE_NOMEM;
    }
    if (database != nullptr) {
        if (database->log != nullptr) {
            database->log->database = nullptr;
            database->log->file->writeStraight();
        }
        database->log = h;
        h->database = database;
    }
    h->base.pMethods = &gathered::kMethods;
    return SQLITE_OK;
}

int attachLogDatabaseFile(sqlite3_file* handle, sqlite3_vfs* base, const char* name, int flags, int* outFlags) {
    auto* h = reinterpret_cast<gathered::DatabaseHandle*>(handle);
    h->base.pMethods = nullptr;
    h->name = name;
    h->log = nullptr;
    sqlite3_file* inner = h->inner();
    inner->pMethods = nullptr;
    const int rc = base->xOpen(base, name, inner, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (inner->pMethods != nullptr) inner->pMethods->xClose(inner);
        inner->pMethods = nullptr;
        return rc;
    }
    try {
        std::lock_guard lock(gathered::openedMutex());
        gathered::opened()[name] = h;
    } catch (const std::bad_alloc&) {
        inner->pMethods->xClose(inner);
        inner->pMethods = nullptr;
        return SQLITE_NOMEM;
    }
    h->base.pMethods = &gathered::kDatabaseMethods;
    return SQLITE_OK;
}

}  // namespace shelvora::sqlite
