#include "core/config/paths.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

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

fs::path homeDirectory() {
    std::string home = environmentValue("HOME");
    return home.empty() ? fs::temp_directory_path() : fs::path(home);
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
        writeTestFile(primary);
        debugPrint("PathHelper: Primary directory is writable.");
        return primary;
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
