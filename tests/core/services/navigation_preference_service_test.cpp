#include "core/services/navigation_preference_service.h"

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/config/app_config_fixture.h"
#include "core/services/fake_user_preference_backend.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Ids = std::vector<std::string>;
using testing::cloudRefusal;
using testing::FakeUserPreferenceBackend;

constexpr const char* kSidebarKey = "navigation.sidebar";

TEST(NavigationPreference, ReadsStoredValuesLeniently) {
    struct Case {
        const char* name;
        Json value;
        std::string view;
        Ids quickIds;
    };
    const std::vector<Case> cases = {
        {"view in capitals, legacy ids with blanks, repeats, empties and a number",
         Json{{"view", "QUICK"}, {"quick_ids", Json::array({" a ", "b", "a", "", 5})}}, "all", {"a", "b"}},
        {"text", "quick", "all", {}},
        {"null", nullptr, "all", {}},
        {"list", Json::array({"a"}), "all", {}},
        {"quick view in the user's order", Json{{"view", "quick"}, {"quickIds", Json::array({"z", "a", " z"})}},
         "quick", {"z", "a"}},
        {"quickIds wins over quick_ids", Json{{"quickIds", Json::array({"a"})}, {"quick_ids", Json::array({"b"})}},
         "all", {"a"}},
        {"quickIds that is not a list", Json{{"view", "quick"}, {"quickIds", "a,b"}}, "quick", {}},
        {"view that is not a text", Json{{"view", true}, {"quickIds", Json::array({"a"})}}, "all", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto preference = NavigationPreference::fromJson(c.value);
        EXPECT_EQ(preference.view, c.view);
        EXPECT_EQ(preference.quickIds, c.quickIds);
    }
}

TEST(NavigationPreference, WritesViewThenQuickIds) {
    const NavigationPreference preference{.view = "quick", .quickIds = {"members", "loans"}};
    EXPECT_EQ(preference.toJson().dump(), R"({"view":"quick","quickIds":["members","loans"]})");
    EXPECT_EQ(NavigationPreference::fromJson(preference.toJson()), preference);
}

class NavigationPreferenceServiceTest : public testing::AppConfigTest {
protected:
    void SetUp() override {
        AppConfigTest::SetUp();
        _config = make();
    }
    NavigationPreferenceService service() { return NavigationPreferenceService(*_config, _backend); }

    std::unique_ptr<AppConfig> _config;
    FakeUserPreferenceBackend _backend;
};

TEST_F(NavigationPreferenceServiceTest, SavesAndLoadsForTheCurrentUser) {
    _config->setSessionUser({.email = " ann@lib.org "});
    service().save({.view = "quick", .quickIds = {"members"}});
    EXPECT_EQ(_backend.stored("ann@lib.org", kSidebarKey)->dump(), R"({"view":"quick","quickIds":["members"]})");

    const auto loaded = service().load();
    EXPECT_EQ(loaded.view, "quick");
    EXPECT_EQ(loaded.quickIds, Ids{"members"});
}

TEST_F(NavigationPreferenceServiceTest, WithoutUserKeyLoadsTheDefaultAndStoresNothing) {
    _backend.values[{"", kSidebarKey}] = Json{{"view", "quick"}};
    EXPECT_EQ(service().load(), NavigationPreference{});
    service().save({.view = "quick", .quickIds = {"members"}});
    EXPECT_TRUE(_backend.reads.empty());
    EXPECT_TRUE(_backend.writes.empty());
}

TEST_F(NavigationPreferenceServiceTest, FailedLoadGivesTheDefault) {
    _config->setSessionUser({.email = "ann@lib.org"});
    _backend.values[{"ann@lib.org", kSidebarKey}] = Json{{"view", "quick"}};

    _backend.refusal = cloudRefusal("Server unavailable");
    EXPECT_EQ(service().load(), NavigationPreference{});

    _backend.refusal.reset();
    _backend.throwMessage = "disk I/O error";
    EXPECT_EQ(service().load(), NavigationPreference{});
}

TEST_F(NavigationPreferenceServiceTest, FailedSaveRaises) {
    _config->setSessionUser({.email = "ann@lib.org"});
    _backend.refusal = cloudRefusal(std::nullopt);
    try {
        service().save({.view = "quick", .quickIds = {}});
        ADD_FAILURE() << "save did not raise";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Unable to save navigation preference.");
    }
    _backend.refusal = cloudRefusal("Forbidden");
    EXPECT_THROW(service().save({.view = "quick", .quickIds = {}}), StateError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
