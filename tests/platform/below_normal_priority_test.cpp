#include "platform/below_normal_priority.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

struct Observed {
    bool belowNormal = false;
    bool startedThreadBelowNormal = false;
    std::thread::id thread;
};

TEST(BelowNormalPriority, TheWorkRunsLowerOnAThreadOfItsOwnAndTheCallerKeepsItsPriority) {
    // A runner started lowered (nice) stays so; the check is that the call changes nothing here.
    const bool callerBefore = platform::currentThreadBelowNormalPriority();
    const auto observed = platform::runBelowNormalPriority([] {
        Observed seen;
        seen.belowNormal = platform::currentThreadBelowNormalPriority();
        seen.thread = std::this_thread::get_id();
        // A sort's helper thread or a reader the work starts gives way as well.
        std::thread helper([&seen] { seen.startedThreadBelowNormal = platform::currentThreadBelowNormalPriority(); });
        helper.join();
        return seen;
    });
    EXPECT_NE(observed.thread, std::this_thread::get_id());
#if defined(__linux__) || defined(_WIN32) || defined(__APPLE__)
    EXPECT_TRUE(observed.belowNormal);
#endif
#if defined(__linux__)
    EXPECT_TRUE(observed.startedThreadBelowNormal);
#endif
    // The caller (a pool thread in the application) runs on at its own priority.
    EXPECT_EQ(platform::currentThreadBelowNormalPriority(), callerBefore);
}

TEST(BelowNormalPriority, ValuesThatOnlyMoveAndFailuresReachTheCaller) {
    auto moved = platform::runBelowNormalPriority([] { return std::make_unique<std::string>("session"); });
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(*moved, "session");

    bool ran = false;
    platform::runBelowNormalPriority([&ran] { ran = true; });
    EXPECT_TRUE(ran);

    try {
        platform::runBelowNormalPriority([]() -> int { throw std::invalid_argument("The file is not a library."); });
        FAIL() << "the failure was lost";
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "The file is not a library.");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
