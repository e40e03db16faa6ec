#include "core/services/cloud_session.h"

#include <gtest/gtest.h>

#include "core/utils/atomic_file.h"
#include "support/fake_clock.h"
#include "support/memory_credential_store.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::MemoryCredentialStore;

class CloudSessionTest : public ::testing::Test {
protected:
    std::int64_t nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock->now().time_since_epoch()).count();
    }
    std::optional<nlohmann::json> stored(const char* key) { return preferences->get(key); }
    std::string preferencesFile() const {
        return readWholeFile(_folder.path() / "preferences.json").value_or("");
    }

    testing::TemporaryDirectory _folder;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<JsonFilePreferencesStore> preferences =
        std::make_shared<JsonFilePreferencesStore>(_folder.path() / "preferences.json");
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    CloudSessionService session{preferences, credentials, clock};
};

TEST_F(CloudSessionTest, PersistStoresTheIdleLimitAndStartsTheClock) {
    struct Case {
        std::optional<std::int64_t> given;
        std::int64_t stored;
    };
    const std::vector<Case> cases = {{std::nullopt, 14400}, {0, 14400}, {-5, 14400}, {1, 1}, {600, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.value_or(-999));
        session.persist("tok", c.given);
        EXPECT_EQ(stored(CloudSessionService::kIdleSecondsKey), c.stored);
        EXPECT_EQ(stored(CloudSessionService::kLastActivityKey), nowMs());
        EXPECT_EQ(stored(CloudSessionService::kLastServerTouchKey), nowMs());
        EXPECT_EQ(session.remaining(), std::chrono::milliseconds(c.stored * 1000));
    }

    session.persist("tok", 600);
    clock->advance(250s);
    EXPECT_EQ(session.remaining(), 350s);
    clock->advance(350s - 1ms);
    EXPECT_EQ(session.remaining(), 1ms);
    EXPECT_FALSE(session.isExpired());
    EXPECT_EQ(session.getValidToken(), "tok");
    clock->advance(1ms);
    EXPECT_EQ(session.remaining(), 0ms);
    EXPECT_TRUE(session.isExpired());
    // Asking for the token of an expired session ends it.
    EXPECT_EQ(session.getValidToken(), std::nullopt);
    EXPECT_EQ(session.remaining(), std::nullopt);
    EXPECT_FALSE(session.isExpired());
    EXPECT_EQ(stored(CloudSessionService::kIdleSecondsKey), std::nullopt);
}

TEST_F(CloudSessionTest, ATokenWithoutActivityCountsAsExpired) {
    EXPECT_EQ(session.remaining(), std::nullopt);
    EXPECT_FALSE(session.isExpired());

    session.persist("tok", 600);
    preferences->remove(CloudSessionService::kLastActivityKey);
    EXPECT_EQ(session.remaining(), 0ms);
    EXPECT_TRUE(session.isExpired());

    // A damaged limit of zero expires the session at once.
    session.persist("tok", 600);
    preferences->set(CloudSessionService::kIdleSecondsKey, 0);
    EXPECT_TRUE(session.isExpired());
}

TEST_F(CloudSessionTest, LocalActivityIsRecordedAtMostEveryThirtySeconds) {
    session.touchLocal(true);
    EXPECT_EQ(stored(CloudSessionService::kLastActivityKey), std::nullopt) << "no token, no activity";

    session.persist("tok", 600);
    const std::int64_t start = nowMs();
    struct Step {
        std::chrono::milliseconds advance;
        bool force;
        std::int64_t expected;  // milliseconds after start
    };
    const std::vector<Step> steps = {
        {29999ms, false, 0},      // not yet
        {1ms, false, 30000},      // 30 seconds after the recorded time
        {1ms, true, 30001},       // forced
        {29998ms, false, 30001},  // 29.998 s after the forced one
        {1ms, false, 30001},      // 29.999 s
        {1ms, false, 60001},
    };
    std::int64_t elapsed = 0;
    for (const auto& step : steps) {
        clock->advance(step.advance);
        elapsed += step.advance.count();
        SCOPED_TRACE(elapsed);
        session.touchLocal(step.force);
        EXPECT_EQ(stored(CloudSessionService::kLastActivityKey), start + step.expected);
    }

    // Activity is what keeps the session alive.
    clock->advance(599s);
    EXPECT_FALSE(session.isExpired());
    session.touchLocal();
    clock->advance(599s);
    EXPECT_FALSE(session.isExpired());
}

TEST_F(CloudSessionTest, TheServerIsToldAtMostEverySixtySeconds) {
    EXPECT_FALSE(session.shouldTouchServer());

    session.persist("tok", 600);
    EXPECT_FALSE(session.shouldTouchServer());  // the sign-in itself was a touch
    preferences->remove(CloudSessionService::kLastServerTouchKey);
    EXPECT_TRUE(session.shouldTouchServer());

    session.markServerTouched();
    clock->advance(59999ms);
    EXPECT_FALSE(session.shouldTouchServer());
    clock->advance(1ms);
    EXPECT_TRUE(session.shouldTouchServer());

    // An expired session needs no touch and is ended on the way.
    clock->advance(600s);
    EXPECT_FALSE(session.shouldTouchServer());
    EXPECT_EQ(credentials->entries().count(CloudSessionService::kTokenCredentialName), 0u);
}

TEST_F(CloudSessionTest, ClearingKeepsTheNoticeWhichIsTakenOnce) {
    std::vector<std::string> heard;
    const auto id = session.listenForcedLogout([&heard](const std::string& message) { heard.push_back(message); });

    session.persist("tok", 600);
    session.clearWithNotice("Signed in elsewhere.");
    EXPECT_EQ(session.getValidToken(), std::nullopt);
    EXPECT_EQ(heard, std::vector<std::string>{"Signed in elsewhere."});
    for (const char* key : {CloudSessionService::kIdleSecondsKey, CloudSessionService::kLastActivityKey,
                            CloudSessionService::kLastServerTouchKey}) {
        EXPECT_EQ(stored(key), std::nullopt) << key;
    }

    session.clear();
    EXPECT_EQ(session.takeNotice(), "Signed in elsewhere.");
    EXPECT_EQ(session.takeNotice(), std::nullopt);

    // Nobody listening: the message is lost for the channel but still kept as the notice.
    session.stopListening(id);
    session.clearWithNotice("Expired.");
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(session.takeNotice(), "Expired.");
}

TEST_F(CloudSessionTest, TheTokenNeverReachesThePreferencesFile) {
    session.persist("secret-token-value", 600);
    EXPECT_EQ(credentials->entries().at(CloudSessionService::kTokenCredentialName), "secret-token-value");
    EXPECT_EQ(preferencesFile().find("secret-token-value"), std::string::npos);

    // A session written by an earlier run is found again.
    CloudSessionService restarted(preferences, credentials, clock);
    EXPECT_EQ(restarted.getValidToken(), "secret-token-value");

    // A credential store that cannot be written keeps the session in memory for this run.
    credentials->failAll(true);
    session.persist("memory-only-token", 600);
    EXPECT_EQ(session.getValidToken(), "memory-only-token");
    EXPECT_EQ(preferencesFile().find("memory-only-token"), std::string::npos);
    session.clear();
    EXPECT_EQ(session.getValidToken(), std::nullopt);

    // Without any credential store the token lives in memory only.
    CloudSessionService memoryOnly(preferences, nullptr, clock);
    memoryOnly.persist("tok-2", 600);
    EXPECT_EQ(memoryOnly.getValidToken(), "tok-2");
    EXPECT_EQ(preferencesFile().find("tok-2"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
