#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/migration.h"
#include "core/database/sqlite/backup_snapshot.h"

namespace shelvora {

class SqliteDatabase;

namespace sqlite {
class Connection;
}

// How a snapshot file is keyed: plaintext (a portable archive's copy), under this installation's
// database key, or under a key given by the user (a recovery key of another installation). An
// encrypted snapshot is re-keyed by the engine's export, never decrypted to a file.
struct PortableSnapshotKey {
    enum class Kind { Plaintext, Installation, Given };
    Kind kind = Kind::Plaintext;
    std::string given;
};

// The store part of portable backups: the plaintext snapshot an archive carries, its inspection,
// and turning such a snapshot into an encrypted database ready to install on this machine.
// Refusals are PortableBackupException with a "portable_..." code; engine errors pass unchanged.
class PortableBackupModule {
public:
    static constexpr int kPageSize = 100;
    static constexpr std::size_t kMaxManagedPaths = 100000;

    using KeySource = std::function<std::optional<std::string>()>;

    using SnapshotKey = PortableSnapshotKey;
    using MigrationSource = std::function<MigrationList()>;

    // databaseKey answers this installation's database key; migrations answers this build's
    // migrations (the newest id bounds the schema a snapshot may have, and their triggers and
    // views are the only ones a restore keeps).
    PortableBackupModule(SqliteDatabase& database, KeySource databaseKey, MigrationSource migrations);

    // Writes a plaintext, owner-only copy of the live database to the new file path, inspects it
    // and answers its description (as inspectPortableBackupSnapshot does). `beforeInspection`, when
    // given, first writes to the copy on the connection the inspection then reads, so what is
    // inspected is the file as left. Requires the portable backup owner; refuses an existing file.
    // On any failure no file is left at path.
    nlohmann::ordered_json createPortableBackupSnapshot(
        const std::filesystem::path& path, const std::function<void(sqlite::Connection&)>& beforeInspection = {});

    // This installation's database key (nothing: unencrypted), the recovery key of its backups.
    std::optional<std::string> installationKey() const { return _databaseKey(); }

    // Checks the plaintext snapshot and describes it: an ordered JSON object with "schema",
    // "tenant", "tenantId", "libraries", "libraryIds" and "assetReferences".
    nlohmann::ordered_json inspectPortableBackupSnapshot(const std::filesystem::path& path,
                                                         const SnapshotKey& key = {});

    // Writes the snapshot, inspected again and with its managed file paths moved from sourceRoot
    // (the folder of the machine that made it) to localRoot, as a database encrypted with the
    // database key at targetPath (which must not exist). The work is done on an owner-only
    // copy beside the snapshot, which is removed afterwards: the snapshot itself is not changed.
    // A snapshot whose schema holds triggers, views or function calls this program does not make
    // is refused ("portable_schema_foreign"); one of a newer program ("portable_schema_newer").
    // The installed database carries exactly this version's triggers and views.
    void preparePortableRestore(const std::filesystem::path& localRoot, const std::filesystem::path& targetPath,
                                const std::string& sourceRoot, const std::filesystem::path& snapshotPath,
                                const SnapshotKey& snapshotKey = {});

private:
    sqlite::Connection openSnapshot(const std::filesystem::path& path, const SnapshotKey& key, bool readOnly);
    nlohmann::ordered_json inspectPortable(sqlite::Connection& connection);
    // Triggers and views that differ from this version's go before anything writes; the ones of
    // this version that a database of this version lacks are made after the paths are moved.
    void dropChangedTriggersAndViews(sqlite::Connection& connection);
    void installMissingTriggersAndViews(sqlite::Connection& connection);
    std::string newestMigrationId() const;

    SqliteDatabase& _database;
    KeySource _databaseKey;
    MigrationSource _migrations;
};

}  // namespace shelvora
