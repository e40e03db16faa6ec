#include "features/dashboard/presentation/migration_remap_availability_controller.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = MigrationRemapAvailabilityController::Json;
using testing::processEventsUntil;

class MigrationRemapAvailabilityTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }
    std::unique_ptr<MigrationRemapAvailabilityController> controllerAnswering(std::function<Json()> answer) {
        auto controller = std::make_unique<MigrationRemapAvailabilityController>([this, answer] {
            gate.pass();
            return answer();
        });
        controller->setOnChanged([this] { ++notified; });
        return controller;
    }
    testing::Gate gate;
    int notified = 0;
};

TEST_F(MigrationRemapAvailabilityTest, OnlyABooleanTrueMakesTheRemapAvailable) {
    const std::pair<Json, bool> cases[] = {
        {Json{{"eligible", true}}, true},
        {Json{{"eligible", "true"}}, false},
        {Json{{"eligible", 1}}, false},
        {Json{{"eligible", false}, {"runs", Json::array()}}, false},
        {Json::object(), false},
        {Json::array(), false},
    };
    for (const auto& [answer, expected] : cases) {
        SCOPED_TRACE(answer.dump());
        notified = 0;
        auto controller = controllerAnswering([answer] { return answer; });
        controller->refresh();
        EXPECT_TRUE(controller->loading());
        ASSERT_TRUE(processEventsUntil([&] { return !controller->loading(); }));
        EXPECT_EQ(controller->eligible(), expected);
        EXPECT_EQ(notified, 2);
    }
}

TEST_F(MigrationRemapAvailabilityTest, AFailedCheckStaysHiddenNotifiesTwiceAndLogsOneLine) {
    testing::SupportLogRecording log;
    auto controller = controllerAnswering([]() -> Json { throw MigrationRemapException("forbidden"); });
    controller->refresh();
    EXPECT_EQ(notified, 1);
    ASSERT_TRUE(processEventsUntil([&] { return !controller->loading(); }));
    EXPECT_FALSE(controller->eligible());
    EXPECT_EQ(notified, 2);
    const std::string text = log.text();
    const std::string line = "MigrationRemapAvailability: ERROR eligibilityCheckFailed";
    const auto first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
}

TEST_F(MigrationRemapAvailabilityTest, ASecondRefreshWhileCheckingIsIgnoredAndDisposalSilencesTheAnswer) {
    int calls = 0;
    gate.close();
    auto controller = controllerAnswering([&calls] {
        ++calls;
        return Json{{"eligible", true}};
    });
    controller->refresh();
    controller->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }));
    EXPECT_EQ(notified, 1);
    controller.reset();
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
