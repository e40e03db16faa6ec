#include "features/collection_manager/data/periodical_register_repository.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;
using testing::messageOf;

constexpr const char* kRefusal = "Periodical register access is not permitted.";

class LocalPeriodicalRegisterRepositoryTest : public testing::ItemCreationStoreTest {
protected:
    LocalPeriodicalRegisterRepositoryTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>(" local-organization "); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.hasPermission = [this](std::string_view key) { return permitted && key == "periodical_register.view"; };
        repository = std::make_unique<PeriodicalRegisterRepository>(std::move(backend));
    }
    bool permitted = true;
    std::unique_ptr<PeriodicalRegisterRepository> repository;
};

class CloudPeriodicalRegisterRepositoryTest : public ::testing::Test {
protected:
    CloudPeriodicalRegisterRepositoryTest() {
        cloud.signIn();
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Cloud; };
        backend.tenantId = [this] { return tenant; };
        backend.cloudApi = [api = cloud.client()] { return api; };
        backend.hasPermission = [this](std::string_view) { return permitted; };
        backend.organizationTimeZone = [this] { return zone; };
        repository = std::make_unique<PeriodicalRegisterRepository>(std::move(backend));
    }
    bool permitted = true;
    std::string zone = "UTC";
    FakeCloudApi cloud;
    std::optional<std::string> tenant = std::string(" org-7 ");
    std::unique_ptr<PeriodicalRegisterRepository> repository;
};

}  // namespace

TEST_F(LocalPeriodicalRegisterRepositoryTest, RowsComeFromTheStoreNormalised) {
    Json body = payload("Daily", {"L1"}, copyRows(2, "D-"));
    body["materialTypeKey"] = "newspaper";
    const std::string id = store().collectionItems().creation().createCollectionItemRow(body)["id"].get<std::string>();
    exec("UPDATE copies SET copy_metadata_json = json_set(CASE WHEN json_valid(copy_metadata_json) THEN "
         "copy_metadata_json ELSE '{}' END, '$.periodicalStatus', 'received', '$.issueGroupKey', 'k1', '$.vendor', "
         "'null') WHERE library_catalog_id = ?",
         {id});
    PeriodicalRegisterQuery query;
    query.limit = 500;
    const auto page = repository->list(query);
    EXPECT_EQ(page.total, 1);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0]["id"], id + "::k1");
    EXPECT_EQ(page.items[0]["copyCount"], 2);
    EXPECT_EQ(page.items[0]["vendor"], "");
    EXPECT_EQ(page.items[0]["issueDate"], "");

    // The repository refuses before the store is asked; the store refuses an actor on its own.
    permitted = false;
    EXPECT_EQ(messageOf<StateError>([&] { repository->list({}); }), kRefusal);
    permitted = true;
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collection.view"});
    EXPECT_EQ(messageOf<StateError>([&] { repository->list({}); }), kRefusal);
}

TEST_F(CloudPeriodicalRegisterRepositoryTest, TheQueryNamesTheOrganizationAndFailuresCarryTheServersWords) {
    cloud.server.on("GET", "/collection/periodical-register",
                    FakeHttpResponse::json(200, R"({"items":[{"id":"a::1","vendor":"null"},"junk"],"total":"x"})"));
    PeriodicalRegisterQuery query;
    query.search = " news & co ";
    query.libraryId = " L1 ";
    query.offset = -3;
    query.sortKey = "title";
    query.sortAsc = true;
    const auto page = repository->list(query);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0]["vendor"], "");
    // An unreadable total counts the rows.
    EXPECT_EQ(page.total, 1);
    const auto request = cloud.lastRequest();
    EXPECT_EQ(request.queryNames(),
              (std::vector<std::string>{"tenant_id", "limit", "offset", "search", "search_field", "search_match",
                                        "library_id", "status", "sort_key", "sort_asc"}));
    EXPECT_EQ(request.queryValue("tenant_id"), "org-7");
    EXPECT_EQ(request.queryValue("offset"), "0");
    EXPECT_EQ(request.queryValue("search"), "news & co");
    EXPECT_EQ(request.queryValue("library_id"), "L1");
    EXPECT_EQ(request.queryValue("status"), "received");
    EXPECT_EQ(request.queryValue("sort_asc"), "1");

    cloud.server.on("GET", "/collection/periodical-register", FakeHttpResponse::json(422, R"({"message":"Busy"})"));
    EXPECT_EQ(messageOf<cloud::CloudServiceError>([&] { repository->list({}); }), "Busy");

    // Without the permission, or without an organization, nothing is sent (never the mode's name).
    const auto sent = cloud.server.requestCount();
    permitted = false;
    EXPECT_EQ(messageOf<StateError>([&] { repository->list({}); }), kRefusal);
    permitted = true;
    tenant = " ";
    EXPECT_THROW(repository->list({}), StateError);
    EXPECT_EQ(cloud.server.requestCount(), sent);
}

TEST_F(CloudPeriodicalRegisterRepositoryTest, ArrivalInstantsFromTheServiceBecomeTheOrganizationsDay) {
    struct Case {
        const char* zone;
        const char* arrival;
        const char* day;
    };
    const Case cases[] = {
        {"America/New_York", "2026-12-19T01:30:00.000Z", "2026-12-18"},  // 20:30 the evening before
        {"Asia/Dhaka", "2026-12-18T18:10:00Z", "2026-12-19"},            // 00:10 the next morning
        {"Asia/Dhaka", "2026-12-18T23:30:00Z", "2026-12-19"},            // 05:30
        {"", "2026-12-19T00:00:00.000Z", "2026-12-19"},                  // no zone configured: UTC
        {"Eastern Standard Time", "2026-12-19T01:30:00.000Z", "2026-12-18"},
        {"America/New_York", "2026-12-19", "2026-12-19"},                // a day stays that day
        {"America/New_York", "", ""},
    };
    for (const Case& c : cases) {
        zone = c.zone;
        cloud.server.on("GET", "/collection/periodical-register",
                        FakeHttpResponse::json(200, std::string(R"({"items":[{"id":"a::1","arrivalDate":")") +
                                                        c.arrival + R"("}],"total":1})"));
        const auto page = repository->list({});
        ASSERT_EQ(page.items.size(), 1u);
        EXPECT_EQ(page.items[0]["arrivalDate"], c.day) << c.zone << " " << c.arrival;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
