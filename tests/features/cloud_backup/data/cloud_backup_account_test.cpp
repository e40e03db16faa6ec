#include <nlohmann/json.hpp>

#include <thread>

#include "core/api/http_client.h"
#include "features/cloud_backup/data/cloud_backup_form.h"
#include "features/cloud_backup/data/cloud_backup_url.h"
#include "features/cloud_backup/data/cloud_backup_provider_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::json;

std::string queryOf(const std::string& url, const char* name) {
    const auto fields = parseFormFields(url.substr(url.find('?') + 1));
    const auto values = formValues(fields, name);
    return values.size() == 1 ? values.front() : "<" + std::to_string(values.size()) + ">";
}

TEST_P(CloudBackupProviderTest, SignsInThroughTheBrokerOrDirectlyWithStateAndPkce) {
    for (const bool broker : {true, false}) {
        SCOPED_TRACE(broker ? "broker" : "direct");
        provider = makeProvider(broker ? brokerConfiguration() : directConfiguration());
        EXPECT_EQ(provider->accountState().status, CloudBackupConnectionStatus::disconnected);
        const auto state = provider->connect(cancellation);
        EXPECT_EQ(state.status, CloudBackupConnectionStatus::connected);
        EXPECT_EQ(state.accountLabel, std::optional<std::string>("ada@example.test"));
        EXPECT_EQ(state.accountSubject, std::optional<std::string>("subject-42"));

        const std::string url = drive.lastAuthorizationUrl();
        EXPECT_EQ(queryOf(url, "state").size(), 43u);
        EXPECT_EQ(queryOf(url, "code_challenge").size(), 43u);
        const std::string redirect = queryOf(url, broker ? "return_url" : "redirect_uri");
        EXPECT_EQ(redirect.substr(0, google() ? 17 : 17), google() ? "http://127.0.0.1:" : "http://localhost:");
        if (broker) {
            EXPECT_NE(url.find("/auth/" + std::string(google() ? "google" : "microsoft") + "?context=cloud_backup"),
                      std::string::npos);
        } else {
            EXPECT_EQ(queryOf(url, "code_challenge_method"), "S256");
            EXPECT_EQ(queryOf(url, "prompt"), google() ? "consent" : "select_account");
        }

        const Json record = Json::parse(store.entries().at(provider->tokensEntry()));
        const std::vector<std::string> keys = {"client_id", "access_token", "refresh_token", "expires_at",
                                               "account_subject", "account_label"};
        std::vector<std::string> found;
        for (const auto& item : record.items()) found.push_back(item.key());
        EXPECT_EQ(found.size(), keys.size());
        EXPECT_EQ(record["client_id"],
                  broker ? "broker:" + drive.brokerOrigin() + ":" + (google() ? "googleDrive" : "oneDrive")
                         : std::string("desktop-client"));
        EXPECT_EQ(record["expires_at"], "2026-01-01T01:00:00.000Z");
        drive.joinBrowser();
    }
    // With the broker, nothing went to the providers' own token endpoints; directly, nothing to the broker.
    int brokerCalls = 0, directCalls = 0;
    for (const auto& request : drive.api.requests()) {
        brokerCalls += request.path.rfind("/api/v1/auth/", 0) == 0 ? 1 : 0;
        directCalls += (request.path == "/token" || request.path == "/common/oauth2/v2.0/token") ? 1 : 0;
    }
    EXPECT_EQ(brokerCalls, 1);
    EXPECT_EQ(directCalls, 1);
}

TEST_P(CloudBackupProviderTest, CallbacksWithoutTheRightStateAreRefusedAndAnErrorDenies) {
    provider = makeProvider(brokerConfiguration());
    CloudBackupProviderEnvironment env = environment();
    std::vector<int> statuses;
    std::thread browser;
    env.openBrowser = [&](const std::string& url) {
        const std::string state = queryOf(url, "state");
        const std::string callback = queryOf(url, "return_url");
        browser = std::thread([=, &statuses] {
            statuses.push_back(fakeBrowserGet(callback + "?code=c1&state=wrong").first);
            statuses.push_back(fakeBrowserGet(callback + "?code=c1&state=" + state + "&state=" + state).first);
            const std::string base = callback.substr(0, callback.find("/oauth2"));
            statuses.push_back(fakeBrowserGet(base + "/other?code=c1&state=" + state).first);
            HttpClient client;
            HttpRequest post;
            post.method = "POST";
            post.url = callback + "?code=c1&state=" + state;
            statuses.push_back(client.send(post).response().status);
            statuses.push_back(fakeBrowserGet(callback + "?error=access_denied&code=c1&state=" + state).first);
            statuses.push_back(fakeBrowserGet(callback + "?code=late&state=" + state).first);
        });
        return true;
    };
    provider = std::make_unique<CloudBackupProvider>(brokerConfiguration(), kind(), "/data/dir", env);
    EXPECT_EQ(codeOf([&] { provider->connect(cancellation); }), "authorization_denied");
    browser.join();
    // The late callback may find the listener closed (0) or still answer with the page (200).
    ASSERT_GE(statuses.size(), 5u);
    EXPECT_EQ(std::vector<int>(statuses.begin(), statuses.begin() + 5), (std::vector<int>{400, 400, 400, 400, 200}));
    EXPECT_EQ(store.entries().count(provider->tokensEntry()), 0u);
}

TEST_P(CloudBackupProviderTest, RefusesBadConfigurationsAndMissingBrowsers) {
    CloudBackupOAuthConfiguration none;
    provider = makeProvider(none);
    EXPECT_EQ(provider->accountState().status, CloudBackupConnectionStatus::missingConfiguration);
    EXPECT_EQ(codeOf([&] { provider->connect(cancellation); }), "missing_configuration");

    CloudBackupOAuthConfiguration plain;
    plain.brokerOrigin = "http://broker.example.test";
    provider = makeProvider(plain);
    EXPECT_EQ(codeOf([&] { provider->connect(cancellation); }), "invalid_configuration");

    if (!google()) {
        CloudBackupOAuthConfiguration tenant = directConfiguration();
        tenant.microsoftTenant = "common/../x";
        provider = makeProvider(tenant);
        EXPECT_EQ(codeOf([&] { provider->connect(cancellation); }), "invalid_configuration");
    }
    CloudBackupProviderEnvironment env = environment();
    env.openBrowser = [](const std::string&) { return false; };
    provider = std::make_unique<CloudBackupProvider>(brokerConfiguration(), kind(), "/data/dir", env);
    EXPECT_EQ(codeOf([&] { provider->connect(cancellation); }), "browser_unavailable");
    drive.switches().authorizationError = "access_denied";
    provider = makeProvider(brokerConfiguration());
    EXPECT_EQ(codeOf([&] { provider->connect(cancellation); }), "authorization_denied");
}

TEST_P(CloudBackupProviderTest, TokenAnswersAreCheckedAndTheirLifetimeClamped) {
    struct Case {
        const char* what;
        std::function<void(FakeCloudDrive::Switches&)> set;
        std::string code;
        std::string expiresAt;
    };
    const std::string driveScope = google() ? "openid https://www.googleapis.com/auth/drive.appdata"
                                            : "openid https://graph.microsoft.com/Files.ReadWrite.AppFolder";
    const std::vector<Case> cases = {
        {"mac token", [](auto& s) { s.tokenType = "mac"; }, "authorization_failed", ""},
        {"bearer in any case", [](auto& s) { s.tokenType = "BEARER"; }, "", "2026-01-01T01:00:00.000Z"},
        {"no token type", [](auto& s) { s.tokenType.reset(); }, "", "2026-01-01T01:00:00.000Z"},
        {"only openid scopes", [](auto& s) { s.scope = "openid email profile"; }, "permission_denied", ""},
        {"drive scope", [&](auto& s) { s.scope = driveScope; }, "", "2026-01-01T01:00:00.000Z"},
        {"expires_in as text", [](auto& s) { s.expiresInJson = "\"120\""; }, "", "2026-01-01T00:02:00.000Z"},
        {"expires_in absent", [](auto& s) { s.expiresInJson = ""; }, "", "2026-01-01T01:00:00.000Z"},
        {"expires_in huge", [](auto& s) { s.expiresInJson = "4000000000000"; }, "", "2026-01-02T00:00:00.000Z"},
        {"expires_in huge text", [](auto& s) { s.expiresInJson = "\"99999999999999999999999\""; }, "", "2026-01-02T00:00:00.000Z"},
        {"expires_in tiny", [](auto& s) { s.expiresInJson = "1"; }, "", "2026-01-01T00:01:00.000Z"},
        {"expires_in not an integer", [](auto& s) { s.expiresInJson = "\"soon\""; }, "", "2026-01-01T01:00:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive.switches() = FakeCloudDrive::Switches{};
        c.set(drive.switches());
        provider = makeProvider(brokerConfiguration());
        provider->disconnect();
        const std::string code = codeOf([&] { provider->connect(cancellation); });
        drive.joinBrowser();
        EXPECT_EQ(code, c.code.empty() ? "<none>" : c.code);
        if (c.code.empty()) {
            EXPECT_EQ(Json::parse(store.entries().at(provider->tokensEntry()))["expires_at"], c.expiresAt);
        }
    }
}

TEST_P(CloudBackupProviderTest, RefreshesOnceForAllCallersAndKeepsTheOldRefreshToken) {
    CloudBackupProvider& account = connected();
    const std::string firstRefresh = Json::parse(store.entries().at(account.tokensEntry()))["refresh_token"];
    const std::string firstAccess = account.accessToken(&cancellation);
    EXPECT_EQ(drive.refreshCount(), 0);

    // 59 seconds before expiry the token is refreshed before use, once for two callers.
    clock.advance(std::chrono::seconds(3600 - 59));
    drive.switches().rotateRefreshToken = false;
    drive.switches().refreshDelayMs = 300;
    std::string a, b;
    std::thread other([&] { a = account.accessToken(&cancellation); });
    b = account.accessToken(&cancellation);
    other.join();
    EXPECT_EQ(drive.refreshCount(), 1);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, firstAccess);
    const Json record = Json::parse(store.entries().at(account.tokensEntry()));
    EXPECT_EQ(record["refresh_token"], firstRefresh);
    EXPECT_EQ(record["account_subject"], "subject-42");
    // A refresh writes the label before the subject.
    EXPECT_LT(store.entries().at(account.tokensEntry()).find("account_label"),
              store.entries().at(account.tokensEntry()).find("account_subject"));

    // A cancelled caller stops waiting, but the refresh still lands.
    clock.advance(std::chrono::hours(2));
    CloudBackupCancellation gone;
    gone.cancel();
    EXPECT_EQ(codeOf([&] { account.accessToken(&gone); }), "cancelled");
    EXPECT_EQ(account.accountState().status, CloudBackupConnectionStatus::connected);
}

TEST_P(CloudBackupProviderTest, AccountStateFollowsTheStoredRecordAndItsConfiguration) {
    CloudBackupProvider& account = connected();
    EXPECT_EQ(account.accountState().status, CloudBackupConnectionStatus::connected);

    // Another broker origin: the old record is still stored but no longer counts.
    CloudBackupOAuthConfiguration other;
    other.brokerOrigin = "https://other-broker.example.test";
    auto moved = makeProvider(other);
    EXPECT_EQ(moved->accountState().status, CloudBackupConnectionStatus::disconnected);
    EXPECT_EQ(codeOf([&] { moved->accessToken(&cancellation); }), "not_connected");
    EXPECT_EQ(store.entries().count(account.tokensEntry()), 1u);

    // Without a refresh token an old access token means expired.
    Json record = Json::parse(store.entries().at(account.tokensEntry()));
    record["refresh_token"] = nullptr;
    store.write(account.tokensEntry(), record.dump());
    clock.advance(std::chrono::hours(2));
    EXPECT_EQ(account.accountState().status, CloudBackupConnectionStatus::expired);
    EXPECT_EQ(codeOf([&] { account.accessToken(&cancellation); }), "reauthorization_required");

    store.write(account.tokensEntry(), "[1]");
    EXPECT_EQ(codeOf([&] { account.accountState(); }), "token_storage_invalid");

    store.write(account.uploadEntry(), "{}");
    account.disconnect();
    EXPECT_EQ(account.accountState().status, CloudBackupConnectionStatus::disconnected);
    EXPECT_TRUE(store.entries().empty());
}

TEST_P(CloudBackupProviderTest, ResponseBodiesAreCappedAtTwoMebibytes) {
    CloudBackupProvider& account = connected();
    const bool isGoogle = google();
    const auto bodyOf = [isGoogle](std::size_t size) {
        std::string body = "{\"" + std::string(isGoogle ? "files" : "value") + "\":[],\"pad\":\"";
        body += std::string(size - body.size() - 2, 'x');
        return body + "\"}";
    };
    drive.switches().pageBody = bodyOf(2097152);
    EXPECT_TRUE(account.list(cancellation).objects.empty());
    drive.switches().pageBody = bodyOf(2097153);
    EXPECT_EQ(codeOf([&] { account.list(cancellation); }), "provider_response_invalid");
    drive.switches().pageBody = "[]";
    EXPECT_EQ(codeOf([&] { account.list(cancellation); }), "provider_response_invalid");
}

TEST_P(CloudBackupProviderTest, DriveStatusesMapToCodes) {
    CloudBackupProvider& account = connected();
    drive.revokeAccessTokens();
    EXPECT_EQ(codeOf([&] { account.list(cancellation); }), "reauthorization_required");
    EXPECT_EQ(codeOf([&] { account.list(cancellation, std::nullopt, 0); }), "invalid_page_size");
    EXPECT_EQ(codeOf([&] { account.list(cancellation, std::nullopt, 101); }), "invalid_page_size");
}

INSTANTIATE_TEST_SUITE_P(Drives, CloudBackupProviderTest,
                         ::testing::Values(FakeCloudDrive::Kind::google, FakeCloudDrive::Kind::oneDrive), kindName);

TEST(CloudBackupContentUrl, OnlyHttpsOnPort443ToTheDrivesHostsPasses) {
    const CloudBackupEndpoints endpoints = CloudBackupEndpoints::defaults();
    struct Case {
        CloudBackupProviderKind kind;
        const char* url;
        bool allowed;
    };
    const auto google = CloudBackupProviderKind::googleDrive;
    const auto oneDrive = CloudBackupProviderKind::oneDrive;
    for (const Case& c : {
             Case{google, "https://www.googleapis.com/upload/drive/v3/files?upload_id=x", true},
             Case{google, "https://WWW.GOOGLEAPIS.COM:443/upload", true},
             Case{google, "http://www.googleapis.com/upload", false},
             Case{google, "https://www.googleapis.com:8443/upload", false},
             Case{google, "https://user@www.googleapis.com/upload", false},
             Case{google, "https://evil.www.googleapis.com/upload", false},
             Case{google, "https://www.googleapis.com.evil.test/upload", false},
             Case{oneDrive, "https://api.onedrive.com/rup/abc", true},
             Case{oneDrive, "https://public.bn.files.1drv.com/y4m", true},
             Case{oneDrive, "https://contoso-my.sharepoint.com/personal/x", true},
             Case{oneDrive, "https://storage.live.com/items/x", true},
             Case{oneDrive, "https://onedrive.com.evil.test/x", false},
             Case{oneDrive, "https://notonedrive.com/x", false},
             Case{oneDrive, "http://api.onedrive.com/x", false},
             Case{oneDrive, "https://api.onedrive.com:444/x", false},
             Case{oneDrive, "https://a:b@api.onedrive.com/x", false},
             Case{oneDrive, "http://127.0.0.1:8080/upload", false},
             Case{oneDrive, "not a url", false},
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isAllowedDriveContentUrl(c.url, c.kind, endpoints), c.allowed);
    }
    // A loopback origin passes only when a setting names exactly that origin.
    CloudBackupEndpoints local = endpoints;
    local.microsoftContentDomains = {"http://127.0.0.1:8080"};
    EXPECT_TRUE(isAllowedDriveContentUrl("http://127.0.0.1:8080/upload/1", oneDrive, local));
    EXPECT_FALSE(isAllowedDriveContentUrl("http://127.0.0.1:8081/upload/1", oneDrive, local));
    local.microsoftContentDomains = {"http://evil.test:8080"};
    EXPECT_FALSE(isAllowedDriveContentUrl("http://evil.test:8080/upload/1", oneDrive, local));
}

TEST(CloudBackupSettings, DefaultToTheProvidersAndFollowTheEnvironment) {
    const auto defaults = CloudBackupEndpoints::defaults();
    EXPECT_EQ(defaults.googleTokenUrl, "https://oauth2.googleapis.com/token");
    EXPECT_EQ(defaults.microsoftGraphOrigin, "https://graph.microsoft.com");
    ScopedEnvironment graph("SHELVORA_CLOUD_BACKUP_MICROSOFT_GRAPH_URL", "http://127.0.0.1:9");
    ScopedEnvironment hosts("SHELVORA_CLOUD_BACKUP_MICROSOFT_CONTENT_DOMAINS", " A.example , b.example ");
    const auto configured = CloudBackupEndpoints::fromEnvironment();
    EXPECT_EQ(configured.microsoftGraphOrigin, "http://127.0.0.1:9");
    EXPECT_EQ(configured.microsoftContentDomains, (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_EQ(configured.googleTokenUrl, defaults.googleTokenUrl);
    EXPECT_EQ(cloudBackupBrokerOriginFrom("https://api.example.test:8443/v1/api"), "https://api.example.test:8443");
    EXPECT_EQ(cloudBackupBrokerOriginFrom("https://api.example.test/v1"), "https://api.example.test");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
