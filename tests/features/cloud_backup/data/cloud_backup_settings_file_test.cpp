#include "features/cloud_backup/data/cloud_backup_settings_file.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
namespace settings_file = cloud_backup_settings_file;

std::string settingsFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CloudBackupSettingsFile, WritesOwnerOnlyAtomicallyAndReadsBack) {
    testing::TemporaryDirectory folder;
    const fs::path file = settings_file::pathFor(folder.path() / "local");
    EXPECT_EQ(file.filename(), "settings.json");
    EXPECT_EQ(file.parent_path().filename(), ".cloud-backup");
    EXPECT_FALSE(settings_file::read(file));  // missing: nothing

    auto settings = CloudBackupSettings::fresh().copyWith({.retentionCount = 4});
    settings_file::write(file, settings);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_FALSE(fs::exists(file.string() + ".pending"));
    EXPECT_EQ(settingsFileText(file), settings.toJson().dump());  // compact
    EXPECT_EQ(settings_file::read(file), settings);

    // A refusal before the rename leaves the old file in force.
    const auto changed = settings.copyWith({.retentionCount = 9});
    EXPECT_THROW(settings_file::write(file, changed, [] { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_EQ(settings_file::read(file)->retentionCount, 4);
    // A leftover ".pending" of a killed write is simply written over next time.
    settings_file::write(file, changed);
    EXPECT_EQ(settings_file::read(file)->retentionCount, 9);
}

TEST(CloudBackupSettingsFile, DamagedFilesAreRefusedAndKeptAside) {
    testing::TemporaryDirectory folder;
    const fs::path file = settings_file::pathFor(folder.path());
    fs::create_directories(file.parent_path());
    for (const std::string text : {"{not json", "[1,2]", R"({"version":2})", ""}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        EXPECT_THROW(settings_file::read(file), CloudBackupSettingsFormatError) << text;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "{broken";
    const auto now = std::chrono::system_clock::now();
    const fs::path aside = settings_file::keepDamagedAside(file, now);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(settingsFileText(aside), "{broken");
    // A second damaged file in the same second gets a name of its own.
    std::ofstream(file, std::ios::binary) << "{again";
    const fs::path second = settings_file::keepDamagedAside(file, now);
    EXPECT_NE(second, aside);
    EXPECT_EQ(settingsFileText(aside), "{broken");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
