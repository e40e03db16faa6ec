#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shelvora {

// Where the actor dialog may take a profile picture from.
struct ActorImageSource {
    enum class Kind { None, Web, File };
    Kind kind = Kind::None;
    std::string location;  // the https address, or the canonical file path
};

// An audit row may name any path or address as the actor's picture, so only two kinds are read:
// an https address, and an existing file inside one of `pictureFolders` (the data folder's
// profile pictures). Anything else, plain http included, gives no picture.
ActorImageSource resolveActorImage(const std::optional<std::string>& profileImage,
                                   const std::vector<std::filesystem::path>& pictureFolders);

}  // namespace shelvora
