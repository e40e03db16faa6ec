#include "features/cloud_backup/data/portable_archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/sha256_digest.h"
#include "features/cloud_backup/data/portable_archive_path.h"
#include "features/cloud_backup/data/portable_archive_reader.h"

namespace shelvora::portable_archive_writer {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct PortableZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

std::u16string portableUtf16(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t point = byte;
        std::size_t length = 1;
        if (byte >= 0xF0) {
            point = byte & 0x07;
            length = 4;
        } else if (byte >= 0xE0) {
            point = byte & 0x0F;
            length = 3;
        } else if (byte >= 0xC0) {
            point = byte & 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        if (point >= 0x10000) {
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(point));
        }
    }
    return out;
}

std::string portableSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool portableIsDriveAbsolute(const std::string& text) {
    return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && text[2] == '/';
}

void portableSyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool utf16Less(const std::string& left, const std::string& right) { return portableUtf16(left) < portableUtf16(right); }

std::vector<Member> collectMembers(const fs::path& snapshot, const fs::path& localDataDirectory, bool full,
                                   const Json& assetReferences) {
    std::vector<Member> members{{portable_archive_path::kDatabaseMember, snapshot}};
    if (!full) return members;
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(localDataDirectory, fs::directory_options::none);
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relativePath = it->path().lexically_relative(localDataDirectory);
        const std::string relative = portableSlashes(relativePath.generic_string());
        const std::string first = relative.substr(0, relative.find('/'));
        if (!portable_archive_path::isManagedFolder(first)) {
            if (it->is_directory(error) && !it->is_symlink(error)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) throw PortableBackupException("portable_asset_symlink");
        if (!it->is_regular_file()) continue;
        const std::string name = std::string(portable_archive_path::kAssetPrefix) + relative;
        members.push_back({name, it->path()});
        names.insert(name);
        if (members.size() > kMaxFiles) throw PortableBackupException("portable_too_many_files");
    }
    if (assetReferences.is_array()) {
        const std::string root = portableSlashes(localDataDirectory.generic_string());
        for (const Json& item : assetReferences) {
            if (!item.is_string()) continue;
            std::string reference = item.get<std::string>();
            if (reference.empty() || reference.starts_with("https://") || reference.starts_with("http://") ||
                reference.starts_with("data:")) {
                continue;
            }
            reference = portableSlashes(reference);
            if (fs::path(reference).is_absolute() || portableIsDriveAbsolute(reference)) {
                reference = portableSlashes(fs::path(reference).lexically_relative(localDataDirectory).generic_string());
                if (reference.empty()) reference = "../";
            }
            if (reference.starts_with("Local/")) reference = reference.substr(6);
            if (reference.starts_with("../") || !names.contains(std::string(portable_archive_path::kAssetPrefix) + reference)) {
                throw PortableBackupException("portable_full_asset_unavailable");
            }
        }
    }
    return members;
}

Json writeArchive(const std::vector<Member>& members, const fs::path& staging, const Json& description,
                  const std::string& backupType, const fs::path& localDataDirectory, const WriteHooks& hooks) {
    Json entries = Json::array();
    std::int64_t total = 0;
    for (const Member& member : members) {
        if (hooks.isCancelled && hooks.isCancelled()) throw PortableBackupException("portable_cancelled");
        total += static_cast<std::int64_t>(fs::file_size(member.source));
        if (total > portable_archive_reader::kMaxTotalBytes) throw PortableBackupException("portable_backup_too_large");
        const auto described = backup_archive::describeEntry(member.name, member.source);
        entries.push_back(Json{{"path", member.name}, {"bytes", described.sizeBytes}, {"sha256", described.sha256}});
    }
    std::vector<Json> sorted(entries.begin(), entries.end());
    std::sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
        return utf16Less(a["path"].get<std::string>(), b["path"].get<std::string>());
    });
    entries = Json(sorted);

    Json fingerprint;
    fingerprint["schema"] = description.at("schema");
    fingerprint["backupType"] = backupType;
    fingerprint["entries"] = entries;

    Json manifest;
    manifest["contentFingerprint"] = sha256Hex(fingerprint.dump());
    manifest["format"] = "shelvora-portable-backup";
    manifest["formatVersion"] = 1;
    manifest["backupType"] = backupType;
    manifest["createdAt"] = formatUtcIsoTime(systemClockInstance().now());
    for (const char* key : {"schema", "tenant", "tenantId", "libraries", "libraryIds"}) manifest[key] = description.at(key);
    manifest["originalAssetRoot"] = fs::absolute(localDataDirectory).string();
    manifest["entries"] = entries;
    manifest["totalBytes"] = total;

    const std::string manifestText = manifest.dump();
    const fs::path manifestFile = staging / portable_archive_path::kManifestMember;
    {
        const int fd = ::open(manifestFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) throw fs::filesystem_error("manifest", manifestFile, std::error_code(errno, std::generic_category()));
        const bool written = ::write(fd, manifestText.data(), manifestText.size()) ==
                             static_cast<ssize_t>(manifestText.size());
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (!written || !synced) {
            throw fs::filesystem_error("manifest", manifestFile, std::error_code(EIO, std::generic_category()));
        }
    }

    const fs::path target = staging / "library-backup.zip";
    int openError = 0;
    std::unique_ptr<zip_t, PortableZipDiscard> archive(zip_open(target.c_str(), ZIP_CREATE | ZIP_EXCL, &openError));
    if (!archive) throw fs::filesystem_error("archive", target, std::error_code(EIO, std::generic_category()));
    const auto add = [&](const std::string& name, const fs::path& source) {
        zip_source_t* data = zip_source_file(archive.get(), source.c_str(), 0, -1);
        if (data == nullptr) throw fs::filesystem_error("archive member", source, std::error_code(EIO, std::generic_category()));
        const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            throw fs::filesystem_error("archive member", source, std::error_code(EIO, std::generic_category()));
        }
        // The quickest deflate: the backup is encrypted next, and speed matters more than size.
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    };
    add(portable_archive_path::kManifestMember, manifestFile);
    for (const Member& member : members) add(member.name, member.source);

    struct ProgressState {
        const WriteHooks* hooks;
        std::size_t files;
        std::size_t reported = 0;
    } state{&hooks, members.size()};
    zip_register_progress_callback_with_state(
        archive.get(), 0.001,
        [](zip_t*, double done, void* raw) {
            auto* progress = static_cast<ProgressState*>(raw);
            const auto files = static_cast<std::size_t>(done * static_cast<double>(progress->files));
            if (progress->hooks->onProgress && files > progress->reported) {
                progress->reported = files;
                progress->hooks->onProgress(files, progress->files);
            }
        },
        nullptr, &state);
    if (hooks.isCancelled) {
        zip_register_cancel_callback_with_state(
            archive.get(), [](zip_t*, void* raw) { return (*static_cast<const std::function<bool()>*>(raw))() ? 1 : 0; },
            nullptr, const_cast<std::function<bool()>*>(&hooks.isCancelled));
    }
    if (zip_close(archive.get()) != 0) {
        const bool cancelled = zip_error_code_zip(zip_get_error(archive.get())) == ZIP_ER_CANCELLED;
        archive.reset();
        std::error_code ignored;
        fs::remove(target, ignored);
        if (cancelled) throw PortableBackupException("portable_cancelled");
        throw fs::filesystem_error("archive", target, std::error_code(EIO, std::generic_category()));
    }
    (void)archive.release();
    ::chmod(target.c_str(), 0600);
    portableSyncFile(target);
    if (hooks.onProgress && state.reported < state.files) hooks.onProgress(state.files, state.files);
    return manifest;
}

}  // namespace shelvora::portable_archive_writer
