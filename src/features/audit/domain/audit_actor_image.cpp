#include "features/audit/domain/audit_actor_image.h"

#include <system_error>

#include "core/utils/text.h"

namespace shelvora {

namespace fs = std::filesystem;

namespace {

bool actorImageInside(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) return false;
    auto fileIt = file.begin();
    for (auto rootIt = root.begin(); rootIt != root.end(); ++rootIt, ++fileIt) {
        if (fileIt == file.end() || *fileIt != *rootIt) return false;
    }
    return fileIt != file.end();
}

}  // namespace

ActorImageSource resolveActorImage(const std::optional<std::string>& profileImage,
                                   const std::vector<fs::path>& pictureFolders) {
    if (!profileImage) return {};
    const std::string text = trim(*profileImage);
    if (text.empty()) return {};
    const std::string lower = toLowerAscii(text);
    if (lower.starts_with("https://")) {
        if (text.size() > 8) return {ActorImageSource::Kind::Web, text};
        return {};
    }
    if (lower.starts_with("http://") || lower.find("://") != std::string::npos) return {};

    const fs::path path(text);
    if (!path.is_absolute()) return {};
    std::error_code error;
    const fs::path file = fs::canonical(path, error);
    if (error || !fs::is_regular_file(file, error)) return {};
    for (const fs::path& folder : pictureFolders) {
        if (actorImageInside(file, folder)) return {ActorImageSource::Kind::File, file.string()};
    }
    return {};
}

}  // namespace shelvora
