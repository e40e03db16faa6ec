#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shelvora {

struct ImageSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The codec could not encode a picture.
class ImageCodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture refused before decoding because its bytes or pixels are beyond what we handle.
class ImageTooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decoded picture; only the codec that made it can resize or encode it.
class DecodedImage {
public:
    virtual ~DecodedImage() = default;
    virtual ImageSize size() const = 0;
};

enum class ImageEncoding { Jpeg, WebP };

// Picture decoding, scaling and encoding on byte buffers, so the services that store logos and
// profile pictures stay free of any toolkit. Implementations are safe to use from any thread.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // The picture's size as its header states it, without decoding the pixels; nothing when the
    // bytes are no picture this codec reads or the header does not tell.
    virtual std::optional<ImageSize> readSize(std::string_view bytes) const = 0;

    // Nothing when the bytes cannot be decoded. Pictures stored with an orientation tag come
    // back upright.
    virtual std::unique_ptr<DecodedImage> decode(std::string_view bytes) const = 0;

    // A copy scaled to exactly `size`, each pixel the average of the source pixels it covers.
    // Throws ImageCodecError for a picture from another codec or an empty size.
    virtual std::unique_ptr<DecodedImage> resize(const DecodedImage& image, ImageSize size) const = 0;

    // Quality from 0 to 100. Formats without transparency get transparent parts in white.
    // Throws ImageCodecError when the picture cannot be encoded.
    virtual std::string encode(const DecodedImage& image, ImageEncoding encoding, int quality) const = 0;
};

}  // namespace shelvora
