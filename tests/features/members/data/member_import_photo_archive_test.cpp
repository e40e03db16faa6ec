#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "core/utils/zip_memory_writer.h"
#include "features/members/data/member_import_photo_archive.h"
#include <unistd.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

class MemberImportPhotoArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = std::filesystem::temp_directory_path() /
                ("member-import-archive-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
    }
    void TearDown() override { std::filesystem::remove_all(_root); }

    std::filesystem::path archive(const std::vector<ZipMemoryEntry>& entries) {
        const auto path = _root / "photos.zip";
        std::ofstream(path, std::ios::binary) << writeZipInMemory(entries);
        return path;
    }

    static unsigned mode(const std::filesystem::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }

    std::filesystem::path _root;
};

TEST_F(MemberImportPhotoArchiveTest, ReadsImagesIntoAPrivateFolderRemovedWithIt) {
    const auto zip = archive({{"photos/", ""},
                              {"photos/M17.PNG", "png-bytes"},
                              {"../m18.jpg", "escape"},
                              {"m19..png", "dots"},
                              {"m20.gif", "gif"},
                              {"notes.txt", "text"},
                              {"Lib 001.jpeg", "jpeg-bytes"}});
    std::filesystem::path folderPath;
    {
        MemberImportImageFolder folder(_root);
        folderPath = folder.path();
        EXPECT_EQ(mode(folderPath), 0700u);
        MemberImportImages images;
        readMemberImportPhotoArchive(zip, folder, images);
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].first, "m17.png");
        EXPECT_EQ(images[0].second.bytes, "png-bytes");
        EXPECT_EQ(images[1].first, "lib 001.jpeg");
        const std::filesystem::path written = images[0].second.path;
        EXPECT_EQ(written.parent_path(), folderPath);
        EXPECT_EQ(mode(written), 0600u);
        std::ifstream in(written, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "png-bytes");
    }
    EXPECT_FALSE(std::filesystem::exists(folderPath));
}

TEST_F(MemberImportPhotoArchiveTest, RefusesDuplicateNamesAndArchivesOverTheLimits) {
    MemberImportImageFolder folder(_root);
    MemberImportImages images;
    try {
        readMemberImportPhotoArchive(archive({{"a.png", "1"}, {"2024/M17.JPG", "2"}, {"m17.jpg", "3"}}), folder, images);
        FAIL() << "a duplicate base name was accepted";
    } catch (const MemberImportPhotoArchiveError& error) {
        EXPECT_EQ(std::string(error.what()), kMemberImportDuplicateImageNames);
    }
    EXPECT_EQ(images.size(), 2u);  // what was read before the refusal stays

    const auto zip = archive({{"a.png", std::string(2000, 'x')}, {"b.png", "small"}});
    const auto refuses = [&](MemberPhotoZipLimits limits) {
        MemberImportImages none;
        EXPECT_THROW(readMemberImportPhotoArchive(zip, folder, none, limits), MemberImportPhotoArchiveError);
        EXPECT_TRUE(none.empty()) << "nothing is read before the limits are checked";
    };
    MemberPhotoZipLimits limits;
    limits.maxArchiveBytes = 50;
    refuses(limits);
    limits = {};
    limits.maxEntries = 1;
    refuses(limits);
    limits = {};
    limits.maxUnpackedBytes = 1500;
    refuses(limits);
    limits = {};
    limits.maxImageBytes = 1000;
    refuses(limits);
    MemberImportImages none;
    EXPECT_THROW(readMemberImportPhotoArchive(_root / "missing.zip", folder, none), MemberImportPhotoArchiveError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
