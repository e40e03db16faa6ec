#include "core/services/barcode_decoder.h"

#include <gtest/gtest.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#undef FormatError
#undef ChecksumError
#undef UnsupportedError

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The code drawn dark on light (or light on dark) with a quiet zone around it.
GreyImage drawnCode(ZXing::BarcodeFormat format, const std::string& text, bool inverted) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, 300, 300);
    GreyImage image;
    image.width = matrix.width();
    image.height = matrix.height();
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool dark = matrix.get(x, y) != inverted;
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = dark ? 20 : 235;
        }
    }
    return image;
}

}  // namespace

TEST(ZxingBarcodeDecoderTest, ReadsCodesDarkOnLightAndInvertedAndNothingFromABlankPicture) {
    const auto decoder = makeZxingBarcodeDecoder();
    EXPECT_EQ(decoder->decode(drawnCode(ZXing::BarcodeFormat::QRCode, "MEM-30001", false)), "MEM-30001");
    EXPECT_EQ(decoder->decode(drawnCode(ZXing::BarcodeFormat::QRCode, "MEM-30002", true)), "MEM-30002");
    EXPECT_EQ(decoder->decode(drawnCode(ZXing::BarcodeFormat::Code128, "ACC-000123", false)), "ACC-000123");
    GreyImage blank{64, 64, std::vector<std::uint8_t>(64 * 64, 255)};
    EXPECT_FALSE(decoder->decode(blank));
    EXPECT_FALSE(decoder->decode(GreyImage{10, 10, {}}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
