#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/services/barcode_decoder.h"
#include "core/services/barcode_encoder.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The symbol drawn black on white at `scale` pixels a module, with a quiet zone of ten modules
// (the paper around a printed label).
GreyImage render(const BarcodeSymbol& symbol, int scale, bool square) {
    const int quiet = 10 * scale;
    const int width = symbol.columns * scale + 2 * quiet;
    const int symbolHeight = square ? symbol.rows * scale : 60;
    GreyImage image{width, symbolHeight + 2 * quiet, {}};
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 255);
    const double rowHeight = square ? scale : symbolHeight;
    for (const auto& rect : symbol.rects) {
        const int x0 = quiet + static_cast<int>(std::lround(rect.x * scale));
        const int x1 = quiet + static_cast<int>(std::lround((rect.x + rect.width) * scale));
        const int y0 = quiet + static_cast<int>(std::lround(rect.y * rowHeight));
        const int y1 = quiet + static_cast<int>(std::lround((rect.y + rect.height) * rowHeight));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) image.pixels[static_cast<std::size_t>(y) * image.width + x] = 0;
        }
    }
    return image;
}

TEST(ZintBarcodeEncoderTest, Code128SymbolsDecodeToTheirValue) {
    const auto encoder = makeZintBarcodeEncoder();
    const auto decoder = makeZxingBarcodeDecoder();
    for (const char* value : {"ACC-000123", "1234567890123456", "abc123XYZ", "B 0042/7", "a", "-"}) {
        const auto symbol = encoder->code128(value);
        ASSERT_TRUE(symbol.has_value()) << value;
        EXPECT_EQ(symbol->rows, 1);
        for (const auto& rect : symbol->rects) {
            EXPECT_GE(rect.x, 0);
            EXPECT_LE(rect.x + rect.width, symbol->columns + 1e-6);
            EXPECT_NEAR(rect.height, 1.0, 1e-6);
        }
        EXPECT_EQ(decoder->decode(render(*symbol, 3, false)), value);
    }
    // Code set C packs digit pairs: a long run of digits is shorter than as many letters.
    EXPECT_LT(encoder->code128("12345678901234567890")->columns, encoder->code128("abcdefghijabcdefghij")->columns);
}

TEST(ZintBarcodeEncoderTest, QrSymbolsAreSquareAndDecode) {
    const auto encoder = makeZintBarcodeEncoder();
    const auto decoder = makeZxingBarcodeDecoder();
    for (const char* value : {"ACC-000123", "https://library.example/item/42?copy=7", "গীতাঞ্জলি", "كتاب"}) {
        const auto symbol = encoder->qrCode(value);
        ASSERT_TRUE(symbol.has_value()) << value;
        EXPECT_EQ(symbol->columns, symbol->rows);
        EXPECT_EQ(decoder->decode(render(*symbol, 4, true)), value);
    }
    EXPECT_EQ(encoder->qrCode("ACC-1")->columns, 21);  // version 1 at level L
}

TEST(ZintBarcodeEncoderTest, ValuesTheSymbolCannotCarryGiveNothing) {
    const auto encoder = makeZintBarcodeEncoder();
    EXPECT_FALSE(encoder->code128("").has_value());
    EXPECT_FALSE(encoder->code128("গীতাঞ্জলি").has_value());
    EXPECT_FALSE(encoder->code128(std::string(500, 'A')).has_value());
    EXPECT_FALSE(encoder->qrCode("").has_value());
    EXPECT_FALSE(encoder->qrCode(std::string(3500, 'x')).has_value());
}

TEST(ZintBarcodeEncoderTest, SymbolsFitTheirBoxes) {
    const BarcodeSymbol bars{4, 1, {{0, 0, 1, 1}, {2, 0, 2, 1}}};
    const auto stretched = fitCode128ToBox(bars, {10, 20, 40, 8});
    ASSERT_EQ(stretched.size(), 2U);
    EXPECT_DOUBLE_EQ(stretched[1].x, 30);
    EXPECT_DOUBLE_EQ(stretched[1].width, 20);
    EXPECT_DOUBLE_EQ(stretched[1].height, 8);
    const BarcodeSymbol qr{2, 2, {{1, 1, 1, 1}}};
    const auto square = fitQrCodeToBox(qr, {0, 0, 40, 10});
    ASSERT_EQ(square.size(), 1U);
    EXPECT_DOUBLE_EQ(square[0].x, 5);
    EXPECT_DOUBLE_EQ(square[0].y, 5);
    EXPECT_DOUBLE_EQ(square[0].width, 5);
    EXPECT_TRUE(fitQrCodeToBox(BarcodeSymbol{}, {0, 0, 1, 1}).empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
