#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <pthread.h>

#include <fstream>
#include <functional>

#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/utils/base64.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace card_printing;

std::string pngBytes() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encodeCardPng(image).toStdString();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(CardImageSources, DataAddressesNeedTheFullPatternAndValidBase64) {
    const std::string png = pngBytes();
    const std::string payload = base64Encode(png);
    EXPECT_EQ(dataImagePayload("  data:image/png;base64," + payload + " "), payload);
    EXPECT_EQ(bytesFromDataImage("data:image/webp;base64," + payload), png);
    for (const std::string& bad : std::vector<std::string>{"data:image/png;base64,", "data:text/plain;base64," + payload, "data:image/png," + payload,
                                  "xdata:image/png;base64," + payload, "data:image/png;base64,@@not base64@@"}) {
        EXPECT_FALSE(bytesFromDataImage(bad).has_value()) << bad;
    }
    // A picture of 5 MiB as a data address (about 7 million characters) is read in one pass, and
    // one over the cap is refused before it is decoded.
    const std::string large = base64Encode(std::string(kCardPictureMaxBytes - 2, '\x7f'));
    EXPECT_EQ(dataImagePayload("data:image/png;base64," + large)->size(), large.size());
    EXPECT_TRUE(bytesFromDataImage("data:image/png;base64," + large).has_value());
    EXPECT_FALSE(bytesFromDataImage("data:image/png;base64," + large + "AAAA").has_value());
    EXPECT_FALSE(dataImagePayload("data:image/png;base64,AAAA\nAAAA").has_value());
}

// Runs `work` on a thread of its own with a stack of `bytes`; false when it could not start.
bool runOnSmallStack(std::size_t bytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto* job = new std::function<void()>(work);
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(argument));
            (*owned)();
            return nullptr;
        },
        job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        delete job;
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

// A picture stored as a long data address (what a template import keeps) is read on a worker with
// a small stack: nothing in the reading recurses per character. Malformed or oversized addresses
// give no picture.
TEST(CardImageSources, ALongDataAddressDecodesOnAWorkerWithASmallStack) {
    QImage picture(200, 150, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x ^ y) % 256, 255));
    }
    std::string png = encodeCardPng(picture).toStdString();
    // Padding after the image data keeps it a valid PNG and brings the address to 300,000 characters.
    std::string payload = base64Encode(png);
    const std::size_t wanted = 300000 - std::string("data:image/png;base64,").size();
    ASSERT_LT(payload.size(), wanted);
    png.append((wanted - payload.size()) / 4 * 3, '\0');
    payload = base64Encode(png);
    const std::string address = "data:image/png;base64," + payload;
    ASSERT_GE(address.size(), 299990u);

    struct Case {
        std::string name;
        std::string address;
        bool picture;
    };
    const std::vector<Case> cases = {
        {"long and valid", address, true},
        {"a line break inside", address.substr(0, 150000) + "\n" + address.substr(150000), false},
        {"not Base64", address.substr(0, 150000) + "@@" + address.substr(150002), false},
        {"no encoding", "data:image/png," + payload, false},
        {"over the cap", "data:image/png;base64," + std::string((kCardPictureMaxBytes / 3 + 8) * 4, 'A'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool decoded = false;
        ASSERT_TRUE(runOnSmallStack(256 * 1024, [&] {
            const auto bytes = bytesFromDataImage(c.address);
            decoded = bytes && !QImage::fromData(QByteArray::fromStdString(*bytes)).isNull();
        }));
        EXPECT_EQ(decoded, c.picture);
    }
}

TEST(CardImageSources, PhotosComeFromTheDataFolderAndHttpsOnlyEachSourceOnce) {
    QTemporaryDir data, elsewhere;
    const std::filesystem::path inside = std::filesystem::path(data.path().toStdString()) / "photo.png";
    const std::filesystem::path outside = std::filesystem::path(elsewhere.path().toStdString()) / "logo.png";
    writeFile(inside, pngBytes());
    writeFile(outside, pngBytes());
    std::vector<std::string> fetched;
    CardImageCache cache({data.path().toStdString(), [&](const std::string& url) -> std::optional<std::string> {
                              fetched.push_back(url);
                              return pngBytes();
                          }});
    EXPECT_FALSE(cache.memberPicture(inside.string()).isNull());
    EXPECT_TRUE(cache.memberPicture(outside.string()).isNull());
    EXPECT_TRUE(cache.memberPicture("http://example.test/a.png").isNull());
    EXPECT_TRUE(cache.memberPicture(data.filePath("missing.png").toStdString()).isNull());
    EXPECT_FALSE(cache.memberPicture("https://example.test/a.png").isNull());
    EXPECT_FALSE(cache.memberPicture(" https://example.test/a.png ").isNull());
    EXPECT_EQ(fetched, std::vector<std::string>{"https://example.test/a.png"});
    // A static image keeps the file its designer picked, wherever it lies, but never the web.
    EXPECT_FALSE(cache.staticPicture(outside.string()).isNull());
    EXPECT_TRUE(cache.staticPicture("https://example.test/a.png").isNull());
    EXPECT_EQ(fetched.size(), 1U);
    // What the preview may paint without waiting.
    EXPECT_TRUE(cache.loaded(inside.string(), true).has_value());
    EXPECT_FALSE(cache.loaded("https://example.test/other.png", true).has_value());
}

TEST(CardImageSources, APortableSourceIsTypedFromItsBytes) {
    const std::string png = pngBytes();
    const std::string jpeg = "\xFF\xD8\xFF\xE0 rest of a jpeg";
    const auto answer = [](std::optional<std::string> body) {
        return [body](const std::string&) { return body; };
    };
    EXPECT_EQ(portableCardImageSource("https://a.test/l", answer(png)), "data:image/png;base64," + base64Encode(png));
    EXPECT_EQ(portableCardImageSource("https://a.test/l", answer(jpeg)), "data:image/jpeg;base64," + base64Encode(jpeg));
    EXPECT_EQ(portableCardImageSource("https://a.test/l", answer(std::nullopt)), "");  // 404, time-out
    EXPECT_EQ(portableCardImageSource("https://a.test/l", answer(std::string("<html>"))), "");
    EXPECT_EQ(portableCardImageSource("https://a.test/l", answer(std::string(kCardPictureMaxBytes + 1, 'x'))), "");
    EXPECT_EQ(portableCardImageSource("  /logos/a.png ", answer(png)), "/logos/a.png");
    EXPECT_EQ(portableCardImageSource("data:image/png;base64,AAAA", answer(png)), "data:image/png;base64,AAAA");
    // The real fetcher asks nothing of a plain http address.
    EXPECT_FALSE(httpsCardImageFetcher()("http://127.0.0.1:9/logo.png").has_value());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
