#include "core/database/sqlite/engine_settings.h"

#include <sqlcipher/sqlite3.h>

#include <mutex>

#include "core/database/sqlite/encrypted_temp_files.h"
#include "core/utils/crypto_library_lifetime.h"

namespace shelvora::sqlite {

void prepareEngine() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        // Before the engine's own start reaches the cipher's library.
        keepCryptoLibraryUntilExit();
        // Refused once the engine has started (a use that did not come through here): it then
        // keeps its default, which changes only the speed.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        // No page cache starts with a block of twenty pages of its own. A statement's sorts,
        // UNIONs and IN lists each open a temporary table with a cache of its own and let it go
        // as the statement ends: those blocks, taken and given back at every desk scan, grew and
        // cut back the heap each time (a system call and fresh zeroed pages per scan).
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_initialize();
        // Before any connection opens, so that every one has its temporary files encrypted.
        registerEncryptedTempFiles();
    });
}

}  // namespace shelvora::sqlite
