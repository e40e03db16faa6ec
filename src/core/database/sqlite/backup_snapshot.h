#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/database/migration.h"
#include "core/errors/errors.h"

namespace shelvora {

namespace sqlite {
class Connection;
}

// A refusal of the portable backup steps. The message is the code itself ("portable_..."), which
// callers compare and screens translate.
class PortableBackupException : public StateError {
public:
    explicit PortableBackupException(const std::string& code) : StateError(code), _code(code) {}
    const std::string& code() const { return _code; }

private:
    std::string _code;
};

// A database file written under a temporary name beside its final path: created empty and
// owner-only before the engine writes into it (the engine keeps the mode, also for its journal),
// and removed together with the engine's companions unless it is installed.
class SnapshotFile {
public:
    // Creates "<final path>.tmp-<random>". The final path's folder must exist.
    explicit SnapshotFile(std::filesystem::path finalPath);
    ~SnapshotFile();
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // Empties the file again (for a second attempt that needs an empty file).
    void reset();
    // Renames the file over the final path (replacing a file there, whose stale companions are
    // removed first). Afterwards the object no longer removes anything.
    void install();

private:
    std::filesystem::path _finalPath;
    std::filesystem::path _path;
    bool _installed = false;
};

// The whole-database copies of the live store. SqliteDatabase's snapshot members forward here,
// with the live connection (under the store's lock) and the database key.
namespace BackupSnapshot {

inline constexpr const char* kNotCreated = "The database engine did not create a backup snapshot.";
inline constexpr const char* kMissingOrEmpty = "The database snapshot is missing or empty.";
inline constexpr const char* kIntegrityFailed = "Database integrity verification failed: ";
inline constexpr const char* kOwnerRequired = "portable_backup_owner_required";

// Writes an encrypted copy of the live database to path (replacing a file there) through a
// temporary name. The copy is the engine's export in one statement, so it shows one committed
// state; an engine without the export function falls back to VACUUM INTO.
void writeConsistent(sqlite::Connection& live, const std::filesystem::path& path,
                     const std::optional<std::string>& key);

// Opens the file with the key and runs the engine's integrity check; throws unless it answers "ok".
void verify(const std::filesystem::path& path, const std::optional<std::string>& key);

// The "schema_version" row of sys_metadata as text; nothing when the row is missing or NULL.
// Throws the engine's error when sys_metadata does not exist.
std::optional<std::string> recordedSchemaVersion(sqlite::Connection& connection);

// The id of the newest migration in the list ("" for an empty list).
std::string newestMigrationId(const MigrationList& migrations);

// Passes only for a full-access actor with a non-empty id.
void requirePortableOwner(bool hasFullAccess, const std::optional<std::string>& actorId);

// Copies the main database's stored user_version to an attached database (the export does not).
void copyUserVersion(sqlite::Connection& connection, const std::string& attachedName);

}  // namespace BackupSnapshot

}  // namespace shelvora
