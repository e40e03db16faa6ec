#include "features/acquisition_manager/data/acquisition_repository.h"

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/services/implementations/cloud/cloud_accounts_service.h"
#include "core/services/implementations/cloud/cloud_library_service.h"
#include "core/services/implementations/sqlite/sqlite_accounts_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "support/collection_repository_backends.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpResponse;

const std::vector<std::string> kStaffKeys = {"acquisitions.view", "acquisitions.vendors.manage"};

// The repository over the real local store (or the fake cloud server), for a staff member signed
// in to the application and to the store with the same keys.
class AcquisitionRepositoryTest : public testing::StaffStoreTest {
protected:
    AcquisitionRepositoryTest() : StaffStoreTest(nullptr, testing::StorePreparation::catalogue) {
        addLibrary("LL", "local-organization", "Local", "2026-01-01T00:00:00Z", 1);
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string("org-1"));
        config->setActiveLibraryId(std::string("LL"));
        signIn(kStaffKeys);
    }
    void signIn(const std::vector<std::string>& keys) {
        SessionUserUpdate user;
        user.userId = "staff-uuid";
        user.role = "librarian";
        user.permissions = keys;
        user.libraryIds = {"LL"};
        config->setSessionUser(user);
        signInStaff(keys, {"LL"});
    }
    // The neighbours (catalogue, accounts, libraries, material types) follow the mode: the test
    // store in local mode, the fake server in cloud mode.
    AcquisitionRepository repository() {
        AcquisitionRepositoryBackends backends;
        backends.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backends.cloudApi = [this] { return cloud.client(); };
        backends.accounts = [this]() -> std::shared_ptr<AccountsService> {
            if (cloudMode()) return std::make_shared<CloudAccountsService>(cloud.client());
            return std::make_shared<SqliteAccountsService>(store(), nullptr, nullptr);
        };
        backends.collection = [this] {
            if (cloudMode()) return testing::cloudCollectionBackend(cloud, folder.path(), "org-1");
            return testing::localCollectionBackend([this]() -> SqliteDatabase& { return store(); },
                                                   [this](std::string_view key) { return config->hasPermission(key); });
        };
        backends.libraries = [this]() -> std::shared_ptr<LibraryService> {
            if (cloudMode()) return std::make_shared<CloudLibraryService>(cloud.client());
            return std::make_shared<SqliteLibraryService>(store());
        };
        backends.materialTypes = [this] {
            MaterialTypeBackend types;
            types.mode = typesFromCloud || cloudMode() ? AppMode::Cloud : AppMode::Local;
            types.tenantId = std::string("org-1");
            types.localDatabase = [this]() -> SqliteDatabase& { return store(); };
            if (cloudMode()) types.cloudApi = cloud.client();
            return CollectionMaterialTypeSettingsRepository(std::move(types));
        };
        return AcquisitionRepository(*config, std::move(backends));
    }
    bool cloudMode() const { return config->mode() == AppMode::Cloud; }
    static std::string failureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const AcquisitionException& error) {
            return "AcquisitionException " + error.code();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "<no error>";
    }
    static std::string codeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const AcquisitionException& error) {
            return error.code() + (error.message() ? ": " + *error.message() : "");
        }
        return "<no error>";
    }
    void inCloud() {
        config->setMode(AppMode::Cloud);
        cloud.signIn();
    }

    bool typesFromCloud = false;
    testing::TemporaryDirectory folder;
    testing::SupportLogRecording log;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::FakeCloudApi cloud;
};

TEST_F(AcquisitionRepositoryTest, LocalCallsReachTheStoreWithTheSessionScope) {
    auto acquisitions = repository();
    const auto vendor = acquisitions.mutate("vendors", "create", Json{{"name", "Book House"}, {"active", true}},
                                            std::nullopt, "key-1", std::nullopt);
    EXPECT_EQ(vendor.title(), "Book House");
    EXPECT_EQ(vendor.version(), 1);
    EXPECT_EQ(vendor.values()["created_by"], "staff-uuid");
    const auto page = acquisitions.list("vendors", 1, 10, "Book");
    ASSERT_EQ(page.total, 1);
    EXPECT_EQ(page.items[0].id(), vendor.id());
    EXPECT_EQ(acquisitions.get("vendors", vendor.id()).title(), "Book House");
    EXPECT_EQ(acquisitions.settings().version(), 0);
    const auto renamed = acquisitions.mutate("vendors", "update", Json{{"name", "Renamed"}, {"active", true}},
                                             vendor.id(), "key-2", 1);
    EXPECT_EQ(renamed.version(), 2);
    EXPECT_EQ(codeOf([&] { acquisitions.mutate("settings", "save", Json{{"budget_policy", "hard"}}, std::nullopt, "k", 0); }),
              "forbidden");
    const auto text = log.text();
    EXPECT_NE(text.find("AcquisitionRepository: ACTION list_vendors"), std::string::npos);
    EXPECT_NE(text.find("AcquisitionRepository vendors_create succeeded"), std::string::npos);
    EXPECT_NE(text.find("AcquisitionRepository: ERROR settings_save"), std::string::npos);
    EXPECT_EQ(text.find("Book House"), std::string::npos);
}

TEST_F(AcquisitionRepositoryTest, AStaleScopeOrNoActiveLibraryIsForbiddenBeforeAnythingIsLogged) {
    auto acquisitions = repository();
    config->setActiveLibraryId(std::string("L2"));
    EXPECT_EQ(codeOf([&] { acquisitions.list("vendors", 1, 10, ""); }), "forbidden");
    config->setActiveLibraryId(std::string("LL"));
    EXPECT_EQ(codeOf([&] { acquisitions.list("vendors", 1, 10, ""); }), "<no error>");
    signIn({"acquisitions.view"});
    EXPECT_EQ(codeOf([&] { acquisitions.settings(); }), "forbidden");  // one permission answer changed
    config->setActiveLibraryId(std::nullopt);
    EXPECT_EQ(codeOf([&] { repository().settings(); }), "forbidden");
    signIn({"reports.view"});
    config->setActiveLibraryId(std::string("LL"));
    EXPECT_EQ(codeOf([&] { repository().settings(); }), "forbidden");
    EXPECT_EQ(log.text().find("ACTION settings"), std::string::npos);
}

TEST_F(AcquisitionRepositoryTest, CloudCallsUseTheirMethodsPathsAndFormQueries) {
    inCloud();
    cloud.server.keepRequestBodies(true);
    cloud.server.onOther([](const testing::FakeHttpRequest&) {
        return FakeHttpResponse::json(200, R"({"item": {"id": "a/b c", "version": 3, "name": "Secret Vendor"}, "items": [], "total": 0})");
    });
    auto acquisitions = repository();
    acquisitions.list("orders", 2, 25, "PO 10%");
    EXPECT_EQ(cloud.lastRequest().method, "GET");
    EXPECT_EQ(cloud.lastRequest().target,
              "/acquisitions/orders?tenant_id=org-1&library_id=LL&page=2&per_page=25&search=PO+10%25&status=");
    acquisitions.get("vendors", "a/b c");
    EXPECT_EQ(cloud.lastRequest().target, "/acquisitions/vendors/a%2Fb%20c?tenant_id=org-1&library_id=LL");
    acquisitions.settings();
    EXPECT_EQ(cloud.lastRequest().target, "/acquisitions/settings?tenant_id=org-1&library_id=LL");

    const auto updated = acquisitions.mutate("vendors", "update", Json{{"name", "Secret Vendor"}, {"tenant_id", "x"}},
                                             std::string("a/b c"), "key-1", 0);
    EXPECT_EQ(updated.version(), 3);
    EXPECT_EQ(cloud.lastRequest().method, "PUT");
    EXPECT_EQ(cloud.lastRequest().target, "/acquisitions/vendors/a%2Fb%20c");
    EXPECT_EQ(Json::parse(cloud.lastRequest().body),
              (Json{{"name", "Secret Vendor"}, {"tenant_id", "org-1"}, {"library_id", "LL"}, {"idempotency_key", "key-1"},
                    {"version", 0}}));
    acquisitions.mutate("vendors", "update", Json::object(), std::nullopt, "key-2", std::nullopt);
    EXPECT_EQ(cloud.lastRequest().method, "PUT");
    EXPECT_EQ(cloud.lastRequest().target, "/acquisitions/vendors");
    acquisitions.mutate("vendors", "delete", Json::object(), std::string("v 1"), "key-3", 1);
    EXPECT_EQ(cloud.lastRequest().method, "POST");
    EXPECT_EQ(cloud.lastRequest().target, "/acquisitions/vendors/v%201/delete");
    acquisitions.mutate("bills", "link-expense", Json::object(), std::string("b1"), "key-4", 1);
    EXPECT_EQ(cloud.lastRequest().target, "/acquisitions/bills/b1/link-expense");
    acquisitions.mutate("requests", "create", Json::object(), std::nullopt, "key-5", std::nullopt);
    EXPECT_EQ(cloud.lastRequest().target, "/acquisitions/requests");
    EXPECT_FALSE(Json::parse(cloud.lastRequest().body).contains("permissions"));
    // No body byte, answer or request, and no query value reaches the log users send out.
    const std::string text = log.text();
    for (const char* kept : {"Secret Vendor", "key-1", "PO+10", "PO 10"}) EXPECT_EQ(text.find(kept), std::string::npos) << kept;
    EXPECT_NE(text.find("/acquisitions/orders?tenant_id=&library_id=&page=&per_page=&search=&status="), std::string::npos);
}

TEST_F(AcquisitionRepositoryTest, CloudFailuresBecomeAcquisitionFailures) {
    inCloud();
    cloud.server.on("GET", "/acquisitions/settings",
                    FakeHttpResponse::json(409, R"({"message": "Settings changed.", "error_code": "version_conflict"})"));
    cloud.server.on("GET", "/acquisitions/vendors", FakeHttpResponse::json(500, R"({"message": "Server down."})"));
    cloud.server.on("GET", "/acquisitions/vendors/v1", FakeHttpResponse::json(200, R"({"item": "not a map"})"));
    auto acquisitions = repository();
    EXPECT_EQ(codeOf([&] { acquisitions.settings(); }), "version_conflict: Settings changed.");
    EXPECT_EQ(codeOf([&] { acquisitions.list("vendors", 1, 10, ""); }), "actionFailed: Server down.");
    EXPECT_THROW(acquisitions.get("vendors", "v1"), std::invalid_argument);
    EXPECT_NE(log.text().find("AcquisitionRepository: ERROR list_vendors"), std::string::npos);
    EXPECT_EQ(log.text().find("Server down"), std::string::npos);
    EXPECT_EQ(log.text().find("Settings changed"), std::string::npos);
}

TEST_F(AcquisitionRepositoryTest, CataloguesAndExpensesComeFromTheirOwnStores) {
    signIn({"acquisitions.view", "collections.view"});
    EXPECT_EQ(repository().list("catalogs", 1, 10, "").total, 0);
    EXPECT_EQ(codeOf([&] { repository().list("expenses", 1, 10, ""); }), "forbidden");
    const auto text = log.text();
    EXPECT_NE(text.find("AcquisitionRepository: ACTION list_expenses"), std::string::npos);
    EXPECT_NE(text.find("AcquisitionRepository: ERROR list_expenses"), std::string::npos);

    signIn({"acquisitions.view", "accounts.view"});
    exec("INSERT INTO account_expenses (id, tenant_id, library_id, transaction_date, category_name_snapshot, party_name, "
         "description, amount_minor, currency_code, method, status, created_by, updated_by, created_at, updated_at) "
         "VALUES ('e1', 'local-organization', 'LL', '2026-03-12', 'Books', 'Book House', 'Bill 1', 12500, 'USD', "
         "'bank', 'recorded', 'staff-uuid', 'staff-uuid', '2026-03-12T00:00:00Z', '2026-03-12T00:00:00Z'), "
         "('e2', 'local-organization', 'LL', '2026-03-12', 'Books', 'Book House', 'Bill 2', 100, 'USD', "
         "'bank', 'cancelled', 'staff-uuid', 'staff-uuid', '2026-03-12T00:00:00Z', '2026-03-12T00:00:00Z')");
    const auto expenses = repository().list("expenses", 1, 10, "");
    ASSERT_EQ(expenses.total, 1);  // recorded expenses only
    EXPECT_EQ(expenses.items[0].id(), "e1");
}

TEST_F(AcquisitionRepositoryTest, TheCatalogueContextHoldsTheActiveLibraryAndEveryType) {
    signInAdministrator();
    auto context = repository().catalogContext();
    ASSERT_EQ(context.libraries.size(), 1u);
    EXPECT_EQ(context.libraries[0].id, "LL");
    ASSERT_FALSE(context.types.empty());
    EXPECT_EQ(context.types.front().key, "book");
    const auto builtIns = context.types.size();

    // A failing type load leaves the built-in types; a library outside the user's list leaves none.
    typesFromCloud = true;
    addLibrary("L2", "other-org", "Elsewhere", "2026-01-01T00:00:00Z");
    config->setActiveLibraryId(std::string("L2"));
    context = repository().catalogContext();
    EXPECT_TRUE(context.libraries.empty());
    EXPECT_EQ(context.types.size(), builtIns);
    // The catalogue's own refusal passes through unchanged.
    config->setActiveLibraryId(std::string("LL"));
    try {
        repository().exactCatalog("missing");
        ADD_FAILURE() << "a missing catalogue record was answered";
    } catch (const AcquisitionException&) {
        ADD_FAILURE() << "the catalogue's refusal was turned into an acquisition failure";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Catalog is not available.");
    }
    EXPECT_NE(log.text().find("AcquisitionRepository: ERROR catalog_detail"), std::string::npos);
}

TEST_F(AcquisitionRepositoryTest, CloudCataloguesAndExpensesGoThroughTheirServices) {
    inCloud();
    signIn({"acquisitions.view", "collections.view", "accounts.view"});
    cloud.server.on("GET", "/collection/items",
                    FakeHttpResponse::json(200, R"({"items": [{"id": "c1", "title": "War and Peace"}], "total": 31})"));
    cloud.server.on("GET", "/accounts/expenses",
                    FakeHttpResponse::json(200, R"({"items": [{"id": "e1", "party_name": "Book House"}], "total": 11,
                                                   "limit": 10, "offset": 10})"));
    auto acquisitions = repository();

    const auto catalogues = acquisitions.list("catalogs", 2, 10, "war & peace");
    ASSERT_EQ(catalogues.items.size(), 1u);
    EXPECT_EQ(catalogues.items[0].id(), "c1");
    EXPECT_EQ(catalogues.total, 31);
    const auto catalogueCall = cloud.lastRequest();
    EXPECT_EQ(catalogueCall.method, "GET");
    EXPECT_EQ(catalogueCall.path, "/collection/items");
    EXPECT_EQ(catalogueCall.queryValue("tenant_id"), "org-1");
    EXPECT_EQ(catalogueCall.queryValue("library_id"), "LL");
    EXPECT_EQ(catalogueCall.queryValue("limit"), "10");
    EXPECT_EQ(catalogueCall.queryValue("offset"), "10");
    EXPECT_EQ(catalogueCall.queryValue("search"), "war & peace");

    const auto expenses = acquisitions.list("expenses", 2, 10, "Book");
    ASSERT_EQ(expenses.items.size(), 1u);
    EXPECT_EQ(expenses.items[0].title(), "Book House");
    EXPECT_EQ(expenses.total, 11);
    EXPECT_EQ(cloud.lastRequest().method, "GET");
    EXPECT_EQ(cloud.lastRequest().target,
              "/accounts/expenses?tenant_id=org-1&library_id=LL&search=Book&status=recorded&limit=10&offset=10");

    // Without "accounts.view" nothing is asked of the server.
    signIn({"acquisitions.view", "collections.view"});
    const auto asked = cloud.server.requestCount();
    EXPECT_EQ(failureOf([&] { repository().list("expenses", 1, 10, ""); }), "AcquisitionException forbidden");
    EXPECT_EQ(cloud.server.requestCount(), asked);
}

TEST_F(AcquisitionRepositoryTest, CloudCatalogueAndExpenseFailuresPassThroughAsTheServicesRaiseThem) {
    inCloud();
    signIn({"acquisitions.view", "collections.view", "accounts.view"});
    cloud.server.on("GET", "/collection/items", FakeHttpResponse::json(503, R"({"message": "Catalogue offline."})"));
    cloud.server.on("GET", "/accounts/expenses",
                    FakeHttpResponse::json(403, R"({"message": "No access to accounts.", "error_code": "forbidden"})"));
    auto acquisitions = repository();
    EXPECT_EQ(failureOf([&] { acquisitions.list("catalogs", 1, 10, ""); }), "Catalogue offline.");
    EXPECT_EQ(failureOf([&] { acquisitions.list("expenses", 1, 10, ""); }), "No access to accounts.");
    const auto text = log.text();
    EXPECT_NE(text.find("AcquisitionRepository: ERROR list_catalogs"), std::string::npos);
    EXPECT_NE(text.find("AcquisitionRepository: ERROR list_expenses"), std::string::npos);
}

TEST_F(AcquisitionRepositoryTest, TheCloudCatalogueContextReadsTypesAndLibrariesFromTheServer) {
    inCloud();
    cloud.server.on("GET", "/collection/material-types",
                    FakeHttpResponse::json(200, R"({"material_types": [{"key": "book", "name": "Books", "description": "Our printed stock"},
                                                                      {"key": "zine", "name": "Zines"}],
                                                   "settings": {}})"));
    cloud.server.on("GET", "/libraries",
                    FakeHttpResponse::json(200, R"({"libraries": [
                        {"id": "L9", "tenant_id": "org-1", "name": "Branch", "address": "2 Side Road"},
                        {"id": "LL", "tenant_id": "org-1", "name": "Main", "address": "1 High Street"}]})"));
    auto context = repository().catalogContext();
    ASSERT_EQ(context.libraries.size(), 1u);
    EXPECT_EQ(context.libraries[0].name, "Main");
    ASSERT_GE(context.types.size(), 2u);
    EXPECT_EQ(context.types.front().key, "book");
    EXPECT_EQ(context.types.front().description, "Our printed stock");  // the saved form of the built-in
    EXPECT_EQ(context.types.back().key, "zine");
    const auto merged = context.types.size();
    std::vector<std::string> targets;
    for (const auto& request : cloud.server.requests()) targets.push_back(request.method + " " + request.target);
    EXPECT_EQ(targets, (std::vector<std::string>{"GET /collection/material-types?tenant_id=org-1",
                                                 "GET /libraries?tenant_id=org-1"}));

    // A failing type load leaves the built-ins; a failing library load leaves no library.
    cloud.server.on("GET", "/collection/material-types", FakeHttpResponse::json(500, R"({"message": "Down."})"));
    cloud.server.on("GET", "/libraries", FakeHttpResponse::json(500, R"({"message": "Down."})"));
    context = repository().catalogContext();
    EXPECT_TRUE(context.libraries.empty());
    EXPECT_EQ(context.types.size(), merged - 1);
    EXPECT_EQ(context.types.front().key, "book");
    EXPECT_NE(context.types.front().description, "Our printed stock");
    EXPECT_NE(log.text().find("AcquisitionRepository catalog_context succeeded"), std::string::npos);
}

TEST_F(AcquisitionRepositoryTest, TheCloudExactCatalogueAsksForOneRecordOfTheActiveLibrary) {
    inCloud();
    std::string answer = R"({"items": [{"id": "cat/1", "title": "Atlas"}], "total": 1})";
    int status = 200;
    cloud.server.on("GET", "/collection/items",
                    [&](const testing::FakeHttpRequest&) { return FakeHttpResponse::json(status, answer); });
    auto acquisitions = repository();
    EXPECT_EQ(acquisitions.exactCatalog("cat/1")["title"], "Atlas");
    EXPECT_EQ(cloud.lastRequest().target,
              "/collection/items?tenant_id=org-1&library_id=LL&library_catalog_id=cat%2F1&limit=1&offset=0"
              "&include_copy_rows=0");

    const struct {
        int status;
        std::string answer;
        std::string failure;
    } cases[] = {
        {200, R"({"items": [{"id": "cat/2", "title": "Other"}], "total": 1})", "Catalog is not available."},
        {200, R"({"items": [{"id": "cat/1"}, {"id": "cat/1"}], "total": 2})", "Catalog is not available."},
        {200, R"({"items": []})", "Catalog is not available."},
        {502, R"({"message": "Catalogue offline."})", "Catalogue offline."},
    };
    for (const auto& row : cases) {
        status = row.status;
        answer = row.answer;
        EXPECT_EQ(failureOf([&] { acquisitions.exactCatalog("cat/1"); }), row.failure) << row.answer;
    }
    EXPECT_NE(log.text().find("AcquisitionRepository: ERROR catalog_detail"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
