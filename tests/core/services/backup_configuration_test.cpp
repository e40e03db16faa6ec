#include "core/services/backup_configuration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

std::string refusal(const std::function<void()>& action) {
    try {
        action();
    } catch (const StateError& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(BackupConfiguration, FolderValidation) {
    testing::TemporaryDirectory temp;
    const fs::path data = temp.path() / "Data";
    fs::create_directories(data / "local");
    const std::vector<fs::path> guarded{data, data / "local", data / "local" / "shelvora.sqlite"};
    // A link elsewhere that leads into the data folder is judged by where it leads.
    fs::create_directory_symlink(data / "local", temp.path() / "link-to-local");
    testing::ScopedEnvironment home("HOME", (temp.path() / "home").string());
    fs::create_directories(temp.path() / "home");

    struct Case {
        std::string name;
        std::string folder;
        std::string message;  // empty: accepted
    };
    const std::vector<Case> cases{
        {"sibling folder", (temp.path() / "Backups").string(), ""},
        {"name only starts the same", (temp.path() / "Data2").string(), ""},
        {"nested new folders", (temp.path() / "a" / "b" / "c").string(), ""},
        {"blank", "   ", BackupMessages::kLocationMissing},
        {"relative", "backups", BackupMessages::kLocationRelative},
        {"the data folder", data.string(), BackupMessages::kInsideAppData},
        {"inside the data folder", (data / "local" / "backups").string(), BackupMessages::kInsideAppData},
        {"with dot segments", (data / "x" / ".." / "local").string(), BackupMessages::kInsideAppData},
        {"holding the data folder", temp.path().string(), BackupMessages::kInsideAppData},
        // The root holds the data folder, which is checked first.
        {"file-system root", "/", BackupMessages::kInsideAppData},
        {"system folder", "/etc", BackupMessages::kSystemRoot},
        {"a link into the data folder", (temp.path() / "link-to-local").string(), BackupMessages::kInsideAppData},
        {"inside a link into the data folder", (temp.path() / "link-to-local" / "b").string(),
         BackupMessages::kInsideAppData},
        // Paths keep their letter case: another case is another folder here.
        {"the data folder in other letters", (temp.path() / "DATA").string(), ""},
        {"the home folder", (temp.path() / "home").string(), BackupMessages::kSystemRoot},
        {"a folder in the home folder", (temp.path() / "home" / "Backups").string(), ""},
        {"a pasted page", "/" + std::string(1'000'000, 'a'), BackupMessages::kLocationTooLong},
        {"a NUL cutting the path short", (temp.path() / "Backups").string() + std::string("\0/etc", 5),
         BackupMessages::kLocationRelative},
    };
    for (const Case& c : cases) {
        const std::string message = refusal([&] { validateBackupDestination(c.folder, guarded); });
        EXPECT_EQ(message, c.message) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(fs::is_directory(c.folder)) << c.name;
            for (const auto& entry : fs::directory_iterator(c.folder)) {
                EXPECT_NE(entry.path().filename().string().rfind(".shelvora-write-test", 0), 0u) << c.name;
            }
        }
    }

    // System folders and everything below them; removable drives and home folders are fine.
    for (const auto& [folder, system] : std::vector<std::pair<std::string, bool>>{
             {"/", true}, {"/usr/", true}, {"/usr/local/backups", true}, {"/etc/cron.d/x", true},
             {"/var/lib/x", true}, {"/run/user/1000", true}, {"/run/media/ana/USB/Backups", false},
             {"/home/ana/Backups", false}, {"/etcetera/Backups", false}}) {
        EXPECT_EQ(isSystemRootFolder(folder), system) << folder;
    }

    const fs::path readOnly = temp.path() / "readonly";
    fs::create_directories(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(readOnly.c_str(), W_OK) != 0) {  // root writes anywhere
        EXPECT_EQ(refusal([&] { validateBackupDestination(readOnly.string(), guarded); }), BackupMessages::kNotWritable);
    }
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST(BackupConfiguration, TheWriteProbeNeverWritesThroughALinkInTheFolder) {
    testing::TemporaryDirectory temp;
    const fs::path victim = temp.path() / "victim.txt";
    {
        std::ofstream(victim) << "a user's document";
    }
    const fs::path folder = temp.path() / "Backups";
    fs::create_directories(folder);
    // Links planted under the old probe name and under likely new ones.
    fs::create_symlink(victim, folder / ".shelvora-write-test");
    for (int i = 0; i < 4; ++i) {
        fs::create_symlink(victim, folder / (".shelvora-write-test-" + std::to_string(::getpid()) + "-" + std::to_string(i)));
    }
    EXPECT_EQ(validateBackupDestination(folder.string(), {}), fs::weakly_canonical(folder));
    std::ifstream in(victim);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "a user's document");
    EXPECT_TRUE(fs::is_symlink(folder / ".shelvora-write-test"));
}

TEST(BackupConfiguration, RangesAreCheckedBeforeTheFolder) {
    testing::TemporaryDirectory temp;
    BackupConfiguration c;
    c.location = (temp.path() / "b").string();
    EXPECT_EQ(validateBackupConfiguration(c, {}).location, c.location);

    BackupConfiguration retention = c;
    retention.retentionCount = 0;
    EXPECT_EQ(refusal([&] { validateBackupConfiguration(retention, {}); }), BackupMessages::kRetention);
    BackupConfiguration interval = c;
    interval.intervalHours = 169;
    EXPECT_EQ(refusal([&] { validateBackupConfiguration(interval, {}); }), BackupMessages::kInterval);
    BackupConfiguration weekday = c;
    weekday.weekday = 0;
    EXPECT_EQ(refusal([&] { validateBackupConfiguration(weekday, {}); }), BackupMessages::kWeekday);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
