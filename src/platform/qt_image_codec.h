#pragma once

#include "core/services/image_codec.h"

namespace shelvora {

// The picture codec over Qt's image I/O: whatever formats the installed image plugins read
// (PNG, JPEG, GIF, BMP, WebP with the image-formats plugins, ...), JPEG and WebP written.
// Usable from worker threads.
class QtImageCodec final : public ImageCodec {
public:
    std::optional<ImageSize> readSize(std::string_view bytes) const override;
    std::unique_ptr<DecodedImage> decode(std::string_view bytes) const override;
    std::unique_ptr<DecodedImage> resize(const DecodedImage& image, ImageSize size) const override;
    std::string encode(const DecodedImage& image, ImageEncoding encoding, int quality) const override;
};

}  // namespace shelvora
