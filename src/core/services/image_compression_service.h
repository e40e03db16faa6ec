#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/services/image_codec.h"

namespace shelvora {

// Called with the path of a picture file that was just replaced, so views that keep decoded
// pictures by path load the new one.
using ImageCacheEviction = std::function<void(const std::filesystem::path&)>;

struct CompressedImage {
    std::string bytes;
    std::string extension;  // ".jpg", or ".png" for bytes passed through unchanged
};

// Makes a picked picture small before it is stored: scales it down to at most 512 pixels on
// its longer side and encodes it as JPEG, lowering the quality until it fits the size budget.
class ImageCompressionService {
public:
    static constexpr int kMaxSide = 512;
    static constexpr int kInitialQuality = 86;
    static constexpr std::size_t kSizeBudget = 81920;
    static constexpr int kQualityStep = 8;
    static constexpr int kQualityFloor = 42;  // lowered only while above this, so 38 at the least

    // Limits checked before anything is decoded, so a hostile file cannot exhaust memory.
    static constexpr std::uintmax_t kMaxInputBytes = 50ull * 1024 * 1024;
    static constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

    explicit ImageCompressionService(const ImageCodec& codec) : _codec(codec) {}

    // Bytes that are no picture come back unchanged with ".png". Throws ImageTooLargeError for
    // input beyond the limits above and ImageCodecError when encoding fails.
    CompressedImage compress(std::string_view bytes) const;

    // Both sides scaled by kMaxSide / longer side and rounded, when the longer side is above
    // kMaxSide; never below one pixel.
    static ImageSize targetSize(ImageSize size);

    const ImageCodec& codec() const { return _codec; }

private:
    const ImageCodec& _codec;
};

}  // namespace shelvora
