#include "core/database/sqlite/modules/collection_items/local_cover_storage.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/fake_image_codec.h"
#include "core/utils/atomic_file.h"
#include "core/utils/base64.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using collection::Json;
using collection::LocalCoverStorage;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;
using testing::FakeImageCodec;
using testing::TemporaryDirectory;

// The fake codec, with its WebP output wrapped in a RIFF/WEBP header as a real encoder gives.
class WebpFakeCodec final : public ImageCodec {
public:
    std::optional<ImageSize> readSize(std::string_view bytes) const override { return inner.readSize(bytes); }
    std::unique_ptr<DecodedImage> decode(std::string_view bytes) const override { return inner.decode(bytes); }
    std::unique_ptr<DecodedImage> resize(const DecodedImage& image, ImageSize size) const override {
        return inner.resize(image, size);
    }
    std::string encode(const DecodedImage& image, ImageEncoding encoding, int quality) const override {
        return std::string("RIFF\x10\0\0\0WEBP", 12) + inner.encode(image, encoding, quality);
    }
    FakeImageCodec inner;
};

const std::string kWebp = std::string("RIFF\x08\0\0\0WEBPVP8 ", 16);

class LocalCoverStorageTest : public testing::CollectionStoreTest {
protected:
    LocalCoverStorageTest() {
        fs::create_directories(data());
        covers.setImageCodec(codec);
    }
    fs::path data() const { return folder.path() / "data"; }
    static Json withCover(Json image) { return Json{{"basic", {{"title", "Dune"}, {"coverImage", std::move(image)}}}}; }
    void put(const fs::path& file, const std::string& bytes = "x") {
        fs::create_directories(file.parent_path());
        writeFileAtomically(file, bytes);
    }

    TemporaryDirectory folder;
    std::shared_ptr<WebpFakeCodec> codec = std::make_shared<WebpFakeCodec>();
    LocalCoverStorage covers{store(), collectionItems().schema(), [this] { return data(); }};
};

}  // namespace

TEST_F(LocalCoverStorageTest, CoverFilesAreNamedByTypeCatalogAndHash) {
    struct Case {
        const char* catalog;
        const char* type;
        const char* hash;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"cat-1", " Book ", "ABCdef0123456789", "covers/books/cat-1/ABCdef0123456789.webp"},
        {"a/../b", "Map Sheet", "0123", "covers/users/local/mapsheet/a..b/0123.webp"},
        {"..", "", "zz", "covers/users/local/items/catalog/cover.webp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalCoverStorage::localCoverRelativePath(c.catalog, c.type, c.hash), c.path) << c.catalog;
    }
}

TEST_F(LocalCoverStorageTest, AnInlinePictureBecomesAStoredWebpFile) {
    const std::string png = FakeImageCodec::picture(1800, 900);
    const Json fields = withCover(Json{{"dataUrl", "data:image/png;base64," + base64Encode(png)}, {"bytes", "raw"}});
    const Json normalized = covers.normalizeLocalCatalogCover(fields, "cat-1", "Map", false);
    const Json& image = normalized["basic"]["coverImage"];
    EXPECT_FALSE(image.contains("dataUrl"));
    EXPECT_FALSE(image.contains("bytes"));
    EXPECT_EQ(image["mimeType"], "image/webp");
    const std::string relative = image["storagePath"];
    EXPECT_TRUE(relative.starts_with("covers/users/local/map/cat-1/")) << relative;
    EXPECT_EQ(fs::path(relative).filename().string().size(), 16u + 5u);
    EXPECT_EQ(fs::path(image["localPath"].get<std::string>()), fs::weakly_canonical(data() / relative));
    // Scaled into 900 x 900 before encoding at quality 82.
    ASSERT_EQ(codec->inner.resizes.size(), 1u);
    EXPECT_EQ(codec->inner.resizes[0], (ImageSize{900, 450}));
    EXPECT_EQ(codec->inner.encodedQualities, std::vector<int>{82});

    // WebP input is stored byte for byte; a picture too large by its header is never decoded.
    const Json webp = covers.normalizeLocalCatalogCover(
        withCover(Json{{"dataUrl", "data:image/webp;base64," + base64Encode(kWebp)}}), "cat-2", "book", false);
    EXPECT_EQ(readWholeFile(webp["basic"]["coverImage"]["localPath"].get<std::string>()), kWebp);
    codec->inner.declaredSize = ImageSize{20000, 20000};
    const int decodes = codec->inner.decodeCalls;
    EXPECT_FALSE(covers.encodeCoverWebp(png).has_value());
    EXPECT_EQ(codec->inner.decodeCalls, decodes);
}

TEST_F(LocalCoverStorageTest, StoredValuesOutsideTheDataFolderResolveToNothingAndDeleteNothing) {
    put(data() / "shelvora.sqlite", "database");
    put(data() / "covers" / "books" / "c" / "a.webp");
    TemporaryDirectory elsewhere;
    put(elsewhere.path() / "x.webp");
    const std::vector<std::string> refused = {
        "cover/../shelvora.sqlite", "covers/../shelvora.sqlite", "covers/books/../../shelvora.sqlite",
        (elsewhere.path() / "x.webp").string(), (data() / "covers" / ".." / "shelvora.sqlite").string(),
        "cover\\..\\shelvora.sqlite", "https://example.org/a.webp"};
    for (const auto& value : refused) EXPECT_FALSE(covers.localCoverPathFromValue(value)) << value;
    EXPECT_EQ(readWholeFile(data() / "shelvora.sqlite"), "database");
    EXPECT_TRUE(fs::exists(elsewhere.path() / "x.webp"));
    EXPECT_TRUE(fs::exists(data() / "covers"));

    EXPECT_EQ(covers.localCoverPathFromValue("covers\\books\\c\\a.webp"),
              fs::weakly_canonical(data() / "covers/books/c/a.webp"));
    EXPECT_FALSE(covers.localCoverPathFromValue("covers/books/c/missing.webp"));
}

TEST_F(LocalCoverStorageTest, LegacyCoversMoveBelowCoversAndTheOnlyCopyIsNeverDeleted) {
    put(data() / "cover/books/a/one.webp", "one");
    const auto moved = covers.localCoverPathFromValue("cover/books/a/one.webp");
    EXPECT_EQ(moved, fs::weakly_canonical(data() / "covers/books/a/one.webp"));
    EXPECT_FALSE(fs::exists(data() / "cover/books/a/one.webp"));

    put(data() / "cover/books/a/two.webp", "old");
    put(data() / "covers/books/a/two.webp", "new");
    EXPECT_TRUE(covers.localCoverPathFromValue((data() / "cover/books/a/two.webp").string()));
    EXPECT_FALSE(fs::exists(data() / "cover/books/a/two.webp"));
    EXPECT_EQ(readWholeFile(data() / "covers/books/a/two.webp"), "new");

    // "cover" an alias of "covers": old and new name one file, which must survive.
    fs::remove_all(data() / "cover");
    fs::create_directory_symlink(data() / "covers", data() / "cover");
    covers.localCoverPathFromValue("cover/books/a/two.webp");
    EXPECT_EQ(readWholeFile(data() / "covers/books/a/two.webp"), "new");
}

TEST_F(LocalCoverStorageTest, AStagedImportCoverIsRecognisedOnItsCanonicalPath) {
    // The data folder reached through a link: the staging test must use the real path.
    const fs::path alias = folder.path() / "alias";
    fs::create_directory_symlink(data(), alias);
    LocalCoverStorage throughAlias(store(), collectionItems().schema(), [alias] { return alias; });
    throughAlias.setImageCodec(codec);
    const fs::path staged = data() / "import-staging/collection-covers/job/a.webp";
    put(staged, kWebp);
    const Json normalized = throughAlias.normalizeLocalCatalogCover(
        withCover(Json{{"localPath", (alias / "import-staging/collection-covers/job/a.webp").string()}}), "cat-9",
        "book", false);
    const Json& image = normalized["basic"]["coverImage"];
    EXPECT_TRUE(image["storagePath"].get<std::string>().starts_with("covers/books/cat-9/"));
    EXPECT_FALSE(fs::exists(staged));
}

TEST_F(LocalCoverStorageTest, CachingADiscoveredCoverKeepsARecordEditMadeDuringTheDownload) {
    exec("INSERT INTO catalogs (id, primary_title, metadata_json, updated_at) VALUES "
         "('C1', 'Dune', '{\"basic\":{\"title\":\"Dune\"}}', '2026-01-01T00:00:00Z'), "
         "('C2', 'Emma', '{\"basic\":{\"title\":\"Emma\"}}', '2026-01-01T00:00:00Z')");
    FakeHttpServer server;
    server.on("GET", "/edited.webp", [this](const testing::FakeHttpRequest&) {
        store().executeTransaction([](sqlite::Connection& db) {
            db.execute("UPDATE catalogs SET metadata_json = '{\"basic\":{\"title\":\"Dune (edited)\"}}', "
                       "updated_at = '2026-02-02T00:00:00Z' WHERE id = 'C1'");
        });
        return FakeHttpResponse::text(200, kWebp).withHeader("Content-Type", "image/webp");
    });
    server.on("GET", "/plain.webp", FakeHttpResponse::text(200, kWebp).withHeader("Content-Type", "image/webp"));
    server.on("GET", "/page.html", FakeHttpResponse::text(200, kWebp).withHeader("Content-Type", "text/html"));

    covers.cacheCollectionItemCover(Json{{"catalogId", "C1"}, {"remoteCoverUrl", server.url("/edited.webp")}});
    EXPECT_EQ(row("SELECT metadata_json FROM catalogs WHERE id = 'C1'")->at("metadata_json"),
              "{\"basic\":{\"title\":\"Dune (edited)\"}}");
    EXPECT_TRUE(row("SELECT cover_url FROM catalogs WHERE id = 'C1'")->at("cover_url").is_null());

    covers.cacheCollectionItemCover(Json{{"catalogId", "C2"}, {"remoteCoverUrl", server.url("/page.html")}});
    EXPECT_TRUE(row("SELECT cover_url FROM catalogs WHERE id = 'C2'")->at("cover_url").is_null());

    const auto counter = store().changeCounter();
    covers.cacheCollectionItemCover(
        Json{{"catalogId", "C2"}, {"remoteCoverUrl", server.url("/plain.webp")}, {"typeKey", "book"}});
    const auto stored = row("SELECT cover_url, metadata_json FROM catalogs WHERE id = 'C2'");
    EXPECT_EQ(readWholeFile(stored->at("cover_url").get<std::string>()), kWebp);
    const Json metadata = Json::parse(stored->at("metadata_json").get<std::string>());
    EXPECT_EQ(metadata["basic"]["coverImage"]["source"], "catalog-discovery");
    EXPECT_EQ(metadata["basic"]["coverImage"]["thirdPartyImageUrl"], server.url("/plain.webp"));
    EXPECT_EQ(store().changeCounter(), counter + 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
