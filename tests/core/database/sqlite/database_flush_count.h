#pragma once

#include <sqlcipher/sqlite3.h>

#include <atomic>

namespace shelvora::testing {

// The system's file layer with a count of the flushes of database files (their logs aside), the
// default one while it lives: connections opened meanwhile go through it.
class DatabaseFlushCount {
public:
    DatabaseFlushCount() : _base(sqlite3_vfs_find(nullptr)) {
        _vfs = *_base;
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _base->szOsFile;
        _vfs.zName = "shelvora_flush_count";
        _vfs.pAppData = this;
        _vfs.xOpen = open;
        sqlite3_vfs_register(&_vfs, 1);
    }
    ~DatabaseFlushCount() {
        sqlite3_vfs_unregister(&_vfs);
        sqlite3_vfs_register(_base, 1);
    }
    DatabaseFlushCount(const DatabaseFlushCount&) = delete;
    DatabaseFlushCount& operator=(const DatabaseFlushCount&) = delete;

    int flushes() const { return _flushes.load(); }
    int logFlushes() const { return _logFlushes.load(); }
    // Counts the flushes of one file (a connection's log) apart.
    void watch(const sqlite3_file* file) { _watched = file; }
    int watchedFlushes() const { return _watchedFlushes.load(); }

private:
    struct File {
        sqlite3_file file;
        DatabaseFlushCount* owner;
        bool database;
        bool log;
        sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static sqlite3_file* inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->inner(); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* owner = static_cast<DatabaseFlushCount*>(vfs->pAppData);
        auto* wrapped = reinterpret_cast<File*>(file);
        wrapped->file.pMethods = nullptr;
        const int rc = owner->_base->xOpen(owner->_base, name, wrapped->inner(), flags, outFlags);
        if (rc != SQLITE_OK || !wrapped->inner()->pMethods) return rc;
        wrapped->owner = owner;
        wrapped->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        wrapped->log = (flags & SQLITE_OPEN_WAL) != 0;
        owner->_methods = *wrapped->inner()->pMethods;
        owner->_methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
        owner->_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); };
        owner->_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xWrite(inner(f), b, n, o); };
        owner->_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return inner(f)->pMethods->xTruncate(inner(f), n); };
        owner->_methods.xSync = [](sqlite3_file* f, int flags) {
            auto* counted = reinterpret_cast<File*>(f);
            if (counted->database) ++counted->owner->_flushes;
            if (counted->log) ++counted->owner->_logFlushes;
            if (f == counted->owner->_watched.load()) ++counted->owner->_watchedFlushes;
            return inner(f)->pMethods->xSync(inner(f), flags);
        };
        owner->_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); };
        owner->_methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        owner->_methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        owner->_methods.xCheckReservedLock = [](sqlite3_file* f, int* r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); };
        owner->_methods.xFileControl = [](sqlite3_file* f, int op, void* a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); };
        owner->_methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        owner->_methods.xDeviceCharacteristics = [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); };
        owner->_methods.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) { return inner(f)->pMethods->xShmMap(inner(f), r, s, e, p); };
        owner->_methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); };
        owner->_methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        owner->_methods.xShmUnmap = [](sqlite3_file* f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); };
        owner->_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); };
        owner->_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); };
        wrapped->file.pMethods = &owner->_methods;
        return rc;
    }

    sqlite3_vfs* _base;
    sqlite3_vfs _vfs{};
    sqlite3_io_methods _methods{};
    std::atomic<int> _flushes{0};
    std::atomic<int> _logFlushes{0};
    std::atomic<const sqlite3_file*> _watched{nullptr};
    std::atomic<int> _watchedFlushes{0};
};

}  // namespace shelvora::testing
