#include "platform/profile_picture_store.h"

#include "core/services/image_compression_service.h"
#include "platform/qt_image_codec.h"

namespace shelvora {

std::optional<std::string> storeProfilePicture(const QByteArray& picture, bool isCloud, const std::string& stem,
                                               ProfileImageSaveOptions options) {
    QtImageCodec codec;
    ImageCompressionService compression(codec);
    ProfileImageService service(compression);
    const auto path = service.saveProfileImage(
        std::string_view(picture.constData(), static_cast<std::size_t>(picture.size())), isCloud, stem, options);
    if (!path) return std::nullopt;
    return path->string();
}

}  // namespace shelvora
