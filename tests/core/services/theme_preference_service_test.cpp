#include "core/services/theme_preference_service.h"

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/config/app_config_fixture.h"
#include "core/errors/errors.h"
#include "core/services/fake_user_preference_backend.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::cloudRefusal;
using testing::FakeUserPreferenceBackend;

constexpr const char* kThemeKey = "interface.theme";

class ThemePreferenceServiceTest : public testing::AppConfigTest {
protected:
    void SetUp() override {
        AppConfigTest::SetUp();
        _config = make();
    }

    void signIn(const std::string& email) { _config->setSessionUser({.email = email}); }
    ThemePreferenceService service() { return ThemePreferenceService(*_config, _backend); }
    std::optional<nlohmann::ordered_json> storedTheme(const std::string& userKey = "ann@lib.org") const {
        return _backend.stored(userKey, kThemeKey);
    }

    std::unique_ptr<AppConfig> _config;
    FakeUserPreferenceBackend _backend;
};

TEST_F(ThemePreferenceServiceTest, ScopeIsModeAndTheUntrimmedUserKey) {
    signIn(" ann@lib.org ");
    EXPECT_EQ(service().scope(), "local| ann@lib.org ");
    _config->setLastLoginUserId("Bob@Lib.org");
    _config->setMode(AppMode::Cloud);
    EXPECT_EQ(service().scope(), "cloud|bob@lib.org");
}

TEST_F(ThemePreferenceServiceTest, RestoresOncePerScopeAcrossServicesOfOneAppConfig) {
    signIn(" ann@lib.org ");
    _backend.values[{"ann@lib.org", kThemeKey}] = "dark";

    service().restore();
    EXPECT_EQ(_config->themeMode(), ThemeMode::Dark);
    ASSERT_EQ(_backend.reads.size(), 1u);
    EXPECT_EQ(_backend.reads[0].first, "ann@lib.org");  // the store gets the trimmed key

    _config->setThemeMode(ThemeMode::Light);
    service().restore();  // a new service on the same AppConfig remembers the restored scope
    service().restore();
    EXPECT_EQ(_backend.reads.size(), 1u);
    EXPECT_EQ(_config->themeMode(), ThemeMode::Light);

    _config->setMode(AppMode::Cloud);  // a new scope reads again
    service().restore();
    EXPECT_EQ(_backend.reads.size(), 2u);
    EXPECT_EQ(_config->themeMode(), ThemeMode::Dark);
}

TEST_F(ThemePreferenceServiceTest, RestoreStateBelongsToOneAppConfig) {
    signIn("ann@lib.org");
    _backend.values[{"ann@lib.org", kThemeKey}] = "dark";
    service().restore();

    auto other = make();
    other->setSessionUser({.email = "ann@lib.org"});
    ThemePreferenceService(*other, _backend).restore();
    EXPECT_EQ(other->themeMode(), ThemeMode::Dark);
    EXPECT_EQ(_backend.reads.size(), 2u);

    // A new AppConfig, even one that reuses the old one's memory, starts without a restored scope.
    _config.reset();
    _config = make();
    signIn("ann@lib.org");
    service().restore();
    EXPECT_EQ(_backend.reads.size(), 3u);
    EXPECT_EQ(_config->themeMode(), ThemeMode::Dark);
}

TEST_F(ThemePreferenceServiceTest, RestoreLeavesTheThemeWhenNothingUsableIsStored) {
    struct Case {
        const char* name;
        std::optional<nlohmann::ordered_json> stored;
        std::optional<UserPreferenceResult> refusal;
        std::optional<std::string> throwMessage;
    };
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
        {"name in another case", "DARK", std::nullopt, std::nullopt},
        {"unknown name", "sepia", std::nullopt, std::nullopt},
        {"not a text", nlohmann::ordered_json{{"mode", "dark"}}, std::nullopt, std::nullopt},
        {"cloud refuses", "dark", cloudRefusal("Session expired"), std::nullopt},
        {"store fails", "dark", std::nullopt, "disk I/O error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = make();
        config->setSessionUser({.email = "ann@lib.org"});
        FakeUserPreferenceBackend backend;
        if (c.stored) backend.values[{"ann@lib.org", kThemeKey}] = *c.stored;
        backend.refusal = c.refusal;
        backend.throwMessage = c.throwMessage;
        EXPECT_NO_THROW(ThemePreferenceService(*config, backend).restore());
        EXPECT_EQ(config->themeMode(), ThemeMode::System);
        EXPECT_EQ(backend.reads.size(), 1u);
    }
}

TEST_F(ThemePreferenceServiceTest, RestoreWithoutUserKeyReadsNothing) {
    _backend.values[{"", kThemeKey}] = "dark";
    signIn("   ");
    service().restore();
    EXPECT_TRUE(_backend.reads.empty());
    EXPECT_EQ(_config->themeMode(), ThemeMode::System);
}

TEST_F(ThemePreferenceServiceTest, RestoreStoresTheThemePickedOnTheLoginScreenInstead) {
    _backend.values[{"ann@lib.org", kThemeKey}] = "dark";
    _config->setThemeModeForLogin(ThemeMode::Light);
    signIn("ann@lib.org");

    service().restore();
    EXPECT_EQ(_config->themeMode(), ThemeMode::Light);
    EXPECT_EQ(storedTheme(), "light");
    EXPECT_TRUE(_backend.reads.empty());
    EXPECT_FALSE(_config->pendingLoginThemeMode());
}

TEST_F(ThemePreferenceServiceTest, ThemePickedWhileRestoreReadsIsKept) {
    signIn("ann@lib.org");
    _backend.values[{"ann@lib.org", kThemeKey}] = "dark";
    _backend.duringRead = [&] { service().save(ThemeMode::Light); };

    service().restore();
    EXPECT_EQ(_config->themeMode(), ThemeMode::Light);
    EXPECT_EQ(storedTheme(), "light");
}

TEST_F(ThemePreferenceServiceTest, StoredThemeOfASignedOutUserIsNotApplied) {
    signIn("ann@lib.org");
    _backend.values[{"ann@lib.org", kThemeKey}] = "dark";
    _backend.duringRead = [&] { signIn("bob@lib.org"); };

    service().restore();
    EXPECT_EQ(_config->themeMode(), ThemeMode::System);
}

TEST_F(ThemePreferenceServiceTest, SaveAppliesThenStoresTheChoice) {
    signIn(" ann@lib.org ");
    service().save(ThemeMode::Dark);
    EXPECT_EQ(_config->themeMode(), ThemeMode::Dark);
    EXPECT_EQ(storedTheme(), "dark");

    service().save(ThemeMode::Dark);  // unchanged: nothing stored again
    EXPECT_EQ(_backend.writes.size(), 1u);
}

TEST_F(ThemePreferenceServiceTest, SaveWithoutUserKeyStillAppliesTheTheme) {
    service().save(ThemeMode::Dark);
    EXPECT_EQ(_config->themeMode(), ThemeMode::Dark);
    EXPECT_TRUE(_backend.writes.empty());
}

TEST_F(ThemePreferenceServiceTest, FailedSavePutsThePreviousThemeBackAndRaises) {
    struct Case {
        std::optional<UserPreferenceResult> refusal;
        std::optional<std::string> throwMessage;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {cloudRefusal("Account locked"), std::nullopt, "Account locked"},
        {cloudRefusal(std::nullopt), std::nullopt, "Unable to save theme preference."},
        {std::nullopt, "disk I/O error", "disk I/O error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto config = make();
        config->setSessionUser({.email = "ann@lib.org"});
        config->setThemeMode(ThemeMode::Light);
        FakeUserPreferenceBackend backend;
        backend.refusal = c.refusal;
        backend.throwMessage = c.throwMessage;
        try {
            ThemePreferenceService(*config, backend).save(ThemeMode::Dark);
            ADD_FAILURE() << "save did not raise";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.expected);
        }
        EXPECT_EQ(config->themeMode(), ThemeMode::Light);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
