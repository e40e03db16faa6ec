#include "core/database/sqlite/gathered_log_file.h"

#include <new>

namespace shelvora::sqlite {

namespace {
namespace log_methods {

// The log's own header comes first; frames follow it.
constexpr sqlite3_int64 kLogHeaderBytes = 32;

struct Handle {
    sqlite3_file base;  // first, as the engine reads its methods from there
    GatheredLogFile* file;
};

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

// Version 1: the engine maps neither shared memory nor pages of a log.
const sqlite3_io_methods kMethods = {
    1,         closeFile,   readFile,   writeFile,         truncateFile,          syncFile,
    fileSize,  lockFile,    unlockFile, checkReservedLock, fileControl,           sectorSize,
    deviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A frame's header names the database's size in pages (bytes 4 to 7) only on a commit's frame.
bool namesCommit(const unsigned char* header) {
    return header[4] != 0 || header[5] != 0 || header[6] != 0 || header[7] != 0;
}

}  // namespace log_methods
}  // namespace

int GatheredLogFile::write(const void* buffer, int amount, sqlite3_int64 offset) {
    if (amount < 0 || offset < 0) return SQLITE_IOERR_WRITE;
    const auto size = static_cast<std::size_t>(amount);
    const auto heldEnd = _heldFrom + static_cast<sqlite3_int64>(_held.size());
    if (!_held.empty() && (offset != heldEnd || _held.size() + size > kGatherBytes)) {
        const int rc = flush();
        if (rc != SQLITE_OK) return rc;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const bool commitPage = offset == _commitPageAt;
    _commitPageAt = amount == kFrameHeaderBytes && offset >= log_methods::kLogHeaderBytes && log_methods::namesCommit(bytes) ? offset + amount : -1;
    if (size > kGatherBytes) return _inner->pMethods->xWrite(_inner, buffer, amount, offset);
    try {
        if (_held.empty()) {
            _held.reserve(kGatherBytes);
            _heldFrom = offset;
        }
        _held.insert(_held.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        _held.clear();
        _commitPageAt = -1;
        return SQLITE_IOERR_NOMEM;
    }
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

std::size_t gatheredLogFileHeaderSize() { return (sizeof(log_methods::Handle) + 7) / 8 * 8; }

int attachGatheredLogFile(sqlite3_file* handle, sqlite3_vfs* base, const char* name, int flags, int* outFlags) {
    auto* h = reinterpret_cast<log_methods::Handle*>(handle);
    h->base.pMethods = nullptr;
    h->file = nullptr;
    auto* inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + gatheredLogFileHeaderSize());
    inner->pMethods = nullptr;
    const int rc = base->xOpen(base, name, inner, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (inner->pMethods != nullptr) inner->pMethods->xClose(inner);
        inner->pMethods = nullptr;
        return rc;
    }
    try {
        h->file = new GatheredLogFile(inner);
    } catch (const std::bad_alloc&) {
        inner->pMethods->xClose(inner);
        inner->pMethods = nullptr;
        return SQLITE_NOMEM;
    }
    h->base.pMethods = &log_methods::kMethods;
    return SQLITE_OK;
}

}  // namespace shelvora::sqlite
