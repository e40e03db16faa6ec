#include "core/database/sqlite/read_ahead_files.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "core/database/sqlite/engine_settings.h"
#include "core/database/sqlite/layered_file_system.h"
#include "core/database/sqlite/read_ahead_windows.h"

namespace shelvora::sqlite {

namespace {

constexpr const char* kName = "shelvora-read-ahead";
// 16 pages from a read that lands within 8 pages after an earlier one. A table walked in key
// order at 1M copies finds its next page a median 4 pages on, a lookup by key hundreds of pages
// away: larger spans or a longer reach ask for more than they save, since a disk that answers
// reads slowly is also short of bandwidth (spans of 32 pages within 64 pages read 3.5 GB for
// 0.65 GB of pages and took as long on a busy disk).
constexpr std::int64_t kWindow = 64 * 1024;
constexpr std::int64_t kNear = 32 * 1024;

std::atomic<std::int64_t> gBytesAsked{0};

// The file system it stands in front of.
sqlite3_vfs* gUnderlying = nullptr;
using Layer = LayeredFileSystem<&gUnderlying>;

// A database file: the underlying file follows this header in the engine's handle. The engine
// reads a file of one connection from one thread at a time.
struct Handle {
    sqlite3_file base;  // first, as the engine reads its methods from there
    sqlite3_file* inner;
    ReadAheadWindows windows;
    std::vector<char> span;  // a span's bytes while the read that asked for it takes its own
};

constexpr std::size_t kHeaderSize = (sizeof(Handle) + 7) / 8 * 8;

Handle& of(sqlite3_file* file) { return *reinterpret_cast<Handle*>(file); }
sqlite3_file* inner(sqlite3_file* file) { return of(file).inner; }

int closeFile(sqlite3_file* file) {
    Handle& h = of(file);
    const int rc = h.inner->pMethods != nullptr ? h.inner->pMethods->xClose(h.inner) : SQLITE_OK;
    h.inner->pMethods = nullptr;
    h.~Handle();
    return rc;
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    Handle& h = of(file);
    const auto span = h.windows.onRead(offset);
    // The span is read in one go through the underlying file, so its pages come into the system's
    // cache together; the pages after this one are then read from there as usual, each when the
    // engine asks, so that none is older than its read. (Asking the system through a descriptor of
    // our own would not do: closing it would drop the locks the process holds on the file.)
    if (span && span->length >= amount) {
        try {
            h.span.resize(static_cast<std::size_t>(span->length));
        } catch (const std::bad_alloc&) {
            h.span.clear();
        }
        if (!h.span.empty() &&
            inner(file)->pMethods->xRead(inner(file), h.span.data(), static_cast<int>(span->length), offset) == SQLITE_OK) {
            gBytesAsked.fetch_add(span->length, std::memory_order_relaxed);
            std::memcpy(buffer, h.span.data(), static_cast<std::size_t>(amount));
            return SQLITE_OK;
        }
        // Past the end of the file, or failed: the read alone decides.
    }
    return inner(file)->pMethods->xRead(inner(file), buffer, amount, offset);
}

int writeFile(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return inner(file)->pMethods->xWrite(inner(file), buffer, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size) { return inner(file)->pMethods->xTruncate(inner(file), size); }
int syncFile(sqlite3_file* file, int flags) { return inner(file)->pMethods->xSync(inner(file), flags); }
int fileSize(sqlite3_file* file, sqlite3_int64* size) { return inner(file)->pMethods->xFileSize(inner(file), size); }
int lockFile(sqlite3_file* file, int level) { return inner(file)->pMethods->xLock(inner(file), level); }
int unlockFile(sqlite3_file* file, int level) { return inner(file)->pMethods->xUnlock(inner(file), level); }

int checkReservedLock(sqlite3_file* file, int* reserved) {
    return inner(file)->pMethods->xCheckReservedLock(inner(file), reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument) {
    return inner(file)->pMethods->xFileControl(inner(file), op, argument);
}

int sectorSize(sqlite3_file* file) { return inner(file)->pMethods->xSectorSize(inner(file)); }

int deviceCharacteristics(sqlite3_file* file) {
    return inner(file)->pMethods->xDeviceCharacteristics(inner(file));
}

// The shared memory of the log and memory mapping, when the underlying file has them.
int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** at) {
    const auto* methods = inner(file)->pMethods;
    if (methods->iVersion < 2 || methods->xShmMap == nullptr) return SQLITE_IOERR_SHMMAP;
    return methods->xShmMap(inner(file), region, size, extend, at);
}

int shmLock(sqlite3_file* file, int offset, int count, int flags) {
    return inner(file)->pMethods->xShmLock(inner(file), offset, count, flags);
}

void shmBarrier(sqlite3_file* file) { inner(file)->pMethods->xShmBarrier(inner(file)); }

int shmUnmap(sqlite3_file* file, int deleteFlag) {
    const auto* methods = inner(file)->pMethods;
    if (methods->iVersion < 2 || methods->xShmUnmap == nullptr) return SQLITE_OK;
    return methods->xShmUnmap(inner(file), deleteFlag);
}

int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** at) {
    const auto* methods = inner(file)->pMethods;
    if (methods->iVersion < 3 || methods->xFetch == nullptr) {
        *at = nullptr;
        return SQLITE_OK;
    }
    return methods->xFetch(inner(file), offset, amount, at);
}

int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* at) {
    const auto* methods = inner(file)->pMethods;
    if (methods->iVersion < 3 || methods->xUnfetch == nullptr) return SQLITE_OK;
    return methods->xUnfetch(inner(file), offset, at);
}

const sqlite3_io_methods kMethods = {3,        closeFile,  readFile,  writeFile,         truncateFile,
                                     syncFile, fileSize,   lockFile,  unlockFile,        checkReservedLock,
                                     fileControl, sectorSize, deviceCharacteristics, shmMap, shmLock,
                                     shmBarrier, shmUnmap,  fetch,     unfetch};

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = Layer::under(vfs);
    // Anything but a database file opens into the engine's own handle with the underlying methods.
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || name == nullptr) return base->xOpen(base, name, file, flags, outFlags);
    auto* h = new (file) Handle{{nullptr},
                                reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeaderSize),
                                ReadAheadWindows(kWindow, kNear),
                                {}};
    h->inner->pMethods = nullptr;
    const int rc = base->xOpen(base, name, h->inner, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (h->inner->pMethods != nullptr) h->inner->pMethods->xClose(h->inner);
        h->inner->pMethods = nullptr;
        h->~Handle();
        return rc;
    }
    h->base.pMethods = &kMethods;
    return SQLITE_OK;
}

}  // namespace

const char* readAheadFileSystem() {
    static const char* registered = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // After the default is in place, so that this one stands in front of it.
        prepareEngine();
        static sqlite3_vfs vfs{};
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (base == nullptr) return;
        Layer::fill(vfs, base, kName, static_cast<int>(kHeaderSize), openFile);
        if (sqlite3_vfs_register(&vfs, 0) == SQLITE_OK) registered = kName;
    });
    return registered;
}

std::int64_t readAheadBytesAsked() { return gBytesAsked.load(std::memory_order_relaxed); }

}  // namespace shelvora::sqlite
