#include "core/services/profile_image_service.h"

#include <iterator>
#include <optional>
#include <vector>

#include "core/config/paths.h"
#include "core/utils/atomic_file.h"
#include "core/utils/debug_print.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

const SystemClock kSystemClock;

std::string storedExtension(std::string extension) {
    extension = toLowerAscii(extension);
    if (!extension.starts_with('.')) extension.insert(0, ".");
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".webp") {
        return extension;
    }
    return ".png";
}

std::string profileDigitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

// `path` with symbolic links and "." and ".." resolved, when that lies strictly below `folder`.
std::optional<fs::path> resolveInside(const fs::path& path, const fs::path& folder) {
    const fs::path resolvedFolder = fs::weakly_canonical(folder);
    const fs::path resolved = fs::weakly_canonical(path);
    auto part = resolved.begin();
    for (auto folderPart = resolvedFolder.begin(); folderPart != resolvedFolder.end(); ++folderPart, ++part) {
        // A trailing separator shows up as an empty last element.
        if (folderPart->empty() && std::next(folderPart) == resolvedFolder.end()) break;
        if (part == resolved.end() || *part != *folderPart) return std::nullopt;
    }
    if (part == resolved.end() || part->empty()) return std::nullopt;
    return resolved;
}

}  // namespace

ProfileImageService::ProfileImageService(const ImageCompressionService& compression, const Clock* clock,
                                         ImageCacheEviction evictFromImageCache)
    : _compression(compression),
      _clock(clock != nullptr ? clock : &kSystemClock),
      _evictFromImageCache(std::move(evictFromImageCache)) {}

std::string ProfileImageService::safeFileStem(std::string_view name) {
    const std::string lowered = toLowerAscii(trim(name));
    std::string out;
    for (const char c : lowered) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        const char next = kept ? c : '_';
        if (next == '_' && !out.empty() && out.back() == '_') continue;
        out += next;
    }
    if (out.starts_with('_')) out.erase(0, 1);
    if (out.ends_with('_')) out.pop_back();
    return out.empty() ? "profile" : out;
}

std::optional<fs::path> ProfileImageService::saveProfileImage(std::string_view bytes, bool isCloud,
                                                              std::string_view name,
                                                              ProfileImageSaveOptions options) {
    try {
        const fs::path folder = PathHelper::getProfilesDirectory(isCloud);
        const std::string stem = safeFileStem(name);
        const CompressedImage compressed = _compression.compress(bytes);
        const std::string extension = storedExtension(compressed.extension);

        std::string fileStem = stem;
        if (options.versioned) fileStem += "_" + profileDigitsOf(formatUtcIsoTime(_clock->now()));
        const fs::path target = folder / (fileStem + extension);
        writeFileAtomically(target, compressed.bytes);

        if (options.deleteExisting) {
            // Earlier pictures of the same owner go only once the new one is on disk.
            std::vector<fs::path> earlier;
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path() == target || entry.is_directory()) continue;
                if (entry.path().stem().string() == stem) earlier.push_back(entry.path());
            }
            for (const auto& path : earlier) fs::remove(path);
        }
        if (_evictFromImageCache) _evictFromImageCache(target);
        return target;
    } catch (const std::exception& error) {
        debugPrint(std::string("Error saving profile image: ") + error.what());
        return std::nullopt;
    }
}

bool ProfileImageService::deleteProfileImage(const fs::path& path) {
    try {
        const fs::path folder = PathHelper::getProfilesDirectory(false);
        if (!fs::is_directory(folder)) return false;
        if (isBlank(path.string())) return false;
        // What is checked is what gets deleted: the file the path resolves to, never a file
        // reached through a link or ".." out of the folder.
        const std::optional<fs::path> resolved = resolveInside(path, folder);
        if (!resolved) return false;
        // Folders and other special files are never profile pictures.
        if (!fs::is_regular_file(*resolved)) return false;
        return fs::remove(*resolved);
    } catch (const std::exception& error) {
        debugPrint(std::string("Error deleting profile image: ") + error.what());
        return false;
    }
}

}  // namespace shelvora
