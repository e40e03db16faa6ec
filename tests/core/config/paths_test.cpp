#include "core/config/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/test_environment.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;
using testing::IsolatedDataFolder;
using testing::ScopedEnvironment;

TEST(PathHelper, PrimaryFolderComesFromTrimmedProgramData) {
    IsolatedDataFolder isolated;
    ScopedEnvironment programData("ProgramData", "  /srv/shared  ");
    EXPECT_EQ(PathHelper::getDataDirectorySync(), fs::path("/srv/shared/Brevant/Shelvora/Data"));
}

TEST(PathHelper, BlankProgramDataFallsBackToThePerUserDataFolder) {
    IsolatedDataFolder isolated;
    for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("   ")}) {
        ScopedEnvironment programData("ProgramData", value);
        EXPECT_EQ(PathHelper::getDataDirectorySync(),
                  isolated.root() / "user-data" / "Brevant" / "Shelvora" / "Data");
    }
}

TEST(PathHelper, FreshMachineCreatesOwnerOnlyFoldersButNoDatabaseFile) {
    IsolatedDataFolder isolated;
    const fs::path database = PathHelper::getLocalDatabaseFile();
    EXPECT_EQ(database, isolated.dataDirectory() / "local" / "shelvora.sqlite");
    EXPECT_TRUE(fs::is_directory(isolated.dataDirectory() / "local"));
    EXPECT_FALSE(fs::exists(database));
    EXPECT_FALSE(fs::exists(isolated.dataDirectory() / ".write_test"));
    const auto perms = fs::status(isolated.dataDirectory()).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(PathHelper::getScopedDataDirectory(false), PathHelper::getLocalDataDirectory());
    EXPECT_EQ(PathHelper::getBrandingDirectory(true), isolated.dataDirectory() / "cloud" / "branding");
}

TEST(PathHelper, UnwritablePrimaryFolderSwitchesToFallbackForTheWholeRun) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    IsolatedDataFolder isolated;
    const fs::path programData = isolated.root() / "program-data";
    fs::create_directories(programData);
    fs::permissions(programData, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path fallback = isolated.root() / "user-data" / "Brevant" / "Shelvora" / "Data";
    EXPECT_EQ(PathHelper::getDataDirectory(), fallback);
    EXPECT_EQ(PathHelper::getConfigFile(), fallback / "config.json");
    // Once resolved the folder stays, even when the primary becomes writable again.
    fs::permissions(programData, fs::perms::owner_all);
    EXPECT_EQ(PathHelper::getDataDirectory(), fallback);
}

TEST(PathHelper, PrimaryBlockedByAFileFallsBack) {
    // Works as root too: a plain file where the folder should be cannot become a folder.
    IsolatedDataFolder isolated;
    ScopedEnvironment programData("ProgramData", (isolated.root() / "blocker").string());
    { std::ofstream(isolated.root() / "blocker") << "x"; }
    PathHelper::resetForTesting();
    EXPECT_EQ(PathHelper::getDataDirectory(), isolated.root() / "user-data" / "Brevant" / "Shelvora" / "Data");
}

TEST(PathHelper, FailingFallbackReachesTheCaller) {
    IsolatedDataFolder isolated;
    { std::ofstream(isolated.root() / "blocker") << "x"; }
    ScopedEnvironment programData("ProgramData", (isolated.root() / "blocker").string());
    ScopedEnvironment dataHome("XDG_DATA_HOME", (isolated.root() / "blocker").string());
    PathHelper::resetForTesting();
    EXPECT_THROW(PathHelper::getDataDirectory(), fs::filesystem_error);
}

}  // namespace
}  // namespace shelvora
