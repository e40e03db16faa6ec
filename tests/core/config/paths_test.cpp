#include "core/config/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>

#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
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

TEST(PathHelper, DataFolderThatOthersControlIsRefused) {
    struct Case {
        const char* name;
        fs::perms mode;
        bool foreignOwner;
    };
    const Case cases[] = {
        {"writable by group", fs::perms(0770), false},
        {"writable by others", fs::perms(0703), false},
        {"owned by another account", fs::perms(0700), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IsolatedDataFolder isolated;
        fs::create_directories(isolated.dataDirectory());
        fs::permissions(isolated.dataDirectory(), c.mode, fs::perm_options::replace);
        if (c.foreignOwner) {
            // Another account's folder: handed to "nobody" when running as root, else one the
            // system owns.
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(isolated.dataDirectory().c_str(), 65534, 65534), 0);
            } else {
                fs::remove(isolated.dataDirectory());
                fs::create_directory_symlink("/", isolated.dataDirectory());
            }
        }
        try {
            PathHelper::getDataDirectory();
            FAIL() << "the folder was used";
        } catch (const UnsafeFolderError& error) {
            EXPECT_NE(std::string(error.what()).find(isolated.dataDirectory().string()), std::string::npos);
        }
        // Refused, not quietly replaced by the per-user folder.
        EXPECT_FALSE(fs::exists(isolated.root() / "user-data" / "Brevant"));
    }
}

TEST(PathHelper, OwnedDataFolderReadableByOthersIsClosedToOwnerOnly) {
    IsolatedDataFolder isolated;
    fs::create_directories(isolated.dataDirectory());
    fs::permissions(isolated.dataDirectory(), fs::perms(0755), fs::perm_options::replace);
    EXPECT_EQ(PathHelper::getDataDirectory(), isolated.dataDirectory());
    EXPECT_EQ(fs::status(isolated.dataDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(PathHelper, WithoutHomeTheAccountsHomeIsUsedNeverTheTempFolder) {
    IsolatedDataFolder isolated;
    ScopedEnvironment noHome("HOME", std::nullopt);
    ScopedEnvironment noConfigHome("XDG_CONFIG_HOME", std::nullopt);
    const fs::path config = PathHelper::getUserConfigDirectory();
    EXPECT_EQ(config.string().rfind(fs::temp_directory_path().string(), 0), std::string::npos) << config;
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(config, fs::path(account->pw_dir) / ".config" / "Brevant" / "Shelvora");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
