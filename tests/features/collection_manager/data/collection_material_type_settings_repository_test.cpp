#include "features/collection_manager/data/collection_material_type_settings_repository.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;
using Failure = CollectionMaterialTypeCreateFailure;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;
using testing::messageOf;

const Keys kFallback = defaultCatalogingMaterialTypeKeys();

CollectionMaterialTypePreset typeNamed(const std::string& name, const std::string& key = "") {
    return CollectionMaterialTypePreset::fromJson(Json{{"key", key}, {"name", name}});
}

Keys builtInKeys() {
    Keys keys;
    for (const auto& type : builtInCollectionMaterialTypes()) keys.push_back(type.key);
    return keys;
}

template <typename Fn>
CollectionMaterialTypeCreateException createFailure(Fn&& fn) {
    try {
        fn();
    } catch (const CollectionMaterialTypeCreateException& error) {
        return error;
    }
    throw std::runtime_error("the create did not fail");
}

TEST(CollectionMaterialTypeSettingsNormalizationTest, SettingsFollowTheAllowedKeys) {
    struct Case {
        const char* name;
        Keys allowed;
        Json storedDefault;
        Json storedVisible;
        std::string defaultKey;
        Keys visible;
    };
    const std::vector<Case> cases = {
        {"default not allowed", {"book", "ebook"}, "dvd", Json{"book", "dvd"}, "book", {"book"}},
        {"no stored key allowed", {"book", "ebook", "journal"}, "journal", Json{"x"}, "journal",
         {"book", "ebook", "journal"}},
        {"comma text", builtInKeys(), nullptr, " book, ebook,, ", "book", {"book", "ebook"}},
        {"default appended", builtInKeys(), "journal", Json{"book", "book"}, "journal", {"book", "journal"}},
        {"no book allowed", {"map", "toy"}, nullptr, nullptr, "map", {"toy", "map"}},
        {"untrimmed list elements", builtInKeys(), nullptr, Json{" book", "ebook"}, "book", {"ebook", "book"}},
    };
    for (const auto& c : cases) {
        const auto settings = CollectionMaterialTypeSettingsRepository::normalizeSettings(c.allowed, kFallback,
                                                                                          c.storedDefault, c.storedVisible);
        EXPECT_EQ(settings.defaultKey, c.defaultKey) << c.name;
        EXPECT_EQ(settings.visibleKeys, c.visible) << c.name;
    }
}

TEST(CollectionMaterialTypeSettingsNormalizationTest, CreateErrorsAreClassifiedByTheStoresSentences) {
    struct Case {
        const char* text;
        Failure failure;
    };
    for (const auto& c : std::vector<Case>{
             {"Bad state: A material type with this name already exists.", Failure::duplicateName},
             {"Exception:   a material type with this KEY already exists.", Failure::duplicateKey},
             {"Material type name is required.", Failure::nameRequired},
             {"The current staff role cannot perform this action.", Failure::unknown},
         }) {
        const auto classified = classifyMaterialTypeCreateError(StateError(c.text));
        EXPECT_EQ(classified.failure(), c.failure) << c.text;
        EXPECT_FALSE(classified.message()) << c.text;
    }
}

class LocalMaterialTypeRepositoryTest : public testing::StaffStoreTest {
protected:
    CollectionMaterialTypeSettingsRepository repository() {
        MaterialTypeBackend backend;
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        return CollectionMaterialTypeSettingsRepository(backend);
    }
};

TEST_F(LocalMaterialTypeRepositoryTest, LoadAllSeedsTheSettingsAndListsStoredTypes) {
    auto repo = repository();
    const auto fresh = repo.loadAll(kFallback);
    EXPECT_FALSE(fresh.loadFailed);
    EXPECT_EQ(fresh.settings.defaultKey, "book");
    EXPECT_EQ(fresh.settings.visibleKeys.size(), 11u);
    EXPECT_TRUE(fresh.customTypes.empty());

    const auto lab = repo.createCustomType(typeNamed("Lab Kit", "lab"), true);
    EXPECT_EQ(lab.key, "lab");
    EXPECT_TRUE(lab.id.has_value());
    const auto loaded = repo.loadAll(kFallback);
    ASSERT_EQ(loaded.customTypes.size(), 1u);
    EXPECT_EQ(loaded.settings.visibleKeys.back(), "lab");

    const auto saved = repo.saveVisible(builtInKeys(), loaded.settings, kFallback, {"ebook"});
    EXPECT_EQ(saved.visibleKeys, (Keys{"ebook", "book"}));
    const auto defaulted = repo.saveDefault(builtInKeys(), saved, kFallback, "journal");
    EXPECT_EQ(defaulted.defaultKey, "journal");
    EXPECT_EQ(defaulted.visibleKeys, (Keys{"ebook", "book", "journal"}));
}

TEST_F(LocalMaterialTypeRepositoryTest, ANameWithoutLatinLettersDoesNotOverrideCustom) {
    auto repo = repository();
    const auto bengali = repo.createCustomType(typeNamed("বাংলা সংগ্রহ"), false);
    EXPECT_EQ(bengali.key, "custom_material_type");
    const auto merged = mergeCollectionMaterialTypes(repo.loadCustomTypes());
    ASSERT_EQ(merged.size(), 24u);
    EXPECT_EQ(merged[22].key, "custom");
    EXPECT_FALSE(merged[22].protectedPreset);
    EXPECT_EQ(merged[23].name, "বাংলা সংগ্রহ");
}

TEST_F(LocalMaterialTypeRepositoryTest, CreateFailuresCarryTheirKindAndUpdatesNeedAnId) {
    auto repo = repository();
    repo.createCustomType(typeNamed("Lab"), false);
    const auto duplicate = createFailure([&] { repo.createCustomType(typeNamed("LAB"), false); });
    EXPECT_EQ(duplicate.failure(), Failure::duplicateName);
    EXPECT_FALSE(duplicate.message());

    signInStaff({"collection_material_types.view"});
    const auto refused = createFailure([&] { repo.createCustomType(typeNamed("Other"), false); });
    EXPECT_EQ(refused.failure(), Failure::unknown);
    EXPECT_STREQ(refused.what(), "The current staff role cannot perform this action.");

    EXPECT_EQ(messageOf<StateError>([&] { repo.updateCustomType(typeNamed("Lab"), true); }),
              "Material type ID is required for update.");
    EXPECT_EQ(messageOf<StateError>([&] { repo.deleteCustomType(typeNamed("Lab")); }),
              "Material type ID is required for delete.");
}

TEST_F(LocalMaterialTypeRepositoryTest, AFailedLoadAnswersDefaultsThatCannotBeSaved) {
    MaterialTypeBackend broken;
    broken.localDatabase = []() -> SqliteDatabase& { throw StateError("The store is closed."); };
    CollectionMaterialTypeSettingsRepository repo(broken);
    const auto result = repo.loadAll(kFallback);
    EXPECT_TRUE(result.loadFailed);
    EXPECT_TRUE(result.settings.loadFailed);
    EXPECT_EQ(result.settings.defaultKey, "book");
    EXPECT_EQ(result.settings.visibleKeys, kFallback);
    EXPECT_TRUE(repo.load(builtInKeys(), kFallback).loadFailed);
    EXPECT_TRUE(repo.loadCustomTypes().empty());

    // Saving these defaults would overwrite what is stored; the real store keeps its settings.
    repository().saveDefault(builtInKeys(), repository().load(builtInKeys(), kFallback), kFallback, "dvd");
    EXPECT_EQ(messageOf<StateError>([&] { repository().saveVisible(builtInKeys(), result.settings, kFallback, {}); }),
              "The material type settings could not be loaded. Reload them before saving.");
    EXPECT_EQ(repository().load(builtInKeys(), kFallback).defaultKey, "dvd");
}

class CloudMaterialTypeRepositoryTest : public ::testing::Test {
protected:
    CloudMaterialTypeRepositoryTest() { cloud.signIn(); }

    CollectionMaterialTypeSettingsRepository repository(std::optional<std::string> tenant = "Org 1") {
        MaterialTypeBackend backend;
        backend.mode = AppMode::Cloud;
        backend.tenantId = std::move(tenant);
        backend.cloudApi = cloud.client();
        return CollectionMaterialTypeSettingsRepository(backend);
    }

    FakeCloudApi cloud;
};

TEST_F(CloudMaterialTypeRepositoryTest, LoadAllReadsTypesAndSettingsInOneRequest) {
    cloud.server.on("GET", "/collection/material-types",
                    FakeHttpResponse::json(200, R"({"material_types": [{"id": 1, "key": "lab", "name": "Lab"},
                                                                        {"key": "", "name": "No key"},
                                                                        {"key": "noname"}, "junk"],
                                                     "settings": {"default_key": "lab", "visible_keys": "noname, lab"}})"));
    const auto result = repository("  Org 1 ").loadAll(kFallback);
    EXPECT_FALSE(result.loadFailed);
    ASSERT_EQ(result.customTypes.size(), 1u);
    EXPECT_EQ(result.customTypes[0].id, "1");
    EXPECT_EQ(result.settings.defaultKey, "lab");
    EXPECT_EQ(result.settings.visibleKeys, Keys{"lab"});
    ASSERT_EQ(cloud.server.requests().size(), 1u);
    EXPECT_EQ(cloud.lastRequest().target, "/collection/material-types?tenant_id=Org+1");
}

TEST_F(CloudMaterialTypeRepositoryTest, AFailedReadIsReportedAndBlocksSaving) {
    cloud.server.on("GET", "/collection/material-types", FakeHttpResponse::json(500, R"({"message": "Down"})"));
    auto repo = repository();
    const auto result = repo.loadAll(kFallback);
    EXPECT_TRUE(result.loadFailed);
    EXPECT_EQ(result.settings.visibleKeys, kFallback);
    EXPECT_EQ(messageOf<StateError>([&] { repo.saveVisible(builtInKeys(), result.settings, kFallback, {"book"}); }),
              "The material type settings could not be loaded. Reload them before saving.");
    EXPECT_EQ(cloud.server.requests().size(), 1u);  // only the read
}

TEST_F(CloudMaterialTypeRepositoryTest, ABlankOrganizationIsRefusedBeforeAnythingIsSent) {
    auto repo = repository("   ");
    EXPECT_TRUE(repo.loadAll(kFallback).loadFailed);
    const CollectionMaterialTypeSettings current{"book", {"book"}};
    EXPECT_EQ(messageOf<StateError>([&] { repo.saveDefault(builtInKeys(), current, kFallback, "ebook"); }),
              "No cloud organization is selected. Sign in again and retry.");
    EXPECT_EQ(createFailure([&] { repo.createCustomType(typeNamed("Lab"), true); }).failure(), Failure::unknown);
    auto withId = typeNamed("Lab", "lab");
    withId.id = "t1";
    EXPECT_THROW(repo.updateCustomType(withId, true), StateError);
    EXPECT_THROW(repo.deleteCustomType(withId), StateError);
    EXPECT_TRUE(cloud.server.requests().empty());
}

TEST_F(CloudMaterialTypeRepositoryTest, WritesSendTheOrganizationAndCarryTheServicesMessages) {
    cloud.server.on("POST", "/collection/material-types/settings",
                    FakeHttpResponse::json(200, R"({"settings": {"default_key": "ebook", "visible_keys": ["ebook"]}})"));
    const auto saved = repository().saveVisible(builtInKeys(), {"ebook", {"book"}}, kFallback, {"book", "book", "x"});
    EXPECT_EQ(saved.visibleKeys, Keys{"ebook"});
    EXPECT_EQ(testing::sentBody(cloud), R"({"tenant_id":"Org 1","default_key":"ebook","visible_keys":["book","ebook"]})");

    cloud.server.on("POST", "/collection/material-types",
                    FakeHttpResponse::json(422, R"({"message": "A material type with this name already exists."})"));
    const auto remote = createFailure([&] { repository().createCustomType(typeNamed("Lab", "lab"), true); });
    EXPECT_EQ(remote.failure(), Failure::remote);
    EXPECT_EQ(remote.message(), "A material type with this name already exists.");
    const Json sent = Json::parse(cloud.lastRequest().body);
    EXPECT_EQ(sent["showInCataloging"], true);
    EXPECT_EQ(sent["tenant_id"], "Org 1");

    auto withId = typeNamed("Lab", "lab");
    withId.id = " a b/c ";
    cloud.server.on("PUT", "/collection/material-types/a%20b%2Fc",
                    FakeHttpResponse::json(409, R"({"message": "The type changed meanwhile."})"));
    EXPECT_EQ(messageOf<std::runtime_error>([&] { repository().updateCustomType(withId, false); }),
              "The type changed meanwhile.");
    cloud.server.on("DELETE", "/collection/material-types/a%20b%2Fc", FakeHttpResponse::text(204, ""));
    repository().deleteCustomType(withId);
    EXPECT_EQ(cloud.lastRequest().method, "DELETE");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
