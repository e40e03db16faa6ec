// The file phases of a data transfer: the organization's files sent after the rows of a transfer
// to the cloud, and the cloud's files fetched, checked and put in place after an import.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/data_migration_cloud_service.h"
#include "core/services/data_migration_coordinator.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

namespace fs = std::filesystem;
using Json = DataMigrationCoordinator::Json;
using data_migration::migrationInt;
using data_migration::migrationText;

constexpr const char* kFilesProgressLabel = "files";
constexpr const char* kFileTooLargeCode = "file_too_large";
constexpr const char* kFileInvalidCode = "file_invalid";

long long fileEntryInt(const Json& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? 0 : migrationInt(*found);
}

bool pageFlag(const Json& map, const char* key) {
    const auto found = map.find(key);
    return found != map.end() && found->is_boolean() && found->get<bool>();
}

const Json& pageList(const Json& map, const char* key) {
    static const Json empty = Json::array();
    const auto found = map.find(key);
    return found != map.end() && found->is_array() ? *found : empty;
}

// What a file phase reads of one listed file.
struct ListedFile {
    long long size;
    std::string checksum;
    std::string table;
    std::string sourceId;
};

ListedFile listedFile(const Json& file) {
    return {fileEntryInt(file, "byteSize"), migrationText(file, "checksum"), migrationText(file, "table"),
            migrationText(file, "sourceId")};
}

// The listed checksum names the temporary file, so it must be what a SHA-256 looks like and
// nothing that could reach outside the download folder.
bool isSha256Hex(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

void discardDownload(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// An owner-only folder below the system's temporary folder for the downloads of one phase, named
// after this process so that a later start can tell it was abandoned; removed with the object.
class PrivateDownloadFolder {
public:
    PrivateDownloadFolder() {
        const fs::path pattern = fs::temp_directory_path() / (std::string(DataMigrationCoordinator::kDownloadFolderPrefix) +
                                                              std::to_string(::getpid()) + "-XXXXXX");
        std::string buffer = pattern.string();
        // mkdtemp makes the folder 0700 under a name nobody else can have taken.
        if (::mkdtemp(buffer.data()) == nullptr) {
            throw StateError("The migration files could not be prepared in the temporary folder.");
        }
        _path = buffer;
    }
    ~PrivateDownloadFolder() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    PrivateDownloadFolder(const PrivateDownloadFolder&) = delete;
    PrivateDownloadFolder& operator=(const PrivateDownloadFolder&) = delete;

    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

// The process id in a download folder's name, when the name is one.
std::optional<pid_t> downloadFolderOwner(const std::string& name) {
    const std::string prefix = DataMigrationCoordinator::kDownloadFolderPrefix;
    if (name.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) return std::nullopt;
    const std::string digits = rest.substr(0, dash);
    if (digits.size() > 9 || !data_migration::isMigrationIntegerText(digits) || digits[0] == '-') return std::nullopt;
    return static_cast<pid_t>(std::stol(digits));
}

}  // namespace

std::string DataMigrationCoordinator::temporaryDownloadName(const std::string& checksum, const std::string& listedName) {
    std::string extension = toLowerAscii(fs::path(listedName).extension().string());
    bool kept = extension.size() >= 2 && extension.size() <= 11 && extension[0] == '.';
    for (std::size_t i = 1; kept && i < extension.size(); ++i) {
        const char c = extension[i];
        kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    return "shelvora-migration-" + checksum + (kept ? extension : std::string());
}

void DataMigrationCoordinator::removeAbandonedDownloads() {
    std::error_code error;
    const fs::path root = fs::temp_directory_path(error);
    if (error) return;
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
        const auto owner = downloadFolderOwner(entry->path().filename().string());
        if (!owner || *owner == ::getpid()) continue;
        // Only a live process's folder is left alone (EPERM: alive, another account's).
        if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::lstat(entry->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
            continue;
        }
        std::error_code ignored;
        fs::remove_all(entry->path(), ignored);
    }
}

void DataMigrationCoordinator::uploadFiles(const RunContext& run, const Progress& progress) {
    auto& store = _database.dataMigration();
    long long sent = 0;
    std::optional<std::string> cursor;
    for (;;) {
        const Json page = store.listDataMigrationFiles(cursor, run.localTenantId);
        const bool done = pageFlag(page, "done");
        for (const auto& file : pageList(page, "files")) {
            const ListedFile entry = listedFile(file);
            if (entry.size > kFileSizeLimit) {
                _cloud.reportFileFailure(entry.size, entry.checksum, kFileTooLargeCode, run.jobId, entry.sourceId,
                                         entry.table);
                continue;
            }
            _cloud.uploadFile(entry.checksum, migrationText(file, "path"), run.jobId, entry.sourceId, entry.table);
            ++sent;
            if (progress) progress(kFilesProgressLabel, sent, done ? sent : sent + 1);
        }
        if (done) return;
        cursor = migrationText(page, "nextAfter");
    }
}

void DataMigrationCoordinator::downloadFiles(const RunContext& run, const Progress& progress) {
    removeAbandonedDownloads();
    auto& store = _database.dataMigration();
    const PrivateDownloadFolder folder;
    long long applied = 0;
    std::optional<std::string> cursor;
    for (;;) {
        const Json page = _cloud.listFiles(run.jobId, cursor);
        const bool done = pageFlag(page, "done");
        for (const auto& file : pageList(page, "files")) {
            if (!file.is_object()) continue;
            const auto [size, listed, table, sourceId] = listedFile(file);
            if (size > kFileSizeLimit) {
                _cloud.reportFileFailure(size, listed, kFileTooLargeCode, run.jobId, sourceId, table);
                continue;
            }
            if (!isSha256Hex(listed)) {
                _cloud.reportFileFailure(size, listed, kFileInvalidCode, run.jobId, sourceId, table);
                continue;
            }
            const std::string checksum = toLowerAscii(listed);
            const fs::path temporary = folder.path() / temporaryDownloadName(checksum, migrationText(file, "name"));
            Json downloaded;
            try {
                downloaded = _cloud.downloadFile(temporary, run.jobId, static_cast<std::uint64_t>(kFileSizeLimit),
                                                 sourceId, table);
            } catch (const DataMigrationCloudException& error) {
                discardDownload(temporary);
                // Larger than listed: the same refusal as a file listed too large, so a resume
                // does not stop at it again.
                if (error.errorCode() != "FILE_TOO_LARGE") throw;
                _cloud.reportFileFailure(size, listed, kFileTooLargeCode, run.jobId, sourceId, table);
                continue;
            }
            std::error_code ignored;
            fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                            ignored);
            bool accepted = toLowerAscii(migrationText(downloaded, "checksum")) == checksum;
            if (accepted) {
                try {
                    store.applyDataMigrationFile(checksum, DataMigrationModule::mediaRoot(), run.runId, sourceId,
                                                 temporary, table, run.localTenantId);
                } catch (const StateError& refusal) {
                    SupportLogger::log(std::string("DataMigration: file refused: ") + refusal.what());
                    accepted = false;
                } catch (const std::invalid_argument& refusal) {
                    // A file of a table that keeps no files here: refused like an invalid one.
                    SupportLogger::log(std::string("DataMigration: file refused: ") + refusal.what());
                    accepted = false;
                } catch (...) {
                    discardDownload(temporary);
                    throw;
                }
            }
            if (!accepted) {
                discardDownload(temporary);
                _cloud.reportFileFailure(size, listed, kFileInvalidCode, run.jobId, sourceId, table);
                continue;
            }
            _cloud.acknowledgeFile(run.jobId, migrationText(file, "id"), listed);
            discardDownload(temporary);
            ++applied;
            if (progress) progress(kFilesProgressLabel, applied, done ? applied : applied + 1);
        }
        if (done) return;
        const std::string next = migrationText(page, "nextAfter");
        if (next.empty() || (cursor && *cursor == next)) {
            throw DataMigrationCloudException(DataMigrationCloudService::kRequestFailed);
        }
        cursor = next;
    }
}

}  // namespace shelvora
