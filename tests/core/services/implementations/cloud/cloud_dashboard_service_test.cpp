#include "core/services/implementations/cloud/cloud_dashboard_service.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/services/dashboard_snapshot_cache.h"
#include "core/services/preferences_store.h"
#include "core/utils/background_executor.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

template <typename Call>
std::string failureOf(Call&& call) {
    try {
        call();
    } catch (const CloudDashboardException& error) {
        return error.what();
    }
    ADD_FAILURE() << "the call did not throw";
    return "";
}

class CloudDashboardServiceTest : public ::testing::Test {
protected:
    FakeCloudApi cloud;
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::string userKey = "u1";
    CloudDashboardService service{cloud.client(), cloud.preferences, executor, [this] { return userKey; }};
};

TEST_F(CloudDashboardServiceTest, OverviewAsksForFreshFiguresOfItsScope) {
    const struct {
        const char* library;
        const char* period;
        const char* target;
    } cases[] = {
        {"", "monthly", "/dashboard/overview?tenant_id=org+1%26x&period=monthly&force_refresh=1"},
        {"lib 2", "weekly", "/dashboard/overview?tenant_id=org+1%26x&period=weekly&force_refresh=1&library_id=lib+2"},
    };
    cloud.server.on("GET", "/dashboard/overview", FakeHttpResponse::json(200, R"({"members":{"total":4}})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(service.getOverview("org 1&x", c.library, c.period).dump(), R"({"members":{"total":4}})");
        EXPECT_EQ(cloud.lastRequest().method, "GET");
        EXPECT_EQ(cloud.lastRequest().target, c.target);
    }
}

TEST_F(CloudDashboardServiceTest, ALoadedOverviewBecomesTheSnapshotOfItsUserOnceTheWriteRuns) {
    cloud.server.on("GET", "/dashboard/overview", FakeHttpResponse::json(200, R"({"loans":3})"));
    EXPECT_EQ(service.getCachedOverview("org-1", "lib-1", "monthly"), std::nullopt);

    service.getOverview("org-1", "lib-1", "monthly");
    // The write waits for the executor: the call returned without it.
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_EQ(service.getCachedOverview("org-1", "lib-1", "monthly"), std::nullopt);
    executor->drain();
    EXPECT_EQ(service.getCachedOverview("org-1", "lib-1", "monthly"), Json::parse(R"({"loans":3})"));
    EXPECT_EQ(DashboardSnapshotCache::read(*cloud.preferences, "org-1", "lib-1", "monthly", "u1"),
              Json::parse(R"({"loans":3})"));

    // Another user, library or period has no snapshot; reading makes no request.
    const auto requests = cloud.server.requests().size();
    EXPECT_EQ(service.getCachedOverview("org-1", "lib-1", "weekly"), std::nullopt);
    EXPECT_EQ(service.getCachedOverview("org-1", "", "monthly"), std::nullopt);
    userKey = "u2";
    EXPECT_EQ(service.getCachedOverview("org-1", "lib-1", "monthly"), std::nullopt);
    EXPECT_EQ(cloud.server.requests().size(), requests);
}

TEST_F(CloudDashboardServiceTest, AFailedLoadKeepsTheSnapshotAndCarriesTheMessage) {
    cloud.server.on("GET", "/dashboard/overview", FakeHttpResponse::json(200, R"({"loans":1})"));
    service.getOverview("org-1", "", "yearly");
    executor->drain();

    const struct {
        FakeHttpResponse answer;
        const char* message;
    } cases[] = {
        {FakeHttpResponse::json(403, R"({"message":"No access to this library."})"), "No access to this library."},
        // The client refuses an answer that is no object with its own (diagnosis) wording.
        {FakeHttpResponse::json(200, R"([1,2])"), "The connection attempt timed out."},
        {FakeHttpResponse::text(200, ""), "Unable to load dashboard data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        cloud.server.on("GET", "/dashboard/overview", c.answer);
        EXPECT_EQ(failureOf([&] { service.getOverview("org-1", "", "yearly"); }), c.message);
        EXPECT_EQ(executor->pending(), 0u);
    }
    EXPECT_EQ(service.getCachedOverview("org-1", "", "yearly"), Json::parse(R"({"loans":1})"));
}

// A store whose writes fail, as a full or read-only disk would.
class FailingPreferencesStore final : public PreferencesStore {
public:
    std::optional<nlohmann::json> get(const std::string&) override { return std::nullopt; }
    void set(const std::string&, const nlohmann::json&) override { throw std::runtime_error("disk full"); }
    void remove(const std::string&) override {}
};

TEST_F(CloudDashboardServiceTest, AFailedSnapshotWriteNeverFailsTheLoad) {
    CloudDashboardService failing{cloud.client(), std::make_shared<FailingPreferencesStore>(), executor,
                                  [] { return std::string("u1"); }};
    cloud.server.on("GET", "/dashboard/overview", FakeHttpResponse::json(200, R"({"loans":2})"));
    EXPECT_EQ(failing.getOverview("org-1", "", "weekly"), Json::parse(R"({"loans":2})"));
    EXPECT_NO_THROW(executor->drain());
}

TEST_F(CloudDashboardServiceTest, WithoutAPreferencesStoreNothingIsKept) {
    CloudDashboardService bare{cloud.client(), nullptr, executor, [] { return std::string("u1"); }};
    cloud.server.on("GET", "/dashboard/overview", FakeHttpResponse::json(200, R"({"loans":1})"));
    EXPECT_EQ(bare.getOverview("org-1", "", "weekly"), Json::parse(R"({"loans":1})"));
    EXPECT_EQ(executor->drain(), 0);
    EXPECT_EQ(bare.getCachedOverview("org-1", "", "weekly"), std::nullopt);
}

// Each case gets a fresh server, so its requests are its own.
std::vector<std::string> targetsOf(const FakeCloudApi& cloud) {
    std::vector<std::string> out;
    for (const auto& request : cloud.server.requests()) out.push_back(request.method + " " + request.target);
    return out;
}

TEST(CloudNavigationCountServiceTest, ALibraryAddsItsOpenServiceRequests) {
    const struct {
        const char* name;
        std::optional<std::string> library;
        std::string requestsAnswer;  // "" for a failure
        std::vector<std::string> targets;
        std::int64_t serviceRequests;
    } cases[] = {
        {"no library", std::nullopt, R"({"pagination":{"total":9}})",
         {"GET /navigation/counts?tenant_id=org-1"}, 2},
        {"blank library", std::string("  "), R"({"pagination":{"total":9}})",
         {"GET /navigation/counts?tenant_id=org-1"}, 2},
        {"library total", std::string(" lib 1 "), R"({"pagination":{"total":9}})",
         {"GET /navigation/counts?tenant_id=org-1&library_id=lib+1",
          "GET /opac-service-requests?tenant_id=org-1&library_id=lib+1&page=1&per_page=1"},
         9},
        {"total zero keeps the first count", std::string("lib"), R"({"pagination":{"total":0}})",
         {"GET /navigation/counts?tenant_id=org-1&library_id=lib",
          "GET /opac-service-requests?tenant_id=org-1&library_id=lib&page=1&per_page=1"},
         2},
        {"no pagination", std::string("lib"), R"({"data":[]})", {}, 2},
        {"total not whole", std::string("lib"), R"({"pagination":{"total":"9"}})", {}, 2},
        {"second request fails", std::string("lib"), "", {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCloudApi cloud;
        CloudNavigationCountService service{cloud.client()};
        cloud.server.on("GET", "/navigation/counts",
                        FakeHttpResponse::json(200, R"({"counts":{"members":5,"service_requests":2}})"));
        cloud.server.on("GET", "/opac-service-requests",
                        c.requestsAnswer.empty() ? FakeHttpResponse::json(500, R"({"message":"down"})")
                                                 : FakeHttpResponse::json(200, c.requestsAnswer));
        const auto counts = service.getCounts("org-1", c.library);
        EXPECT_EQ(counts.counts.at("members"), 5);
        EXPECT_EQ(counts.counts.at("service_requests"), c.serviceRequests);
        if (!c.targets.empty()) {
            EXPECT_EQ(targetsOf(cloud), c.targets);
        }
    }
}

TEST(CloudNavigationCountServiceTest, AFailedOrUnreadableAnswerFails) {
    const struct {
        FakeHttpResponse answer;
        const char* message;
    } cases[] = {
        {FakeHttpResponse::json(422, R"({"message":"Unknown tenant."})"), "Unknown tenant."},
        {FakeHttpResponse::json(200, R"("counts")"), "The connection attempt timed out."},
        {FakeHttpResponse::text(200, ""), "Navigation counts unavailable."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FakeCloudApi cloud;
        CloudNavigationCountService service{cloud.client()};
        cloud.server.on("GET", "/navigation/counts", c.answer);
        EXPECT_EQ(failureOf([&] { service.getCounts("org-1", std::string("lib")); }), c.message);
        // Without first counts nothing more is asked.
        EXPECT_EQ(cloud.server.requests().size(), 1u);
    }
    // Counts the model cannot read are a failure too, never an empty badge set.
    FakeCloudApi cloud;
    CloudNavigationCountService service{cloud.client()};
    cloud.server.on("GET", "/navigation/counts", FakeHttpResponse::json(200, R"({"counts":{"members":"x"}})"));
    EXPECT_FALSE(failureOf([&] { service.getCounts("org-1", std::nullopt); }).empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
