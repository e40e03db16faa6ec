#include <gtest/gtest.h>

#include <fstream>

#include "core/config/app_settings.h"
#include "core/config/config_file.h"
#include "core/config/paths.h"
#include "core/services/file_credential_store.h"
#include "core/utils/single_instance_lock.h"
#include "core/utils/support_logger.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::IsolatedDataFolder;

fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(PersonalDataFiles, AreOwnerOnlyInOwnerOnlyFolders) {
    IsolatedDataFolder isolated;
    const fs::path data = PathHelper::getDataDirectory();
    // A log left by an older build, readable by everyone, is closed at the next line.
    std::ofstream(data / SupportLogger::kLogFileName) << "older line\n";
    fs::permissions(data / SupportLogger::kLogFileName, fs::perms(0644), fs::perm_options::replace);
    SupportLogger::toggleLogging();
    SupportLogger::log("a member's name");
    ConfigFile::write(PathHelper::getConfigFile(), AppSettings{});
    FileCredentialStore keyFile(FileCredentialStore::defaultFile());
    keyFile.write("database-key", "secret");

    const std::pair<fs::path, fs::perms> expected[] = {
        {data, fs::perms(0700)},
        {data / SupportLogger::kLogFileName, fs::perms(0600)},
        {data / "config.json", fs::perms(0600)},
        {FileCredentialStore::defaultFile(), fs::perms(0600)},
        {FileCredentialStore::defaultFile().parent_path(), fs::perms(0700)},
    };
    for (const auto& [path, mode] : expected) EXPECT_EQ(modeOf(path), mode) << path;
}

TEST(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    IsolatedDataFolder isolated;
    const fs::path data = PathHelper::getDataDirectory();
    auto first = SingleInstanceLock::tryAcquire(data);
    ASSERT_TRUE(first);
    EXPECT_FALSE(SingleInstanceLock::tryAcquire(data));  // the lock is per open file, so this sees it taken
    first.reset();
    EXPECT_TRUE(SingleInstanceLock::tryAcquire(data));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
