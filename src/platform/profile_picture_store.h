#pragma once

#include <QByteArray>

#include <optional>
#include <string>

#include "core/services/profile_image_service.h"

namespace shelvora {

// Compresses picture bytes and stores them as a profile picture of the current mode under
// `stem`, through Qt's image codec; answers the written file's path, nothing when it failed.
// Runs on any thread.
std::optional<std::string> storeProfilePicture(const QByteArray& picture, bool isCloud, const std::string& stem,
                                               ProfileImageSaveOptions options = {});

}  // namespace shelvora
