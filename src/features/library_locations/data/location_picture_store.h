#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// The pictures of shelf locations in local mode, kept under the data folder's "locations" folder
// by organization, library and location.
namespace shelvora::location_pictures {

inline constexpr std::uintmax_t kMaxPictureBytes = 8ULL * 1024 * 1024;

// Copies the chosen picture to <data>/locations/<organization>/<library>/<location>/<micros><ext>
// (the location folder named by the time for a location not yet created) and answers the copy's
// path. Refuses a missing file, one over 8 MiB and any folder name that is not one plain path
// segment.
std::filesystem::path storePicture(const std::filesystem::path& dataDirectory, const std::string& organizationId,
                                   const std::string& libraryId, const std::optional<std::string>& locationId,
                                   const std::filesystem::path& source, std::chrono::system_clock::time_point now);

// Removes a stored picture, only when it is a file whose real path lies inside the data folder's
// "locations" folder; answers whether a file was removed. Never throws.
bool removeStoredPicture(const std::filesystem::path& dataDirectory, const std::string& path);

}  // namespace shelvora::location_pictures
