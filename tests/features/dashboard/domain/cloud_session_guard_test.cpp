#include "features/dashboard/domain/cloud_session_guard.h"

#include <gtest/gtest.h>

#include "core/services/cloud_session.h"
#include "support/fake_clock.h"
#include "support/memory_credential_store.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;

// A one-shot timer on the fake clock: fire() runs it when its time has come.
class FakeGuardTimer final : public SessionGuardTimer {
public:
    explicit FakeGuardTimer(testing::FakeClock& clock) : _clock(clock) {}
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override {
        ++starts;
        due = _clock.now() + delay;
        _onTimeout = std::move(onTimeout);
    }
    void cancel() override {
        due.reset();
        _onTimeout = nullptr;
    }
    // Moves the clock on and runs the timer when it falls due.
    void advance(std::chrono::milliseconds by) {
        _clock.advance(by);
        if (due && _clock.now() >= *due && _onTimeout) {
            auto run = std::move(_onTimeout);
            due.reset();
            run();
        }
    }

    int starts = 0;
    std::optional<std::chrono::system_clock::time_point> due;

private:
    testing::FakeClock& _clock;
    std::function<void()> _onTimeout;
};

class CloudSessionGuardTest : public ::testing::Test {
protected:
    CloudSessionGuardTest() {
        makeGuard();
        listener = session.listenForcedLogout([this](const std::string& message) {
            broadcasts.push_back(message);
            guard->expire(message);
        });
    }
    ~CloudSessionGuardTest() override { session.stopListening(listener); }
    // A new guard, as a new dashboard makes.
    void makeGuard() {
        shown = true;
        signOuts = 0;
        auto timer = std::make_unique<FakeGuardTimer>(*clock);
        fakeTimer = timer.get();
        CloudSessionGuard::Hooks hooks;
        hooks.isCloud = [this] { return cloud; };
        hooks.isShown = [this] { return shown; };
        hooks.signOutToLogin = [this] {
            ++signOuts;
            shown = false;
        };
        hooks.touchServer = [this](std::function<void(SessionTouchOutcome)> done) {
            ++serverTouches;
            pendingTouch = std::move(done);
        };
        hooks.idleExpiryNotice = CloudSessionService::kIdleExpiryNotice;
        guard = std::make_unique<CloudSessionGuard>(session, std::move(timer), std::move(hooks));
    }
    std::optional<std::string> notice() { return session.takeNotice(); }

    testing::TemporaryDirectory _folder;
    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
    CloudSessionService session{std::make_shared<JsonFilePreferencesStore>(_folder.path() / "preferences.json"),
                                std::make_shared<testing::MemoryCredentialStore>(), clock};
    FakeGuardTimer* fakeTimer = nullptr;
    std::unique_ptr<CloudSessionGuard> guard;
    CloudSessionService::ListenerId listener = 0;
    bool cloud = true;
    bool shown = true;
    int signOuts = 0;
    int serverTouches = 0;
    std::function<void(SessionTouchOutcome)> pendingTouch;
    std::vector<std::string> broadcasts;
};

TEST_F(CloudSessionGuardTest, NoRecordedSessionSignsOutAtOnceWithTheFourHourNotice) {
    EXPECT_FALSE(guard->ensureActive());
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(notice(), CloudSessionService::kIdleExpiryNotice);
}

TEST_F(CloudSessionGuardTest, TheTimerFiresAtTheRemainingTimeAndSignsOutOnce) {
    session.persist("tok", 14400);
    clock->advance(1h);
    EXPECT_TRUE(guard->ensureActive());
    ASSERT_TRUE(fakeTimer->due.has_value());
    EXPECT_EQ(*fakeTimer->due - clock->now(), 3h);
    fakeTimer->advance(3h - 1ms);
    EXPECT_EQ(signOuts, 0);
    fakeTimer->advance(1ms);
    EXPECT_EQ(signOuts, 1);
    EXPECT_TRUE(guard->isExpired());
    EXPECT_FALSE(session.getValidToken().has_value());
    EXPECT_EQ(notice(), CloudSessionService::kIdleExpiryNotice);

    // The broadcast of the sign-out came back to the guard, and a later message changes nothing.
    EXPECT_EQ(broadcasts.size(), 1u);
    session.clearWithNotice("This account is logged in using another device.");
    EXPECT_EQ(signOuts, 1);
}

TEST_F(CloudSessionGuardTest, ForcedSignOutMessagesReachTheLoginScreenTrimmedOrAsTheFourHourText) {
    struct Case {
        std::string message;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"This account is logged in using another device.", "This account is logged in using another device."},
        {"  Session over.  ", "Session over."},
        {"   ", CloudSessionService::kIdleExpiryNotice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        makeGuard();
        session.persist("tok");
        guard->expire(c.message);
        EXPECT_EQ(signOuts, 1);
        EXPECT_EQ(notice(), c.notice);
    }
}

TEST_F(CloudSessionGuardTest, PressesTenSecondsApartRecordOnceAndThirtyOneSecondsApartAgain) {
    session.persist("tok");
    const auto lastActivity = [&] { return session.remaining(); };
    clock->advance(60s);
    guard->recordUserActivity();  // recorded: 4 hours left again
    EXPECT_EQ(lastActivity(), 4h);
    clock->advance(10s);
    guard->recordUserActivity();  // within 30 seconds: not recorded
    EXPECT_EQ(lastActivity(), 4h - 10s);
    clock->advance(21s);
    guard->recordUserActivity();  // 31 seconds after the first press
    EXPECT_EQ(lastActivity(), 4h);
    // Each press re-armed the timer at the current end of the idle time.
    EXPECT_EQ(fakeTimer->starts, 3);
    EXPECT_EQ(*fakeTimer->due - clock->now(), 4h);
}

TEST_F(CloudSessionGuardTest, ATouchRefusedAsExpiredSignsOutWithTheServersMessageAndOtherFailuresAreIgnored) {
    session.persist("tok");
    clock->advance(61s);
    guard->recordUserActivity();
    ASSERT_EQ(serverTouches, 1);
    pendingTouch({false, std::string("Network unreachable"), std::string("NETWORK_ERROR")});
    EXPECT_EQ(signOuts, 0);

    clock->advance(61s);
    guard->recordUserActivity();
    ASSERT_EQ(serverTouches, 2);
    pendingTouch({false, std::string("Signed in elsewhere."), std::string("ACCOUNT_LOGGED_IN_ELSEWHERE")});
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(notice(), "Signed in elsewhere.");
}

TEST_F(CloudSessionGuardTest, TimerAndStreamTogetherSignOutOnce) {
    session.persist("tok", 60);
    EXPECT_TRUE(guard->ensureActive());
    session.clearWithNotice("This account is logged in using another device.");
    fakeTimer->advance(2min);
    guard->expire();
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(notice(), "This account is logged in using another device.");
}

TEST_F(CloudSessionGuardTest, LocalModeIsAlwaysActiveAndRecordsNothing) {
    cloud = false;
    EXPECT_TRUE(guard->ensureActive());
    guard->recordUserActivity();
    EXPECT_EQ(fakeTimer->starts, 0);
    EXPECT_EQ(serverTouches, 0);
    EXPECT_EQ(signOuts, 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
