#include <QUrlQuery>

#include <gtest/gtest.h>

#include <thread>

#include "core/api/http_client.h"
#include "core/services/implementations/cloud/cloud_auth_service.h"
#include "core/utils/background_executor.h"
#include "core/widgets/ui_timer.h"
#include "features/auth/presentation/login_screen_fixture.h"
#include "support/fake_cloud_api.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// Browser sign-in in cloud mode against the fake cloud server; the "browser" answers the sign-in
// address by requesting the return address with the callback queries a test lists.
class BrowserSignInTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        config->setMode(AppMode::Cloud);
        cloudAuth = std::make_shared<CloudAuthService>(cloud.client(), cloud.session,
                                                       std::make_shared<ThreadBackgroundExecutor>());
        options.auth = [this] { return cloudAuth; };
        options.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            const QString returnUrl = QUrlQuery(url).queryItemValue(QStringLiteral("return_url"), QUrl::FullyDecoded);
            const QUrl back(returnUrl);
            std::vector<std::string> addresses;
            for (const auto& [path, query] : visits) {
                QUrl target = back;
                if (!path.isEmpty()) target.setPath(path);
                target.setQuery(query);
                addresses.push_back(target.toString().toStdString());
            }
            // The listener answers on the UI thread, so the browser runs on its own, one request
            // after another.
            browsers.emplace_back([this, addresses] {
                for (const auto& address : addresses) {
                    HttpRequest request;
                    request.url = address;
                    request.timeout = std::chrono::milliseconds(3000);
                    HttpResult result = HttpClient().send(request);
                    std::lock_guard lock(_mutex);
                    answers.push_back(result.ok() ? result.response().status : -1);
                    if (result.ok() && result.response().status == 200) pages.push_back(result.response().body);
                }
            });
            return browserOpens;
        };
        cloud.server.on("POST", "/auth/social-login-code", [](const FakeHttpRequest&) {
            return FakeHttpResponse::json(
                200, R"({"access_token":"tok-1","user":{"id":"9","name":"Nadia","email":"nadia@x.org",)"
                     R"("owned_tenants":[{"id":"t-1","name":"Cloud Org"}]}})");
        });
    }
    void TearDown() override {
        for (auto& browser : browsers) {
            if (browser.joinable()) browser.join();
        }
        LoginScreenTest::TearDown();
    }
    void signIn(const std::string& provider) {
        open();
        screen->handleSocialLogin(provider);
    }
    void joinBrowsers() {
        for (auto& browser : browsers) {
            if (browser.joinable()) browser.join();
        }
    }
    std::vector<std::string> socialCalls() const {
        std::vector<std::string> paths;
        for (const auto& request : cloud.server.requests()) paths.push_back(request.path);
        return paths;
    }

    FakeCloudApi cloud;
    std::shared_ptr<CloudAuthService> cloudAuth;
    std::vector<std::pair<QString, QString>> visits;  // path ("" for the return path) and query
    bool browserOpens = true;
    std::vector<QUrl> opened;
    std::vector<std::thread> browsers;
    std::mutex _mutex;
    std::vector<int> answers;
    std::vector<std::string> pages;
};

TEST_F(BrowserSignInTest, ACallbackWithACodeSignsInAfterAStrayRequestIsRefused) {
    visits = {{QStringLiteral("/favicon.ico"), QStringLiteral("social_code=stray&provider=google")},
              {QString(), QStringLiteral("social_code=abc&provider=google")}};
    signIn("google");
    ASSERT_TRUE(processEventsUntil([this] { return onDashboard(); })) << snack().toStdString();
    joinBrowsers();
    ASSERT_EQ(opened.size(), 1u);
    const QUrl address = opened.front();
    EXPECT_EQ(address.host(), QStringLiteral("shelvora.invalid"));
    EXPECT_EQ(address.path(), QStringLiteral("/auth/google"));
    EXPECT_EQ(QUrlQuery(address).queryItemValue(QStringLiteral("context")), QStringLiteral("client"));
    EXPECT_EQ(answers, (std::vector<int>{404, 200}));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Sign in complete"), std::string::npos);
    EXPECT_EQ(socialCalls(), (std::vector<std::string>{"/auth/social-login-code"}));
    EXPECT_EQ(cloud.lastRequest().body, R"({"provider":"google","code":"abc"})");
    EXPECT_EQ(config->sessionRole(), "admin");
    EXPECT_EQ(config->tenantId(), "t-1");
}

TEST_F(BrowserSignInTest, CallbacksWithoutAUsableCodeEndWithTheirMessageAndNoExchange) {
    struct Case {
        QString query;
        QString message;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("social_code=abc&provider=microsoft"), QStringLiteral("Identity verification failed. Please try again.")},
        {QStringLiteral("social_error=not_found&provider=google"), QStringLiteral("Account not found. Please register first.")},
        {QStringLiteral("social_code=abc&social_error=denied&provider=google"),
         QStringLiteral("Identity verification failed. Please try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        visits = {{QString(), c.query}};
        pages.clear();
        signIn("google");
        ASSERT_TRUE(processEventsUntil([this] { return !screen->isLoading(); }));
        joinBrowsers();
        EXPECT_EQ(snack(), c.message);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].find("Sign in failed"), std::string::npos);
        EXPECT_FALSE(screen->callbackPort().has_value());
    }
    EXPECT_TRUE(socialCalls().empty());
}

TEST_F(BrowserSignInTest, NoCallbackWithinTheWaitTimesOutAndClosesTheListener) {
    ManualUiTimeSource time;
    signIn("microsoft");
    ASSERT_TRUE(screen->isLoading());
    EXPECT_EQ(screen->socialProviderInProgress(), "microsoft");
    const auto port = screen->callbackPort();
    ASSERT_TRUE(port.has_value());
    screen->handleSocialLogin("google");  // a second sign-in while one runs does nothing
    EXPECT_EQ(opened.size(), 1u);
    time.advance(180 * 1000);
    EXPECT_EQ(snack(), QStringLiteral("Social sign in timed out. Please try again."));
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(screen->callbackPort().has_value());
    HttpRequest late;
    late.url = "http://127.0.0.1:" + std::to_string(*port) + "/auth/social-complete?social_code=x&provider=microsoft";
    late.timeout = std::chrono::milliseconds(1000);
    EXPECT_FALSE(HttpClient().send(late).ok());
}

TEST_F(BrowserSignInTest, ABrowserThatDoesNotOpenEndsTheSignIn) {
    browserOpens = false;
    signIn("google");
    EXPECT_EQ(snack(), QStringLiteral("Unable to open browser for sign in."));
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(screen->callbackPort().has_value());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
