#include "core/database/sqlite/engine_settings.h"

#include <sqlcipher/sqlite3.h>

#include <mutex>

#include "core/database/sqlite/encrypted_temp_files.h"

namespace shelvora::sqlite {

void prepareEngine() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        // Refused once the engine has started (a use that did not come through here): it then
        // keeps its default, which changes only the speed.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
        // Before any connection opens, so that every one has its temporary files encrypted.
        registerEncryptedTempFiles();
    });
}

}  // namespace shelvora::sqlite
