#include <gtest/gtest.h>

#include "app_config_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Strings = std::vector<std::string>;

Strings keysOf(const nlohmann::ordered_json& values) {
    Strings keys;
    for (const auto& [key, value] : values.items()) keys.push_back(key);
    return keys;
}

TEST_F(AppConfigTest, BusinessProfileFillsTheAdministratorAndPresetsTheSession) {
    writeConfigFile(R"({"timezone":"Europe/Paris","date_time_format":"d.m.Y","time_format":"H:i",)"
                    R"("establishment_name":"From file","currency_code":"EUR"})");
    _fakes.profile->user = nlohmann::json{{"name", "Ana"},          {"designation", "Head"},
                                          {"email", "ana@x.org"},   {"phone", "+880 1712 345678"},
                                          {"dialing_code", ""},     {"country_iso", ""},
                                          {"address", "Road 1"},    {"profile_image", nullptr},
                                          {"password", "bv_pwd_v1:stored"}};
    _fakes.profile->library = nlohmann::json{{"name", "Central"},       {"website", "https://central.example"},
                                             {"logo", "/logos/c.png"}, {"currency_code", "bdt"},
                                             {"timezone", "Asia/Dhaka"}, {"time_format", nullptr}};
    auto config = started();

    EXPECT_EQ(config->adminDialingCode(), "+880");
    EXPECT_EQ(config->adminPhone(), "1712 345678");
    EXPECT_EQ(config->adminCountryIso(), "bd");
    EXPECT_EQ(config->adminCountry(), "Bangladesh");
    EXPECT_EQ(config->sessionName(), "Ana");
    EXPECT_EQ(config->sessionDesignation(), "Head");
    EXPECT_EQ(config->sessionAddress(), "Road 1");
    EXPECT_EQ(config->sessionProfileImage(), std::nullopt);
    EXPECT_EQ(config->sessionPhone(), "1712 345678");
    EXPECT_EQ(config->sessionCountryIso(), "bd");
    // The profile is shown before anyone signs in, but it grants no role.
    EXPECT_EQ(config->sessionRole(), std::nullopt);
    EXPECT_FALSE(config->isAdmin());

    // The database wins over the file where it has a value.
    EXPECT_EQ(config->establishmentName(), "Central");
    EXPECT_EQ(config->establishmentAddress(), std::nullopt);
    EXPECT_EQ(config->establishmentWebsite(), "https://central.example");
    EXPECT_EQ(config->establishmentLogoUrl(), "/logos/c.png");
    EXPECT_EQ(config->currencyCode(), "BDT");
    EXPECT_EQ(config->currencySymbol(), CurrencyService::findByCode("BDT")->symbol);
    EXPECT_EQ(config->timezone(), "Asia/Dhaka");
    EXPECT_EQ(config->dateTimeFormat(), "d.m.Y");
    EXPECT_EQ(config->timeFormat(), "H:i");
}

TEST_F(AppConfigTest, StoredDialingCodeAndCountryWinOverThePhoneText) {
    _fakes.profile->user = nlohmann::json{{"phone", "5551234"}, {"dialing_code", "+44"}, {"country_iso", "GB"},
                                          {"country_name", "Britain"}};
    auto config = started();
    EXPECT_EQ(config->adminPhone(), "5551234");
    EXPECT_EQ(config->adminDialingCode(), "+44");
    EXPECT_EQ(config->adminCountryIso(), "gb");
    EXPECT_EQ(config->adminCountry(), "Britain");
    EXPECT_EQ(config->adminName(), "");
}

TEST_F(AppConfigTest, CommittedPasswordReachesTheProfileOnlyAsItsHash) {
    auto config = started();
    config->updateRegistration({.name = "Ana", .designation = "Head", .email = "ana@x.org", .phone = "1712 345678",
                                .dialingCode = "+880", .countryName = "Bangladesh", .countryIso = "BD"});
    config->setEstablishmentDetails({.name = "Central", .address = "Road 1", .persistBusinessData = false});
    config->setPassword("S3cret pass!");
    config->setConfirmPassword("S3cret pass!");
    const size_t savesBefore = _fakes.profile->savedUsers.size();

    config->commitPasswordForLogin();

    ASSERT_EQ(_fakes.profile->savedUsers.size(), savesBefore + 1);
    const auto& administrator = _fakes.profile->savedUsers.back();
    EXPECT_EQ(keysOf(administrator), (Strings{"name", "designation", "email", "phone", "dialing_code", "country_name",
                                              "country_iso", "role", "is_system_admin", "password"}));
    EXPECT_EQ(administrator["phone"], "+880 1712 345678");
    EXPECT_EQ(administrator["country_iso"], "bd");
    EXPECT_EQ(administrator["role"], "admin");
    EXPECT_EQ(administrator["is_system_admin"], 1);
    const std::string hash = administrator["password"].get<std::string>();
    EXPECT_TRUE(SecurityService::verifyPassword("S3cret pass!", hash));
    EXPECT_EQ(administrator.dump().find("S3cret"), std::string::npos);

    const auto& organization = _fakes.profile->savedLibraries.back();
    EXPECT_EQ(keysOf(organization),
              (Strings{"name", "address", "website", "logo", "country", "country_iso", "dialing_code", "phone",
                       "currency_code", "currency_name", "currency_symbol", "currency_safe_symbol", "timezone",
                       "date_format", "time_format"}));
    EXPECT_EQ(organization["name"], "Central");
    EXPECT_TRUE(organization["website"].is_null());
    EXPECT_EQ(organization["phone"], "1712 345678");
    EXPECT_EQ(config->pendingPassword(), "");
    EXPECT_EQ(config->pendingConfirmPassword(), "");
    EXPECT_EQ(readWholeFile(configPath()).value().find("S3cret"), std::string::npos);

    // Without a new password the stored hash is written back unchanged.
    config->saveBusinessData();
    EXPECT_EQ(_fakes.profile->savedUsers.back()["password"], hash);

    // Until setup is complete the saves are the setup's own; afterwards they are the signed-in
    // user's, whose rights the store checks.
    for (const auto context : _fakes.profile->saveContexts) EXPECT_EQ(context, ProfileSaveContext::FirstRunSetup);
    config->setSetupComplete(true);
    config->saveBusinessData();
    EXPECT_EQ(_fakes.profile->saveContexts.back(), ProfileSaveContext::SignedInUser);
    EXPECT_EQ(_fakes.profile->saveContexts.end()[-2], ProfileSaveContext::SignedInUser);
}

TEST_F(AppConfigTest, RegistrationThatChangesNothingSavesNothing) {
    auto config = started();
    const RegistrationUpdate registration{.name = "Ana", .phone = "1", .dialingCode = "+1", .countryName = "USA",
                                          .countryIso = "US"};
    config->updateRegistration(registration);
    EXPECT_EQ(_fakes.profile->savedUsers.size(), 1u);
    config->updateRegistration(registration);
    EXPECT_EQ(_fakes.profile->savedUsers.size(), 1u);
}

TEST_F(AppConfigTest, EmptyAdministratorPhoneLoadsBackAsTheDialingCodeAlone) {
    {
        auto config = started();
        config->updateRegistration({.name = "Ana", .phone = "", .dialingCode = "+44", .countryName = "United Kingdom",
                                    .countryIso = "gb"});
        EXPECT_EQ(_fakes.profile->savedUsers.back()["phone"], "+44 ");
    }
    AppConfigFakes restarted;
    restarted.profile = _fakes.profile;
    auto config = make(restarted.dependencies());
    config->initialize();
    EXPECT_EQ(config->adminDialingCode(), "+44");
    EXPECT_EQ(config->adminPhone(), "");
}

TEST_F(AppConfigTest, ProfileFailuresReachTheCallerAndTheFileIsStillSaved) {
    auto config = started();
    _fakes.profile->failSaves = true;

    config->setPassword("pw");
    EXPECT_THROW(config->commitPasswordForLogin(), StateError);
    EXPECT_EQ(config->pendingPassword(), "pw");  // kept for another try

    EXPECT_THROW(config->updateSystemSettings({.currencyCode = "eur", .timezone = "Europe/Paris"}), StateError);
    EXPECT_EQ(configFile()["currency_code"], "EUR");
    EXPECT_EQ(configFile()["timezone"], "Europe/Paris");

    EXPECT_THROW(config->setEstablishmentDetails({.name = "Central"}), StateError);
    EXPECT_EQ(configFile()["establishment_name"], "Central");
}

class AppConfigCloudTest : public AppConfigTest {
protected:
    std::unique_ptr<AppConfig> startedWithServer() {
        auto dependencies = _fakes.dependencies();
        dependencies.sendHttp = [this](const HttpRequest& request) -> HttpResult {
            _requests.push_back(request);
            if (_onSend) _onSend();
            if (_networkDown) return HttpError{HttpErrorKind::Connect, "connection reset"};
            return _response;
        };
        dependencies.diagnoseNetwork = [this](const std::string& url) {
            _diagnosed.push_back(url);
            return NetworkDiagnosticResult::Timeout;
        };
        auto config = make(std::move(dependencies));
        config->initialize();
        return config;
    }
    static HttpResponse answer(int status, std::string body) {
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }

    HttpResponse _response;
    bool _networkDown = false;
    std::function<void()> _onSend;
    std::vector<HttpRequest> _requests;
    Strings _diagnosed;
};

TEST_F(AppConfigCloudTest, ConnectionTestRecordsTheOutcomeAndTheDiagnosis) {
    auto config = startedWithServer();
    config->setApiEndpoint("https://own.example/api", true);
    config->setLanguage("bn");

    _response = answer(500, "oops");
    EXPECT_FALSE(config->testConnection());
    ASSERT_EQ(_requests.size(), 1u);
    EXPECT_EQ(_requests[0].method, "GET");
    EXPECT_EQ(_requests[0].url, "https://own.example/api/test-api-connection");
    EXPECT_EQ(_requests[0].timeout, std::chrono::seconds(10));
    EXPECT_EQ(findHeader(_requests[0].headers, "X-Language"), "bn");
    EXPECT_EQ(_diagnosed, Strings{"https://own.example/api/test-api-connection"});
    EXPECT_EQ(config->connectionDiagnostic(), NetworkDiagnosticResult::Timeout);
    EXPECT_EQ(configFile()["is_connection_tested"], false);

    _response = answer(200, "{}");
    EXPECT_TRUE(config->testConnection());
    EXPECT_EQ(config->connectionDiagnostic(), std::nullopt);
    EXPECT_EQ(configFile()["is_connection_tested"], true);

    _networkDown = true;
    EXPECT_FALSE(config->testConnection());
    EXPECT_EQ(_diagnosed.size(), 2u);
    EXPECT_FALSE(config->isConnectionTested());
}

TEST_F(AppConfigCloudTest, AConnectionTestCountsOnlyForTheEndpointItTested) {
    auto config = startedWithServer();
    config->setApiEndpoint("https://one.example/api", true);
    AppConfig* raw = config.get();
    _response = answer(200, "{}");
    // The address is edited while the request is on its way.
    _onSend = [raw] { raw->setApiEndpoint("https://two.example/api", true); };
    config->testConnection();
    EXPECT_EQ(config->apiEndpoint(), "https://two.example/api");
    EXPECT_FALSE(config->isConnectionTested());
    EXPECT_EQ(configFile()["is_connection_tested"], false);

    _onSend = nullptr;
    EXPECT_TRUE(config->testConnection());
    EXPECT_TRUE(config->isConnectionTested());
}

TEST_F(AppConfigCloudTest, BrandingIsFetchedOnlyInCloudModeWithEncodedIds) {
    auto config = startedWithServer();
    config->setTenantId("t 1&x=y");
    config->fetchBranding();
    EXPECT_TRUE(_requests.empty());  // local mode

    config->setMode(AppMode::Cloud);
    config->setActiveLibraryId("L/1");
    _response = answer(200, R"({"success":false,"data":{"name":"Ignored"}})");
    config->fetchBranding();
    ASSERT_EQ(_requests.size(), 1u);
    EXPECT_EQ(_requests[0].url, config->apiEndpoint() + "/branding?tenant_id=t%201%26x%3Dy&library_id=L%2F1");
    EXPECT_EQ(_requests[0].timeout, std::chrono::milliseconds::zero());  // no time limit
    EXPECT_EQ(config->establishmentName(), std::nullopt);

    _response = answer(200, R"({"success":true,"data":{"name":"Central","logo_url":"https://c/logo.png","tenant_id":42}})");
    config->fetchBranding();
    EXPECT_EQ(config->establishmentName(), "Central");
    EXPECT_EQ(config->establishmentLogoUrl(), "https://c/logo.png");
    EXPECT_EQ(config->tenantId(), "42");
    EXPECT_EQ(config->activeLibraryId(), std::nullopt);
    EXPECT_EQ(configFile()["tenant_id"], "42");

    _response = answer(200, "not json");
    config->fetchBranding();
    EXPECT_EQ(config->tenantId(), "42");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
