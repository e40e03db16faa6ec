#include "features/cloud_backup/data/cloud_backup_settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

namespace shelvora::cloud_backup_settings_file {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void settingsFileFailure(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void syncSettingsFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) settingsFileFailure("open settings folder", folder, errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0) settingsFileFailure("sync settings folder", folder, error);
}

void makeSettingsFolder(const fs::path& folder) {
    if (fs::is_directory(fs::symlink_status(folder))) return;
    fs::create_directories(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) settingsFileFailure("create settings folder", folder, errno);
    syncSettingsFolder(folder.parent_path());
}

std::string settingsStamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

fs::path pathFor(const fs::path& localDataDirectory) { return localDataDirectory / ".cloud-backup" / "settings.json"; }

std::optional<CloudBackupSettings> read(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        settingsFileFailure("open settings", file, errno);
    }
    std::string text;
    char buffer[8192];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            settingsFileFailure("read settings", file, error);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // No settings file is this large; reading on would only cost memory.
        if (text.size() > 1024 * 1024) break;
    }
    ::close(fd);
    const nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(text, nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) throw CloudBackupSettingsFormatError();
    return CloudBackupSettings::fromJson(decoded);
}

void write(const fs::path& file, const CloudBackupSettings& settings, const std::function<void()>& beforeRename) {
    makeSettingsFolder(file.parent_path());
    const fs::path pending = fs::path(file.string() + ".pending");
    const std::string text = settings.toJson().dump();
    const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) settingsFileFailure("create settings", pending, errno);
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            settingsFileFailure("write settings", pending, error);
        }
        written += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        settingsFileFailure("sync settings", pending, error);
    }
    if (::close(fd) != 0) settingsFileFailure("close settings", pending, errno);
    if (beforeRename) beforeRename();
    if (::rename(pending.c_str(), file.c_str()) != 0) settingsFileFailure("replace settings", file, errno);
    syncSettingsFolder(file.parent_path());
}

fs::path keepDamagedAside(const fs::path& file, std::chrono::system_clock::time_point now) {
    const std::string base = file.string() + ".damaged-" + settingsStamp(now);
    fs::path target = base;
    for (int attempt = 2; fs::exists(fs::symlink_status(target)); ++attempt) target = base + "-" + std::to_string(attempt);
    // link + unlink rather than rename: a file that appeared meanwhile is never replaced.
    if (::link(file.c_str(), target.c_str()) != 0) settingsFileFailure("keep damaged settings", target, errno);
    if (::unlink(file.c_str()) != 0) settingsFileFailure("keep damaged settings", file, errno);
    syncSettingsFolder(file.parent_path());
    return target;
}

}  // namespace shelvora::cloud_backup_settings_file
