#pragma once

#include <optional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Moves the connection's temporary storage (temporary tables, sorts that outgrow their memory,
// statement journals) from memory to files while it lives, so that a long run's scratch data
// takes a bounded amount of memory whatever its size: the temporary database keeps a page cache
// of `temporaryCacheKiB` KiB and the rest goes to its file. Only where those files are encrypted
// (registerEncryptedTempFiles serves the connection); elsewhere the storage stays in memory.
// Outside a transaction, nothing moves while the connection holds temporary tables, triggers or
// views (the change would drop them). Made just after a transaction began (before the temporary
// database opens), it leaves the statement journals of the transaction's own databases in memory:
// their place is settled as it begins. The earlier place comes back at the end, unless the
// connection is inside a transaction or holds temporary objects then.
class TemporaryStorageOnFiles {
public:
    TemporaryStorageOnFiles(Connection& db, long long temporaryCacheKiB);
    ~TemporaryStorageOnFiles();
    TemporaryStorageOnFiles(const TemporaryStorageOnFiles&) = delete;
    TemporaryStorageOnFiles& operator=(const TemporaryStorageOnFiles&) = delete;

    bool active() const { return _previousPlace.has_value(); }
    // Sets the earlier place and cache back now (see above for when it cannot).
    void restore();

private:
    Connection& _db;
    std::optional<long long> _previousPlace;
};

// Whether the connection's temporary files go through the encrypting file system.
bool temporaryFilesEncrypted(Connection& db);

// The place a newly opened store keeps its scratch data (sorts beyond memory, temporary tables,
// DISTINCT): files where they are encrypted, so that it takes bounded memory whatever the library's
// size; memory elsewhere, since the engine's own files would hold member text in clear. Answers
// the place set (1 files, 2 memory).
long long settleTemporaryStorage(Connection& db);

}  // namespace shelvora::sqlite
