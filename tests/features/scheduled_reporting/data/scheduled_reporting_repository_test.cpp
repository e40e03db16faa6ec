#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;

// Cloud mode against the fake REST server, with the organization "org-1" and the user "u1".
class CloudScheduledRepository : public ::testing::Test {
protected:
    CloudScheduledRepository() {
        cloud.signIn();
        client = cloud.client();
        cloud.server.onOther([](const FakeHttpRequest&) { return FakeHttpResponse::json(200, R"({"item":{"id":"s"}})"); });
    }

    ScheduledReportingRepository repository() {
        ScheduledReportingBackend backend;
        backend.mode = [] { return AppMode::Cloud; };
        backend.tenantId = [this] { return tenant; };
        backend.currentUserKey = [] { return std::string("u1"); };
        backend.activeLibraryId = [] { return std::optional<std::string>(); };
        backend.hasPermission = [this](std::string_view key) { return granted.contains(std::string(key)); };
        backend.timezone = [] { return std::string("UTC"); };
        backend.cloudApi = [this] { return client; };
        return ScheduledReportingRepository(std::move(backend));
    }

    std::string codeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const ScheduledReportingException& error) {
            return error.errorCode();
        }
        return "<no error>";
    }

    testing::FakeCloudApi cloud;
    std::shared_ptr<SecureApiClient> client;
    std::optional<std::string> tenant = "org-1";
    std::set<std::string> granted = {"scheduled_reports.view", "scheduled_reports.manage"};
};

TEST_F(CloudScheduledRepository, WithoutAnOrganizationNothingIsSent) {
    tenant.reset();
    EXPECT_EQ(codeOf([&] { repository().call("listSchedules"); }), "scheduled_access_revoked");
    EXPECT_EQ(codeOf([&] { repository().download("d-1"); }), "scheduled_access_revoked");
    EXPECT_EQ(cloud.server.requestCount(), 0u);
}

TEST_F(CloudScheduledRepository, TheRunnersActionsHaveNoCloudResource) {
    for (const char* action : {"tick", "claim", "complete", "authorize", "artifactReferenced", "downloadFile", "nope"}) {
        EXPECT_EQ(codeOf([&] { repository().call(action, Json{{"id", "x"}}); }), "scheduled_invalid_action") << action;
    }
    EXPECT_EQ(cloud.server.requestCount(), 0u);
}

TEST_F(CloudScheduledRepository, EachActionGoesToItsResource) {
    struct Case {
        const char* action;
        Json payload;
        const char* method;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"save", Json{{"id", ""}, {"name", "A"}}, "POST", "/advanced/scheduled-reports/schedules"},
        {"save", Json{{"name", "A"}}, "POST", "/advanced/scheduled-reports/schedules"},
        {"save", Json{{"id", "a/b c"}}, "PUT", "/advanced/scheduled-reports/schedules/a%2Fb%20c"},
        {"detail", Json{{"id", "s-1"}}, "GET", "/advanced/scheduled-reports/schedules/s-1"},
        {"enabled", Json{{"id", "s-1"}, {"enabled", false}}, "POST", "/advanced/scheduled-reports/schedules/s-1/enabled"},
        {"run", Json{{"id", "s-1"}}, "POST", "/advanced/scheduled-reports/schedules/s-1/run"},
        {"retry", Json{{"id", "r-1"}}, "POST", "/advanced/scheduled-reports/runs/r-1/retry"},
        {"listRuns", Json::object(), "GET", "/advanced/scheduled-reports/runs"},
        {"listDownloads", Json::object(), "GET", "/advanced/scheduled-reports/downloads"},
        {"downloadMetadata", Json{{"id", "d-1"}}, "GET", "/advanced/scheduled-reports/downloads/d-1"},
        {"options", Json::object(), "GET", "/advanced/scheduled-reports/options"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.payload.dump());
        EXPECT_EQ(repository().call(c.action, c.payload), (Json{{"item", {{"id", "s"}}}}));
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        if (std::string(c.method) == "GET") {
            EXPECT_EQ(request.queryValue("tenant_id"), "org-1");
        } else {
            const Json body = Json::parse(request.body);
            EXPECT_EQ(body["tenant_id"], "org-1");
            EXPECT_EQ(body.contains("_method"), std::string(c.action) == "enabled");
        }
    }
}

TEST_F(CloudScheduledRepository, AListQuerySendsEachListElementAndLeavesOutTheIdAndNulls) {
    repository().call("listSchedules", Json{{"id", "a"}, {"page", 2}, {"libraryIds", {"x", "y z"}}, {"search", nullptr}});
    const auto request = cloud.lastRequest();
    EXPECT_EQ(request.path, "/advanced/scheduled-reports/schedules");
    const auto names = request.queryNames();
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
              (std::multiset<std::string>{"page", "libraryIds[]", "libraryIds[]", "tenant_id"}));
    EXPECT_EQ(request.queryValue("page"), "2");
    EXPECT_NE(request.query.find("libraryIds%5B%5D=x&libraryIds%5B%5D=y+z"), std::string::npos) << request.query;
}

TEST_F(CloudScheduledRepository, AFailureCarriesTheServersCodeElseItsMessage) {
    struct Case {
        const char* body;
        const char* code;
    };
    for (const auto& c : std::vector<Case>{{R"({"error_code":"scheduled_not_found","message":"Gone"})", "scheduled_not_found"},
                                           {R"({"message":"The schedule is locked."})", "The schedule is locked."}}) {
        cloud.server.on("GET", "/advanced/scheduled-reports/options", FakeHttpResponse::json(422, c.body));
        EXPECT_EQ(codeOf([&] { repository().call("options"); }), c.code);
    }
}

TEST_F(CloudScheduledRepository, AScopeChangeDuringACallDropsItsAnswer) {
    cloud.server.on("GET", "/advanced/scheduled-reports/runs", [this](const FakeHttpRequest&) {
        granted.insert("accounts.view");
        return FakeHttpResponse::json(200, R"({"items":[]})");
    });
    EXPECT_EQ(codeOf([&] { repository().call("listRuns"); }), "scheduled_scope_changed");
}

TEST_F(CloudScheduledRepository, ADownloadAsksForTheMetadataThenTheFile) {
    cloud.server.on("GET", "/advanced/scheduled-reports/downloads/d%2F1/file",
                    FakeHttpResponse::text(200, "file bytes").withHeader("Content-Type", "application/pdf"));
    EXPECT_EQ(repository().download("d/1"), "file bytes");
    const auto requests = cloud.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/advanced/scheduled-reports/downloads/d%2F1");
    EXPECT_EQ(requests[1].queryValue("tenant_id"), "org-1");

    cloud.server.on("GET", "/advanced/scheduled-reports/downloads/d%2F1/file", FakeHttpResponse::text(404, ""));
    EXPECT_EQ(codeOf([&] { repository().download("d/1"); }), "scheduled_download_unavailable");
}

TEST_F(CloudScheduledRepository, CapabilitiesAndTheScopeKeyFollowThePermissions) {
    granted = {"member_reports.export"};
    EXPECT_TRUE(repository().canDownload());
    EXPECT_FALSE(repository().canView());
    EXPECT_FALSE(repository().canRun());
    EXPECT_FALSE(repository().emailAvailable());
    EXPECT_EQ(repository().scopeKey(), "AppMode.cloud:org-1:u1:null:member_reports.export");
    granted = {"accounts.view", "scheduled_reports.run", "scheduled_reports.view"};
    EXPECT_EQ(repository().scopeKey(), "AppMode.cloud:org-1:u1:null:scheduled_reports.view,scheduled_reports.run,accounts.view");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
