#include "core/database/sqlite/temporary_storage_on_files.h"

#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <exception>
#include <string>

#include "core/database/sqlite/encrypted_temp_files.h"
#include "core/database/sqlite/memory_statement_journals.h"
#include "core/database/sqlite/pragma_integer.h"

namespace shelvora::sqlite {

namespace {

// PRAGMA temp_store: 1 files.
constexpr long long kTempStoreFiles = 1;

}  // namespace

bool temporaryFilesEncrypted(Connection& db) {
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || vfs == nullptr) {
        return false;
    }
    return vfs->zName != nullptr && std::strcmp(vfs->zName, kEncryptedTempFilesName) == 0;
}

long long settleTemporaryStorage(Connection& db) {
    const long long place = temporaryFilesEncrypted(db) ? kTempStoreFiles : 2;
    db.execute("PRAGMA temp_store = " + std::to_string(place));
    return place;
}

TemporaryStorageOnFiles::TemporaryStorageOnFiles(Connection& db, long long temporaryCacheKiB) : _db(db) {
    if (!temporaryFilesEncrypted(db)) return;
    // Outside a transaction the change would drop the temporary objects. Inside one the engine
    // refuses it once the temporary database is open, and one not open holds nothing to lose.
    if (!db.inTransaction() && !temporaryStorageChangeable(db)) return;
    const long long place = pragmaInteger(db, "temp_store");
    if (place != kTempStoreFiles) {
        try {
            db.execute("PRAGMA temp_store = " + std::to_string(kTempStoreFiles));
        } catch (const std::exception&) {
            return;
        }
    }
    db.execute("PRAGMA temp.cache_size = -" + std::to_string(temporaryCacheKiB));
    _previousPlace = place;
}

TemporaryStorageOnFiles::~TemporaryStorageOnFiles() {
    try {
        restore();
    } catch (const std::exception&) {
        // The storage stays on its encrypted files; nothing stored depends on where it is.
    }
}

void TemporaryStorageOnFiles::restore() {
    if (!_previousPlace || !temporaryStorageChangeable(_db)) return;
    const long long place = *_previousPlace;
    _previousPlace.reset();
    // A change of place closes the temporary database (and its cache goes with it); going back to
    // files too gives its file back.
    _db.execute("PRAGMA temp_store = " + std::to_string(place == kTempStoreFiles ? 2 : place));
    if (place == kTempStoreFiles) _db.execute("PRAGMA temp_store = " + std::to_string(place));
}

}  // namespace shelvora::sqlite
