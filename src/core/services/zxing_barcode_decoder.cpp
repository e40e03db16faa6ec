#include "core/services/barcode_decoder.h"

// Results as UTF-8 text.
#define ZX_USE_UTF8
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
// ZXing's error macros would clash with names of other files.
#undef FormatError
#undef ChecksumError
#undef UnsupportedError

namespace shelvora {
namespace {

class ZxingBarcodeDecoder final : public BarcodeDecoder {
public:
    ZxingBarcodeDecoder() {
        _hints.setTryHarder(true);
        _hints.setTryRotate(true);
        _hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    }

    std::optional<std::string> decode(const GreyImage& image) const override {
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
            return std::nullopt;
        }
        if (auto text = read(image.pixels.data(), image)) return text;
        std::vector<std::uint8_t> inverted(image.pixels.begin(), image.pixels.end());
        for (auto& pixel : inverted) pixel = static_cast<std::uint8_t>(255 - pixel);
        return read(inverted.data(), image);
    }

private:
    std::optional<std::string> read(const std::uint8_t* pixels, const GreyImage& image) const {
        const ZXing::ImageView view(pixels, image.width, image.height, ZXing::ImageFormat::Lum);
        const ZXing::Result result = ZXing::ReadBarcode(view, _hints);
        if (!result.isValid()) return std::nullopt;
        std::string text = result.text();
        if (text.empty()) return std::nullopt;
        return text;
    }

    ZXing::DecodeHints _hints;
};

}  // namespace

std::shared_ptr<BarcodeDecoder> makeZxingBarcodeDecoder() { return std::make_shared<ZxingBarcodeDecoder>(); }

}  // namespace shelvora
