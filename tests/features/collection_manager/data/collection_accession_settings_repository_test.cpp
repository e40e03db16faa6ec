#include "features/collection_manager/data/collection_accession_settings_repository.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::messageOf;

constexpr const char* kStale = "Accession settings changed in another session. Reload and try again.";

class LocalAccessionSettingsRepositoryTest : public testing::CollectionStoreTest {
protected:
    std::unique_ptr<CollectionAccessionSettingsRepository> repositoryFor(std::vector<std::string> organizations) {
        AccessionSettingsBackend backend;
        backend.collection.mode = [] { return AppMode::Local; };
        backend.collection.tenantId = [] { return std::optional<std::string>(); };
        backend.collection.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.collection.hasPermission = [this](std::string_view key) {
            return mayUpdate && key == "organization.update";
        };
        backend.organizationIds = [organizations] {
            if (organizations.empty()) throw std::runtime_error("offline");
            return organizations;
        };
        backend.pickOrganization = [](const std::vector<std::string>& ids) { return ids.front(); };
        return std::make_unique<CollectionAccessionSettingsRepository>(std::move(backend));
    }
    long long storedRows() { return countWhere("SELECT COUNT(*) FROM collection_accession_settings"); }

    bool mayUpdate = true;
};

}  // namespace

TEST_F(LocalAccessionSettingsRepositoryTest, RevisionedSavesReachListenersOfTheSameOrganizationOnly) {
    // The migrations seed the local organization's row; start from nothing stored.
    exec("DELETE FROM collection_accession_settings");
    // An unreadable organization list falls back to the local organization.
    auto repository = repositoryFor({});
    auto elsewhere = repositoryFor({"other-org"});
    std::vector<CollectionAccessionModeState> heard;
    std::vector<CollectionAccessionModeState> heardElsewhere;
    auto subscription = repository->listen([&](const auto& state) { heard.push_back(state); });
    auto otherSubscription = elsewhere->listen([&](const auto& state) { heardElsewhere.push_back(state); });
    elsewhere->loadState();

    EXPECT_EQ(repository->loadState(), (CollectionAccessionModeState{"local-organization", "manual", 0}));
    // Saving the mode in effect writes, publishes and checks nothing.
    mayUpdate = false;
    EXPECT_EQ(repository->saveState("manual", 0).revision, 0);
    EXPECT_EQ(repository->saveState("AUTO", 0).mode, "manual");
    EXPECT_EQ(messageOf<StateError>([&] { repository->saveState("auto", 0); }),
              "Organization settings permission is required to change accession mode.");
    EXPECT_EQ(storedRows(), 0);
    EXPECT_TRUE(heard.empty());

    mayUpdate = true;
    const auto saved = repository->saveState("auto", 0);
    EXPECT_EQ(saved, (CollectionAccessionModeState{"local-organization", "auto", 1}));
    EXPECT_EQ(heard, std::vector<CollectionAccessionModeState>{saved});
    EXPECT_TRUE(heardElsewhere.empty());
    // The session's actor is the updater, never a user key or e-mail.
    EXPECT_EQ(row("SELECT updated_by FROM collection_accession_settings")->at("updated_by"), "local-admin");

    // A save based on an older revision is refused even when the mode already matches.
    EXPECT_EQ(messageOf<StateError>([&] { repository->saveState("auto", 3); }), kStale);
    EXPECT_EQ(repository->saveState("manual", 1).revision, 2);
    EXPECT_EQ(heard.size(), 2u);

    subscription.cancel();
    repository->saveState("auto", 2);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(CloudAccessionSettingsRepositoryTest, LoadsAndSavesThroughTheServiceWithTheExpectedRevision) {
    FakeCloudApi cloud;
    cloud.signIn();
    std::string organization = "org-7";
    AccessionSettingsBackend backend;
    backend.collection.mode = [] { return AppMode::Cloud; };
    backend.collection.tenantId = [] { return std::optional<std::string>("org-7"); };
    backend.collection.cloudApi = [api = cloud.client()] { return api; };
    backend.collection.hasPermission = [](std::string_view) { return true; };
    backend.organizationIds = [] { return std::vector<std::string>{"org-7"}; };
    backend.pickOrganization = [&](const std::vector<std::string>&) { return organization; };
    CollectionAccessionSettingsRepository repository(std::move(backend));

    cloud.server.on("GET", "/collection/items/accession-settings",
                    FakeHttpResponse::json(200, R"({"tenant_id":"org-7","mode":"manual","revision":"4"})"));
    cloud.server.on("PUT", "/collection/items/accession-settings", [](const FakeHttpRequest& request) {
        Json answer = Json::parse(request.body);
        answer["revision"] = 5;
        return FakeHttpResponse::json(200, answer.dump());
    });
    EXPECT_EQ(repository.loadState(), (CollectionAccessionModeState{"org-7", "manual", 4}));
    EXPECT_EQ(cloud.lastRequest().queryValue("tenant_id"), "org-7");
    EXPECT_EQ(repository.saveState("auto", 4), (CollectionAccessionModeState{"org-7", "auto", 5}));
    EXPECT_EQ(cloud.lastRequest().body, R"({"tenant_id":"org-7","mode":"auto","expected_revision":4})");
    EXPECT_EQ(messageOf<StateError>([&] { repository.saveState("auto", 3); }), kStale);

    cloud.server.on("GET", "/collection/items/accession-settings",
                    FakeHttpResponse::json(422, R"({"message":"Settings are locked"})"));
    EXPECT_EQ(messageOf<cloud::CloudServiceError>([&] { repository.loadState(); }), "Settings are locked");
    // A blank organization is refused before anything is sent.
    organization = " ";
    const auto sent = cloud.server.requestCount();
    EXPECT_THROW(repository.loadState(), StateError);
    EXPECT_EQ(cloud.server.requestCount(), sent);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
