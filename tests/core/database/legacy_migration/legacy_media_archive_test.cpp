#include "core/database/legacy_migration/legacy_media_archive.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "core/utils/zip_memory_writer.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using legacy_migration::LegacyMediaArchive;
namespace fs = std::filesystem;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

class LegacyMediaArchiveTest : public ::testing::Test {
protected:
    fs::path zipOf(const std::vector<ZipMemoryEntry>& entries, const std::string& name = "images.zip") {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << writeZipInMemory(entries);
        return path;
    }
    std::string failureOf(const fs::path& zip) {
        try {
            LegacyMediaArchive::stage(zip.string(), "covers", work());
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }
    fs::path work() const { return folder.path() / "work"; }
    // Only the finished folders are left in "selected-media", never a partial one.
    std::vector<std::string> stagedNames() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(work() / "selected-media", error)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing::TemporaryDirectory folder;
};

TEST_F(LegacyMediaArchiveTest, ImagesAreStagedUnderTheirCleanPathsOnce) {
    const auto zip = zipOf({{"img\\001.JPG", kPng}, {"img/", ""}, {"notes.txt", "x"}, {"a.jpg", kPng}, {"a.png", ""}});
    const auto staged = LegacyMediaArchive::stage(zip.string(), "covers", work());
    EXPECT_EQ(staged.parent_path(), work() / "selected-media");
    EXPECT_EQ(staged.filename().string().rfind("covers-", 0), 0u);
    EXPECT_EQ(staged.filename().string().size(), 7u + 16u);
    EXPECT_TRUE(fs::exists(staged / "img" / "001.JPG"));
    EXPECT_TRUE(fs::exists(staged / "a.jpg"));
    EXPECT_EQ(fs::file_size(staged / "a.png"), 0u);
    EXPECT_FALSE(fs::exists(staged / "notes.txt"));
    EXPECT_EQ(fs::status(staged / "a.jpg").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A second staging of the same ZIP answers the folder without reading the ZIP again.
    std::ofstream(staged / "marker") << "kept";
    EXPECT_EQ(LegacyMediaArchive::stage(zip.string(), "covers", work()), staged);
    EXPECT_TRUE(fs::exists(staged / "marker"));
}

TEST_F(LegacyMediaArchiveTest, RefusedArchivesLeaveNothingBehind) {
    std::vector<ZipMemoryEntry> many;
    many.push_back({"one.png", kPng});
    for (int i = 1; i < 20000; ++i) many.push_back({"d" + std::to_string(i) + "/", ""});
    EXPECT_EQ(failureOf(zipOf(many, "limit.zip")), "");
    many.push_back({"last/", ""});
    EXPECT_EQ(failureOf(zipOf(many, "over.zip")), "The selected image ZIP contains too many entries.");

    struct Case {
        std::vector<ZipMemoryEntry> entries;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{{"readme.txt", "x"}, {"folder/", ""}}, "The selected ZIP does not contain supported image files."},
        {{{"covers/A.JPG", kPng}, {"Covers/a.jpg", kPng}}, "The selected image ZIP contains duplicate paths."},
        {{{"../x.png", kPng}}, "The selected image ZIP contains an unsafe path."},
        {{{"C:/x.png", kPng}}, "The selected image ZIP contains an unsafe path."},
        {{{"/x.png", kPng}}, "The selected image ZIP contains an unsafe path."},
        {{{"ok.png", kPng}, {"../readme.txt", "x"}}, "The selected image ZIP contains an unsafe path."},
        {{{"a/./b.png", kPng}}, "The selected image ZIP contains an unsafe path."},
        {{{"aux.png", kPng}}, "The selected image ZIP contains an unsafe path."},
        {{{"big.png", std::string(52428801, '\0'), true, 1}}, "An image in the selected ZIP exceeds the safe size limit."},
    };
    int index = 0;
    for (const auto& test : cases) {
        EXPECT_EQ(failureOf(zipOf(test.entries, "case" + std::to_string(index++) + ".zip")), test.expected)
            << test.entries.front().name;
    }
    EXPECT_EQ(failureOf(folder.path() / "absent.zip"), "Select a valid image ZIP file.");
    std::ofstream(folder.path() / "empty.zip").close();
    EXPECT_EQ(failureOf(folder.path() / "empty.zip"), "Select a valid image ZIP file.");
    EXPECT_EQ(failureOf(zipOf({{"a.png", kPng}}, "images.rar")), "Select a valid image ZIP file.");
    EXPECT_EQ(stagedNames().size(), 1u);  // the 20000-entry ZIP only
}

TEST_F(LegacyMediaArchiveTest, AnImageOfExactlyTheLimitIsAccepted) {
    const auto zip = zipOf({{"big.png", std::string(52428800, '\0'), true, 1}});
    const auto staged = LegacyMediaArchive::stage(zip.string(), "members", work());
    EXPECT_EQ(fs::file_size(staged / "big.png"), 52428800u);
    fs::remove_all(staged);
}

TEST_F(LegacyMediaArchiveTest, LinksAndEncryptedEntriesRefuseTheWholeArchive) {
    const auto build = [&](const std::string& name, bool link, bool encrypt) {
        const auto path = folder.path() / name;
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        zip_source_t* source = zip_source_buffer(archive, kPng.data(), kPng.size(), 0);
        const auto index = zip_file_add(archive, "photo.png", source, 0);
        if (link) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
        const bool encrypted = encrypt && zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret") == 0;
        zip_close(archive);
        return std::make_pair(path, encrypted || !encrypt);
    };
    EXPECT_EQ(failureOf(build("link.zip", true, false).first), "The selected image ZIP contains an unsafe entry.");
    const auto [encrypted, supported] = build("locked.zip", false, true);
    if (supported) EXPECT_EQ(failureOf(encrypted), "The selected image ZIP contains an unsafe entry.");
    EXPECT_TRUE(stagedNames().empty());
}

TEST(LegacyMediaArchive, SafeRelativePaths) {
    EXPECT_EQ(LegacyMediaArchive::safeRelativePath(" img\\\\sub//a.png "), "img/sub/a.png");
    for (const char* bad : {"", "/", "//a.png", "a/../b.png", "x:y.png", "com1.jpg", "lpt9", "a\x01.png"}) {
        EXPECT_THROW(LegacyMediaArchive::safeRelativePath(bad), std::runtime_error) << bad;
    }
    EXPECT_EQ(LegacyMediaArchive::safeRelativePath("com10.png"), "com10.png");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
