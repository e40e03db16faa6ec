#include "features/collection_manager/data/cloud_collection_cover_cache.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/utils/atomic_file.h"
#include "core/utils/sha256_digest.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;
using testing::TemporaryDirectory;

FakeHttpResponse image(const std::string& type, std::string body = "picture-bytes") {
    return FakeHttpResponse::text(200, std::move(body)).withHeader("Content-Type", type);
}

class CloudCoverCacheTest : public ::testing::Test {
protected:
    CloudCollectionCoverCache cache{[this] { return folder.path(); }};
    TemporaryDirectory folder;
    FakeHttpServer server;

    Json rowWith(const std::string& key, const std::string& value) { return Json{{"id", "r"}, {key, value}}; }
    Json resolveOne(const Json& row) { return cache.resolveItems("org-1", Json::array({row}))[0]; }
};

}  // namespace

TEST_F(CloudCoverCacheTest, OneAddressInAPageIsFetchedOnceAndEveryRowGetsTheFile) {
    server.on("GET", "/a.png", image("IMAGE/PNG"));
    const Json rows = Json::array({rowWith("coverUrl", server.url("/a.png")), rowWith("imageUrl", server.url("/a.png")),
                                   rowWith("imageUrl", "/local/file.jpg")});
    const Json resolved = cache.resolveItems("org-1", rows);
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(server.requestCount(), 1u);
    const std::string path = resolved[0]["imageUrl"];
    EXPECT_EQ(resolved[1]["coverUrl"], path);
    EXPECT_EQ(resolved[0]["remoteCoverUrl"], server.url("/a.png"));
    EXPECT_EQ(fs::path(path).extension(), ".png");
    EXPECT_EQ(readWholeFile(path), "picture-bytes");
    // A local path is no address: unchanged, and the caller's rows are never modified.
    EXPECT_EQ(resolved[2], rows[2]);
    EXPECT_FALSE(rows[0].contains("remoteCoverUrl"));
    // A second pass finds the file without a request.
    EXPECT_EQ(resolveOne(resolved[0])["imageUrl"], path);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(CloudCoverCacheTest, OnlyImagesWithinTheSizeLimitAreKept) {
    struct Case {
        const char* name;
        FakeHttpResponse response;
        std::optional<std::string> extension;
    };
    const std::string nineMegabytes(9u * 1000 * 1000, 'x');
    const std::vector<Case> cases = {
        {"svg", image("image/svg+xml"), ".jpg"},
        {"gif", image("image/gif"), ".gif"},
        {"html", image("text/html"), std::nullopt},
        {"404", FakeHttpResponse::text(404, "gone").withHeader("Content-Type", "image/png"), std::nullopt},
        {"empty", image("image/png", ""), std::nullopt},
        {"declared too long", image("image/png", std::string(8388609, 'x')), std::nullopt},
        {"streamed too long", image("image/png", nineMegabytes).asChunked().inPieces(1 << 20), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string target = std::string("/") + c.name;
        server.on("GET", target, c.response);
        const Json row = rowWith("coverImageUrl", server.url(target));
        const Json resolved = resolveOne(row);
        if (c.extension) {
            EXPECT_EQ(fs::path(resolved["imageUrl"].get<std::string>()).extension(), *c.extension) << c.name;
        } else {
            EXPECT_EQ(resolved, row) << c.name;
        }
    }
    // Nothing but kept images remains in the folder (no partial or refused downloads).
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
}

TEST_F(CloudCoverCacheTest, FilesAreKeptPerOrganizationAndAnEmptyFileIsFetchedAgain) {
    server.on("GET", "/c.webp", image("image/webp"));
    const Json row = rowWith("remoteCoverUrl", server.url("/c.webp"));
    const std::string first = cache.resolveItems("org-1", Json::array({row}))[0]["imageUrl"];
    const std::string second = cache.resolveItems("org-2", Json::array({row}))[0]["imageUrl"];
    EXPECT_NE(fs::path(first).parent_path(), fs::path(second).parent_path());
    EXPECT_EQ(server.requestCount(), 2u);

    std::ofstream(first, std::ios::trunc).close();
    EXPECT_EQ(cache.resolveItems("org-1", Json::array({row}))[0]["imageUrl"], first);
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(readWholeFile(first), "picture-bytes");
}

TEST_F(CloudCoverCacheTest, AddressesThatDifferOnlyOutsideAsciiGetFilesOfTheirOwn) {
    // U+0100 and U+0200 share their low byte: a digest of UTF-16 low bytes would give one file.
    const std::string cached = "http://127.0.0.1:1/\xC4\x80";
    const std::string other = "http://127.0.0.1:1/\xC8\x80";
    const fs::path orgFolder = cache.organizationFolder("org-1");
    fs::create_directories(orgFolder);
    writeFileAtomically(orgFolder / (sha256Hex(cached) + ".png"), "cached");

    const Json resolved =
        cache.resolveItems("org-1", Json::array({rowWith("imageUrl", cached), rowWith("imageUrl", other)}));
    EXPECT_EQ(resolved[0]["imageUrl"], (orgFolder / (sha256Hex(cached) + ".png")).string());
    EXPECT_EQ(resolved[1]["imageUrl"], other);

    EXPECT_EQ(CloudCollectionCoverCache::remoteCover(Json{{"imageUrl", "HTTP://example.org/x"}}),
              "http://example.org/x");
    EXPECT_FALSE(CloudCollectionCoverCache::remoteCover(Json{{"imageUrl", "ftp://example.org/x"}}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
