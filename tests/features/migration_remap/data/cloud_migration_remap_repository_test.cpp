#include <gtest/gtest.h>

#include <atomic>

#include "features/migration_remap/data/cloud_migration_remap_repository.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = MigrationRemapRepository::Json;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class CloudMigrationRemapRepositoryTest : public ::testing::Test {
protected:
    CloudMigrationRemapRepositoryTest() : api(cloud.client()) { cloud.signIn(); }

    // A repository whose waits record their length and let no time pass (unless `onWait` blocks).
    std::unique_ptr<CloudMigrationRemapRepository> repository(const std::string& library = "L1") {
        return std::make_unique<CloudMigrationRemapRepository>(
            *api, "org-1", library, [this](std::chrono::milliseconds duration, RemapPendingWait& pending) {
                waits.push_back(duration);
                if (onWait) onWait(pending);
            });
    }
    // Answers 429 `limited` times, then the result.
    void answer(int limited, const std::string& limitedBody = "{}") {
        cloud.server.on("POST", "/migration-remap/findings", [=, this](const FakeHttpRequest&) {
            if (served++ < limited) return FakeHttpResponse::json(429, limitedBody);
            return FakeHttpResponse::json(200, R"({"items": [], "total": 0})");
        });
    }
    std::string codeOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const MigrationRemapException& error) {
            return error.code();
        }
        return "(none)";
    }

    testing::SupportLogRecording log;
    testing::FakeCloudApi cloud;
    std::shared_ptr<SecureApiClient> api;
    std::vector<std::chrono::milliseconds> waits;
    std::function<void(RemapPendingWait&)> onWait;
    std::atomic<int> served{0};
};

TEST_F(CloudMigrationRemapRepositoryTest, RateLimitsAreWaitedOutThreeTimesAtMost) {
    answer(3);
    auto repo = repository();
    const Json result = repo->findings("run-1", "member", 2, 25, std::string("safe_change"));
    EXPECT_EQ(result["total"], 0);
    EXPECT_EQ(cloud.server.requestCount(), 4u);
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(61000)));
    const Json body = Json::parse(cloud.server.requests().back().body);
    EXPECT_EQ(body, (Json{{"run_id", "run-1"}, {"page", 2}, {"per_page", 25}, {"status", "safe_change"},
                          {"entity", "member"}, {"tenant_id", "org-1"}, {"library_id", "L1"}}));
    EXPECT_EQ(occurrences(log.text(), "MigrationRemap: ACTION rateLimitWaiting"), 3u);
    EXPECT_EQ(occurrences(log.text(), "MigrationRemap: ACTION findingsSuccess"), 1u);

    served = 0;
    waits.clear();
    answer(4);
    EXPECT_NE(codeOf([&] { repo->report("run-1", 1); }), "(none)");  // no route: 404
    EXPECT_EQ(codeOf([&] { repo->findings("run-1", "member", 1, 25); }), "rate_limited");
    EXPECT_EQ(waits.size(), 3u);
    served = 0;
    answer(4, R"({"error_code": "TOO_MANY_REMAPS"})");
    EXPECT_EQ(codeOf([&] { repo->findings("run-1", "member", 1, 25); }), "TOO_MANY_REMAPS");
    EXPECT_NE(log.text().find("MigrationRemap: ERROR findingsFailed"), std::string::npos);
}

TEST_F(CloudMigrationRemapRepositoryTest, CancellingEndsAWaitAndForbidsLaterOnes) {
    answer(1);
    auto repo = repository();
    // The staff member stops while the action waits: the real wait ends at once.
    onWait = [&](RemapPendingWait& pending) {
        repo->cancelPending();
        EXPECT_TRUE(pending.completed());
        pending.waitFor(std::chrono::hours(1));
    };
    EXPECT_EQ(codeOf([&] { repo->findings("run-1", "collection", 1, 25); }), "cancelled");
    EXPECT_EQ(cloud.server.requestCount(), 1u);

    // An action on the wire when the stop comes: a 429 answer then ends it without waiting.
    waits.clear();
    onWait = nullptr;
    served = 0;
    cloud.server.on("POST", "/migration-remap/findings", [&, r = repo.get()](const FakeHttpRequest&) {
        r->cancelPending();
        return FakeHttpResponse::json(429, "{}");
    });
    EXPECT_EQ(codeOf([&] { repo->findings("run-1", "collection", 1, 25); }), "cancelled");
    EXPECT_TRUE(waits.empty());
}

TEST_F(CloudMigrationRemapRepositoryTest, UnknownActionsAndMissingScopeAreRefusedWithoutALogLine) {
    const std::string before = log.text();
    EXPECT_EQ(codeOf([&] { repository()->execute("export", Json::object()); }), "invalid_request");
    EXPECT_EQ(codeOf([&] { repository("")->eligibility(); }), "invalid_request");
    EXPECT_EQ(log.text(), before);
    EXPECT_EQ(cloud.server.requestCount(), 0u);

    cloud.server.on("POST", "/migration-remap/apply", FakeHttpResponse::json(200, R"({"applied": 1})"));
    EXPECT_EQ(repository()->apply("run-1", "pv", "123456", "rq")["applied"], 1);
    const Json sent = Json::parse(cloud.server.requests().back().body);
    EXPECT_EQ(sent["tenant_id"], "org-1");
    EXPECT_EQ(log.text().find("123456"), std::string::npos);  // the body stays out of the log
}

TEST(RemapPendingWaitTest, CompletingEndsAWaitThatWouldLastAnHour) {
    RemapPendingWait wait;
    std::thread stopper([&] { wait.complete(); });
    wait.waitFor(std::chrono::hours(1));
    stopper.join();
    EXPECT_TRUE(wait.completed());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
