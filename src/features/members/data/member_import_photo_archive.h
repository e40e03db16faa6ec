#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "features/members/data/member_photo_zip.h"
#include "features/members/domain/member_import_image_matcher.h"

namespace shelvora {

// The private folder of one import dialog's images (0700, files 0600). It is removed with
// everything in it when the folder object goes, so no member photo outlives the dialog.
class MemberImportImageFolder {
public:
    // A new folder under `root` (the system temporary folder when empty).
    explicit MemberImportImageFolder(const std::filesystem::path& root = {});
    ~MemberImportImageFolder();
    MemberImportImageFolder(const MemberImportImageFolder&) = delete;
    MemberImportImageFolder& operator=(const MemberImportImageFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // Writes the bytes to a new owner-only file named after the image key and answers the image.
    MemberImportImage write(std::string_view key, std::string bytes);

private:
    std::filesystem::path _path;
    long long _sequence = 0;
};

// The archive cannot be used; the message names the reason (for the support log).
class MemberImportPhotoArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kMemberImportDuplicateImageNames = "ZIP contains duplicate member image basenames.";

using MemberImportImages = std::vector<std::pair<std::string, MemberImportImage>>;  // key -> image, archive order

// Reads the photo archive at `archive` into `images` (appended in archive order) and the folder.
// The archive's size, entry count and declared unpacked size are checked before any entry is
// read, and no image is read past its cap. Folders, names holding "..", absolute names and files
// other than .jpg/.jpeg/.png/.webp are skipped; a key met twice refuses the archive. On a refusal
// the images read so far stay in `images`.
void readMemberImportPhotoArchive(const std::filesystem::path& archive, MemberImportImageFolder& folder,
                                  MemberImportImages& images, const MemberPhotoZipLimits& limits = {});

}  // namespace shelvora
