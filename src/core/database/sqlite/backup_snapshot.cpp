#include "core/database/sqlite/backup_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace fs = std::filesystem;

namespace {

fs::path withSuffix(const fs::path& path, const std::string& suffix) { return fs::path(path.string() + suffix); }

std::string snapshotRandomSuffix() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string out;
    for (int i = 0; i < 4; ++i) {
        auto value = random();
        for (int nibble = 0; nibble < 4; ++nibble, value >>= 4) out += kHex[value & 0xF];
    }
    return out;
}

void createOwnerOnly(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw fs::filesystem_error("create", path, std::error_code(errno, std::generic_category()));
    ::close(fd);
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

void removeWithCompanions(const fs::path& path) {
    removeQuietly(path);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) removeQuietly(withSuffix(path, suffix));
}

bool isNonEmptyFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const auto size = fs::file_size(path, ec);
    return !ec && size > 0;
}

std::string snapshotValueText(const sqlite::Value& value) {
    const auto json = value.toJson();
    if (json.is_string()) return json.get<std::string>();
    return json.dump();
}

}  // namespace

// --- SnapshotFile -------------------------------------------------------------------------------

SnapshotFile::SnapshotFile(fs::path finalPath) : _finalPath(std::move(finalPath)) {
    _path = withSuffix(_finalPath, ".tmp-" + snapshotRandomSuffix());
    createOwnerOnly(_path);
}

SnapshotFile::~SnapshotFile() {
    if (!_installed) removeWithCompanions(_path);
}

void SnapshotFile::reset() {
    removeWithCompanions(_path);
    createOwnerOnly(_path);
}

void SnapshotFile::install() {
    // Companions left by an earlier file at the final path would be replayed into this one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ec;
        fs::remove(withSuffix(_finalPath, suffix), ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            throw fs::filesystem_error("remove", withSuffix(_finalPath, suffix), ec);
        }
    }
    fs::rename(_path, _finalPath);
    _installed = true;
}

// --- Snapshots ----------------------------------------------------------------------------------

namespace BackupSnapshot {

void copyUserVersion(sqlite::Connection& connection, const std::string& attachedName) {
    const auto version = connection.queryValue("PRAGMA main.user_version");
    if (!version || version->isNull()) return;
    // The name is one of this program's aliases and the number comes from the engine: no input.
    connection.execute("PRAGMA " + attachedName + ".user_version = " +
                       std::to_string(std::get<std::int64_t>(version->storage())));
}

void writeConsistent(sqlite::Connection& live, const fs::path& path, const std::optional<std::string>& key) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    SnapshotFile file(path);

    bool attached = false;
    try {
        // Bound parameters: neither the path nor the key ever appears in SQL text.
        live.execute("ATTACH DATABASE ? AS shelvora_backup KEY ?", {file.path().string(), key.value_or("")});
        attached = true;
        live.execute("SELECT sqlcipher_export('shelvora_backup')");
        copyUserVersion(live, "shelvora_backup");
        live.execute("DETACH DATABASE shelvora_backup");
        attached = false;
    } catch (const std::exception& error) {
        if (attached) {
            try {
                live.execute("DETACH DATABASE shelvora_backup");
            } catch (...) {
            }
        }
        file.reset();
        if (std::string(error.what()).find("sqlcipher_export") == std::string::npos) throw;
        // An engine without the export function: its own copy (with SQLCipher, keyed as the source).
        live.execute("VACUUM INTO ?", {file.path().string()});
    }

    if (!isNonEmptyFile(file.path())) throw refusalError(RefusalCode::backup_snapshot_not_created);
    file.install();
}

void verify(const fs::path& path, const std::optional<std::string>& key) {
    if (!isNonEmptyFile(path)) throw refusalError(RefusalCode::backup_snapshot_missing);
    // Only read, and the file may come from elsewhere. Closed when it goes out of scope.
    auto connection = SqliteDatabase::openOutsideFile(path, key, sqlite::Connection::OpenMode::ReadOnly);
    // A key that does not fit makes this read fail.
    connection.queryValue("SELECT count(*) FROM sqlite_master");
    const auto row = connection.queryOne("PRAGMA integrity_check");
    std::string value = "null";
    if (row && !row->empty()) {
        const auto& first = row->begin().value();
        value = first.is_string() ? first.get<std::string>() : first.dump();
    }
    if (toLowerAscii(value) != "ok") throw StateError(kIntegrityFailed + value);
}

std::optional<std::string> recordedSchemaVersion(sqlite::Connection& connection) {
    const auto value = connection.queryValue("SELECT value FROM sys_metadata WHERE key = ?", {"schema_version"});
    if (!value || value->isNull()) return std::nullopt;
    return snapshotValueText(*value);
}

std::string newestMigrationId(const MigrationList& migrations) {
    const auto sorted = SqliteMigrationRegistry::sortedChecked(migrations);
    return sorted.empty() ? std::string() : sorted.back()->id();
}

void requirePortableOwner(bool hasFullAccess, const std::optional<std::string>& actorId) {
    if (!hasFullAccess || !actorId || trim(*actorId).empty()) throw PortableBackupException(kOwnerRequired);
}

}  // namespace BackupSnapshot

}  // namespace shelvora
