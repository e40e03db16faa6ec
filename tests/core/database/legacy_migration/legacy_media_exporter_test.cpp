#include "core/database/legacy_migration/legacy_media_exporter.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/utils/base64.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
namespace fs = std::filesystem;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels-of-a-cover";
const std::string kBmp = "BM" + std::string(40, '\x01');

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class LegacyMediaExporterTest : public ::testing::Test {
protected:
    LegacyMediaExportResult exportValue(const Json& value, const LegacyMediaLookup* lookup = nullptr,
                                        const std::vector<std::string>& candidates = {},
                                        const std::string& key = "item-1") {
        return exporter.exportImage(out(), "covers", key, source().string(), lookup, candidates, value);
    }
    fs::path out() const { return folder.path() / "out"; }
    fs::path source() const { return folder.path() / "legacy" / "library.db"; }

    testing::TemporaryDirectory folder;
    LegacyMediaExporter exporter;
};

TEST_F(LegacyMediaExporterTest, LookupsFindByPathNameAndStemButNeverAnAmbiguousName) {
    const auto staged = folder.path() / "staged";
    write(staged / "img" / "001.jpg", kPng);
    write(staged / "other" / "002.png", kPng);
    auto lookup = LegacyMediaExporter::createLookup(staged.string());
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->find({"IMG\\001.JPG"}), (staged / "img" / "001.jpg").string());
    EXPECT_EQ(lookup->find({"/img/001.jpg"}), (staged / "img" / "001.jpg").string());
    EXPECT_EQ(lookup->find({"  ", "x/002.PNG"}), (staged / "other" / "002.png").string());
    EXPECT_EQ(lookup->find({"002"}), (staged / "other" / "002.png").string());
    EXPECT_FALSE(lookup->find({"002.gif"}));

    write(staged / "more" / "002.png", kPng);
    lookup = LegacyMediaExporter::createLookup(staged.string());
    EXPECT_FALSE(lookup->find({"x/002.PNG"}));
    EXPECT_FALSE(lookup->find({"002"}));
    EXPECT_FALSE(LegacyMediaExporter::createLookup("  "));
    EXPECT_FALSE(LegacyMediaExporter::createLookup((folder.path() / "absent").string()));
}

TEST_F(LegacyMediaExporterTest, ValuesBecomeOneStableFileOrAnIssue) {
    write(source(), "db");
    write(source().parent_path() / "covers" / "a.png", kPng);
    write(folder.path() / "photos" / "a.jpg", kPng);

    const std::string dataUrl = [] {
        std::string payload = base64Encode(kPng);
        while (!payload.empty() && payload.back() == '=') payload.pop_back();
        for (auto& c : payload) c = c == '+' ? '-' : c == '/' ? '_' : c;
        return "data:image/png;base64," + payload;
    }();
    struct Case {
        Json value;
        std::optional<std::string> issue;  // nothing: a file is written
        bool empty = false;
    };
    const std::vector<Case> cases{
        {Json("NULL"), std::nullopt, true},
        {Json("base64string"), std::nullopt, true},
        {Json(nullptr), std::nullopt, true},
        {Json(dataUrl), std::nullopt},
        {Json(base64Encode(kPng)), std::nullopt},
        {Json("covers/a.png"), std::nullopt},
        {Json((source().parent_path() / "covers" / "a.png").string()), std::nullopt},
        {Json("QUJDREVGR0hJSktMTU5PUFFS"), "legacy_media_not_image"},
        {Json("QUJDREVGR0hJSktMTU5P"), "legacy_media_invalid_encoding"},  // 20 characters are not Base64
        {Json("data:image/png;base64,@@@@"), "legacy_media_invalid_encoding"},
        {Json("..\\photos\\a.jpg"), "legacy_media_file_missing"},
        {Json((folder.path() / "photos" / "a.jpg").string()), "legacy_media_file_missing"},
        {Json("covers/absent.png"), "legacy_media_file_missing"},
        {Json(std::string(71 * 1024 * 1024, 'A')), "legacy_media_too_large"},
        {oversizedLegacyCell(-1), "legacy_media_too_large"},
        {Json::binary(std::vector<std::uint8_t>(kPng.begin(), kPng.end())), std::nullopt},
    };
    int index = 0;
    for (const auto& test : cases) {
        const auto result = exportValue(test.value, nullptr, {}, "key-" + std::to_string(index++));
        const std::string label = test.value.is_string() ? test.value.get<std::string>().substr(0, 40) : test.value.dump().substr(0, 40);
        if (test.empty) {
            EXPECT_TRUE(result.isEmpty()) << label;
        } else if (test.issue) {
            EXPECT_EQ(result.issueCode, test.issue) << label;
            EXPECT_FALSE(result.path) << label;
        } else {
            ASSERT_TRUE(result.path) << label << " " << result.issueCode.value_or("");
            EXPECT_EQ(fs::path(*result.path).parent_path(), out() / "covers");
            EXPECT_EQ(fs::path(*result.path).extension(), ".png");
        }
    }
}

TEST_F(LegacyMediaExporterTest, LinksOutOfTheDatabaseFolderAreNotFollowed) {
    write(source(), "db");
    write(folder.path() / "private" / "secret.png", kPng);
    fs::create_directory_symlink(folder.path() / "private", source().parent_path() / "images");
    EXPECT_EQ(exportValue(Json("images/secret.png")).issueCode, "legacy_media_file_missing");
    // Letter case is not ignored either: a folder that differs only in case is another folder.
    write(folder.path() / "Legacy" / "x.png", kPng);
    if (!fs::equivalent(folder.path() / "Legacy", source().parent_path())) {
        EXPECT_EQ(exportValue(Json("../Legacy/x.png")).issueCode, "legacy_media_file_missing");
    }
}

TEST_F(LegacyMediaExporterTest, AMissingFileIsLookedUpInTheStagedZip) {
    write(source(), "db");
    const auto staged = folder.path() / "staged";
    write(staged / "covers" / "acc-7.png", kPng);
    const auto lookup = LegacyMediaExporter::createLookup(staged.string());
    const auto byValue = exportValue(Json("C:\\Old\\covers\\ACC-7.png"), &*lookup, {}, "a");
    ASSERT_TRUE(byValue.path);
    const auto byCandidate = exportValue(Json(""), &*lookup, {"ACC-7"}, "b");
    ASSERT_TRUE(byCandidate.path);
    EXPECT_TRUE(exportValue(Json(""), &*lookup, {"ACC-8"}, "c").isEmpty());
    EXPECT_EQ(exportValue(Json("covers/none.png"), &*lookup, {"ACC-8"}, "d").issueCode, "legacy_media_file_missing");
}

TEST_F(LegacyMediaExporterTest, TheFirstExportOfAKindAndKeyDecidesTheFile) {
    const auto first = exportValue(Json(base64Encode(kPng)), nullptr, {}, "same");
    const auto second = exportValue(Json(base64Encode(kPng + "changed")), nullptr, {}, "same");
    ASSERT_TRUE(first.path);
    EXPECT_EQ(second.path, first.path);
    std::ifstream in(*first.path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kPng);
    EXPECT_EQ(fs::path(*first.path).filename().string(), sha256Hex("covers|same").substr(0, 16) + ".png");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(out() / "covers"), fs::directory_iterator()), 1);

    const auto bitmap = exportValue(Json(base64Encode(kBmp)), nullptr, {}, "bitmap");
    ASSERT_TRUE(bitmap.path);
    EXPECT_EQ(fs::path(*bitmap.path).extension(), ".img");
}

TEST(LegacyMediaExporter, ExtensionsAndBase64Cleaning) {
    EXPECT_EQ(LegacyMediaExporter::extensionOf(kPng), "png");
    EXPECT_EQ(LegacyMediaExporter::extensionOf("\xFF\xD8\xFF"), "jpg");
    EXPECT_EQ(LegacyMediaExporter::extensionOf("GIF89a"), "gif");
    EXPECT_EQ(LegacyMediaExporter::extensionOf("RIFF1234WEBPx"), "webp");
    EXPECT_EQ(LegacyMediaExporter::extensionOf("\x89PNG"), "img");
    EXPECT_EQ(LegacyMediaExporter::cleanBase64(" ab-_\ncd e"), "ab+/cde=");
    EXPECT_TRUE(LegacyMediaExporter::looksLikePath("photo.JPEG"));
    EXPECT_FALSE(LegacyMediaExporter::looksLikePath("photo"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
