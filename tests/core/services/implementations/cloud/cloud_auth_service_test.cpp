#include "core/services/implementations/cloud/cloud_auth_service.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/background_executor.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using Json = nlohmann::ordered_json;

class CloudAuthServiceTest : public ::testing::Test {
protected:
    Json bodyOf(const FakeHttpRequest& request) { return Json::parse(request.body); }
    std::optional<nlohmann::json> stored(const char* key) { return cloud.preferences->get(key); }

    FakeCloudApi cloud;
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    CloudAuthService auth{cloud.client(), cloud.session, executor};
};

TEST_F(CloudAuthServiceTest, LoginSendsTheNormalisedIdentifierAndStartsTheSession) {
    cloud.server.on("POST", "/auth/login", FakeHttpResponse::json(200, R"({
        "access_token": "tok-1", "idle_timeout_seconds": 3600,
        "user": {"id": 5, "name": "Ada", "email": "ada@example.org", "is_system_admin": 1,
                 "library_access": [{"library_id": "l1", "role": "admin"}, "not an object"]}})"));
    const auto result = auth.login("  Ada@Example.ORG ", " Pa55 word ");

    ASSERT_TRUE(result.success) << result.message.value_or("");
    EXPECT_EQ(result.data->id, "5");
    EXPECT_EQ(result.data->name, "Ada");
    EXPECT_TRUE(result.data->isSystemAdmin);
    ASSERT_EQ(result.data->libraryAccess.size(), 1u);
    EXPECT_EQ(result.data->libraryAccess[0].role, "admin");

    const FakeHttpRequest request = cloud.lastRequest();
    EXPECT_EQ(request.body, R"({"user_id":"ada@example.org","password":" Pa55 word "})");
    EXPECT_EQ(request.header("Authorization"), std::nullopt);
    EXPECT_EQ(cloud.session->getValidToken(), "tok-1");
    EXPECT_EQ(stored(CloudSessionService::kIdleSecondsKey), 3600);
}

TEST_F(CloudAuthServiceTest, TheSignInAnswerDecidesWhatIsStored) {
    struct Case {
        const char* name;
        std::string answer;
        std::optional<std::string> token;
        std::optional<std::int64_t> idle;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases = {
        {"no token: the user without a session", R"({"user":{"id":1}})", std::nullopt, std::nullopt, std::nullopt},
        {"empty token", R"({"access_token":"","user":{"id":1}})", std::nullopt, std::nullopt, std::nullopt},
        {"limit as text is no limit", R"({"access_token":"t","idle_timeout_seconds":"3600","user":{"id":1}})", "t",
         14400, std::nullopt},
        {"no limit", R"({"access_token":"t","user":{"id":1}})", "t", 14400, std::nullopt},
        {"token without user", R"({"access_token":"t","idle_timeout_seconds":60})", "t", 60,
         "Login response did not include user details."},
        {"null user", R"({"access_token":"t","user":null})", "t", 14400,
         "Login response did not include user details."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.session->clear();
        cloud.server.on("POST", "/auth/social-login-code", FakeHttpResponse::json(200, c.answer));
        const auto result = auth.socialCodeLogin("google", "code-1");
        EXPECT_EQ(result.success, !c.failure);
        EXPECT_EQ(result.message, c.failure);
        EXPECT_EQ(cloud.session->getValidToken(), c.token);
        if (c.idle) EXPECT_EQ(stored(CloudSessionService::kIdleSecondsKey), *c.idle);
    }
    EXPECT_EQ(cloud.lastRequest().body, R"({"provider":"google","code":"code-1"})");

    cloud.server.on("POST", "/auth/login", FakeHttpResponse::json(200, R"({"access_token":"t","user":"Ada"})"));
    EXPECT_THROW(auth.login("a", "b"), FormatError);
    cloud.server.on("POST", "/auth/login", FakeHttpResponse::json(200, R"({"user":{"name":5}})"));
    EXPECT_THROW(auth.login("a", "b"), FormatError);
}

TEST_F(CloudAuthServiceTest, FailedSignInsCarryOnlyTheMessageAndCode) {
    cloud.server.on("POST", "/auth/login",
                    FakeHttpResponse::json(422, R"({"message":"Wrong.","error_code":"BAD","errors":{"user_id":["x"]}})"));
    const auto wrong = auth.login("a", "b");
    EXPECT_FALSE(wrong.success);
    EXPECT_EQ(wrong.message, "x");
    EXPECT_EQ(wrong.errorCode, "BAD");
    EXPECT_EQ(wrong.statusCode, std::nullopt);
    EXPECT_TRUE(wrong.fieldErrors.empty());

    cloud.server.on("POST", "/auth/login", FakeHttpResponse::text(401, ""));
    EXPECT_EQ(auth.login("a", "b").message, "The entry is incorrect or invalid. Please check and try again.");
    cloud.server.on("POST", "/auth/login", FakeHttpResponse::json(401, R"({"message":"Account locked."})"));
    EXPECT_EQ(auth.login("a", "b").message, "Account locked.");
}

TEST_F(CloudAuthServiceTest, LogoutEndsTheSessionAtOnceAndTellsTheServerLater) {
    cloud.server.on("POST", "/auth/logout", FakeHttpResponse::json(500, "{}"));
    cloud.signIn("tok-old");
    auth.logout();
    EXPECT_EQ(cloud.session->getValidToken(), std::nullopt);
    EXPECT_EQ(cloud.server.requestCount(), 0u);
    EXPECT_EQ(executor->drain(), 1);
    const FakeHttpRequest request = cloud.lastRequest();
    EXPECT_EQ(request.path, "/auth/logout");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-old");

    // An expired session is cleared and nothing is sent.
    cloud.signIn("tok-2");
    cloud.clock->advance(700s);
    auth.logout();
    EXPECT_EQ(executor->drain(), 0);
    EXPECT_EQ(cloud.server.requestCount(), 1u);
    EXPECT_EQ(cloud.credentials->entries().size(), 0u);
}

TEST_F(CloudAuthServiceTest, TouchingMarksTheServerTouchOnlyOnSuccess) {
    cloud.signIn();
    const auto signedInAt = stored(CloudSessionService::kLastServerTouchKey);
    cloud.clock->advance(90s);

    cloud.server.on("POST", "/auth/touch", FakeHttpResponse::json(409, R"({"message":"Busy."})"));
    EXPECT_FALSE(auth.touchSession().success);
    EXPECT_EQ(stored(CloudSessionService::kLastServerTouchKey), signedInAt);

    cloud.server.on("POST", "/auth/touch", FakeHttpResponse::text(204, ""));
    EXPECT_TRUE(auth.touchSession().success);
    EXPECT_EQ(stored(CloudSessionService::kLastServerTouchKey), signedInAt->get<std::int64_t>() + 90000);

    cloud.server.on("POST", "/auth/touch",
                    FakeHttpResponse::json(401, R"({"error_code":"ACCOUNT_LOGGED_IN_ELSEWHERE"})"));
    const auto elsewhere = auth.touchSession();
    EXPECT_EQ(elsewhere.errorCode, "ACCOUNT_LOGGED_IN_ELSEWHERE");
    EXPECT_EQ(elsewhere.message, "This account is logged in using another device.");
    EXPECT_EQ(cloud.session->getValidToken(), std::nullopt);
}

TEST_F(CloudAuthServiceTest, PasswordResetRunsInThreeSteps) {
    cloud.server.on("POST", "/auth/password-reset/send-otp", FakeHttpResponse::json(200, "{}"));
    cloud.server.on("POST", "/auth/password-reset/verify-otp", FakeHttpResponse::json(200, R"({"reset_token":"rt-9"})"));
    cloud.server.on("POST", "/auth/password-reset/complete",
                    FakeHttpResponse::json(422, R"({"errors":{"password":["Too short."]}})"));

    EXPECT_TRUE(auth.requestPasswordResetOtp(" Ada@Example.org ").success);
    const auto token = auth.verifyPasswordResetOtp("ADA@example.org", " 123456 ");
    EXPECT_EQ(token.data, "rt-9");
    // The client's own result comes back whole.
    const auto reset = auth.resetPassword("ada@example.org", "x", "rt-9");
    EXPECT_EQ(reset.statusCode, 422);
    EXPECT_EQ(reset.fieldErrors, (FieldErrors{{"password", {"Too short."}}}));

    const auto requests = cloud.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, R"({"email":"ada@example.org"})");
    EXPECT_EQ(requests[1].body, R"({"email":"ada@example.org","otp":"123456"})");
    EXPECT_EQ(requests[2].body,
              R"({"email":"ada@example.org","reset_token":"rt-9","password":"x","password_confirmation":"x"})");

    // An answer without the token fails like a broken exchange.
    cloud.server.on("POST", "/auth/password-reset/verify-otp", FakeHttpResponse::json(200, R"({"reset_token":7})"));
    const auto missing = auth.verifyPasswordResetOtp("a@b.org", "1");
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.message, "The connection attempt timed out.");
}

TEST_F(CloudAuthServiceTest, PasswordChangesSendTheConfirmation) {
    cloud.signIn();
    cloud.server.on("POST", "/auth/profile/password",
                    FakeHttpResponse::json(422, R"({"errors":{"current_password":["Wrong."]}})"));
    cloud.server.on("POST", "/auth/force-password-change", FakeHttpResponse::json(200, R"({"ok":true})"));

    const auto change = auth.changePassword("old", "new-1");
    EXPECT_EQ(change.statusCode, 422);
    EXPECT_EQ(change.message, "Wrong.");
    EXPECT_EQ(cloud.lastRequest().body, R"({"current_password":"old","password":"new-1","password_confirmation":"new-1"})");

    const auto forced = auth.forcePasswordChange("new-2");
    EXPECT_EQ(forced.message, "Password response did not include user details.");
    EXPECT_EQ(cloud.lastRequest().body, R"({"password":"new-2","password_confirmation":"new-2"})");
    cloud.server.on("POST", "/auth/force-password-change",
                    FakeHttpResponse::json(200, R"({"user":{"id":"u1","must_change_password":false}})"));
    EXPECT_EQ(auth.forcePasswordChange("new-2").data->id, "u1");
}

TEST_F(CloudAuthServiceTest, ProfileUpdatesAreMultipartWithTrimmedFields) {
    testing::TemporaryDirectory folder;
    const auto image = folder.path() / "me.jpg";
    writeFileAtomically(image, "jpeg-bytes");
    cloud.signIn();
    cloud.server.on("POST", "/auth/profile", FakeHttpResponse::json(200, R"({"user":{"id":"u1","name":"Ada"}})"));

    ProfileUpdate profile{.address = " 1 Road ", .countryIso = " BD ", .countryName = " Bangladesh ",
                          .designation = " Librarian ", .dialingCode = " +880 ", .name = " Ada ",
                          .phone = " 0171 ", .profileImagePath = image.string()};
    const auto updated = auth.updateProfile(profile);
    ASSERT_TRUE(updated.success) << updated.message.value_or("");
    EXPECT_EQ(updated.data->name, "Ada");

    const std::string body = cloud.lastRequest().body;
    std::vector<std::size_t> positions;
    for (const char* field : {"name", "designation", "dialing_code", "country", "country_iso", "phone", "address",
                              "profile_image"}) {
        const auto at = body.find(std::string("name=\"") + field + "\"");
        ASSERT_NE(at, std::string::npos) << field;
        positions.push_back(at);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_NE(body.find("\r\n\r\nbd\r\n"), std::string::npos);
    EXPECT_NE(body.find("\r\n\r\n+880\r\n"), std::string::npos);
    EXPECT_NE(body.find("jpeg-bytes"), std::string::npos);

    profile.profileImagePath = "  ";
    cloud.server.on("POST", "/auth/profile", FakeHttpResponse::json(200, R"({"ok":1})"));
    EXPECT_EQ(auth.updateProfile(profile).message, "Profile response did not include user details.");
    EXPECT_EQ(cloud.lastRequest().body.find("profile_image"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
