#include "features/collection_manager/presentation/accession_mode_watcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <thread>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

CollectionAccessionSettingsRepository localRepository() {
    AccessionSettingsBackend backend;
    backend.collection.mode = [] { return AppMode::Local; };
    return CollectionAccessionSettingsRepository(std::move(backend));
}

void publishFromAnotherThread(const CollectionAccessionModeState& state) {
    std::thread([state] { CollectionAccessionModeChannel::shared().publish(state); }).join();
}

}  // namespace

TEST(AccessionModeWatcherTest, StatesArriveOnTheScreensThreadWhileTheWatcherLives) {
    auto repository = localRepository();
    QObject screen;
    std::vector<std::string> modes;
    bool onScreenThread = true;
    auto watcher = std::make_unique<AccessionModeWatcher>(&screen, repository,
                                                          [&](const CollectionAccessionModeState& state) {
                                                              onScreenThread = onScreenThread &&
                                                                  QThread::currentThread() == screen.thread();
                                                              modes.push_back(state.mode);
                                                          });
    publishFromAnotherThread({"local-organization", "auto", 1});
    publishFromAnotherThread({"other-org", "manual", 9});
    EXPECT_TRUE(modes.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(modes, std::vector<std::string>{"auto"});
    EXPECT_TRUE(onScreenThread);

    // A state posted before the watcher went is dropped, and nothing arrives after.
    publishFromAnotherThread({"local-organization", "manual", 2});
    watcher.reset();
    publishFromAnotherThread({"local-organization", "auto", 3});
    QCoreApplication::processEvents();
    EXPECT_EQ(modes, std::vector<std::string>{"auto"});
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
