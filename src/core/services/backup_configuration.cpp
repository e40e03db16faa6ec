#include "core/services/backup_configuration.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;

// Symbolic links resolved as far as the path exists, "." and ".." removed, no trailing separator.
fs::path backupComparablePath(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error) resolved = path.lexically_normal();
    if (resolved.has_filename() || resolved == resolved.root_path()) return resolved;
    return resolved.parent_path();
}

// Whether `inner` is `outer` or lies below it, by whole components.
bool backupPathWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Writes and removes a new file of a name of its own: never opens a file already there, nor one
// reached through a link planted in the folder.
void proveBackupFolderWritable(const fs::path& folder) {
    static std::atomic<unsigned> sequence{0};
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path probe = folder / (".shelvora-write-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(sequence++) + "-" + std::to_string(random()));
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        // A folder that is writable but on a full disk is told as a lack of room.
        if (fd < 0) throw StateError(errno == ENOSPC ? BackupMessages::kNoFreeSpace : BackupMessages::kNotWritable);
        const bool written = ::write(fd, "ok", 2) == 2;
        const int writeError = written ? 0 : errno;
        const bool closed = ::close(fd) == 0;
        std::error_code error;
        const bool removed = fs::remove(probe, error) && !error;
        if (writeError == ENOSPC) throw StateError(BackupMessages::kNoFreeSpace);
        if (!written || !closed || !removed) throw refusalError(RefusalCode::backup_location_not_writable);
        return;
    }
    throw refusalError(RefusalCode::backup_location_not_writable);
}

}  // namespace

bool BackupConfiguration::operator==(const BackupConfiguration& other) const {
    return enabled == other.enabled && type == other.type && frequency == other.frequency &&
           intervalHours == other.intervalHours && timeHour == other.timeHour && timeMinute == other.timeMinute &&
           weekday == other.weekday && retentionCount == other.retentionCount &&
           trim(location) == trim(other.location) && nextRunAtUtc == other.nextRunAtUtc;
}

bool isSystemRootFolder(const fs::path& folder) {
    static constexpr std::array<std::string_view, 13> kSystemFolders{
        "/bin", "/boot", "/dev", "/etc", "/lib", "/lib64", "/proc", "/run", "/sbin", "/sys", "/usr", "/var", "/root"};
    const fs::path normal = backupComparablePath(folder);
    if (normal == normal.root_path()) return true;
    // The home folder itself: backups belong in a folder of their own below it.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        if (normal == backupComparablePath(fs::path(home))) return true;
    }
    if (backupPathWithin(normal, fs::path("/run/media"))) return false;
    for (const std::string_view system : kSystemFolders) {
        if (backupPathWithin(normal, fs::path(system))) return true;
    }
    return false;
}

fs::path validateBackupDestination(std::string_view folder, const std::vector<fs::path>& protectedPaths) {
    // The longest path the file system takes; a pasted page never reaches it.
    if (text_shape::longerThan(folder, 4096)) throw refusalError(RefusalCode::backup_location_too_long);
    const std::string trimmed = trim(folder);
    if (trimmed.empty()) throw refusalError(RefusalCode::backup_location_missing);
    const fs::path given(trimmed);
    // A NUL would cut the path the system calls see short of the one checked here.
    if (!given.is_absolute() || trimmed.find('\0') != std::string::npos) {
        throw refusalError(RefusalCode::backup_location_relative);
    }
    const fs::path target = backupComparablePath(given);

    for (const fs::path& guarded : protectedPaths) {
        if (guarded.empty()) continue;
        const fs::path normal = backupComparablePath(guarded);
        if (backupPathWithin(target, normal) || backupPathWithin(normal, target)) {
            throw refusalError(RefusalCode::backup_location_inside_app_data);
        }
    }
    if (isSystemRootFolder(target)) throw refusalError(RefusalCode::backup_location_system_root);

    std::error_code error;
    fs::create_directories(target, error);
    if (error) throw StateError(std::string(BackupMessages::kNotWritable) + " (" + error.message() + ")");
    proveBackupFolderWritable(target);
    return target;
}

BackupConfiguration validateBackupConfiguration(const BackupConfiguration& configuration,
                                                const std::vector<fs::path>& protectedPaths) {
    const BackupConfiguration& c = configuration;
    if (c.retentionCount < 1 || c.retentionCount > 100) throw refusalError(RefusalCode::backup_retention_out_of_range);
    if (c.intervalHours < 1 || c.intervalHours > 168) throw refusalError(RefusalCode::backup_interval_out_of_range);
    if (c.timeHour < 0 || c.timeHour > 23 || c.timeMinute < 0 || c.timeMinute > 59) {
        throw refusalError(RefusalCode::backup_time_invalid);
    }
    if (c.weekday < 1 || c.weekday > 7) throw refusalError(RefusalCode::backup_weekday_invalid);
    return c.withLocation(validateBackupDestination(c.location, protectedPaths).string());
}

}  // namespace shelvora
