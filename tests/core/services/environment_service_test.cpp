#include "core/services/environment_service.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config/paths.h"
#include "core/services/environment_info_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {
namespace fs = std::filesystem;
using testing::IsolatedDataFolder;
using testing::ScopedEnvironment;

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(EnvironmentStatus, TextFormAndVerdictNameEveryFlag) {
    struct Case {
        EnvironmentStatus status;
        std::string text;
        bool allPassed;
    };
    const std::vector<Case> cases = {
        {{true, true, true}, "EnvironmentStatus(VCRedist: true, WebView2: true, Writable: true)", true},
        {{false, true, true}, "EnvironmentStatus(VCRedist: false, WebView2: true, Writable: true)", false},
        {{true, false, true}, "EnvironmentStatus(VCRedist: true, WebView2: false, Writable: true)", false},
        {{true, true, false}, "EnvironmentStatus(VCRedist: true, WebView2: true, Writable: false)", false},
        {{false, false, false}, "EnvironmentStatus(VCRedist: false, WebView2: false, Writable: false)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.toString(), c.text);
        EXPECT_EQ(c.status.allPassed(), c.allPassed) << c.text;
    }
}

// The write check against the states a data folder can be found in: it must write and remove
// its probe file, and report false (never throw) when either cannot be done.
TEST(EnvironmentServiceCheckIntegrity, WriteCheckFollowsTheStateOfTheDataFolder) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& dataFolder)> prepare;
        bool writable;
    };
    const std::vector<Case> cases = {
        {"fresh folder", [](const fs::path&) {}, true},
        {"probe left behind by an earlier run",
         [](const fs::path& data) { writeFile(data / ".integrity_test", "stale"); }, true},
        {"probe name taken by a folder",
         [](const fs::path& data) { writeFile(data / ".integrity_test" / "keep.txt", "kept"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IsolatedDataFolder isolated;
        const fs::path data = PathHelper::getDataDirectory();
        c.prepare(data);

        const EnvironmentStatus status = EnvironmentService::checkIntegrity();
        EXPECT_EQ(status.writable, c.writable);
        EXPECT_TRUE(status.vcRedist);
        EXPECT_TRUE(status.webView2);
        if (c.writable) {
            EXPECT_FALSE(fs::exists(data / ".integrity_test"));
        } else {
            // A failed check must not damage what it found.
            EXPECT_TRUE(fs::exists(data / ".integrity_test" / "keep.txt"));
        }
    }
}

TEST(EnvironmentServiceCheckIntegrity, UnresolvableDataFolderIsNotWritable) {
    IsolatedDataFolder isolated;
    // Every candidate data folder lies below a plain file, so none can be created.
    const fs::path blocker = isolated.root() / "blocker";
    writeFile(blocker, "not a folder");
    ScopedEnvironment programData("ProgramData", (blocker / "program-data").string());
    ScopedEnvironment dataHome("XDG_DATA_HOME", (blocker / "user-data").string());
    ScopedEnvironment home("HOME", (blocker / "home").string());
    PathHelper::resetForTesting();

    const EnvironmentStatus status = EnvironmentService::checkIntegrity();
    EXPECT_EQ(status, (EnvironmentStatus{true, true, false}));
    EXPECT_FALSE(status.allPassed());
    PathHelper::resetForTesting();
}

TEST(EnvironmentInfoService, SoftwareVersionIsVersionPlusBuildNumber) {
    const std::string version = EnvironmentInfoService::getSoftwareVersion();
    EXPECT_TRUE(version.starts_with(std::string(SHELVORA_VERSION) + "+")) << version;
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\+\d+)"))) << version;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
