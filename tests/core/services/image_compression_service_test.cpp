#include "core/services/image_compression_service.h"

#include <gtest/gtest.h>

#include "fake_image_codec.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeImageCodec;

TEST(ImageCompressionServiceTest, ScalesTheLongerSideDownTo512AndEncodesJpegAt86) {
    struct Case {
        ImageSize source;
        std::optional<ImageSize> resizedTo;  // nothing: kept as it is
    };
    const std::vector<Case> cases = {
        {{2000, 1000}, ImageSize{512, 256}},
        {{1000, 2000}, ImageSize{256, 512}},
        {{400, 300}, std::nullopt},
        {{512, 512}, std::nullopt},
        {{513, 100}, ImageSize{512, 100}},   // 99.8 rounds up
        {{1000, 333}, ImageSize{512, 170}},  // 170.5 minus a little rounds down
        {{1024, 3}, ImageSize{512, 2}},      // exactly 1.5 rounds away from zero
        {{1025, 1}, ImageSize{512, 1}},      // never below one pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.width) + "x" + std::to_string(c.source.height));
        FakeImageCodec codec;
        const ImageCompressionService service(codec);

        const CompressedImage result = service.compress(FakeImageCodec::picture(c.source.width, c.source.height));

        const ImageSize stored = c.resizedTo.value_or(c.source);
        EXPECT_EQ(result.extension, ".jpg");
        EXPECT_EQ(result.bytes, "JPEG " + std::to_string(stored.width) + "x" + std::to_string(stored.height) + " q86");
        if (c.resizedTo) {
            EXPECT_EQ(codec.resizes, std::vector<ImageSize>{*c.resizedTo});
        } else {
            EXPECT_TRUE(codec.resizes.empty());
        }
    }
}

TEST(ImageCompressionServiceTest, LowersTheQualityInStepsOf8UntilTheBudgetOrQuality38) {
    struct Case {
        const char* name;
        std::function<std::size_t(int)> sizeAt;
        std::vector<int> qualities;
    };
    const std::size_t budget = ImageCompressionService::kSizeBudget;
    const std::vector<Case> cases = {
        {"fits at once", [](int) { return std::size_t{1000}; }, {86}},
        {"exactly the budget is enough", [budget](int q) { return q >= 78 ? budget + (q - 78) : 0; }, {86, 78}},
        {"fits at 54", [budget](int q) { return q > 54 ? budget + 1 : budget - 1; }, {86, 78, 70, 62, 54}},
        {"never fits", [budget](int) { return budget * 3; }, {86, 78, 70, 62, 54, 46, 38}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImageCodec codec;
        codec.encodedSize = c.sizeAt;
        const ImageCompressionService service(codec);

        const CompressedImage result = service.compress(FakeImageCodec::picture(800, 600));

        EXPECT_EQ(codec.encodedQualities, c.qualities);
        EXPECT_TRUE(result.bytes.starts_with("JPEG 512x384 q" + std::to_string(c.qualities.back()) + "."));
        EXPECT_EQ(result.extension, ".jpg");
    }
}

TEST(ImageCompressionServiceTest, BytesThatAreNoPictureComeBackUnchangedAsPng) {
    for (const std::string& bytes : {std::string("Plain text, no picture.\n"), std::string(),
                                    std::string("\x89PNG\r\n\x1a\n broken", 16)}) {
        FakeImageCodec codec;
        const ImageCompressionService service(codec);

        const CompressedImage result = service.compress(bytes);

        EXPECT_EQ(result.bytes, bytes);
        EXPECT_EQ(result.extension, ".png");
        EXPECT_TRUE(codec.encodedQualities.empty());
    }
}

TEST(ImageCompressionServiceTest, RefusesOversizedInputBeforeDecoding) {
    {
        FakeImageCodec codec;
        const ImageCompressionService service(codec);
        std::string huge = FakeImageCodec::picture(10, 10);
        huge.resize(ImageCompressionService::kMaxInputBytes + 1, ' ');
        EXPECT_THROW(service.compress(huge), ImageTooLargeError);
        EXPECT_EQ(codec.readSizeCalls, 0);
        EXPECT_EQ(codec.decodeCalls, 0);
    }
    // A small file whose header claims more pixels than we decode.
    {
        FakeImageCodec codec;
        codec.declaredSize = ImageSize{8193, 8192};
        const ImageCompressionService service(codec);
        EXPECT_THROW(service.compress(FakeImageCodec::picture(10, 10)), ImageTooLargeError);
        EXPECT_EQ(codec.decodeCalls, 0);
    }
    // Exactly at the pixel limit is still decoded.
    {
        FakeImageCodec codec;
        codec.declaredSize = ImageSize{8192, 8192};
        const ImageCompressionService service(codec);
        EXPECT_EQ(service.compress(FakeImageCodec::picture(10, 10)).extension, ".jpg");
        EXPECT_EQ(codec.decodeCalls, 1);
    }
}

TEST(ImageCompressionServiceTest, AnEncodingFailureIsRaised) {
    FakeImageCodec codec;
    codec.failEncoding = true;
    const ImageCompressionService service(codec);
    EXPECT_THROW(service.compress(FakeImageCodec::picture(100, 100)), ImageCodecError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
