#include "core/services/profile_image_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/config/paths.h"
#include "core/utils/atomic_file.h"
#include "fake_image_codec.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeImageCodec;

void writeFile(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::set<std::string> fileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class ProfileImageServiceTest : public ::testing::Test {
protected:
    fs::path localProfiles() const { return PathHelper::getProfilesDirectory(false); }
    fs::path cloudProfiles() const { return PathHelper::getProfilesDirectory(true); }

    testing::IsolatedDataFolder _data;
    testing::FakeClock _clock;
    FakeImageCodec _codec;
    ImageCompressionService _compression{_codec};
    std::vector<fs::path> _evicted;
    ProfileImageService _service{_compression, &_clock, [this](const fs::path& path) { _evicted.push_back(path); }};
};

TEST_F(ProfileImageServiceTest, NamesTheFileAfterTheCleanedOwnerName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" Member 2024#7 ", "member_2024_7"},
        {"###", "profile"},
        {"", "profile"},
        {"STAFF-01", "staff-01"},
        {"a__b  c", "a_b_c"},
        {"../../config.json", "config_json"},
        {"C:\\Windows\\win.ini", "c_windows_win_ini"},
        {"0190a8e2-7c1b-7000-8000-000000000001", "0190a8e2-7c1b-7000-8000-000000000001"},
    };
    for (const auto& [name, stem] : cases) {
        SCOPED_TRACE(name);
        const auto saved = _service.saveProfileImage(FakeImageCodec::picture(2000, 1000), false, name);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(*saved, localProfiles() / (stem + ".jpg"));
        EXPECT_EQ(readWholeFile(*saved), "JPEG 512x256 q86");
        EXPECT_EQ(_evicted.back(), *saved);
    }
    EXPECT_EQ(fileNames(localProfiles()).size(), cases.size() - 1);  // "###" and "" share a name
}

TEST_F(ProfileImageServiceTest, ReplacesEarlierPicturesOfTheSameOwnerOnly) {
    for (const char* name : {"member_7.png", "member_7.webp", "member_7.jpg", "member_7_20250101000000000.jpg",
                             "member_70.jpg", "member_7.jpg.tmp-1"}) {
        writeFile(localProfiles() / name, "earlier");
    }

    const auto kept = _service.saveProfileImage(FakeImageCodec::picture(10, 10), false, "member_7",
                                                {.deleteExisting = false});
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(fileNames(localProfiles()).size(), 6u);
    EXPECT_EQ(readWholeFile(*kept), "JPEG 10x10 q86");

    const auto saved = _service.saveProfileImage("no picture", false, "member_7");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, localProfiles() / "member_7.png");
    EXPECT_EQ(readWholeFile(*saved), "no picture");
    EXPECT_EQ(fileNames(localProfiles()),
              (std::set<std::string>{"member_7.png", "member_7_20250101000000000.jpg", "member_70.jpg",
                                     "member_7.jpg.tmp-1"}));
}

TEST_F(ProfileImageServiceTest, VersionedNamesCarryTheDigitsOfTheUtcTime) {
    writeFile(localProfiles() / "staff_3.jpg", "unversioned");
    _clock.set(std::chrono::system_clock::time_point{std::chrono::seconds(1767225600)} + 14h + 5min + 9s + 123ms);

    const auto first = _service.saveProfileImage(FakeImageCodec::picture(10, 10), true, "Staff 3", {.versioned = true});
    _clock.advance(456us);
    const auto second = _service.saveProfileImage(FakeImageCodec::picture(20, 20), true, "Staff 3", {.versioned = true});

    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, cloudProfiles() / "staff_3_20260101140509123.jpg");
    EXPECT_EQ(*second, cloudProfiles() / "staff_3_20260101140509123456.jpg");
    EXPECT_EQ(fileNames(cloudProfiles()).size(), 2u);
    // The local folder is another mode's and stays as it was.
    EXPECT_EQ(fileNames(localProfiles()), std::set<std::string>{"staff_3.jpg"});
}

TEST_F(ProfileImageServiceTest, AFailedSaveWritesNothingAndKeepsTheEarlierPicture) {
    writeFile(localProfiles() / "member_1.jpg", "earlier");
    _codec.failEncoding = true;

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(_service.saveProfileImage(FakeImageCodec::picture(10, 10), false, "member_1").has_value());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error saving profile image: "), std::string::npos);

    _codec.failEncoding = false;
    _codec.declaredSize = ImageSize{20000, 20000};
    EXPECT_FALSE(_service.saveProfileImage(FakeImageCodec::picture(10, 10), false, "member_1").has_value());
    EXPECT_EQ(_codec.decodeCalls, 1);  // only the first attempt was decoded

    EXPECT_EQ(fileNames(localProfiles()), std::set<std::string>{"member_1.jpg"});
    EXPECT_EQ(readWholeFile(localProfiles() / "member_1.jpg"), "earlier");
    EXPECT_TRUE(_evicted.empty());
}

TEST_F(ProfileImageServiceTest, DeletesOnlyFilesInsideTheLocalProfilesFolder) {
    const fs::path folder = localProfiles();
    const fs::path outside = _data.dataDirectory() / "config.json";
    writeFile(outside, "{}");
    const fs::path sibling = folder.parent_path() / "profiles_old";
    fs::create_directories(sibling);
    writeFile(sibling / "a.jpg", "x");
    const fs::path elsewhere = _data.root() / "elsewhere";
    fs::create_directories(elsewhere);
    writeFile(elsewhere / "b.jpg", "x");
    fs::create_directory_symlink(elsewhere, folder / "link");
    writeFile(cloudProfiles() / "c.jpg", "x");
    fs::create_directory(folder / "sub");

    struct Case {
        fs::path path;
        fs::path mustRemain;
    };
    const std::vector<Case> refused = {
        {outside, outside},
        {folder / ".." / ".." / "config.json", outside},
        {folder / "sub" / ".." / ".." / "profiles_old" / "a.jpg", sibling / "a.jpg"},
        {sibling / "a.jpg", sibling / "a.jpg"},  // shares the folder's name as a prefix
        {folder / "link" / "b.jpg", elsewhere / "b.jpg"},
        {cloudProfiles() / "c.jpg", cloudProfiles() / "c.jpg"},
        {folder, folder},
        {folder / "sub", folder / "sub"},
        {folder / "missing.jpg", folder},
        {"", folder},
        {"   ", folder},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.string());
        EXPECT_FALSE(_service.deleteProfileImage(c.path));
        EXPECT_TRUE(fs::exists(c.mustRemain));
    }

    writeFile(folder / "member_1.jpg", "x");
    writeFile(folder / "member_2.jpg", "x");
    EXPECT_TRUE(_service.deleteProfileImage(folder / "member_1.jpg"));
    EXPECT_TRUE(_service.deleteProfileImage(folder / "sub" / ".." / "member_2.jpg"));
    EXPECT_FALSE(fs::exists(folder / "member_1.jpg"));
    EXPECT_FALSE(fs::exists(folder / "member_2.jpg"));
    EXPECT_FALSE(_service.deleteProfileImage(folder / "member_1.jpg"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
