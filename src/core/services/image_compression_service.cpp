#include "core/services/image_compression_service.h"

#include <algorithm>
#include <cmath>

namespace shelvora {

ImageSize ImageCompressionService::targetSize(ImageSize size) {
    const int longer = std::max(size.width, size.height);
    if (longer <= kMaxSide) return size;
    const double scale = static_cast<double>(kMaxSide) / longer;
    // A very thin picture would otherwise round to zero pixels, which no encoder accepts.
    const auto scaled = [scale](int side) {
        return std::max(1, static_cast<int>(std::lround(side * scale)));
    };
    return {scaled(size.width), scaled(size.height)};
}

CompressedImage ImageCompressionService::compress(std::string_view bytes) const {
    if (bytes.size() > kMaxInputBytes) {
        throw ImageTooLargeError("The picture is larger than " + std::to_string(kMaxInputBytes) + " bytes.");
    }
    if (const auto declared = _codec.readSize(bytes)) {
        const auto pixels = static_cast<std::uint64_t>(std::max(0, declared->width)) *
                            static_cast<std::uint64_t>(std::max(0, declared->height));
        if (pixels > kMaxPixels) {
            throw ImageTooLargeError("The picture has more than " + std::to_string(kMaxPixels) + " pixels.");
        }
    }
    std::unique_ptr<DecodedImage> image = _codec.decode(bytes);
    if (!image) return {std::string(bytes), ".png"};

    const ImageSize target = targetSize(image->size());
    if (target != image->size()) image = _codec.resize(*image, target);

    int quality = kInitialQuality;
    std::string encoded = _codec.encode(*image, ImageEncoding::Jpeg, quality);
    while (encoded.size() > kSizeBudget && quality > kQualityFloor) {
        quality -= kQualityStep;
        encoded = _codec.encode(*image, ImageEncoding::Jpeg, quality);
    }
    return {std::move(encoded), ".jpg"};
}

}  // namespace shelvora
