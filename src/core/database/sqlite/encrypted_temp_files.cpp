#include "core/database/sqlite/encrypted_temp_files.h"

#include <sqlcipher/sqlite3.h>

#include <mutex>

#include "core/database/sqlite/encrypted_temp_file.h"
#include "core/database/sqlite/layered_file_system.h"

namespace shelvora::sqlite {

namespace {

// The kinds of file that hold the engine's own scratch data, which its cipher leaves in the clear.
constexpr int kTemporaryKinds =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;

// The file system it stands in front of.
sqlite3_vfs* gUnderlying = nullptr;
using Layer = LayeredFileSystem<&gUnderlying>;

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = Layer::under(vfs);
    // Opened into the engine's own handle: the file then uses the underlying methods directly.
    if ((flags & kTemporaryKinds) == 0) return base->xOpen(base, name, file, flags, outFlags);
    // Opened on disk only once it outgrows its memory.
    const int rc = attachEncryptedTempFile(file, base, name, flags);
    if (rc == SQLITE_OK && outFlags != nullptr) *outFlags = flags;
    return rc;
}

}  // namespace

int registerEncryptedTempFiles() {
    static int result = SQLITE_ERROR;
    static std::once_flag registered;
    std::call_once(registered, [] {
        static sqlite3_vfs vfs{};
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (base == nullptr) return;
        Layer::fill(vfs, base, kEncryptedTempFilesName, static_cast<int>(encryptedTempFileHeaderSize()), openFile);
        result = sqlite3_vfs_register(&vfs, 1);
    });
    return result;
}

}  // namespace shelvora::sqlite
