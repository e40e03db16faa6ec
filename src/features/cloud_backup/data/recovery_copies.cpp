#include "features/cloud_backup/data/recovery_copies.h"

#include <algorithm>
#include <optional>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/utils/checked_time.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/data/portable_restore_journal.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;
namespace journal_io = portable_restore_journal;

constexpr const char* kRecoveryCopyDeletingPrefix = ".local-deleting-";

struct RecoveryCopyPrefix {
    const char* prefix;
    RecoveryCopy::Kind kind;
};
constexpr RecoveryCopyPrefix kRecoveryCopyPrefixes[] = {
    {journal_io::kRecoveryPrefix, RecoveryCopy::Kind::PreviousData},
    {journal_io::kFailedPrefix, RecoveryCopy::Kind::InterruptedRestore},
    {journal_io::kAbandonedPrefix, RecoveryCopy::Kind::SetAsideRestore},
};

// The kind and restore id of a copy's folder name; nothing for any other name.
std::optional<std::pair<RecoveryCopy::Kind, std::string>> recoveryCopyName(const std::string& name) {
    for (const auto& candidate : kRecoveryCopyPrefixes) {
        const std::string_view prefix(candidate.prefix);
        if (!name.starts_with(prefix)) continue;
        std::string id = name.substr(prefix.size());
        if (!journal_io::isValidId(id)) return std::nullopt;
        return std::make_pair(candidate.kind, std::move(id));
    }
    return std::nullopt;
}

// Restore ids are microseconds since the epoch; a folder renamed to a number the clock cannot
// hold reads as no time rather than wrapping into another century.
std::chrono::system_clock::time_point recoveryCopyTime(const std::string& id) {
    try {
        const long long micros = std::stoll(id);
        const auto instant = checked_time::checkedEpochMilliseconds(micros / 1000);
        if (!instant) return {};
        return *instant + std::chrono::microseconds(micros % 1000);
    } catch (const std::exception&) {
        return {};
    }
}

std::uint64_t recoveryCopyBytes(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statError;
        const auto status = it->symlink_status(statError);
        if (statError || !fs::is_regular_file(status)) continue;
        const auto size = it->file_size(statError);
        if (!statError) total += size;
    }
    return total;
}

bool isPlainFolder(const fs::directory_entry& entry) {
    std::error_code error;
    return !entry.is_symlink(error) && entry.is_directory(error);
}

}  // namespace

RecoveryCopies::RecoveryCopies(std::function<fs::path()> dataDirectory) : _dataDirectory(std::move(dataDirectory)) {}

std::vector<RecoveryCopy> RecoveryCopies::list() const {
    std::vector<std::pair<RecoveryCopy, std::string>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(_dataDirectory(), error)) {
        const std::string name = entry.path().filename().string();
        const auto parsed = recoveryCopyName(name);
        if (!parsed || !isPlainFolder(entry)) continue;
        RecoveryCopy copy;
        copy.kind = parsed->first;
        copy.name = name;
        copy.madeAt = recoveryCopyTime(parsed->second);
        copy.sizeBytes = recoveryCopyBytes(entry.path());
        found.emplace_back(std::move(copy), parsed->second);
    }
    // Ids are decimal numbers of 10 to 24 digits: longer is later, then the text order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.size() != b.second.size()) return a.second.size() > b.second.size();
        if (a.second != b.second) return a.second > b.second;
        return a.first.name < b.first.name;
    });
    std::vector<RecoveryCopy> copies;
    bool newestPreviousSeen = false;
    for (auto& [copy, id] : found) {
        if (copy.kind == RecoveryCopy::Kind::PreviousData && !newestPreviousSeen) {
            copy.deletable = false;
            newestPreviousSeen = true;
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

fs::path RecoveryCopies::folderOf(const std::string& name) const {
    const fs::path folder = _dataDirectory() / name;
    std::error_code error;
    if (!recoveryCopyName(name) || !isPlainFolder(fs::directory_entry(folder, error))) {
        throw PortableBackupException("portable_recovery_copy_invalid");
    }
    return folder;
}

void RecoveryCopies::remove(const std::string& name) const {
    const fs::path folder = folderOf(name);
    for (const RecoveryCopy& copy : list()) {
        if (copy.name == name && !copy.deletable) throw PortableBackupException("portable_recovery_copy_kept");
    }
    // ".local-recovery-<id>" becomes ".local-deleting-recovery-<id>": unique, and never listed.
    const fs::path deleting =
        _dataDirectory() / (kRecoveryCopyDeletingPrefix + name.substr(std::string_view(".local-").size()));
    journal_io::durableRename(folder, deleting);
    fs::remove_all(deleting);
    SupportLogger::log("PortableBackup: recovery copy deleted");
}

void RecoveryCopies::removeInterruptedDeletions() const {
    std::error_code error;
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::directory_iterator(_dataDirectory(), error)) {
        if (entry.path().filename().string().starts_with(kRecoveryCopyDeletingPrefix) && isPlainFolder(entry)) {
            leftovers.push_back(entry.path());
        }
    }
    for (const fs::path& leftover : leftovers) {
        fs::remove_all(leftover);
        SupportLogger::log("PortableBackup: finished deleting a recovery copy");
    }
}

}  // namespace shelvora
