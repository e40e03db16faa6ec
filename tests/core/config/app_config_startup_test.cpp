#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <thread>

#include "app_config_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The plain files of a folder: shows leftovers of a save or a damaged file kept aside.
Strings filesIn(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Makes every file write beyond `bytes` fail for the life of the object, as a full disk or a
// crash in the middle of a write would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        _previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &_previous);
        rlimit limited = _previous;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_previous);
        ::signal(SIGXFSZ, _previousHandler);
    }

private:
    rlimit _previous{};
    sighandler_t _previousHandler;
};

TEST_F(AppConfigTest, StartUpRunsItsStepsInOrderAndThenStopsLoading) {
    auto config = make();
    std::vector<bool> loadingWhenNotified;
    config->addListener([&] { loadingWhenNotified.push_back(config->isLoading()); });
    EXPECT_TRUE(config->isLoading());
    EXPECT_FALSE(config->configFileExists());

    config->initialize();

    EXPECT_EQ(_fakes.log->calls(), (Strings{"database.init", "backend.initialize:local:en", "profile.getUserInfo",
                                            "profile.getLibraryInfo", "backup.initialize"}));
    EXPECT_EQ(loadingWhenNotified, (std::vector<bool>{true, false}));
    EXPECT_FALSE(config->isLoading());
    EXPECT_TRUE(config->configFileExists());
    // A new installation gets its file at once.
    EXPECT_EQ(configFile()["is_setup_complete"], false);

    config->initialize();  // once only
    EXPECT_EQ(_fakes.log->calls().size(), 5u);
}

TEST_F(AppConfigTest, RestoreHandOverTakesTheRestoredOrganizationAndForgetsEveryone) {
    writeConfigFile(R"({"is_setup_complete":true,"mode":"AppMode.cloud","tenant_id":"cloud-t",)"
                    R"("active_library_id":"lib-1","last_login_user_id":"ana","timezone":"UTC",)"
                    R"("date_time_format":"d/m/Y","time_format":"h:i A","backup_location":"/b"})");
    _fakes.profile->user = nlohmann::json{{"name", "Ana"}, {"email", "ana@x.org"}};
    _fakes.restoredTenant = "restored-t";

    AppConfig* observed = nullptr;
    std::string modeWhenOpening;
    nlohmann::json fileWhenAcknowledged;
    auto dependencies = _fakes.dependencies();
    dependencies.initLocalDatabase = [&] {
        _fakes.log->add("database.init");
        modeWhenOpening = std::string(appModeName(observed->mode())) + "/" + observed->tenantId().value_or("-");
    };
    dependencies.acknowledgeRestoredSession = [&] {
        _fakes.log->add("restore.acknowledge");
        fileWhenAcknowledged = configFile();
    };
    auto config = make(std::move(dependencies));
    observed = config.get();
    config->initialize();

    EXPECT_EQ(_fakes.log->calls(),
              (Strings{"database.init", "backend.initialize:local:en", "profile.getUserInfo", "profile.getLibraryInfo",
                       "credentials.clearLocal", "restore.acknowledge", "restore.clear", "backup.initialize"}));
    EXPECT_EQ(modeWhenOpening, "local/restored-t");
    // The file is saved before the restore is acknowledged.
    EXPECT_EQ(fileWhenAcknowledged["mode"], "AppMode.local");
    EXPECT_EQ(fileWhenAcknowledged["tenant_id"], "restored-t");
    EXPECT_TRUE(fileWhenAcknowledged["active_library_id"].is_null());
    EXPECT_TRUE(fileWhenAcknowledged["last_login_user_id"].is_null());

    EXPECT_FALSE(_fakes.restoredTenant.has_value());
    EXPECT_TRUE(config->isSetupComplete());
    EXPECT_EQ(config->adminName(), "Ana");
    EXPECT_EQ(config->sessionName(), std::nullopt);
    EXPECT_EQ(config->sessionEmail(), std::nullopt);
    EXPECT_EQ(config->sessionRole(), std::nullopt);
    EXPECT_FALSE(config->isAdmin());
    EXPECT_FALSE(config->isLoading());
}

TEST_F(AppConfigTest, RestoreStaysUnacknowledgedWhileTheFileCannotBeSaved) {
    writeConfigFile(R"({"is_setup_complete":true,"mode":"AppMode.cloud","tenant_id":"cloud-t"})");
    _fakes.restoredTenant = "restored-t";
    auto config = make();
    {
        FileSizeLimit limit(64);
        config->initialize();
    }
    const Strings calls = _fakes.log->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "restore.acknowledge"), 0);
    EXPECT_EQ(_fakes.restoredTenant, "restored-t");  // still handed over at the next start
    EXPECT_EQ(configFile()["tenant_id"], "cloud-t");
    EXPECT_EQ(config->tenantId(), "restored-t");
    EXPECT_FALSE(config->isLoading());
}

TEST_F(AppConfigTest, FailedDatabaseOpeningStopsStartUpWithLoadingStillOn) {
    auto dependencies = _fakes.dependencies();
    dependencies.initLocalDatabase = [] { throw StateError("cannot open"); };
    auto config = make(std::move(dependencies));
    EXPECT_THROW(config->initialize(), StateError);
    EXPECT_TRUE(config->isLoading());
    EXPECT_TRUE(_fakes.log->calls().empty());
}

TEST_F(AppConfigTest, UnreadableBusinessProfileDoesNotStopStartUp) {
    _fakes.profile->failReads = true;
    auto config = started();
    EXPECT_FALSE(config->isLoading());
    EXPECT_EQ(_fakes.log->calls().back(), "backup.initialize");
}

TEST_F(AppConfigTest, DamagedConfigIsKeptAsideBeforeTheFileIsRewritten) {
    const std::string damaged = R"({"is_setup_complete":"true","api_endpoint":"https://own"})";
    writeConfigFile(damaged);
    auto config = started();

    EXPECT_TRUE(config->configFileExists());
    EXPECT_FALSE(config->isSetupComplete());
    EXPECT_FALSE(config->isCustomEndpoint());
    // FakeClock starts at 2026-01-01T00:00:00Z.
    const fs::path aside = configPath().parent_path() / "config.json.damaged-20260101T000000000Z";
    EXPECT_EQ(readWholeFile(aside), damaged);
    EXPECT_EQ(configFile()["is_setup_complete"], false);
}

TEST_F(AppConfigTest, HealthyConfigIsLoadedAndLeftInPlace) {
    writeConfigFile(R"({"is_setup_complete":true,"language":"bn","tenant_id":"t1"})");
    auto config = started();
    EXPECT_TRUE(config->isSetupComplete());
    EXPECT_EQ(config->language(), "bn");
    EXPECT_EQ(config->tenantId(), "t1");
    EXPECT_EQ(filesIn(configPath().parent_path()), Strings{"config.json"});
    EXPECT_EQ(_fakes.log->calls().front(), "database.init");
}

TEST_F(AppConfigTest, SettersNotifyFirstAndThenWriteTheFile) {
    auto config = started();
    struct Case {
        const char* key;
        std::function<void(AppConfig&)> change;
        nlohmann::json written;
    };
    const std::vector<Case> cases = {
        {"is_setup_complete", [](AppConfig& c) { c.setSetupComplete(true); }, true},
        {"mode", [](AppConfig& c) { c.setMode(AppMode::Cloud); }, "AppMode.cloud"},
        {"language", [](AppConfig& c) { c.setLanguage("  BN "); }, "bn"},
        {"theme_mode", [](AppConfig& c) { c.setThemeMode(ThemeMode::Dark); }, "ThemeMode.dark"},
        {"tenant_id", [](AppConfig& c) { c.setTenantId("t9"); }, "t9"},
        {"active_library_id", [](AppConfig& c) { c.setActiveLibraryId("lib-1"); }, "lib-1"},
        {"last_login_user_id", [](AppConfig& c) { c.setLastLoginUserId("  Ana@X.org "); }, "ana@x.org"},
        {"backup_location", [](AppConfig& c) { c.setBackupLocation("/srv/backups"); }, "/srv/backups"},
        {"is_connection_tested", [](AppConfig& c) { c.setConnectionTested(true); }, true},
        {"api_endpoint", [](AppConfig& c) { c.setApiEndpoint("https://own.example", true); }, "https://own.example"},
        {"establishment_name",
         [](AppConfig& c) { c.setEstablishmentDetails({.name = "Central", .persistBusinessData = false}); },
         "Central"},
        {"currency_code", [](AppConfig& c) { c.updateSystemSettings({.currencyCode = "bdt"}); }, "BDT"},
        {"timezone", [](AppConfig& c) { c.updateSystemSettings({.timezone = "Asia/Dhaka"}); }, "Asia/Dhaka"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<nlohmann::json> seenByListeners;
        const auto id = config->addListener([&] { seenByListeners.push_back(configFile().value(c.key, nlohmann::json())); });
        c.change(*config);
        config->removeListener(id);
        ASSERT_FALSE(seenByListeners.empty());
        for (const auto& seen : seenByListeners) EXPECT_NE(seen, c.written);
        EXPECT_EQ(configFile()[c.key], c.written);
    }
    // The new values load back.
    AppSettings reloaded;
    ASSERT_EQ(ConfigFile::load(configPath(), reloaded).status, ConfigFile::LoadStatus::Loaded);
    EXPECT_EQ(reloaded, config->settings());
}

TEST_F(AppConfigTest, ModeAndLanguageRebuildTheServicesBeforeListenersHear) {
    auto config = started();
    _fakes.log->clear();
    config->addListener([&] { _fakes.log->add("notify"); });
    config->setMode(AppMode::Cloud);
    config->setLanguage("fr");
    EXPECT_EQ(_fakes.log->calls(), (Strings{"backend.rebuild:cloud:en", "notify", "backend.rebuild:cloud:en", "notify"}));
    config->setLanguage("ar");
    EXPECT_EQ(_fakes.log->calls().at(4), "backend.rebuild:cloud:ar");
}

TEST_F(AppConfigTest, OnlyACustomEndpointIsStored) {
    ScopedEnvironment deployment("SHELVORA_CLOUD_API_URL", "https://deploy.example/api");
    auto config = started();
    EXPECT_EQ(config->apiEndpoint(), "https://deploy.example/api");

    config->setConnectionTested(false, NetworkDiagnosticResult::Timeout);
    config->setApiEndpoint("https://own.example", true);
    EXPECT_EQ(configFile()["api_endpoint"], "https://own.example");
    EXPECT_EQ(config->connectionDiagnostic(), NetworkDiagnosticResult::Timeout);

    config->setConnectionTested(true);
    config->setApiEndpoint("https://ignored.example", false);
    EXPECT_EQ(config->apiEndpoint(), "https://deploy.example/api");
    EXPECT_FALSE(config->isConnectionTested());
    EXPECT_FALSE(configFile().contains("api_endpoint"));
    EXPECT_EQ(configFile()["is_custom_endpoint"], false);
}

TEST_F(AppConfigTest, SmallStateChanges) {
    auto config = started();
    int notifications = 0;
    config->addListener([&] { ++notifications; });

    config->setThemeModeForLogin(ThemeMode::Light);
    EXPECT_EQ(config->themeMode(), ThemeMode::Light);
    EXPECT_EQ(config->takePendingLoginThemeMode(), ThemeMode::Light);
    EXPECT_EQ(config->takePendingLoginThemeMode(), std::nullopt);

    config->setLastLoginUserId("   ");
    EXPECT_EQ(config->lastLoginUserId(), std::nullopt);
    config->setIsCloudRegistered(true);
    EXPECT_TRUE(config->isCloudRegistered());
    EXPECT_FALSE(configFile().contains("is_cloud_registered"));
    EXPECT_EQ(notifications, 3);

    EXPECT_EQ(config->currentUserKey(), "");  // no administrator e-mail yet
    config->setSessionUser({.email = " staff@x.org "});
    EXPECT_EQ(config->currentUserKey(), "staff@x.org");
    config->setLastLoginUserId("U-7");
    EXPECT_EQ(config->currentUserKey(), "u-7");
}

TEST_F(AppConfigTest, SavesFromManyThreadsEndWithTheLatestValues) {
    auto config = started();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&config, t] {
            for (int i = 0; i < 20; ++i) config->setTenantId("t" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (int i = 0; i < 200; ++i) (void)config->settings();  // reads go on meanwhile
    for (auto& writer : writers) writer.join();

    EXPECT_EQ(configFile()["tenant_id"], config->tenantId().value());
    EXPECT_EQ(filesIn(configPath().parent_path()), Strings{"config.json"});
}

TEST_F(AppConfigTest, AnInterruptedSaveLeavesThePreviousFileWhole) {
    auto config = started();
    config->setTenantId("before");
    const std::string before = readWholeFile(configPath()).value();

    {
        FileSizeLimit limit(64);
        config->setTenantId("after");
        EXPECT_FALSE(config->saveConfig());
    }
    EXPECT_EQ(readWholeFile(configPath()), before);
    EXPECT_EQ(filesIn(configPath().parent_path()), Strings{"config.json"});
    EXPECT_EQ(config->tenantId(), "after");

    EXPECT_TRUE(config->saveConfig());
    EXPECT_EQ(configFile()["tenant_id"], "after");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
