#include "core/api/remote_image_bytes.h"

#include <gtest/gtest.h>

#include "support/fake_http_server.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {

using testing::FakeHttpResponse;
using testing::FakeHttpServer;

TEST(RemoteImageBytesTest, EachAddressIsFetchedOnceAndOnlyWhatMayBeRequested) {
    FakeHttpServer server;
    server.on("GET", "/photo.png", FakeHttpResponse::text(200, "PNGBYTES"));
    server.on("GET", "/missing.png", FakeHttpResponse::text(404, "no"));
    server.on("GET", "/huge.png", FakeHttpResponse::text(200, std::string(RemoteImageBytes::kMaxBytes + 1, 'x')));
    RemoteImageBytes images;

    EXPECT_EQ(images.fetch(server.url("/photo.png")), "PNGBYTES");
    EXPECT_EQ(images.fetch(server.url("/photo.png")), "PNGBYTES");
    EXPECT_EQ(images.requestsSent(), 1u);

    // A failure is not asked again straight away.
    EXPECT_EQ(images.fetch(server.url("/missing.png")), std::nullopt);
    EXPECT_EQ(images.fetch(server.url("/missing.png")), std::nullopt);
    EXPECT_EQ(images.fetch(server.url("/huge.png")), std::nullopt);
    EXPECT_EQ(images.requestsSent(), 3u);

    // Plain http to another machine and other schemes are never requested.
    for (const char* refused : {"http://example.org/a.png", "file:///etc/passwd", "ftp://example.org/a.png", ""}) {
        EXPECT_EQ(images.fetch(refused), std::nullopt) << refused;
    }
    EXPECT_EQ(images.requestsSent(), 3u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
