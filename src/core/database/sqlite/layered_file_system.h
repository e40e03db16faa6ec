#pragma once

#include <sqlcipher/sqlite3.h>

namespace shelvora::sqlite {

// A file system of the engine's that stands in front of another and passes every call but the
// opening of a file to it. The one behind is kept in `*Underlying` rather than in the registered
// structure: a layer put in front of this one may copy that structure with its own data in it.
template <sqlite3_vfs** Underlying>
struct LayeredFileSystem {
    // Fills `vfs` to stand in front of `base` under `name`, opening files with `open`, whose
    // handles take `headerSize` bytes of their own before the underlying file's.
    static void fill(sqlite3_vfs& vfs, sqlite3_vfs* base, const char* name, int headerSize,
                     int (*open)(sqlite3_vfs*, const char*, sqlite3_file*, int, int*)) {
        *Underlying = base;
        vfs.iVersion = base->iVersion < 3 ? base->iVersion : 3;
        vfs.szOsFile = headerSize + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = name;
        vfs.xOpen = open;
        vfs.xDelete = deleteFile;
        vfs.xAccess = access;
        vfs.xFullPathname = fullPathname;
        vfs.xDlOpen = base->xDlOpen != nullptr ? dlOpen : nullptr;
        vfs.xDlError = base->xDlError != nullptr ? dlError : nullptr;
        vfs.xDlSym = base->xDlSym != nullptr ? dlSym : nullptr;
        vfs.xDlClose = base->xDlClose != nullptr ? dlClose : nullptr;
        vfs.xRandomness = randomness;
        vfs.xSleep = sleepFor;
        vfs.xCurrentTime = currentTime;
        vfs.xGetLastError = lastError;
        if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = currentTimeInt64;
        if (vfs.iVersion >= 3) {
            vfs.xSetSystemCall = setSystemCall;
            vfs.xGetSystemCall = getSystemCall;
            vfs.xNextSystemCall = nextSystemCall;
        }
    }

    static sqlite3_vfs* under(sqlite3_vfs*) { return *Underlying; }

private:
    static int deleteFile(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
        return under(vfs)->xDelete(under(vfs), name, syncDirectory);
    }
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
        return under(vfs)->xAccess(under(vfs), name, flags, result);
    }
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        return under(vfs)->xFullPathname(under(vfs), name, size, out);
    }
    static void* dlOpen(sqlite3_vfs* vfs, const char* name) { return under(vfs)->xDlOpen(under(vfs), name); }
    static void dlError(sqlite3_vfs* vfs, int size, char* message) { under(vfs)->xDlError(under(vfs), size, message); }
    static void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
        return under(vfs)->xDlSym(under(vfs), library, symbol);
    }
    static void dlClose(sqlite3_vfs* vfs, void* library) { under(vfs)->xDlClose(under(vfs), library); }
    static int randomness(sqlite3_vfs* vfs, int size, char* out) {
        return under(vfs)->xRandomness(under(vfs), size, out);
    }
    static int sleepFor(sqlite3_vfs* vfs, int microseconds) { return under(vfs)->xSleep(under(vfs), microseconds); }
    static int currentTime(sqlite3_vfs* vfs, double* now) { return under(vfs)->xCurrentTime(under(vfs), now); }
    static int lastError(sqlite3_vfs* vfs, int size, char* message) {
        return under(vfs)->xGetLastError(under(vfs), size, message);
    }
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
        return under(vfs)->xCurrentTimeInt64(under(vfs), now);
    }
    static int setSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
        return under(vfs)->xSetSystemCall(under(vfs), name, call);
    }
    static sqlite3_syscall_ptr getSystemCall(sqlite3_vfs* vfs, const char* name) {
        return under(vfs)->xGetSystemCall(under(vfs), name);
    }
    static const char* nextSystemCall(sqlite3_vfs* vfs, const char* name) {
        return under(vfs)->xNextSystemCall(under(vfs), name);
    }
};

}  // namespace shelvora::sqlite
