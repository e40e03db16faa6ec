#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/services/image_compression_service.h"
#include "core/utils/clock.h"

namespace shelvora {

struct ProfileImageSaveOptions {
    // Removes earlier pictures of the same owner (same stem, any extension) once the new one
    // is written.
    bool deleteExisting = true;
    // Appends "_" and the digits of the current UTC time to the stem, so each save gets a new
    // file name.
    bool versioned = false;
};

// Profile pictures of members, staff members and the signed-in user, compressed and kept as
// plain files in the profiles folder of the current mode. No operation throws: failures go
// to the debug console and answer nothing (or false).
class ProfileImageService {
public:
    // The clock defaults to the system clock.
    explicit ProfileImageService(const ImageCompressionService& compression, const Clock* clock = nullptr,
                                 ImageCacheEviction evictFromImageCache = {});

    // `name` is the file's stem before cleaning (the id of the member, staff member or profile).
    // Answers the path of the written file.
    std::optional<std::filesystem::path> saveProfileImage(std::string_view bytes, bool isCloud,
                                                          std::string_view name,
                                                          ProfileImageSaveOptions options = {});

    // Deletes a file only when it lies inside the profiles folder of local mode; true when a
    // file was deleted.
    bool deleteProfileImage(const std::filesystem::path& path);

    // Trimmed, lower-cased, runs of anything but a-z 0-9 _ - turned into one "_", no "_" at
    // either end; "profile" when that leaves no text.
    static std::string safeFileStem(std::string_view name);

private:
    const ImageCompressionService& _compression;
    const Clock* _clock;
    ImageCacheEviction _evictFromImageCache;
};

}  // namespace shelvora
