// The start-up half of the restore: installing a staged replacement of "local" with the journal,
// and rolling back one that a crash or a failure interrupted.
#include <chrono>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/data/portable_archive_path.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "features/cloud_backup/data/portable_restore_journal.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
namespace journal_io = portable_restore_journal;

constexpr const char* kInstallCarriedFiles[] = {".backup-configuration.json", ".backup-history.json"};

[[noreturn]] void invalidJournal() { throw PortableBackupException("portable_restore_journal_invalid"); }

bool installPathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

PortableRestoreStartupResult installResult(const Json& journal) {
    if (!journal.contains("tenantId") || !journal["tenantId"].is_string() || !journal.contains("libraryIds") ||
        !journal["libraryIds"].is_array()) {
        invalidJournal();
    }
    return {journal["tenantId"].get<std::string>()};
}

void requireSameFile(const fs::path& file, const Json& expected, bool withDigest) {
    if (!expected.is_object() || !expected.contains("bytes") || !expected["bytes"].is_number_integer() ||
        !expected.contains("sha256") || !expected["sha256"].is_string()) {
        invalidJournal();
    }
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || static_cast<std::int64_t>(size) != expected["bytes"].get<std::int64_t>()) {
        throw PortableBackupException("portable_checksum_invalid");
    }
    if (withDigest && backup_archive::describeEntry(file.filename().string(), file).sha256 != expected["sha256"]) {
        throw PortableBackupException("portable_checksum_invalid");
    }
}

// Brings what belongs to this installation rather than to the backup into the restore folder.
void carryOverInstallationState(const fs::path& live, const fs::path& restore, bool databaseOnly) {
    // Cloud backup settings belong to the installation, never to the backup: this one's or none.
    {
        std::error_code ignored;
        fs::remove_all(restore / ".cloud-backup", ignored);
    }
    if (!installPathExists(live)) return;
    for (const char* name : kInstallCarriedFiles) {
        if (!fs::is_regular_file(fs::symlink_status(live / name))) continue;
        std::error_code ignored;
        fs::remove(restore / name, ignored);
        fs::copy_file(live / name, restore / name);
        fs::permissions(restore / name, fs::perms::owner_read | fs::perms::owner_write);
        journal_io::syncFile(restore / name);
    }
    if (fs::is_directory(fs::symlink_status(live / ".cloud-backup"))) {
        journal_io::copyTreeDurably(live / ".cloud-backup", restore / ".cloud-backup");
    }
    // Every folder of the installation that the archive does not carry stays. A database-only
    // archive carries none: the pictures and files stay too. A full one carries its data folders
    // (a folder of pictures it lacks was empty in the backup); the installation's own folders,
    // such as the migration reports, stay unless the archive brings its own.
    for (const auto& entry : fs::directory_iterator(live)) {
        if (entry.is_symlink() || !entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (name == ".cloud-backup") continue;  // carried above
        if (!databaseOnly && (portable_archive_path::isManagedFolder(name) || installPathExists(restore / name))) {
            continue;
        }
        std::error_code ignored;
        fs::remove_all(restore / name, ignored);
        journal_io::copyTreeDurably(entry.path(), restore / name);
    }
}

}  // namespace

std::optional<PortableRestoreStartupResult> PortableBackupService::applyPendingRestore() {
    const auto read = journal_io::read(journalFile());
    if (!read) return std::nullopt;
    const Json& journal = *read;
    const std::string id = journal.contains("id") && journal["id"].is_string() ? journal["id"].get<std::string>() : "";
    if (!journal_io::isValidId(id)) invalidJournal();
    const std::string phase = journal.contains("phase") && journal["phase"].is_string() ? journal["phase"].get<std::string>() : "";

    const fs::path data = _options.dataDirectory();
    const fs::path live = data / "local";
    const fs::path restore = data / (journal_io::kRestorePrefix + id);
    const fs::path recovery = data / (journal_io::kRecoveryPrefix + id);
    const fs::path failed = data / (journal_io::kFailedPrefix + id);

    if (phase == "completed") return installResult(journal);
    // "ready" beside a recovery folder means the "installing" write did not survive while a rename
    // did: the same state as "installing".
    if (phase == "installing" || (phase == "ready" && installPathExists(recovery))) {
        if (installPathExists(recovery)) {
            journal_io::rollBack(live, recovery, failed);
        } else if (journal.contains("hadOriginal") && journal["hadOriginal"] == false && !installPathExists(restore) &&
                   installPathExists(live)) {
            journal_io::durableRename(live, failed);
        }
        journal_io::remove(journalFile());
        _interruptedFolder = installPathExists(failed) ? failed.filename().string() : std::string();
        SupportLogger::log("PortableBackup: interrupted restore rolled back");
        return std::nullopt;
    }
    if (phase != "ready" || !installPathExists(restore)) invalidJournal();
    installReady(journal, id);
    return installResult(journal);
}

void PortableBackupService::installReady(const Json& journal, const std::string& id) {
    const fs::path data = _options.dataDirectory();
    const fs::path live = data / "local";
    const fs::path restore = data / (journal_io::kRestorePrefix + id);
    const fs::path recovery = data / (journal_io::kRecoveryPrefix + id);
    const fs::path failed = data / (journal_io::kFailedPrefix + id);
    const fs::path database = restore / "shelvora.sqlite";

    // Checks before anything moves: a failure here leaves the live data and the "ready" journal.
    if (journal.contains("database")) {
        requireSameFile(database, journal["database"], true);
        // The key must fit: reading the schema decrypts the first page.
        auto connection = _database.openPortableDatabase(database, true, true);
        connection.execute("SELECT count(*) FROM sqlite_master");
    } else {
        _database.verifyBackupSnapshot(database);
    }
    const Json assets = journal.contains("assets") ? journal["assets"] : Json::array();
    if (!assets.is_array()) invalidJournal();
    for (const Json& asset : assets) {
        if (!asset.is_object() || !asset.contains("path") || !asset["path"].is_string()) invalidJournal();
        if (!asset["path"].get<std::string>().starts_with(portable_archive_path::kAssetPrefix)) invalidJournal();
        const std::string path = portable_archive_path::restorableAssetPath(asset["path"].get<std::string>());
        requireSameFile(restore / path.substr(7), asset, true);
    }
    carryOverInstallationState(live, restore, journal.contains("backupType") && journal["backupType"] == "database");

    Json installing = journal;
    installing["phase"] = "installing";
    installing["hadOriginal"] = installPathExists(live);
    journal_io::write(journalFile(), installing);
    reached("installing-written");

    try {
        if (installPathExists(live)) journal_io::durableRename(live, recovery);
        reached("live-moved");
        journal_io::durableRename(restore, live);
        reached("restore-moved");
        if (journal.contains("database")) {
            requireSameFile(live / "shelvora.sqlite", journal["database"], false);
        } else {
            _database.verifyBackupSnapshot(live / "shelvora.sqlite");
        }
        Json completed = journal;
        completed["phase"] = "completed";
        journal_io::write(journalFile(), completed);
        reached("completed-written");
    } catch (...) {
        if (installPathExists(recovery)) journal_io::rollBack(live, recovery, failed);
        journal_io::remove(journalFile());
        throw;
    }
    SupportLogger::log("PortableBackup: restore installed; original retained");
}

void PortableBackupService::abandonPendingRestore() {
    const fs::path file = journalFile();
    if (!installPathExists(file)) return;
    std::optional<Json> journal;
    try {
        journal = journal_io::read(file);
    } catch (const std::exception&) {
        // An unreadable journal is set aside as it is.
    }
    const std::string id =
        journal && journal->contains("id") && (*journal)["id"].is_string() ? (*journal)["id"].get<std::string>() : "";
    const std::string phase =
        journal && journal->contains("phase") && (*journal)["phase"].is_string() ? (*journal)["phase"].get<std::string>() : "";
    if (journal_io::isValidId(id)) {
        const fs::path data = _options.dataDirectory();
        const fs::path live = data / "local";
        const fs::path restore = data / (journal_io::kRestorePrefix + id);
        const fs::path recovery = data / (journal_io::kRecoveryPrefix + id);
        // A finished installation is the current data; anything short of it goes back.
        if (phase != "completed" && installPathExists(recovery)) {
            journal_io::rollBack(live, recovery, data / (journal_io::kFailedPrefix + id));
        }
        if (installPathExists(restore)) journal_io::durableRename(restore, data / (journal_io::kAbandonedPrefix + id));
    }
    const auto stamp = std::chrono::duration_cast<std::chrono::microseconds>(
                           systemClockInstance().now().time_since_epoch())
                           .count();
    journal_io::durableRename(file, privateRoot() / ("restore-journal.abandoned-" + std::to_string(stamp) + ".json"));
    SupportLogger::log("PortableBackup: pending restore abandoned; starting with the current data");
}

}  // namespace shelvora
