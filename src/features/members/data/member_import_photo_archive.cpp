#include "features/members/data/member_import_photo_archive.h"

#include <zip.h>

#include <memory>
#include <set>
#include <random>
#include <system_error>

#include "core/utils/atomic_file.h"

namespace shelvora {
namespace {

using ImportArchiveHandle = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// The entry's bytes; a refusal when it holds more than `limit`, whatever its header says.
std::string readCappedEntry(zip_t* archive, zip_uint64_t index, const std::string& name, std::uint64_t limit) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive, index, 0), zip_fclose);
    if (!file) throw MemberImportPhotoArchiveError("The entry " + name + " could not be opened.");
    std::string bytes;
    char chunk[64 * 1024];
    zip_int64_t count = 0;
    while ((count = zip_fread(file.get(), chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, static_cast<std::size_t>(count));
        if (bytes.size() > limit) {
            throw MemberImportPhotoArchiveError("The image " + name + " is larger than " + std::to_string(limit) +
                                                " bytes.");
        }
    }
    if (count < 0) throw MemberImportPhotoArchiveError("The entry " + name + " is damaged.");
    return bytes;
}

}  // namespace

MemberImportImageFolder::MemberImportImageFolder(const std::filesystem::path& root) {
    const auto base = root.empty() ? std::filesystem::temp_directory_path() : root;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto folder = base / ("shelvora-member-import-" + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
            if (error) {
                std::filesystem::remove(folder, error);
                break;
            }
            _path = folder;
            return;
        }
    }
    throw MemberImportPhotoArchiveError("A private folder for the images could not be made.");
}

MemberImportImageFolder::~MemberImportImageFolder() { removeMemberPhotoFolder(_path); }

MemberImportImage MemberImportImageFolder::write(std::string_view key, std::string bytes) {
    const auto target = _path / ("member-import-" + std::to_string(++_sequence) + "-" + std::string(key));
    writeFileAtomically(target, bytes, FilePermissions::OwnerOnly);
    return {target.string(), std::move(bytes)};
}

void readMemberImportPhotoArchive(const std::filesystem::path& archivePath, MemberImportImageFolder& folder,
                                  MemberImportImages& images, const MemberPhotoZipLimits& limits) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(archivePath, error)) {
        throw MemberImportPhotoArchiveError("The archive is not a readable file.");
    }
    const auto archiveBytes = std::filesystem::file_size(archivePath, error);
    if (error) throw MemberImportPhotoArchiveError("The archive's size could not be read.");
    if (archiveBytes > limits.maxArchiveBytes) {
        throw MemberImportPhotoArchiveError("The archive is larger than " + std::to_string(limits.maxArchiveBytes) +
                                            " bytes.");
    }
    int openError = 0;
    ImportArchiveHandle archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError), zip_discard);
    if (!archive) throw MemberImportPhotoArchiveError("The file is not a readable ZIP archive.");
    const zip_int64_t entryCount = zip_get_num_entries(archive.get(), 0);
    if (entryCount < 0) throw MemberImportPhotoArchiveError("The archive's entries could not be listed.");
    if (static_cast<std::uint64_t>(entryCount) > limits.maxEntries) {
        throw MemberImportPhotoArchiveError("The archive holds more than " + std::to_string(limits.maxEntries) +
                                            " entries.");
    }

    struct Entry {
        zip_uint64_t index;
        std::string name;
        std::string key;
    };
    std::vector<Entry> entries;
    std::uint64_t unpacked = 0;
    for (zip_int64_t i = 0; i < entryCount; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name) {
            throw MemberImportPhotoArchiveError("An entry of the archive could not be read.");
        }
        const std::string name = stat.name;
        if (name.empty() || name.back() == '/' || name.back() == '\\') continue;  // a folder
        if (name.find("..") != std::string::npos) continue;
        if (name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':')) continue;
        std::string key = memberImportImageKey(name);
        if (!isMemberImportImageKey(key)) continue;
        const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        if (size > limits.maxImageBytes) {
            throw MemberImportPhotoArchiveError("The image " + name + " is larger than " +
                                                std::to_string(limits.maxImageBytes) + " bytes.");
        }
        unpacked += size;
        if (unpacked > limits.maxUnpackedBytes) {
            throw MemberImportPhotoArchiveError("The images unpack to more than " +
                                                std::to_string(limits.maxUnpackedBytes) + " bytes.");
        }
        entries.push_back({static_cast<zip_uint64_t>(i), name, std::move(key)});
    }

    std::set<std::string> taken;
    for (const auto& image : images) taken.insert(image.first);
    for (Entry& entry : entries) {
        if (!taken.insert(entry.key).second) throw MemberImportPhotoArchiveError(std::string(kMemberImportDuplicateImageNames));
        std::string bytes = readCappedEntry(archive.get(), entry.index, entry.name, limits.maxImageBytes);
        MemberImportImage image = folder.write(entry.key, std::move(bytes));
        images.emplace_back(std::move(entry.key), std::move(image));
    }
}

}  // namespace shelvora
