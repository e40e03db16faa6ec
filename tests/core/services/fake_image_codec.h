#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/image_codec.h"

namespace shelvora::testing {

// A stand-in codec whose "pictures" are the text "IMG <width>x<height>"; anything else is no
// picture. Encodings are "JPEG <width>x<height> q<quality>" padded to the length that
// `encodedSize` gives, so a test decides how large each quality comes out. Records every call.
class FakeImageCodec final : public ImageCodec {
public:
    static std::string picture(int width, int height) {
        return "IMG " + std::to_string(width) + "x" + std::to_string(height);
    }

    std::optional<ImageSize> readSize(std::string_view bytes) const override {
        ++readSizeCalls;
        if (declaredSize) return declaredSize;
        return parse(bytes);
    }

    std::unique_ptr<DecodedImage> decode(std::string_view bytes) const override {
        ++decodeCalls;
        const auto size = parse(bytes);
        if (!size) return nullptr;
        return std::make_unique<Image>(*size);
    }

    std::unique_ptr<DecodedImage> resize(const DecodedImage& image, ImageSize size) const override {
        resizes.push_back(size);
        (void)image;
        return std::make_unique<Image>(size);
    }

    std::string encode(const DecodedImage& image, ImageEncoding encoding, int quality) const override {
        if (failEncoding) throw ImageCodecError("encoder failed");
        encodedQualities.push_back(quality);
        const ImageSize size = image.size();
        std::string out = std::string(encoding == ImageEncoding::Jpeg ? "JPEG " : "WEBP ") +
                          std::to_string(size.width) + "x" + std::to_string(size.height) + " q" +
                          std::to_string(quality);
        const std::size_t length = encodedSize ? encodedSize(quality) : out.size();
        if (length > out.size()) out.append(length - out.size(), '.');
        return out;
    }

    // When set, the header of every input claims this size.
    std::optional<ImageSize> declaredSize;
    std::function<std::size_t(int quality)> encodedSize;
    bool failEncoding = false;

    mutable int readSizeCalls = 0;
    mutable int decodeCalls = 0;
    mutable std::vector<ImageSize> resizes;
    mutable std::vector<int> encodedQualities;

private:
    class Image final : public DecodedImage {
    public:
        explicit Image(ImageSize size) : _size(size) {}
        ImageSize size() const override { return _size; }

    private:
        ImageSize _size;
    };

    static std::optional<ImageSize> parse(std::string_view bytes) {
        if (!bytes.starts_with("IMG ")) return std::nullopt;
        ImageSize size;
        if (std::sscanf(std::string(bytes.substr(4)).c_str(), "%dx%d", &size.width, &size.height) != 2) {
            return std::nullopt;
        }
        return size;
    }
};

}  // namespace shelvora::testing
