#include "features/cloud_backup/data/portable_restore_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/services/backup_service/backup_files.h"
#include "core/utils/atomic_file.h"
#include "core/utils/text_shape.h"

namespace shelvora::portable_restore_journal {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void journalIoFailure(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

void copyFileDurably(const fs::path& source, const fs::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) journalIoFailure("copy", source);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        journalIoFailure("copy", target);
    }
    std::string buffer(1 << 20, '\0');
    bool ok = true;
    while (ok) {
        const ssize_t count = ::read(in, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        for (ssize_t done = 0; done < count;) {
            const ssize_t wrote = ::write(out, buffer.data() + done, static_cast<std::size_t>(count - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                ok = false;
                break;
            }
            done += wrote;
        }
        if (!ok) break;
    }
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    if (!ok) journalIoFailure("copy", target);
}

}  // namespace

bool isValidId(const std::string& id) {
    return text_shape::isDigits(id, 10, 24);
}

std::optional<nlohmann::ordered_json> read(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error))) return std::nullopt;
    const auto text = readWholeFile(file);
    if (!text) throw std::runtime_error("The restore journal cannot be read.");
    auto journal = nlohmann::ordered_json::parse(*text);
    if (!journal.is_object()) throw PortableBackupException("portable_restore_journal_invalid");
    return journal;
}

void write(const fs::path& file, const nlohmann::ordered_json& journal) {
    backup_files::writeStateFile(file, journal.dump());
}

void remove(const fs::path& file) {
    fs::remove(file);
    backup_files::syncFolder(file.parent_path());
}

void durableRename(const fs::path& from, const fs::path& to) {
    fs::rename(from, to);
    backup_files::syncFolder(to.parent_path());
    if (from.parent_path() != to.parent_path()) backup_files::syncFolder(from.parent_path());
}

void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) journalIoFailure("sync", file);
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) journalIoFailure("sync", file);
}

void copyTreeDurably(const fs::path& source, const fs::path& target) {
    fs::create_directories(target);
    fs::permissions(target, fs::perms::owner_all);
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path destination = target / it->path().lexically_relative(source);
        if (it->is_symlink()) throw PortableBackupException("portable_asset_symlink");
        if (it->is_directory()) {
            if (::mkdir(destination.c_str(), 0700) != 0 && errno != EEXIST) journalIoFailure("copy", destination);
        } else if (it->is_regular_file()) {
            copyFileDurably(it->path(), destination);
        }
    }
    for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && !it->is_symlink()) backup_files::syncFolder(it->path());
    }
    backup_files::syncFolder(target);
    backup_files::syncFolder(target.parent_path());
}

void rollBack(const fs::path& live, const fs::path& recovery, const fs::path& failed) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(live, error))) durableRename(live, failed);
    durableRename(recovery, live);
}

}  // namespace shelvora::portable_restore_journal
