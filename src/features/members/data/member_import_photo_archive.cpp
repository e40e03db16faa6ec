#include "features/members/data/member_import_photo_archive.h"

#include <memory>
#include <set>
#include <random>
#include <system_error>

#include "core/utils/atomic_file.h"
#include "core/utils/bounded_zip.h"

namespace shelvora {
namespace {

// The shared bounded reader's limits for a photo archive.
BoundedZipLimits boundedLimits(const MemberPhotoZipLimits& limits) {
    BoundedZipLimits bounded;
    bounded.maxArchiveBytes = limits.maxArchiveBytes;
    bounded.maxEntries = limits.maxEntries;
    bounded.maxUnpackedBytes = limits.maxUnpackedBytes;
    bounded.maxEntryBytes = limits.maxImageBytes;
    return bounded;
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
    try {
        BoundedZip archive(archivePath, boundedLimits(limits));
        const auto entries = archive.files([](const BoundedZipEntry& entry) {
            return !BoundedZip::isUnsafeName(entry.name) && isMemberImportImageKey(memberImportImageKey(entry.name));
        });
        std::set<std::string> taken;
        for (const auto& image : images) taken.insert(image.first);
        for (const BoundedZipEntry& entry : entries) {
            std::string key = memberImportImageKey(entry.name);
            if (!taken.insert(key).second) throw MemberImportPhotoArchiveError(std::string(kMemberImportDuplicateImageNames));
            MemberImportImage image = folder.write(key, archive.read(entry));
            images.emplace_back(std::move(key), std::move(image));
        }
    } catch (const BoundedZipError& error) {
        throw MemberImportPhotoArchiveError(error.what());
    }
}

}  // namespace shelvora
