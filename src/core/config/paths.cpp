#include "core/config/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "core/utils/debug_print.h"
#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

const fs::path kSubPath = fs::path("Brevant") / "Shelvora" / "Data";

std::mutex gMutex;
std::optional<fs::path> gResolved;

std::string environmentValue(const char* name) {
    const char* raw = std::getenv(name);
    return raw == nullptr ? std::string() : trim(raw);
}

// The account's home from the password database: used when HOME is unset, so personal data
// never lands in a shared folder such as /tmp.
fs::path accountHomeDirectory() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
        throw fs::filesystem_error("this account has no home folder", std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return fs::path(found->pw_dir);
}

fs::path homeDirectory() {
    std::string home = environmentValue("HOME");
    return home.empty() ? accountHomeDirectory() : fs::path(home);
}

fs::path xdgFolder(const char* variable, const char* fallbackBelowHome) {
    std::string value = environmentValue(variable);
    if (!value.empty()) return fs::path(value);
    return homeDirectory() / fallbackBelowHome;
}

void writeTestFile(const fs::path& folder) {
    const fs::path probe = folder / ".write_test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        out << "test";
        out.flush();
        if (!out) {
            throw fs::filesystem_error("cannot write", probe,
                                       std::make_error_code(std::errc::permission_denied));
        }
    }
    fs::remove(probe);
}

fs::path resolveDataDirectory() {
    const fs::path primary = PathHelper::getDataDirectorySync();
    debugPrint("PathHelper: Attempting to use primary directory: " + primary.string());
    try {
        if (!fs::exists(primary)) {
            PathHelper::ensureDirectory(primary);
            debugPrint("PathHelper: Created primary directory.");
        }
        PathHelper::requirePrivateDirectory(primary);
        writeTestFile(primary);
        debugPrint("PathHelper: Primary directory is writable.");
        return primary;
    } catch (const UnsafeFolderError& error) {
        // Not a folder that cannot be used but one that others control: no quiet fallback.
        debugPrint(std::string("PathHelper: Primary directory refused: ") + error.what());
        throw;
    } catch (const std::exception& error) {
        debugPrint("PathHelper: Primary directory failed (" + primary.string() + "): " + error.what());
    }
    const fs::path fallback = PathHelper::getApplicationSupportDirectory() / kSubPath;
    debugPrint("PathHelper: Attempting fallback directory: " + fallback.string());
    try {
        if (!fs::exists(fallback)) {
            PathHelper::ensureDirectory(fallback);
            debugPrint("PathHelper: Created fallback directory.");
        }
        PathHelper::requirePrivateDirectory(fallback);
        return fallback;
    } catch (const std::exception& error) {
        debugPrint(std::string("PathHelper: FATAL - Fallback directory also failed: ") + error.what());
        throw;
    }
}

}  // namespace

fs::path PathHelper::getDataDirectorySync() {
    std::string programData = environmentValue("ProgramData");
    fs::path base = programData.empty() ? getApplicationSupportDirectory() : fs::path(programData);
    return base / kSubPath;
}

fs::path PathHelper::getDataDirectory() {
    std::lock_guard lock(gMutex);
    if (!gResolved) gResolved = resolveDataDirectory();
    return *gResolved;
}

fs::path PathHelper::ensureDirectory(const fs::path& path) {
    if (fs::is_directory(path)) return path;
    // Create each missing level ourselves so every new folder is owner-only.
    fs::path current;
    for (const auto& part : path) {
        current /= part;
        if (fs::is_directory(current)) continue;
        fs::create_directory(current);
        fs::permissions(current, fs::perms::owner_all, fs::perm_options::replace);
    }
    return path;
}

void PathHelper::requirePrivateDirectory(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw fs::filesystem_error("not a folder", path, std::make_error_code(std::errc::not_a_directory));
    }
    if (info.st_uid != ::geteuid()) {
        throw UnsafeFolderError("The folder " + path.string() +
                                " belongs to another user account. Shelvora keeps personal data only in a "
                                "folder of the account that runs it.");
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw UnsafeFolderError("The folder " + path.string() +
                                " can be changed by other user accounts. Allow only its owner to write to it "
                                "(for example: chmod 700) and start Shelvora again.");
    }
    // Readable by others but not writable: nothing can have been planted; close it.
    if ((info.st_mode & 0777) != S_IRWXU) fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}

fs::path PathHelper::getConfigFile() { return getDataDirectory() / "config.json"; }
fs::path PathHelper::getLocalDataDirectory() { return ensureDirectory(getDataDirectory() / "local"); }
fs::path PathHelper::getLocalDatabaseFile() { return getLocalDataDirectory() / "shelvora.sqlite"; }
fs::path PathHelper::getCloudDataDirectory() { return ensureDirectory(getDataDirectory() / "cloud"); }

fs::path PathHelper::getScopedDataDirectory(bool isCloud) {
    return isCloud ? getCloudDataDirectory() : getLocalDataDirectory();
}

fs::path PathHelper::getBrandingDirectory(bool isCloud) {
    return ensureDirectory(getScopedDataDirectory(isCloud) / "branding");
}

fs::path PathHelper::getProfilesDirectory(bool isCloud) {
    return ensureDirectory(getScopedDataDirectory(isCloud) / "profiles");
}

fs::path PathHelper::getLegacyMigrationReportDirectory() {
    return ensureDirectory(getDataDirectory() / "local" / "Migration" / "Reports");
}

fs::path PathHelper::getLegacyMigrationMediaDirectory() {
    return ensureDirectory(getDataDirectory() / "local" / "Media" / "LegacyMigration");
}

fs::path PathHelper::getLegacyMigrationWorkingDirectory() {
    return ensureDirectory(getApplicationSupportDirectory() / "Brevant" / "Shelvora" / "Migration" /
                           "Temporary");
}

fs::path PathHelper::getDefaultBackupDirectory() {
    return homeDirectory() / "Brevant" / "Shelvora" / "Backups";
}

fs::path PathHelper::getUserConfigDirectory() {
    return xdgFolder("XDG_CONFIG_HOME", ".config") / "Brevant" / "Shelvora";
}

fs::path PathHelper::getApplicationSupportDirectory() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

void PathHelper::resetForTesting() {
    std::lock_guard lock(gMutex);
    gResolved.reset();
}

}  // namespace shelvora
