#include "platform/qt_image_codec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <array>
#include <random>

#include "core/services/image_compression_service.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

std::string encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format;
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

QImage decoded(const std::string& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Soft colour gradients with fine noise on top: hard enough for JPEG that the quality matters.
QImage photoLike(int width, int height, int noiseLevel = 40) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-noiseLevel, noiseLevel);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto channel = [&](int base) { return std::clamp(base + noise(random), 0, 255); };
            line[x] = qRgb(channel(x * 255 / width), channel(y * 255 / height), channel(128));
        }
    }
    return image;
}

bool isJpeg(const std::string& bytes) { return bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0; }

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

class QtImageCodecTest : public ::testing::Test {
protected:
    QtImageCodec _codec;
    ImageCompressionService _service{_codec};
};

TEST_F(QtImageCodecTest, LargePicturesAreScaledTo512AndSmallOnesKeepTheirSize) {
    struct Case {
        QSize source;
        QSize stored;
        const char* format;
    };
    const std::vector<Case> cases = {
        {{2000, 1000}, {512, 256}, "png"},
        {{1000, 2000}, {256, 512}, "jpeg"},
        {{400, 300}, {400, 300}, "png"},
        {{600, 600}, {512, 512}, "bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.width()) + "x" + std::to_string(c.source.height()) + " " + c.format);
        const CompressedImage result = _service.compress(encoded(photoLike(c.source.width(), c.source.height()), c.format));

        EXPECT_EQ(result.extension, ".jpg");
        EXPECT_TRUE(isJpeg(result.bytes));
        EXPECT_EQ(decoded(result.bytes).size(), c.stored);
        EXPECT_LE(result.bytes.size(), ImageCompressionService::kSizeBudget);
    }
}

TEST_F(QtImageCodecTest, LowersTheQualityWhenTheFirstEncodingIsOverTheBudget) {
    // Strong noise that no scaling smooths away: too large at the first quality, not at the last.
    const std::string source = encoded(photoLike(480, 360, 80), "png");
    const auto image = _codec.decode(source);
    const std::size_t atFirstQuality = _codec.encode(*image, ImageEncoding::Jpeg, 86).size();
    ASSERT_GT(atFirstQuality, ImageCompressionService::kSizeBudget);
    ASSERT_LE(_codec.encode(*image, ImageEncoding::Jpeg, 38).size(), ImageCompressionService::kSizeBudget);

    const CompressedImage result = _service.compress(source);

    EXPECT_LT(result.bytes.size(), atFirstQuality);
    EXPECT_LE(result.bytes.size(), ImageCompressionService::kSizeBudget);
    EXPECT_EQ(decoded(result.bytes).size(), QSize(480, 360));
}

TEST_F(QtImageCodecTest, BytesThatAreNoPicturePassThroughUnchanged) {
    std::string truncatedPng = encoded(photoLike(50, 50), "png");
    truncatedPng.resize(20);
    for (const std::string& bytes : {std::string("Library opening hours: 9 to 5\n"), truncatedPng, std::string()}) {
        const CompressedImage result = _service.compress(bytes);
        EXPECT_EQ(result.extension, ".png");
        EXPECT_EQ(result.bytes, bytes);
    }
}

TEST_F(QtImageCodecTest, AHeaderClaimingTooManyPixelsIsRefusedBeforeDecoding) {
    // A real one-pixel PNG whose header is rewritten to claim 30000 x 30000 pixels.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    std::string png = encoded(pixel, "png");
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    putBigEndian(png, 16, 30000);
    putBigEndian(png, 20, 30000);
    putBigEndian(png, 29, crc32(std::string_view(png).substr(12, 17)));

    EXPECT_EQ(_codec.readSize(png), (ImageSize{30000, 30000}));
    EXPECT_THROW(_service.compress(png), ImageTooLargeError);
}

TEST_F(QtImageCodecTest, TransparentPartsBecomeWhiteInJpeg) {
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) logo.setPixel(x, y, qRgba(0, 0, 200, 255));
    }

    const QImage stored = decoded(_service.compress(encoded(logo, "png")).bytes);

    ASSERT_EQ(stored.size(), QSize(64, 32));
    const QColor transparentPart = stored.pixelColor(56, 16);
    const QColor opaquePart = stored.pixelColor(8, 16);
    EXPECT_GT(transparentPart.lightness(), 245);
    EXPECT_LT(opaquePart.red(), 30);
    EXPECT_GT(opaquePart.blue(), 170);
}

TEST_F(QtImageCodecTest, PhotosComeBackUprightFromTheirOrientationTag) {
    // A 40 x 20 JPEG with an Exif block saying "rotate 90 degrees clockwise to view".
    const std::string plain = encoded(photoLike(40, 20), "jpeg", 90);
    const std::string tiff = std::string("MM\x00\x2A\x00\x00\x00\x08", 8) + std::string("\x00\x01", 2) +
                             std::string("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12) +
                             std::string("\x00\x00\x00\x00", 4);
    const std::string payload = std::string("Exif\x00\x00", 6) + tiff;
    const std::size_t length = payload.size() + 2;
    const std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                             static_cast<char>(length & 0xFF) + payload;
    const std::string tagged = plain.substr(0, 2) + app1 + plain.substr(2);

    const auto image = _codec.decode(tagged);

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (ImageSize{20, 40}));
}

TEST_F(QtImageCodecTest, ReadsWebPAndPngAndResizesByAveraging) {
    if (!QImageWriter::supportedImageFormats().contains("webp")) GTEST_SKIP() << "no WebP image plugin";
    QImage picture = photoLike(120, 80);
    const auto fromWebP = _codec.decode(encoded(picture, "webp", 90));
    ASSERT_TRUE(fromWebP);
    EXPECT_EQ(fromWebP->size(), (ImageSize{120, 80}));
    EXPECT_EQ(_codec.readSize(encoded(picture, "webp", 90)), (ImageSize{120, 80}));

    const std::string webp = _codec.encode(*fromWebP, ImageEncoding::WebP, 80);
    EXPECT_EQ(webp.substr(0, 4), "RIFF");
    EXPECT_EQ(decoded(webp).size(), QSize(120, 80));

    // Black and white stripes one pixel wide average to grey, not to one of the two.
    QImage stripes(64, 64, QImage::Format_RGB32);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    const auto small = _codec.resize(*_codec.decode(encoded(stripes, "png")), {16, 16});
    const QImage grey = decoded(_codec.encode(*small, ImageEncoding::Jpeg, 100));
    EXPECT_NEAR(QColor(grey.pixel(8, 8)).lightness(), 128, 12);
}

TEST_F(QtImageCodecTest, RefusesPicturesItDidNotDecodeAndEmptySizes) {
    class Foreign final : public DecodedImage {
    public:
        ImageSize size() const override { return {10, 10}; }
    };
    EXPECT_THROW(_codec.resize(Foreign(), {5, 5}), ImageCodecError);
    EXPECT_THROW(_codec.encode(Foreign(), ImageEncoding::Jpeg, 86), ImageCodecError);
    const auto image = _codec.decode(encoded(photoLike(10, 10), "png"));
    ASSERT_TRUE(image);
    EXPECT_THROW(_codec.resize(*image, {0, 5}), ImageCodecError);
    EXPECT_FALSE(_codec.readSize("not a picture").has_value());
    EXPECT_EQ(_codec.decode("not a picture"), nullptr);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
