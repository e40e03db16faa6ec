#include "core/services/logo_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/config/paths.h"
#include "core/utils/atomic_file.h"
#include "fake_image_codec.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;
using testing::FakeImageCodec;

void writeFile(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string contentOf(const fs::path& file) { return readWholeFile(file).value_or("<missing>"); }

std::set<std::string> fileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class LogoServiceTest : public ::testing::Test {
protected:
    LogoService& service() {
        if (!_service) _service = std::make_unique<LogoService>(_compression, _options);
        return *_service;
    }
    fs::path cloudBranding() const { return PathHelper::getBrandingDirectory(true); }
    fs::path localBranding() const { return PathHelper::getBrandingDirectory(false); }

    testing::IsolatedDataFolder _data;
    FakeHttpServer _server;
    FakeImageCodec _codec;
    ImageCompressionService _compression{_codec};
    LogoServiceOptions _options;
    std::unique_ptr<LogoService> _service;
};

TEST_F(LogoServiceTest, CachesUnderTheOrganizationKeyAndDropsCopiesUnderOtherExtensions) {
    _server.on("GET", "/media/logo.PNG", FakeHttpResponse::text(200, "png logo"));
    _server.on("GET", "/media/new.jpg", FakeHttpResponse::text(200, "jpg logo"));
    const std::string first = _server.url("/media/logo.PNG");

    const auto png = service().getCachedLogo(first, "Org 42!");

    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(*png, cloudBranding() / "org-42.png");
    EXPECT_EQ(contentOf(*png), "png logo");
    EXPECT_EQ(contentOf(cloudBranding() / "org-42.png.source"), first);

    // An older copy under a third extension, and files of other owners that must stay.
    writeFile(cloudBranding() / "org-42.webp", "old");
    writeFile(cloudBranding() / "org-42.webp.source", "https://cdn.example/old.webp");
    writeFile(cloudBranding() / "org-420.png", "another organization");
    writeFile(cloudBranding() / "other.png", "another file");

    const std::string second = _server.url("/media/new.jpg");
    const auto jpg = service().getCachedLogo(second, "Org 42!");

    ASSERT_TRUE(jpg.has_value());
    EXPECT_EQ(*jpg, cloudBranding() / "org-42.jpg");
    EXPECT_EQ(contentOf(*jpg), "jpg logo");
    EXPECT_EQ(fileNames(cloudBranding()),
              (std::set<std::string>{"org-42.jpg", "org-42.jpg.source", "org-420.png", "other.png"}));
}

TEST_F(LogoServiceTest, ReusesTheCopyOnlyWhileItsMarkerHoldsTheSameUrl) {
    std::string body = "version 1";
    _server.on("GET", "/logo.png", [&body](const auto&) { return FakeHttpResponse::text(200, body); });
    const std::string url = _server.url("/logo.png");

    ASSERT_TRUE(service().getCachedLogo(url, "org-1"));
    body = "version 2";
    const auto again = service().getCachedLogo(url, "org-1");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(contentOf(*again), "version 1");
    EXPECT_EQ(_server.requestCount(), 1u);

    // Same file name, another URL: downloaded afresh.
    const auto changed = service().getCachedLogo(url + "?v=2", "org-1");
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(*changed, *again);
    EXPECT_EQ(contentOf(*changed), "version 2");
    EXPECT_EQ(contentOf(cloudBranding() / "org-1.png.source"), url + "?v=2");
    EXPECT_EQ(_server.requestCount(), 2u);

    // Without its marker the copy is not trusted.
    fs::remove(cloudBranding() / "org-1.png.source");
    ASSERT_TRUE(service().getCachedLogo(url + "?v=2", "org-1"));
    EXPECT_EQ(_server.requestCount(), 3u);
}

TEST_F(LogoServiceTest, RefusesAddressesThatAreNotHttpsOrThisComputer) {
    _server.on("GET", "/logo.png", FakeHttpResponse::text(200, "logo"));
    const std::vector<std::string> refused = {
        "ftp://127.0.0.1/logo.png",
        "/branding/logo.png",
        "http://example.invalid/logo.png",  // plain http to another machine
        "",
    };
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(service().getCachedLogo(url, "org-1").has_value());
    }
    EXPECT_EQ(_server.requestCount(), 0u);
    EXPECT_TRUE(fileNames(cloudBranding()).empty());
}

TEST_F(LogoServiceTest, AnswersACopyWhoseMarkerHoldsTheUrlEvenWhenItCannotBeDownloaded) {
    const std::string url = "/branding/logo.png";
    writeFile(cloudBranding() / "org-1.png", "cached");
    writeFile(cloudBranding() / "org-1.png.source", url);

    const auto cached = service().getCachedLogo(url, "org-1");

    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(contentOf(*cached), "cached");
}

TEST_F(LogoServiceTest, AFailedDownloadKeepsTheCachedCopyAndItsMarker) {
    struct Case {
        const char* name;
        FakeHttpResponse response;
        std::chrono::milliseconds timeout;
        std::uint64_t maxBytes;
        const char* message;
    };
    const std::string big(5000, 'x');
    const std::vector<Case> cases = {
        {"not found", FakeHttpResponse::text(404, "missing"), 5s, 100000, "Failed to download logo: 404"},
        {"server error", FakeHttpResponse::text(500, ""), 5s, 100000, "Failed to download logo: 500"},
        {"success without content", FakeHttpResponse::text(204, ""), 5s, 100000, "Failed to download logo: 204"},
        {"announced too large", FakeHttpResponse::text(200, big), 5s, 1000, "larger than 1000 bytes"},
        {"streamed too large", FakeHttpResponse::text(200, big).asChunked().inPieces(500), 5s, 1000,
         "larger than 1000 bytes"},
        {"too slow", FakeHttpResponse::text(200, "late").delayed(3s), 300ms, 100000, "Error in LogoService"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        server.on("GET", "/new.png", c.response);
        _options.downloadTimeout = c.timeout;
        _options.maxDownloadBytes = c.maxBytes;
        LogoService logos(_compression, _options);
        writeFile(cloudBranding() / "org-7.png", "earlier logo");
        writeFile(cloudBranding() / "org-7.png.source", "https://cdn.example/old.png");

        ::testing::internal::CaptureStderr();
        const auto result = logos.getCachedLogo(server.url("/new.png"), "org-7");
        const std::string printed = ::testing::internal::GetCapturedStderr();

        EXPECT_FALSE(result.has_value());
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(contentOf(cloudBranding() / "org-7.png"), "earlier logo");
        EXPECT_EQ(contentOf(cloudBranding() / "org-7.png.source"), "https://cdn.example/old.png");
        EXPECT_EQ(fileNames(cloudBranding()), (std::set<std::string>{"org-7.png", "org-7.png.source"}));
    }
}

TEST_F(LogoServiceTest, NamesFromTheUrlStayPlainFilesInsideTheBrandingFolder) {
    struct Case {
        const char* path;
        std::optional<std::string> fileName;  // nothing: refused without a request
    };
    const std::vector<Case> cases = {
        {"/..%2F..%2Fconfig.json", "config.json"},
        {"/%2E%2E%2F%2E%2E%2Fconfig.json", "config.json"},
        {"/..%5C..%5Clocal%5Cshelvora.sqlite", "shelvora.sqlite"},
        {"/a/%2Fetc%2Fpasswd", "passwd"},
        {"/logos/school%20logo%3A1.png", "school_logo_1.png"},
        {"/logos/.hidden.png", "hidden.png"},
        {"/logos/%2E%2E", std::nullopt},
        {"/logos/", std::nullopt},
        {"/logos/CON.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        _server.on("GET", c.path, FakeHttpResponse::text(200, std::string("bytes of ") + c.path));
        const std::size_t before = _server.requestCount();

        const auto result = service().getCachedLogo(_server.url(c.path), std::nullopt);

        if (c.fileName) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, cloudBranding() / *c.fileName);
            EXPECT_EQ(contentOf(*result), std::string("bytes of ") + c.path);
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(_server.requestCount(), before);
        }
    }
    // Nothing was written anywhere else below the data folder.
    for (const auto& entry : fs::recursive_directory_iterator(_data.root())) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(entry.path().parent_path(), cloudBranding()) << entry.path();
    }
    EXPECT_FALSE(fs::exists(_data.dataDirectory() / "config.json"));
}

TEST_F(LogoServiceTest, CacheKeysAndUrlExtensionsAreNormalised) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> keys = {
        {"Org 42!", "org-42"},
        {"  Main--Library__2  ", "main-library__2"},
        {"--a--", "a"},
        {"\xC3\x9Cnion Library", "nion-library"},
        {"../../etc", "etc"},
        {"!!!", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [key, expected] : keys) {
        EXPECT_EQ(LogoService::normalizeCacheKey(key), expected) << key.value_or("<none>");
    }

    const std::vector<std::pair<std::string, std::string>> extensions = {
        {"https://cdn.example/a/logo.PNG", ".png"},
        {"https://cdn.example/a/logo.JPEG?size=2", ".jpeg"},
        {"https://cdn.example/a/logo.jpg#top", ".jpg"},
        {"https://cdn.example/a/logo.webp", ".webp"},
        {"https://cdn.example/a/logo.gif", ".png"},
        {"https://cdn.example/a.jpg/logo", ".png"},
        {"https://cdn.example/.jpg", ".png"},
        {"https://cdn.example", ".png"},
    };
    for (const auto& [url, expected] : extensions) {
        EXPECT_EQ(LogoService::safeExtension(url), expected) << url;
    }
}

TEST_F(LogoServiceTest, SavedLogoIsCompressedAndBecomesTheOnlyFileOfTheLocalFolder) {
    std::vector<fs::path> evicted;
    _options.evictFromImageCache = [&evicted](const fs::path& path) { evicted.push_back(path); };
    writeFile(localBranding() / "org_logo.png", "earlier logo");
    writeFile(localBranding() / "notes.txt", "stray");
    const fs::path picked = _data.root() / "picked.bmp";
    writeFile(picked, FakeImageCodec::picture(2000, 1000));

    const auto saved = service().saveLogo(picked);

    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, localBranding() / "org_logo.jpg");
    EXPECT_EQ(contentOf(*saved), "JPEG 512x256 q86");
    EXPECT_EQ(fileNames(localBranding()), std::set<std::string>{"org_logo.jpg"});
    EXPECT_EQ(evicted, std::vector<fs::path>{*saved});
    EXPECT_EQ(service().getLogoPath(), saved);

    // A file that is no picture is kept as it is, under ".png".
    writeFile(picked, "not a picture");
    const auto plain = service().saveLogo(picked);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, localBranding() / "org_logo.png");
    EXPECT_EQ(contentOf(*plain), "not a picture");
    EXPECT_EQ(fileNames(localBranding()), std::set<std::string>{"org_logo.png"});
}

TEST_F(LogoServiceTest, AFailedSaveKeepsTheEarlierLogo) {
    bool evicted = false;
    _options.evictFromImageCache = [&evicted](const fs::path&) { evicted = true; };
    const fs::path picture = _data.root() / "picture.png";
    writeFile(picture, FakeImageCodec::picture(100, 100));
    const fs::path oversized = _data.root() / "oversized.png";
    writeFile(oversized, FakeImageCodec::picture(100, 100));
    fs::resize_file(oversized, ImageCompressionService::kMaxInputBytes + 1);

    struct Case {
        const char* name;
        fs::path file;
        bool failEncoding;
    };
    const std::vector<Case> cases = {
        {"missing file", _data.root() / "missing.png", false},
        {"a folder", _data.root(), false},
        {"too large to decode", oversized, false},
        {"encoder fails", picture, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(localBranding() / "org_logo.png", "earlier logo");
        _codec.failEncoding = c.failEncoding;

        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(service().saveLogo(c.file).has_value());
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error saving logo: "), std::string::npos);

        EXPECT_EQ(fileNames(localBranding()), std::set<std::string>{"org_logo.png"});
        EXPECT_EQ(contentOf(localBranding() / "org_logo.png"), "earlier logo");
        EXPECT_EQ(_codec.decodeCalls, c.failEncoding ? 1 : 0) << "only a readable picture is decoded";
        _codec.decodeCalls = 0;
    }
    EXPECT_FALSE(evicted);
}

TEST_F(LogoServiceTest, LogoPathIsTheFirstPictureFileOfTheLocalFolder) {
    EXPECT_FALSE(service().getLogoPath().has_value());

    writeFile(localBranding() / "readme.txt", "not a logo");
    writeFile(localBranding() / "org_logo.gif", "not a stored extension");
    fs::create_directory(localBranding() / "folder.png");
    EXPECT_FALSE(service().getLogoPath().has_value());

    writeFile(localBranding() / "Org_Logo.WEBP", "logo");
    EXPECT_EQ(service().getLogoPath(), localBranding() / "Org_Logo.WEBP");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
