#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shelvora {

// A picture in grey levels, one byte per pixel, row after row.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Reads the barcode or QR code in a camera picture.
class BarcodeDecoder {
public:
    virtual ~BarcodeDecoder() = default;
    // The code's text, or nothing when the picture holds no readable code.
    virtual std::optional<std::string> decode(const GreyImage& image) const = 0;
};

// ZXing-C++ with hybrid binarization and its most thorough search; a picture that yields nothing
// is tried again inverted (light bars on a dark ground).
std::shared_ptr<BarcodeDecoder> makeZxingBarcodeDecoder();

}  // namespace shelvora
