#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/data_quality/data_quality_store_fixture.h"
#include "features/data_quality/data/data_quality_repository.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpResponse;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The repository over the real local store (or the fake cloud server), on an application state
// the test signs in and points at a library.
class DataQualityRepositoryTest : public testing::DataQualityStoreTest {
protected:
    DataQualityRepositoryTest() {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('LL', 'local-organization', 'Local', 'x')");
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string("org-1"));
        config->setActiveLibraryId(std::string("LL"));
        signIn("librarian", {"members.view", "collections.view", "members.update"}, {"LL"});
    }
    void signIn(const std::string& role, std::vector<std::string> permissions, std::vector<std::string> libraries) {
        SessionUserUpdate user;
        user.userId = "staff-uuid";
        user.role = role;
        user.permissions = std::move(permissions);
        user.libraryIds = std::move(libraries);
        config->setSessionUser(user);
    }
    DataQualityRepository repository() {
        DataQualityRepositoryBackends backends;
        backends.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backends.cloudApi = [this] { return cloud.client(); };
        return DataQualityRepository(*config, std::move(backends));
    }

    testing::SupportLogRecording log;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::FakeCloudApi cloud;
};

TEST_F(DataQualityRepositoryTest, TheAccessMapFollowsPermissionsAndTheActiveLibrary) {
    EXPECT_EQ(repository().access(), (Json{{"memberLibraryIds", {"LL"}}, {"collectionLibraryIds", {"LL"}},
                                           {"memberEditLibraryIds", {"LL"}}, {"catalogEditLibraryIds", Json::array()}}));
    signIn("librarian", {"members.view"}, {"LL"});
    EXPECT_EQ(repository().access()["collectionLibraryIds"], Json::array());

    signIn("librarian", {"members.view"}, {"L2"});
    EXPECT_EQ(failureOf([&] { repository().process("s1"); }), "Library access denied.");
    signIn("admin", {}, {"L2"});
    EXPECT_EQ(repository().access()["catalogEditLibraryIds"], Json::array({"LL"}));

    signIn("librarian", {"reports.view"}, {"LL"});
    EXPECT_EQ(failureOf([&] { repository().start(); }), "Module access denied.");
    config->setActiveLibraryId(std::nullopt);
    EXPECT_EQ(failureOf([&] { repository().start(); }), "Choose a library.");
    EXPECT_EQ(count("data_quality_scans"), 0);
}

TEST_F(DataQualityRepositoryTest, ALocalScanRunsOnTheLocalOrganizationAndLogsEachStep) {
    exec("INSERT INTO members (id, tenant_id, user_id, membership_plan_id, member_type_id, full_name, status, created_at, updated_at) "
         "VALUES ('m1', 'local-organization', 'u1', 'mp', 't', 'Anna', 'active', 'x', 'x')");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('ml1', 'local-organization', 'm1', 'LL')");
    signInAdministrator();
    auto quality = repository();
    const std::string id = quality.start()["scan"]["id"].get<std::string>();
    EXPECT_EQ(row("SELECT tenant_id FROM data_quality_scans")->at("tenant_id"), "local-organization");
    Json scan;
    int calls = 0;
    do {
        scan = quality.process(id)["scan"];
        ++calls;
    } while (scan["status"] == "running");
    EXPECT_EQ(scan["processed"], 1);
    EXPECT_EQ(quality.findings(id, std::nullopt, 1)["total"], 0);

    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, "DataQualityRepository: ACTION start"), 1u);
    EXPECT_EQ(occurrences(text, "DataQualityRepository start succeeded"), 1u);
    EXPECT_EQ(occurrences(text, "DataQualityRepository: ACTION process"), static_cast<size_t>(calls));
    EXPECT_EQ(occurrences(text, "DataQualityRepository process succeeded"), 1u);
    EXPECT_EQ(occurrences(text, "succeeded"), 2u);

    EXPECT_THROW(quality.findings(id, std::string("covers"), 1), std::invalid_argument);
    EXPECT_NE(log.text().find("DataQualityRepository: ERROR findings | ArgumentError: Unknown data quality category."),
              std::string::npos);
}

TEST_F(DataQualityRepositoryTest, CloudCallsEncodeEveryPartAndSendNoAccess) {
    config->setMode(AppMode::Cloud);
    cloud.signIn();
    cloud.server.onOther([](const testing::FakeHttpRequest&) {
        return FakeHttpResponse::json(200, R"({"scan": {"id": "a/b c", "status": "completed"}})");
    });
    auto quality = repository();
    quality.start();
    EXPECT_EQ(cloud.lastRequest().target, "/advanced/data-quality/scans");
    EXPECT_EQ(Json::parse(cloud.lastRequest().body), (Json{{"tenant_id", "org-1"}, {"library_id", "LL"}}));
    quality.process("a/b c");
    EXPECT_EQ(cloud.lastRequest().method, "POST");
    EXPECT_EQ(cloud.lastRequest().target, "/advanced/data-quality/scans/a%2Fb%20c/process");
    EXPECT_EQ(Json::parse(cloud.lastRequest().body), (Json{{"tenant_id", "org-1"}}));
    quality.cancel("s1");
    EXPECT_EQ(cloud.lastRequest().target, "/advanced/data-quality/scans/s1/cancel");
    quality.findings("s1", std::nullopt, 2);
    EXPECT_EQ(cloud.lastRequest().method, "GET");
    EXPECT_EQ(cloud.lastRequest().target, "/advanced/data-quality/scans/s1/findings?tenant_id=org-1&page=2&per_page=25");
    quality.findings("s1", std::string("x&y z"), 1);
    EXPECT_EQ(cloud.lastRequest().queryValue("category"), "x&y z");
    EXPECT_EQ(cloud.lastRequest().queryNames(), (std::vector<std::string>{"tenant_id", "page", "per_page", "category"}));
    quality.entities("s1", "f/1", 3);
    EXPECT_EQ(cloud.lastRequest().target,
              "/advanced/data-quality/scans/s1/findings/f%2F1/entities?tenant_id=org-1&page=3&per_page=25");

    // Only start checks access in cloud mode; the others send the empty organization.
    config->setTenantId(std::nullopt);
    EXPECT_EQ(failureOf([&] { quality.start(); }), "Choose a library.");
    quality.process("s1");
    EXPECT_EQ(Json::parse(cloud.lastRequest().body), (Json{{"tenant_id", ""}}));
}

TEST_F(DataQualityRepositoryTest, ACloudFailureWithoutAMessageIsTheRequestFailureAndIsLoggedSafely) {
    config->setMode(AppMode::Cloud);
    cloud.signIn();
    // No REST client to answer: a failure that carries no message of its own.
    DataQualityRepositoryBackends offline;
    offline.cloudApi = [] { return std::shared_ptr<SecureApiClient>(); };
    DataQualityRepository unreachable(*config, std::move(offline));
    EXPECT_EQ(failureOf([&] { unreachable.process("s1"); }), "Data quality request failed.");
    cloud.server.onOther([](const testing::FakeHttpRequest&) {
        return FakeHttpResponse::json(422, R"({"success": false, "message": "Scan 'north' is closed"})");
    });
    EXPECT_EQ(failureOf([&] { repository().cancel("s1"); }), "Scan 'north' is closed");
    const std::string text = log.text();
    EXPECT_NE(text.find("DataQualityRepository: ERROR process | CloudServiceError: Data quality request failed."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DataQualityRepository: ERROR cancel | CloudServiceError: Scan [value] is closed"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
