#include "core/config/config_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/utils/atomic_file.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::IsolatedDataFolder;
using testing::ScopedEnvironment;

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct LoadCase {
    const char* name;
    std::string file;
    ConfigFile::LoadStatus status;
    // Applied to the values of a new installation, gives every field the load must produce.
    std::function<void(AppSettings&, const fs::path& defaultBackup)> expect;
};

class ConfigFileLoad : public ::testing::Test {
protected:
    IsolatedDataFolder _folder;
    ScopedEnvironment _cloudUrl{"SHELVORA_CLOUD_API_URL", "https://cloud.test/api"};
    fs::path _file = _folder.root() / "config.json";
    fs::path _defaultBackup = _folder.root() / "home" / "Brevant" / "Shelvora" / "Backups";
};

TEST_F(ConfigFileLoad, EveryRuleOfTheLoadTable) {
    using Status = ConfigFile::LoadStatus;
    const std::vector<LoadCase> cases = {
        {"empty object: start values plus the default backup folder", "{}", Status::Loaded,
         [](AppSettings& s, const fs::path& backup) { s.backupLocation = backup.string(); }},
        {"a complete file", R"({"is_setup_complete":true,"mode":"AppMode.cloud","language":"ar",
            "theme_mode":"ThemeMode.dark","tenant_id":"t1","active_library_id":"lib-2","last_logo_id":"logo-9",
            "backup_location":"/srv/backups","date_time_format":"Y-m-d","timezone":"Asia/Dhaka","time_format":"H:i",
            "establishment_name":"Central","establishment_logo_url":"https://x/logo.png","currency_code":"BDT",
            "currency_name":"x","currency_symbol":"x","currency_safe_symbol":"x","last_login_user_id":"ana",
            "is_custom_endpoint":true,"is_connection_tested":true,"api_endpoint":"https://mine.example/api"})",
         Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.isSetupComplete = true;
             s.mode = AppMode::Cloud;
             s.language = "ar";
             s.themeMode = ThemeMode::Dark;
             s.tenantId = "t1";
             s.activeLibraryId = "lib-2";
             s.lastLogoId = "logo-9";
             s.backupLocation = "/srv/backups";
             s.dateTimeFormat = "Y-m-d";
             s.timezone = "Asia/Dhaka";
             s.timeFormat = "H:i";
             s.establishmentName = "Central";
             s.establishmentLogoUrl = "https://x/logo.png";
             s.currency = *CurrencyService::findByCode("BDT");
             s.lastLoginUserId = "ana";
             s.isCustomEndpoint = true;
             s.isConnectionTested = true;
             s.apiEndpoint = "https://mine.example/api";
         }},
        {"custom flag without an address keeps the built-in endpoint",
         R"({"mode":"AppMode.cloud","is_custom_endpoint":true,"backup_location":"b"})", Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.mode = AppMode::Cloud;
             s.backupLocation = "b";
             s.apiEndpoint = "https://cloud.test/api";
             s.isCustomEndpoint = false;
         }},
        {"an address without the flag is custom", R"({"api_endpoint":"https://own","backup_location":"b"})",
         Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.apiEndpoint = "https://own";
             s.isCustomEndpoint = true;
             s.backupLocation = "b";
         }},
        {"mode, theme and language only in their written forms",
         R"({"mode":"cloud","theme_mode":"dark","language":"  BN ","backup_location":"b"})", Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.language = "bn";
             s.backupLocation = "b";
         }},
        {"an unknown language", R"({"language":"fr","backup_location":"b"})", Status::Loaded,
         [](AppSettings& s, const fs::path&) { s.backupLocation = "b"; }},
        {"a half-stored regional setting resets zone and time format",
         R"({"timezone":"Asia/Dhaka","date_time_format":"Y-m-d","backup_location":"b"})", Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.dateTimeFormat = "Y-m-d";
             s.backupLocation = "b";
         }},
        {"null flags and formats count as missing",
         R"({"is_setup_complete":null,"is_connection_tested":null,"time_format":null,"backup_location":""})",
         Status::Loaded, [](AppSettings& s, const fs::path& backup) { s.backupLocation = backup.string(); }},
        {"the old last_login_email key", R"({"last_login_email":"old@x.org","backup_location":"b"})", Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.lastLoginUserId = "old@x.org";
             s.backupLocation = "b";
         }},
        {"currency found by name, and stored as other values",
         R"({"currency_name":"Euro","backup_location":"b"})", Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.currency = *CurrencyService::findByCode("EUR");
             s.backupLocation = "b";
         }},
        {"an unknown currency code given as a number keeps its text",
         R"({"currency_code":978,"currency_symbol":"E","backup_location":"b"})", Status::Loaded,
         [](AppSettings& s, const fs::path&) {
             s.currency = {"978", "978", "E", "978"};
             s.backupLocation = "b";
         }},
        {"a text where a flag belongs stops at the first key", R"({"is_setup_complete":"true","mode":"AppMode.cloud"})",
         Status::Damaged, [](AppSettings&, const fs::path&) {}},
        {"keys before a wrong value keep their loaded values; no later step runs",
         R"({"is_setup_complete":true,"mode":"AppMode.cloud","tenant_id":5,"timezone":"Asia/Dhaka"})",
         Status::Damaged,
         [](AppSettings& s, const fs::path&) {
             s.isSetupComplete = true;
             s.mode = AppMode::Cloud;
         }},
        {"a null api_endpoint is damage",
         R"({"is_setup_complete":true,"currency_code":"INR","api_endpoint":null,"is_connection_tested":true})",
         Status::Damaged,
         [](AppSettings& s, const fs::path&) {
             s.isSetupComplete = true;
             s.currency = *CurrencyService::findByCode("INR");
         }},
        {"not JSON", "{\"is_setup_complete\": tru", Status::Damaged, [](AppSettings&, const fs::path&) {}},
        {"not an object", "[1,2]", Status::Damaged, [](AppSettings&, const fs::path&) {}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(_file, c.file);
        AppSettings loaded;
        const auto result = ConfigFile::load(_file, loaded);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error.empty(), c.status != ConfigFile::LoadStatus::Damaged) << result.error;
        AppSettings expected;
        c.expect(expected, _defaultBackup);
        EXPECT_EQ(loaded, expected);
    }
}

TEST_F(ConfigFileLoad, MissingFileIsNotDamage) {
    AppSettings loaded;
    EXPECT_EQ(ConfigFile::load(_file, loaded).status, ConfigFile::LoadStatus::Missing);
    EXPECT_EQ(loaded, AppSettings{});
}

TEST_F(ConfigFileLoad, WrittenSettingsLoadBackUnchanged) {
    AppSettings settings;
    settings.isSetupComplete = true;
    settings.mode = AppMode::Cloud;
    settings.language = "bn";
    settings.themeMode = ThemeMode::Light;
    settings.tenantId = "t-1";
    settings.backupLocation = "/b";
    settings.timezone = "Europe/Paris";
    settings.establishmentName = "Bibliothèque \"Centrale\"";
    settings.currency = *CurrencyService::findByCode("JPY");
    settings.isCustomEndpoint = true;
    settings.apiEndpoint = "https://own.example";
    ConfigFile::write(_file, settings);

    AppSettings loaded;
    ASSERT_EQ(ConfigFile::load(_file, loaded).status, ConfigFile::LoadStatus::Loaded);
    EXPECT_EQ(loaded, settings);
}

TEST(ConfigFileSave, KeysInTheirFixedOrderWithTheEndpointLastAndOnlyWhenCustom) {
    const std::vector<std::string> order = {
        "is_setup_complete", "mode", "language", "theme_mode", "tenant_id", "active_library_id", "last_logo_id",
        "backup_location", "date_time_format", "timezone", "time_format", "establishment_name",
        "establishment_logo_url", "currency_code", "currency_name", "currency_symbol", "currency_safe_symbol",
        "last_login_user_id", "is_custom_endpoint", "is_connection_tested"};
    const auto keysOf = [](const nlohmann::ordered_json& document) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : document.items()) keys.push_back(key);
        return keys;
    };

    AppSettings settings;
    EXPECT_EQ(keysOf(ConfigFile::toJson(settings)), order);
    EXPECT_TRUE(ConfigFile::toJson(settings)["tenant_id"].is_null());
    EXPECT_EQ(ConfigFile::toJson(settings)["mode"], "AppMode.local");
    EXPECT_EQ(ConfigFile::toJson(settings)["theme_mode"], "ThemeMode.system");

    settings.isCustomEndpoint = true;
    auto withEndpoint = order;
    withEndpoint.push_back("api_endpoint");
    EXPECT_EQ(keysOf(ConfigFile::toJson(settings)), withEndpoint);
}

TEST(ConfigFileSave, WritesCompactTextAndKeepsADamagedFileAside) {
    testing::TemporaryDirectory folder;
    const fs::path file = folder.path() / "config.json";
    ConfigFile::write(file, AppSettings{});
    const std::string text = readWholeFile(file).value();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.rfind(R"({"is_setup_complete":false,"mode":"AppMode.local",)", 0), 0u) << text;

    const auto now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 11} + std::chrono::hours(14) +
                     std::chrono::minutes(5) + std::chrono::seconds(9) + std::chrono::milliseconds(123);
    const fs::path first = ConfigFile::keepDamagedAside(file, now);
    EXPECT_EQ(first, folder.path() / "config.json.damaged-20260311T140509123Z");
    EXPECT_EQ(readWholeFile(first), text);
    EXPECT_FALSE(fs::exists(file));
    // A second damaged file in the same millisecond never replaces the first one kept.
    writeText(file, "{broken");
    const fs::path second = ConfigFile::keepDamagedAside(file, now);
    EXPECT_NE(second, first);
    EXPECT_EQ(readWholeFile(second), "{broken");
    EXPECT_EQ(readWholeFile(first), text);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
