#include "core/services/backup_service/backup_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <cstdio>

#include "core/utils/atomic_file.h"

namespace shelvora::backup_files {
namespace {

namespace fs = std::filesystem;

// "LibraryBackup_" ("DB"|"FULL") "_" YYYY+ "-" MM "-" DD "_" HHMMSS ("-" digits)?; answers the
// length of the match at the start of `name`, or 0.
std::size_t backupStemLength(std::string_view name) {
    std::size_t pos = 0;
    auto literal = [&](std::string_view text) {
        if (name.substr(pos, text.size()) != text) return false;
        pos += text.size();
        return true;
    };
    auto digits = [&](std::size_t min, std::size_t max) {
        std::size_t count = 0;
        while (pos < name.size() && count < max && std::isdigit(static_cast<unsigned char>(name[pos]))) {
            ++pos;
            ++count;
        }
        return count >= min;
    };
    if (!literal("LibraryBackup_")) return 0;
    if (!literal("DB_") && !literal("FULL_")) return 0;
    if (!digits(4, 6) || !literal("-") || !digits(2, 2) || !literal("-") || !digits(2, 2) || !literal("_") ||
        !digits(6, 6)) {
        return 0;
    }
    if (pos < name.size() && name[pos] == '-') {
        const std::size_t before = pos++;
        if (!digits(1, 6)) pos = before;
    }
    return pos;
}

}  // namespace

fs::path typeFolder(const fs::path& location, BackupType type) {
    return location / (type == BackupType::Full ? "Full" : "Database");
}

std::string archiveStem(BackupType type, std::chrono::system_clock::time_point start) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(start);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stem[96];
    std::snprintf(stem, sizeof stem, "LibraryBackup_%s_%d-%02d-%02d_%02d%02d%02d", type == BackupType::Full ? "FULL" : "DB",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stem;
}

std::string freeArchiveStem(const fs::path& folder, const std::string& stem) {
    std::string candidate = stem;
    for (int suffix = 2;; ++suffix) {
        std::error_code error;
        if (!fs::exists(archivePath(folder, candidate), error) && !fs::exists(partialPath(folder, candidate), error)) {
            return candidate;
        }
        candidate = stem + "-" + std::to_string(suffix);
    }
}

fs::path archivePath(const fs::path& folder, const std::string& stem) { return folder / (stem + ".zip"); }
fs::path partialPath(const fs::path& folder, const std::string& stem) { return folder / ("." + stem + ".partial"); }

bool isArchiveName(std::string_view name) {
    const std::size_t stem = backupStemLength(name);
    return stem > 0 && name.substr(stem) == ".zip";
}

bool isPartialName(std::string_view name) {
    if (name.empty() || name.front() != '.') return false;
    const std::string_view rest = name.substr(1);
    const std::size_t stem = backupStemLength(rest);
    if (stem == 0) return false;
    const std::string_view tail = rest.substr(stem);
    if (tail == ".partial") return true;
    if (!tail.starts_with(".partial.") || tail.size() != std::string_view(".partial.").size() + 6) return false;
    for (const char c : tail.substr(9)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool isStateTemporaryName(std::string_view name) {
    for (const std::string_view file : {std::string_view(kConfigurationFile), std::string_view(kHistoryFile)}) {
        const std::string prefix = std::string(file) + ".tmp-";
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        bool digits = true;
        for (const char c : name.substr(prefix.size())) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits) return true;
    }
    return false;
}

bool isWorkFolderName(std::string_view name) {
    const std::string_view prefix = kWorkFolderPrefix;
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    for (const char c : name.substr(prefix.size())) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool isManagedArchive(const fs::path& location, const fs::path& file) {
    if (location.empty() || !isArchiveName(file.filename().string())) return false;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(file.parent_path(), error);
    if (error) return false;
    for (const BackupType type : {BackupType::Database, BackupType::Full}) {
        const fs::path allowed = fs::weakly_canonical(typeFolder(location, type), error);
        if (!error && folder == allowed) return !fs::is_symlink(file, error);
    }
    return false;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void writeStateFile(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    writeFileAtomically(file, content, FilePermissions::OwnerOnly);
    syncFolder(file.parent_path());
}

void keepBrokenFileAside(const fs::path& file, std::chrono::system_clock::time_point now) {
    const auto stamp = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::error_code error;
    const fs::path aside(file.string() + ".broken-" + std::to_string(stamp));
    fs::copy_file(file, aside, fs::copy_options::skip_existing, error);
    if (!error) fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write, error);
}

}  // namespace shelvora::backup_files
