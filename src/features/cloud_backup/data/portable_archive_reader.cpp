#include "features/cloud_backup/data/portable_archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/utils/atomic_file.h"
#include "core/utils/bounded_zip.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"
#include "features/cloud_backup/data/portable_archive_path.h"

namespace shelvora::portable_archive_reader {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr std::size_t kPortableReadChunk = 1 << 20;
// Room kept free beyond the declared total (the restore copy and the engine's journal need it).
constexpr std::uintmax_t kPortableSpaceMargin = 64u << 20;
// Members above this size may expand at most this many times their stored size: deflate makes
// about 1,000 times of a run of zeros, and a few times of real databases, pictures and text.
constexpr std::int64_t kRatioCheckedBytes = 16 << 20;
constexpr std::int64_t kMaxExpansionRatio = 100;

[[noreturn]] void refuseArchive(const char* code) { throw PortableBackupException(code); }

struct PortableZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct PortableZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// One member as the directory declares it, checked before anything is extracted.
struct DeclaredMember {
    zip_uint64_t index = 0;
    std::string name;
    std::int64_t bytes = 0;
};

// What extraction wrote for one member.
struct WrittenMember {
    std::int64_t bytes = 0;
    std::string sha256;
};

using MemberNameCheck = std::function<std::string(std::string_view)>;

std::vector<DeclaredMember> declaredMembers(zip_t* archive, const std::function<bool()>& isCancelled,
                                            const MemberNameCheck& checkName, const std::string& manifestName) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) throw std::runtime_error(zip_strerror(archive));
    if (count > kMaxMembers) refuseArchive("portable_too_many_files");
    std::vector<DeclaredMember> members;
    std::set<std::string> seen;
    std::int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (isCancelled && isCancelled()) refuseArchive("portable_cancelled");
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0) throw std::runtime_error(zip_strerror(archive));
        const std::string name = checkName(stat.name ? stat.name : "");
        if (!isZipRegularFile(archive, index) || !seen.insert(toLowerAscii(name)).second) {
            refuseArchive("portable_archive_entry_invalid");
        }
        // Encrypted members and methods this reader does not know are never opened.
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            refuseArchive("portable_archive_entry_invalid");
        }
        if (!(stat.valid & ZIP_STAT_COMP_METHOD) ||
            (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)) {
            refuseArchive("portable_archive_entry_invalid");
        }
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > static_cast<zip_uint64_t>(kMaxTotalBytes)) {
            refuseArchive("portable_backup_too_large");
        }
        // A large member that expands far beyond what deflate makes of real data is a bomb.
        if (stat.size > static_cast<zip_uint64_t>(kRatioCheckedBytes) &&
            (!(stat.valid & ZIP_STAT_COMP_SIZE) || stat.comp_size == 0 ||
             stat.size / stat.comp_size >= static_cast<zip_uint64_t>(kMaxExpansionRatio))) {
            refuseArchive("portable_decompression_limit");
        }
        const auto bytes = static_cast<std::int64_t>(stat.size);
        total += bytes;
        if (total > kMaxTotalBytes) refuseArchive("portable_backup_too_large");
        if (name == manifestName && bytes > kMaxManifestBytes) {
            refuseArchive("portable_backup_too_large");
        }
        members.push_back({index, name, bytes});
    }
    return members;
}

void requireFreeSpace(const fs::path& folder, const std::vector<DeclaredMember>& members) {
    std::uintmax_t needed = kPortableSpaceMargin;
    for (const auto& member : members) needed += static_cast<std::uintmax_t>(member.bytes);
    std::error_code error;
    const auto space = fs::space(folder, error);
    if (!error && space.available < needed) refuseArchive("portable_insufficient_space");
}

// Creates the member's file owner-only from the first byte, refusing anything already there.
int createMemberFile(const fs::path& destination) {
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) refuseArchive("portable_destination_exists");
    if (fd < 0) throw fs::filesystem_error("extract", destination, std::error_code(errno, std::generic_category()));
    return fd;
}

void createStagingParents(const fs::path& stagingFolder, const fs::path& parent) {
    fs::path current = stagingFolder;
    for (const auto& part : parent.lexically_relative(stagingFolder)) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) {
            throw fs::filesystem_error("extract", current, std::error_code(errno, std::generic_category()));
        }
        if (fs::is_symlink(current) || !fs::is_directory(current)) refuseArchive("portable_destination_exists");
    }
}

// Streams one member out through a bounded output: no write may take the file past the declared
// size. Reading to the end makes libzip check the member's CRC.
WrittenMember extractMember(zip_t* archive, const DeclaredMember& member, const fs::path& destination) {
    std::unique_ptr<zip_file_t, PortableZipFileCloser> in(zip_fopen_index(archive, member.index, 0));
    if (!in) throw std::runtime_error(zip_strerror(archive));
    const int fd = createMemberFile(destination);
    WrittenMember written;
    Sha256Stream digest;
    std::string buffer(kPortableReadChunk, '\0');
    try {
        while (true) {
            const zip_int64_t count = zip_fread(in.get(), buffer.data(), buffer.size());
            if (count < 0) throw std::runtime_error(std::string("zip: ") + zip_file_strerror(in.get()));
            if (count == 0) break;
            if (written.bytes + count > member.bytes) refuseArchive("portable_decompression_limit");
            const char* data = buffer.data();
            for (zip_int64_t left = count; left > 0;) {
                const ssize_t done = ::write(fd, data, static_cast<std::size_t>(left));
                if (done < 0 && errno == EINTR) continue;
                if (done <= 0) throw fs::filesystem_error("extract", destination, std::error_code(errno, std::generic_category()));
                data += done;
                left -= done;
            }
            digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            written.bytes += count;
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (written.bytes != member.bytes) refuseArchive("portable_archive_size_invalid");
    written.sha256 = digest.hexDigest();
    return written;
}

fs::path memberDestination(const fs::path& stagingFolder, const std::string& name) {
    fs::path destination = stagingFolder;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        destination /= name.substr(start, end - start);
        start = end + 1;
    }
    return destination;
}

Json readManifest(const fs::path& stagingFolder) {
    const fs::path file = stagingFolder / portable_archive_path::kManifestMember;
    const auto text = readWholeFile(file);
    if (!text) refuseArchive("portable_manifest_missing");
    Json manifest = Json::parse(*text);
    if (!manifest.is_object()) throw nlohmann::json::type_error::create(302, "manifest.json is not an object", nullptr);
    const auto field = [&](const char* key) { return manifest.contains(key) ? manifest[key] : Json(); };
    if (field("format") != "shelvora-portable-backup" || field("formatVersion") != 1 ||
        (field("backupType") != "full" && field("backupType") != "database")) {
        refuseArchive("portable_format_unsupported");
    }
    return manifest;
}

void checkEntries(const Json& manifest, const std::map<std::string, WrittenMember>& written,
                  const MemberNameCheck& checkName =
                      [](std::string_view name) { return portable_archive_path::safeArchivePath(name); },
                  const std::string& manifestName = portable_archive_path::kManifestMember) {
    const Json entries = manifest.contains("entries") ? manifest["entries"] : Json();
    if (!entries.is_array() || entries.size() + 1 != written.size()) refuseArchive("portable_manifest_mismatch");
    std::set<std::string> listed;
    for (const Json& entry : entries) {
        if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string()) {
            refuseArchive("portable_manifest_mismatch");
        }
        const std::string path = checkName(entry["path"].get<std::string>());
        const auto found = written.find(toLowerAscii(path));
        if (!listed.insert(toLowerAscii(path)).second || found == written.end() ||
            toLowerAscii(path) == manifestName) {
            refuseArchive("portable_manifest_mismatch");
        }
        if (!entry.contains("bytes") || !entry["bytes"].is_number_integer() || !entry.contains("sha256") ||
            entry["bytes"].get<std::int64_t>() != found->second.bytes || entry["sha256"] != found->second.sha256) {
            refuseArchive("portable_checksum_invalid");
        }
    }
}

// Reads the extracted manifest's list of members (lower-cased name to bytes); nothing when the
// manifest lists none (older local backups). A manifest that cannot be read is refused as the
// reader of that kind refuses it.
using ListedSizes = std::function<std::optional<std::map<std::string, std::int64_t>>(const fs::path& manifest)>;

std::map<std::string, WrittenMember> extractMembers(const fs::path& archive, const fs::path& stagingFolder,
                                                   const std::function<bool()>& isCancelled,
                                                   const MemberNameCheck& checkName, const std::string& manifestName,
                                                   const ListedSizes& listedSizes) {
    if (toLowerAscii(archive.extension().string()) != ".zip") refuseArchive("portable_archive_type_invalid");
    int openError = 0;
    std::unique_ptr<zip_t, PortableZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!zip) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, openError);
        const std::string text = zip_error_strerror(&detail);
        zip_error_fini(&detail);
        throw std::runtime_error("zip: " + text);
    }

    // Every member is judged before the first byte is written.
    const std::vector<DeclaredMember> members = declaredMembers(zip.get(), isCancelled, checkName, manifestName);
    requireFreeSpace(stagingFolder, members);

    // The manifest comes out first: every other member must be one it lists, at the size it
    // lists, so nothing it does not account for is ever written.
    const auto manifestMember = std::find_if(members.begin(), members.end(),
                                             [&](const DeclaredMember& member) { return member.name == manifestName; });
    if (manifestMember == members.end()) refuseArchive("portable_manifest_missing");
    std::map<std::string, WrittenMember> written;  // lower-cased name
    {
        const fs::path destination = memberDestination(stagingFolder, manifestMember->name);
        createStagingParents(stagingFolder, destination.parent_path());
        written[toLowerAscii(manifestMember->name)] = extractMember(zip.get(), *manifestMember, destination);
        if (const auto listed = listedSizes(destination)) {
            if (listed->size() + 1 != members.size()) refuseArchive("portable_manifest_mismatch");
            for (const DeclaredMember& member : members) {
                if (member.name == manifestName) continue;
                const auto found = listed->find(toLowerAscii(member.name));
                if (found == listed->end() || found->second != member.bytes) refuseArchive("portable_manifest_mismatch");
            }
        }
    }
    for (const DeclaredMember& member : members) {
        if (member.name == manifestName) continue;
        if (isCancelled && isCancelled()) refuseArchive("portable_cancelled");
        const fs::path destination = memberDestination(stagingFolder, member.name);
        createStagingParents(stagingFolder, destination.parent_path());
        written[toLowerAscii(member.name)] = extractMember(zip.get(), member, destination);
    }
    return written;
}

// A local backup's member: the manifest, the database or an asset as a full backup packs it. This
// installation's own state that older backups packed is accepted here and left out when staging.
std::string localBackupMemberName(std::string_view name) {
    if (name == backup_archive::kManifestEntry || name == backup_archive::kDatabaseEntry) return std::string(name);
    if (!backup_archive::isPortableMemberName(name)) throw PortableBackupException("portable_archive_path_invalid");
    if (name.starts_with(backup_archive::kAssetPrefix) && name.size() > 7 &&
        backup_archive::assetPathKind(name.substr(7)) != backup_archive::AssetPathKind::Refused) {
        return std::string(name);
    }
    throw PortableBackupException("portable_archive_entry_forbidden");
}

// The sizes a manifest lists under `nameKey`/`sizeKey` of its "entries"; entries that are not
// objects with a text name and an integer size make the manifest a mismatch.
std::optional<std::map<std::string, std::int64_t>> entrySizes(const Json& manifest, const char* nameKey,
                                                              const char* sizeKey) {
    if (!manifest.contains("entries")) return std::nullopt;
    if (!manifest["entries"].is_array()) refuseArchive("portable_manifest_mismatch");
    std::map<std::string, std::int64_t> sizes;
    for (const Json& entry : manifest["entries"]) {
        if (!entry.is_object() || !entry.contains(nameKey) || !entry[nameKey].is_string() || !entry.contains(sizeKey) ||
            !entry[sizeKey].is_number_integer()) {
            refuseArchive("portable_manifest_mismatch");
        }
        sizes[toLowerAscii(entry[nameKey].get<std::string>())] = entry[sizeKey].get<std::int64_t>();
    }
    return sizes;
}

}  // namespace

Json extractAndCheck(const fs::path& archive, const fs::path& stagingFolder, const ReadHooks& hooks) {
    const auto written = extractMembers(
        archive, stagingFolder, hooks.isCancelled,
        [](std::string_view name) { return portable_archive_path::safeArchivePath(name); },
        portable_archive_path::kManifestMember, [&](const fs::path&) {
            const Json manifest = readManifest(stagingFolder);
            if (!manifest.contains("entries")) refuseArchive("portable_manifest_mismatch");
            return entrySizes(manifest, "path", "bytes");
        });
    Json manifest = readManifest(stagingFolder);
    checkEntries(manifest, written);

    const Json description = hooks.describeSnapshot(memberDestination(stagingFolder, portable_archive_path::kDatabaseMember));
    const auto same = [&](const char* key) {
        return manifest.contains(key) && description.contains(key) && manifest[key].dump() == description[key].dump();
    };
    if (!same("tenantId") || !same("libraryIds") || !same("schema")) refuseArchive("portable_manifest_mismatch");
    manifest["tenant"] = description["tenant"];
    manifest["libraries"] = description["libraries"];
    return manifest;
}

Json extractLocalBackup(const fs::path& archive, const fs::path& stagingFolder, const std::function<bool()>& isCancelled) {
    const auto written = extractMembers(archive, stagingFolder, isCancelled, localBackupMemberName,
                                        backup_archive::kManifestEntry, [](const fs::path& file) {
                                            const auto text = readWholeFile(file);
                                            const Json manifest = text ? Json::parse(*text, nullptr, false) : Json();
                                            if (!manifest.is_object()) refuseArchive("portable_format_unsupported");
                                            return entrySizes(manifest, "name", "size");
                                        });
    const auto text = readWholeFile(memberDestination(stagingFolder, backup_archive::kManifestEntry));
    if (!text) refuseArchive("portable_manifest_missing");
    Json manifest = Json::parse(*text);
    if (!manifest.is_object() || manifest.value("format", "") != "shelvora-backup" ||
        !written.contains(toLowerAscii(backup_archive::kDatabaseEntry))) {
        refuseArchive("portable_format_unsupported");
    }
    // Older local archives list no entries; their members were still checked by CRC above.
    if (manifest.contains("entries")) {
        Json entries = Json::array();
        for (const Json& item : manifest["entries"]) {
            if (!item.is_object()) refuseArchive("portable_manifest_mismatch");
            entries.push_back({{"path", item.value("name", "")}, {"bytes", item.value("size", Json())},
                               {"sha256", item.value("sha256", "")}});
        }
        Json portable{{"entries", entries}};
        checkEntries(portable, written, localBackupMemberName, backup_archive::kManifestEntry);
    }
    return manifest;
}

}  // namespace shelvora::portable_archive_reader
