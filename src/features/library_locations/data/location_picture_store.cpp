#include "features/library_locations/data/location_picture_store.h"

#include <system_error>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::location_pictures {
namespace {

namespace fs = std::filesystem;

// One folder name taken from stored ids: never empty, ".", ".." or anything with a separator.
std::string pictureFolderSegment(const std::string& value) {
    const std::string segment = trim(value);
    const bool plain = !segment.empty() && segment != "." && segment != ".." &&
                       segment.find_first_of("/\\:") == std::string::npos &&
                       segment.find('\0') == std::string::npos && segment.size() <= 200;
    if (!plain) throw refusalError(RefusalCode::shelf_picture_name_refused);
    return segment;
}

bool isInside(const fs::path& root, const fs::path& candidate) {
    auto rootPart = root.begin();
    auto part = candidate.begin();
    for (; rootPart != root.end(); ++rootPart, ++part) {
        if (rootPart->empty()) continue;
        if (part == candidate.end() || *part != *rootPart) return false;
    }
    return part != candidate.end();
}

}  // namespace

fs::path storePicture(const fs::path& dataDirectory, const std::string& organizationId, const std::string& libraryId,
                      const std::optional<std::string>& locationId, const fs::path& source,
                      std::chrono::system_clock::time_point now) {
    std::error_code error;
    if (source.empty() || !fs::is_regular_file(source, error)) {
        throw refusalError(RefusalCode::shelf_picture_gone);
    }
    const auto size = fs::file_size(source, error);
    if (error) throw refusalError(RefusalCode::shelf_picture_gone);
    if (size > kMaxPictureBytes) throw refusalError(RefusalCode::shelf_picture_too_large);

    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::string stamp = std::to_string(micros);
    const bool named = locationId && !trim(*locationId).empty();
    const fs::path folder = dataDirectory / "locations" / pictureFolderSegment(organizationId) /
                            pictureFolderSegment(libraryId) / (named ? pictureFolderSegment(*locationId) : stamp);
    fs::create_directories(folder, error);
    if (error) throw refusalError(RefusalCode::shelf_picture_not_stored);
    std::string extension = toLowerAscii(source.extension().string());
    if (extension.find_first_of("/\\") != std::string::npos) extension.clear();
    const fs::path target = folder / (stamp + extension);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (error) throw refusalError(RefusalCode::shelf_picture_not_stored);
    return target;
}

bool removeStoredPicture(const fs::path& dataDirectory, const std::string& path) {
    if (trim(path).empty()) return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(dataDirectory / "locations", error);
    if (error) return false;
    const fs::path file = fs::weakly_canonical(fs::path(path), error);
    if (error || !isInside(root, file)) return false;
    if (!fs::is_regular_file(file, error)) return false;
    return fs::remove(file, error) && !error;
}

}  // namespace shelvora::location_pictures
