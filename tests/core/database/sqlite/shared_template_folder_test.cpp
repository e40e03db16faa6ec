#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/shared_template_folder.h"
#include "support/test_environment.h"

namespace shelvora::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A maker that writes `text` and notes each call in `calls`.
auto writer(const fs::path& calls, const std::string& text) {
    return [calls, text](const fs::path& file) {
        std::ofstream(calls, std::ios::app) << text << "\n";
        std::ofstream(file, std::ios::binary) << text;
    };
}

TEST(SharedTemplateFolder, ProcessesAskingAtOnceGetOneFileMadeOnce) {
    TemporaryDirectory scratch;
    const fs::path calls = scratch.path() / "calls";
    const SharedTemplateFolder folder(scratch.path() / "shared", "core_tests", "g1", hours(1));
    std::vector<pid_t> children;
    for (int child = 0; child < 4; ++child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const fs::path file = folder.obtain("t.sqlite", [&](const fs::path& made) {
                // Slow enough that the others ask while it is being made.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                writer(calls, "made")(made);
            });
            ::_exit(readText(file) == "made" ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(readText(calls), "made\n");
    EXPECT_EQ(readText(folder.obtain("t.sqlite", writer(calls, "again"))), "made");
    EXPECT_EQ(readText(calls), "made\n");
    // Only the made file and the lock are left: nothing aside.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.root())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".lock", "core_tests-g1-t.sqlite"}));
}

// Whether a file already there is taken, or made again (and what of the folder is left after).
TEST(SharedTemplateFolder, OnlyAYoungFileOfTheSameBuildIsTaken) {
    struct Case {
        const char* label;
        std::string generation;
        hours age;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"same build, just made", "g1", hours(0), true},
        {"same build, older than the limit", "g1", hours(2), false},
        {"another build", "g2", hours(0), false},
    };
    for (const Case& c : cases) {
        TemporaryDirectory scratch;
        const fs::path root = scratch.path() / "shared";
        const fs::path calls = scratch.path() / "calls";
        const fs::path first = SharedTemplateFolder(root, "core_tests", "g1", hours(1)).obtain("t", writer(calls, "old"));
        fs::last_write_time(first, fs::file_time_type::clock::now() - c.age);
        // Another executable's file, and what a killed maker left.
        std::ofstream(root / "ui_tests-g0-t") << "ui";
        fs::create_directories(root / ".making-1");
        std::ofstream(root / ".making-1" / "t") << "half";

        const fs::path file = SharedTemplateFolder(root, "core_tests", c.generation, hours(1)).obtain("t", writer(calls, "new"));
        EXPECT_EQ(readText(file), c.taken ? "old" : "new") << c.label;
        EXPECT_EQ(readText(calls), c.taken ? "old\n" : "old\nnew\n") << c.label;
        EXPECT_TRUE(fs::exists(root / "ui_tests-g0-t")) << c.label;
        // Making a file clears the half-made ones and this executable's other builds.
        EXPECT_EQ(fs::exists(root / ".making-1"), c.taken) << c.label;
        EXPECT_EQ(fs::exists(first), c.generation == "g1") << c.label;
    }
}

}  // namespace
}  // namespace shelvora::testing
