#include "core/database/sqlite/encrypted_temp_files.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <mutex>

#include "core/database/sqlite/encrypted_temp_file.h"
#include "core/database/sqlite/gathered_log_file.h"

namespace shelvora::sqlite {

namespace {

// The kinds of file that hold the engine's own scratch data, which its cipher leaves in the clear.
constexpr int kTemporaryKinds =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;

// The file system it stands in front of. Kept here rather than in the registered structure: a
// layer put in front of this one may copy that structure with its own data in it.
sqlite3_vfs* gUnderlying = nullptr;

sqlite3_vfs* under(sqlite3_vfs*) { return gUnderlying; }

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = under(vfs);
    // A log's frames reach the system a commit at a time rather than in two writes each; its
    // database tells it when a write transaction ends.
    if ((flags & SQLITE_OPEN_WAL) != 0) return attachGatheredLogFile(file, base, name, flags, outFlags);
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr) return attachLogDatabaseFile(file, base, name, flags, outFlags);
    // Opened into the engine's own handle: the file then uses the underlying methods directly.
    if ((flags & kTemporaryKinds) == 0) return base->xOpen(base, name, file, flags, outFlags);
    // Opened on disk only once it outgrows its memory.
    const int rc = attachEncryptedTempFile(file, base, name, flags);
    if (rc == SQLITE_OK && outFlags != nullptr) *outFlags = flags;
    return rc;
}

int deleteFile(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    return under(vfs)->xDelete(under(vfs), name, syncDirectory);
}

int access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return under(vfs)->xAccess(under(vfs), name, flags, result);
}

int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return under(vfs)->xFullPathname(under(vfs), name, size, out);
}

void* dlOpen(sqlite3_vfs* vfs, const char* name) { return under(vfs)->xDlOpen(under(vfs), name); }

void dlError(sqlite3_vfs* vfs, int size, char* message) { under(vfs)->xDlError(under(vfs), size, message); }

void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return under(vfs)->xDlSym(under(vfs), library, symbol);
}

void dlClose(sqlite3_vfs* vfs, void* library) { under(vfs)->xDlClose(under(vfs), library); }

int randomness(sqlite3_vfs* vfs, int size, char* out) { return under(vfs)->xRandomness(under(vfs), size, out); }

int sleepFor(sqlite3_vfs* vfs, int microseconds) { return under(vfs)->xSleep(under(vfs), microseconds); }

int currentTime(sqlite3_vfs* vfs, double* now) { return under(vfs)->xCurrentTime(under(vfs), now); }

int lastError(sqlite3_vfs* vfs, int size, char* message) {
    return under(vfs)->xGetLastError(under(vfs), size, message);
}

int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return under(vfs)->xCurrentTimeInt64(under(vfs), now);
}

int setSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return under(vfs)->xSetSystemCall(under(vfs), name, call);
}

sqlite3_syscall_ptr getSystemCall(sqlite3_vfs* vfs, const char* name) {
    return under(vfs)->xGetSystemCall(under(vfs), name);
}

const char* nextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return under(vfs)->xNextSystemCall(under(vfs), name);
}

}  // namespace

int registerEncryptedTempFiles() {
    static int result = SQLITE_ERROR;
    static std::once_flag registered;
    std::call_once(registered, [] {
        static sqlite3_vfs vfs{};
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (base == nullptr) return;
        vfs.iVersion = base->iVersion < 3 ? base->iVersion : 3;
        vfs.szOsFile =
            static_cast<int>(std::max({encryptedTempFileHeaderSize(), gatheredLogFileHeaderSize(), logDatabaseFileHeaderSize()})) +
            base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = kEncryptedTempFilesName;
        gUnderlying = base;
        vfs.xOpen = openFile;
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
        result = sqlite3_vfs_register(&vfs, 1);
    });
    return result;
}

}  // namespace shelvora::sqlite
