#include "core/widgets/app_config_notifier.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsFor;
using testing::processEventsUntil;

TEST(AppConfigNotifier, ChangesFromAnyThreadArriveAsOneSignalOnTheUiThread) {
    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    AppConfigNotifier notifier(config);
    int emitted = 0;
    std::thread::id signalThread;
    QObject::connect(&notifier, &AppConfigNotifier::changed, [&] {
        ++emitted;
        signalThread = std::this_thread::get_id();
    });

    std::thread([&] {
        for (int i = 0; i < 5; ++i) config.notifyListeners();
    }).join();
    EXPECT_EQ(emitted, 0) << "queued, never emitted on the notifying thread";
    ASSERT_TRUE(processEventsUntil([&] { return emitted > 0; }));
    processEventsFor(30);
    EXPECT_EQ(emitted, 1) << "calls before the signal went out are one change";
    EXPECT_EQ(signalThread, std::this_thread::get_id());

    config.notifyListeners();
    ASSERT_TRUE(processEventsUntil([&] { return emitted == 2; }));
}

TEST(AppConfigNotifier, StopsListeningWhenDestroyed) {
    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    int emitted = 0;
    {
        AppConfigNotifier notifier(config);
        QObject::connect(&notifier, &AppConfigNotifier::changed, [&] { ++emitted; });
        config.notifyListeners();  // posted, but the notifier goes before it is delivered
    }
    std::thread([&] { config.notifyListeners(); }).join();
    processEventsFor(50);
    EXPECT_EQ(emitted, 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
