#pragma once

// Which b-trees a run's commits wrote: a file-system layer put in front of the engine's counts
// every page each commit appends to a write-ahead log (the frame header before each page names it,
// in the clear even in an encrypted store); the store's page map (dbstat, read on the file after
// the run by scripts/name_log_pages.sh) then names the table or index each page belongs to. For a
// benchmark's look at where its written pages go, and how long the logs' flushes took: it counts
// only once started, and only in connections opened after its first use. It counts the pages read
// from the database file the same way (on every connection), for the same map to name the
// b-trees whose pages missed the engine's caches; a log's pages are left out (the copies into the
// file read all of them). Every read and write of a log or database file of 20 ms or more is kept
// with its time, so that a long hold can be told to have waited on the disk or not.
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/database/sqlite/engine_settings.h"

namespace shelvora::bench {

class LogPageWrites {
public:
    // The layer, registered as the default file system once; it wraps the one that was default.
    static LogPageWrites& instance() {
        static LogPageWrites writes;
        return writes;
    }

    void start() {
        std::lock_guard lock(_mutex);
        _pages.clear();
        _reads.clear();
        _lastRead.clear();
        _slow.clear();
        _readsFromFile = 0;
        _flushes = {};
        _counting = true;
    }
    void stop() { _counting = false; }

    // The flushes of a log from start() on (on any connection): how many, all their time and the
    // longest, in milliseconds.
    struct Flushes {
        long long count = 0;
        double totalMs = 0;
        double longestMs = 0;
    };
    Flushes flushes() {
        std::lock_guard lock(_mutex);
        return _flushes;
    }

    // Writes "page frames" lines, one per page written, for the store's page map (dbstat, which
    // the command-line tool has) to name their b-trees.
    void save(const std::filesystem::path& file) {
        std::lock_guard lock(_mutex);
        std::ofstream out(file);
        for (const auto& [page, frames] : _pages) out << page << ' ' << frames << '\n';
    }
    // The same for the pages read from the database file ("page reads"), and how many.
    void saveReads(const std::filesystem::path& file) {
        std::lock_guard lock(_mutex);
        std::ofstream out(file);
        for (const auto& [page, reads] : _reads) out << page << ' ' << reads << '\n';
    }
    long long readsFromFile() {
        std::lock_guard lock(_mutex);
        return _readsFromFile;
    }

    // A read or write of a file that took 20 ms or more: when it ended, how long, which file and
    // where (the page of a database file; the offset in a log).
    struct SlowCall {
        std::chrono::steady_clock::time_point end;
        double ms = 0;
        bool write = false;
        bool log = false;
        sqlite3_int64 offset = 0;
        int size = 0;
        // For a read of a database file: how long before its start the same page was last read
        // from the file (on any connection), or below zero for its first read of the run. A slow
        // read of a page read shortly before was let go by the system's cache in between.
        double sinceEarlierReadMs = -1;
    };
    std::vector<SlowCall> slowCalls() {
        std::lock_guard lock(_mutex);
        return _slow;
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool log;
    };

    LogPageWrites() {
        // The engine's process-wide settings first, as the application's first opening of a
        // store makes them: the look-up below starts the engine, which then refuses them, and a
        // run would measure page caches and memory tallies the application never has.
        sqlite::prepareEngine();
        _under = sqlite3_vfs_find(nullptr);
        _vfs = *_under;
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _under->szOsFile;
        _vfs.zName = "shelvora-bench-log-page-writes";
        _vfs.pAppData = this;
        _vfs.xOpen = open;
        _methods.iVersion = 3;
        _methods.xClose = [](sqlite3_file* f) {
            sqlite3_file* real = real_of(f);
            const int rc = real->pMethods->xClose(real);
            f->pMethods = nullptr;
            return rc;
        };
        _methods.xRead = read;
        _methods.xWrite = write;
        _methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return real_of(f)->pMethods->xTruncate(real_of(f), s); };
        _methods.xSync = sync;
        _methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real_of(f)->pMethods->xFileSize(real_of(f), s); };
        _methods.xLock = [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); };
        _methods.xUnlock = [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); };
        _methods.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); };
        _methods.xFileControl = [](sqlite3_file* f, int op, void* a) { return real_of(f)->pMethods->xFileControl(real_of(f), op, a); };
        _methods.xSectorSize = [](sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); };
        _methods.xDeviceCharacteristics = [](sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); };
        _methods.xShmMap = [](sqlite3_file* f, int i, int s, int e, void volatile** p) { return real_of(f)->pMethods->xShmMap(real_of(f), i, s, e, p); };
        _methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real_of(f)->pMethods->xShmLock(real_of(f), o, n, fl); };
        _methods.xShmBarrier = [](sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); };
        _methods.xShmUnmap = [](sqlite3_file* f, int d) { return real_of(f)->pMethods->xShmUnmap(real_of(f), d); };
        _methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real_of(f)->pMethods->xFetch(real_of(f), o, n, p); };
        _methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real_of(f)->pMethods->xUnfetch(real_of(f), o, p); };
        sqlite3_vfs_register(&_vfs, 1);
    }

    static sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<LogPageWrites*>(vfs->pAppData);
        // Only the logs and the database files are watched; every other file is the underlying one's own.
        if ((flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_DB)) == 0) return self->_under->xOpen(self->_under, name, file, flags, outFlags);
        auto* wrapped = reinterpret_cast<File*>(file);
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        wrapped->log = (flags & SQLITE_OPEN_WAL) != 0;
        const int rc = self->_under->xOpen(self->_under, name, wrapped->real, flags, outFlags);
        wrapped->base.pMethods = rc == SQLITE_OK && wrapped->real->pMethods ? &self->_methods : nullptr;
        return rc;
    }

    // The engine writes each frame's 24-byte header on its own, the page number first (big-endian).
    static int write(sqlite3_file* f, const void* buffer, int size, sqlite3_int64 offset) {
        LogPageWrites& self = instance();
        if (reinterpret_cast<File*>(f)->log && size == 24 && offset >= 32 && self._counting) {
            const auto* b = static_cast<const unsigned char*>(buffer);
            const std::uint32_t page = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                       (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
            std::lock_guard lock(self._mutex);
            ++self._pages[page];
        }
        const auto began = std::chrono::steady_clock::now();
        const int rc = real_of(f)->pMethods->xWrite(real_of(f), buffer, size, offset);
        self.noteIfSlow(began, true, reinterpret_cast<File*>(f)->log, offset, size);
        return rc;
    }

    void noteIfSlow(std::chrono::steady_clock::time_point began, bool write, bool log, sqlite3_int64 offset, int size,
                    double sinceEarlierReadMs = -1) {
        if (!_counting) return;
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - began).count();
        if (ms < 20) return;
        std::lock_guard lock(_mutex);
        _slow.push_back({end, ms, write, log, log || size <= 0 ? offset : offset / size + 1, size, sinceEarlierReadMs});
    }

    // A page read from the database file (a whole page: the header's reads are smaller).
    static int read(sqlite3_file* f, void* buffer, int size, sqlite3_int64 offset) {
        LogPageWrites& self = instance();
        const auto began = std::chrono::steady_clock::now();
        double sinceEarlierRead = -1;
        if (size >= 512 && !reinterpret_cast<File*>(f)->log && self._counting) {
            const auto page = static_cast<std::uint32_t>(offset / size + 1);
            std::lock_guard lock(self._mutex);
            ++self._reads[page];
            ++self._readsFromFile;
            auto [last, first] = self._lastRead.try_emplace(page, began);
            if (!first) sinceEarlierRead = std::chrono::duration<double, std::milli>(began - last->second).count();
            last->second = began;
        }
        const int rc = real_of(f)->pMethods->xRead(real_of(f), buffer, size, offset);
        self.noteIfSlow(began, false, reinterpret_cast<File*>(f)->log, offset, size, sinceEarlierRead);
        return rc;
    }

    static int sync(sqlite3_file* f, int flags) {
        const auto began = std::chrono::steady_clock::now();
        const int rc = real_of(f)->pMethods->xSync(real_of(f), flags);
        LogPageWrites& self = instance();
        if (reinterpret_cast<File*>(f)->log && self._counting) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            std::lock_guard lock(self._mutex);
            ++self._flushes.count;
            self._flushes.totalMs += ms;
            self._flushes.longestMs = std::max(self._flushes.longestMs, ms);
        }
        return rc;
    }

    sqlite3_vfs* _under = nullptr;
    sqlite3_vfs _vfs{};
    sqlite3_io_methods _methods{};
    std::atomic<bool> _counting{false};
    std::mutex _mutex;
    std::unordered_map<std::uint32_t, long long> _pages;
    std::unordered_map<std::uint32_t, long long> _reads;
    std::unordered_map<std::uint32_t, std::chrono::steady_clock::time_point> _lastRead;
    long long _readsFromFile = 0;
    Flushes _flushes;
    std::vector<SlowCall> _slow;
};

}  // namespace shelvora::bench
