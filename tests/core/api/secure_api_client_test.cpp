#include "core/api/secure_api_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "core/api/api_response.h"
#include "core/services/environment_info_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using Json = nlohmann::ordered_json;

const SecureApiClient::FromJson<Json> kWhole = [](const Json& answer) { return answer; };
constexpr const char* kDiagnosedMessage = "The connection attempt timed out.";
constexpr const char* kIdleNotice = "Your session expired after 4 hours of inactivity. Please sign in again.";

class SecureApiClientTest : public ::testing::Test {
protected:
    // Support-log lines of this test only.
    void enableLog() {
        std::filesystem::create_directories(_folder.dataDirectory());
        std::ofstream(_folder.dataDirectory() / SupportLogger::kMarkerFileName).flush();
        SupportLogger::init();
    }
    std::string logText() const {
        return readWholeFile(_folder.dataDirectory() / SupportLogger::kLogFileName).value_or("");
    }

    testing::IsolatedDataFolder _folder;
    FakeCloudApi cloud;
};

// --- Sign-in rules ------------------------------------------------------------------------------

TEST_F(SecureApiClientTest, OnlyTheListedPathsBeforeTheQueryNeedNoSignIn) {
    struct Case {
        const char* path;
        bool requiresAuth;
    };
    const std::vector<Case> cases = {
        {"/auth/login", false},
        {"/auth/login?x", false},
        {"/auth/login?redirect=/members", false},
        {"/branding", false},
        {"/test-api-connection", false},
        {"/otp/consume-email", false},
        {"/auth/password-reset/complete", false},
        {"/public/collection/discovery/isbn/central?isbn=9780306406157", false},
        {"/Auth/login", true},
        {"/AUTH/LOGIN", true},
        {"/auth/login/", true},
        {"/auth/login/extra", true},
        {"auth/login", true},
        {"/auth/logout", true},
        {"/auth/touch", true},
        {"/members?q=/auth/login", true},
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(api::requiresAuth(c.path), c.requiresAuth) << c.path;

    // The rule decides what an expired session stops: a public path still goes out.
    cloud.server.on("GET", "/auth/login", FakeHttpResponse::json(200, "{}"));
    auto client = cloud.client();
    for (const char* path : {"/Auth/login", "/auth/login/"}) {
        cloud.signIn();
        cloud.clock->advance(601s);
        EXPECT_EQ(client->get<Json>(path, kWhole).errorCode, "SESSION_EXPIRED") << path;
    }
    cloud.signIn();
    cloud.clock->advance(601s);
    EXPECT_TRUE(client->get<Json>("/auth/login?x", kWhole).success);
    EXPECT_EQ(cloud.server.requestCount(), 1u);
    // It went out without the expired token, which is gone now.
    EXPECT_EQ(cloud.lastRequest().header("Authorization"), std::nullopt);
    EXPECT_EQ(cloud.session->remaining(), std::nullopt);
}

TEST_F(SecureApiClientTest, AnExpiredSessionSendsNothingAndLeavesTheNotice) {
    enableLog();
    cloud.server.on("POST", "/members", FakeHttpResponse::json(200, "{}"));
    std::vector<std::string> broadcast;
    cloud.session->listenForcedLogout([&broadcast](const std::string& message) { broadcast.push_back(message); });

    using Call = std::function<ServiceResult<NoData>(SecureApiClient&)>;
    struct Case {
        const char* verb;
        Call call;
        const char* skipLine;  // nullptr: the verb writes none
    };
    const auto noData = [](auto result) { return result.template withoutData<NoData>(); };
    const std::vector<Case> cases = {
        {"get", [&](SecureApiClient& c) { return noData(c.get<Json>("/members", kWhole)); },
         "API GET skipped: cloud session expired."},
        {"post", [](SecureApiClient& c) { return c.post("/members", {.body = Json{{"a", 1}}}); },
         "API POST skipped: cloud session expired."},
        {"put", [&](SecureApiClient& c) { return noData(c.put<Json>("/members/1", Json::object(), kWhole)); },
         "API PUT skipped: cloud session expired."},
        {"patch", [&](SecureApiClient& c) { return noData(c.patch<Json>("/members/1", Json::object(), kWhole)); },
         nullptr},
        {"delete", [](SecureApiClient& c) { return c.del("/members/1"); }, "API DELETE skipped: cloud session expired."},
        {"multipart", [&](SecureApiClient& c) { return noData(c.postMultipart<Json>("/members/import", {}, {}, kWhole)); },
         "API MULTIPART skipped: cloud session expired."},
        {"raw", [&](SecureApiClient& c) { return noData(c.postRaw<Json>("/members/chunks", "{}\n", kWhole)); },
         "API RAW POST skipped: cloud session expired."},
        {"bytes", [&](SecureApiClient& c) { return noData(c.postBytes("/reports/export", Json::object())); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        cloud.signIn();
        cloud.clock->advance(600s);  // exactly the idle limit: no time is left
        const auto result = c.call(*cloud.client());
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorCode, "SESSION_EXPIRED");
        EXPECT_EQ(result.message, "Your session has expired. Please sign in again.");
        EXPECT_EQ(result.statusCode, std::nullopt);
        EXPECT_EQ(cloud.session->getValidToken(), std::nullopt);
        EXPECT_EQ(cloud.session->takeNotice(), kIdleNotice);
        if (c.skipLine) EXPECT_THAT(logText(), HasSubstr(c.skipLine));
    }
    EXPECT_EQ(cloud.server.requestCount(), 0u);
    EXPECT_EQ(broadcast.size(), cases.size());

    // A caller's own token is not the session's: the request goes out.
    cloud.signIn();
    cloud.clock->advance(600s);
    EXPECT_TRUE(cloud.client()->post("/members", {.authTokenOverride = "transfer-token"}).success);
    EXPECT_EQ(cloud.lastRequest().header("Authorization"), "Bearer transfer-token");
}

// --- Headers ------------------------------------------------------------------------------------

TEST_F(SecureApiClientTest, EveryRequestCarriesTheStandardHeadersAndTheTokenOnlyWhenThereIsOne) {
    cloud.server.on("GET", "/members", FakeHttpResponse::json(200, "{}"));
    auto client = cloud.client("bn");

    ASSERT_TRUE(client->get<Json>("/members", kWhole).success);
    cloud.signIn();
    ASSERT_TRUE(client->get<Json>("/members", kWhole).success);
    ASSERT_TRUE(client->get<Json>("/members", kWhole, {.authTokenOverride = "other-token"}).success);
    ASSERT_TRUE(client->get<Json>("/members", kWhole, {.authTokenOverride = ""}).success);

    const auto requests = cloud.server.requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::regex uuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> correlationIds;
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Accept-Language"), "bn");
        EXPECT_EQ(request.header("X-Language"), "bn");
        EXPECT_EQ(request.header("X-Shelvora-Client"), "standalone-app");
        EXPECT_EQ(request.header("X-Shelvora-Version"), EnvironmentInfoService::getSoftwareVersion());
        const auto id = request.header("X-Correlation-ID").value_or("");
        EXPECT_TRUE(std::regex_match(id, uuidV4)) << id;
        correlationIds.insert(id);
    }
    EXPECT_EQ(correlationIds.size(), 4u);
    EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(requests[1].header("Authorization"), std::string("Bearer ") + FakeCloudApi::kToken);
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer other-token");
    EXPECT_EQ(requests[3].header("Authorization"), std::nullopt);
}

TEST_F(SecureApiClientTest, BodiesAreJsonAndOnlySentWhenGiven) {
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
        cloud.server.on(method, "/members/m1", FakeHttpResponse::json(200, R"({"ok":true})"));
    }
    auto client = cloud.client();
    const Json body = {{"name", "Ada"}, {"age", 36}};
    EXPECT_TRUE(client->post("/members/m1").success);
    EXPECT_TRUE(client->post("/members/m1", {.body = body}).success);
    EXPECT_TRUE(client->put<Json>("/members/m1", body, kWhole).success);
    EXPECT_TRUE(client->patch<Json>("/members/m1", body, kWhole).success);
    EXPECT_TRUE(client->del("/members/m1").success);
    EXPECT_TRUE(client->del("/members/m1", {.body = body}).success);

    const auto requests = cloud.server.requests();
    ASSERT_EQ(requests.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"POST", ""},
        {"POST", R"({"name":"Ada","age":36})"},
        {"PUT", R"({"name":"Ada","age":36})"},
        {"PATCH", R"({"name":"Ada","age":36})"},
        {"DELETE", ""},
        {"DELETE", R"({"name":"Ada","age":36})"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].first) << i;
        EXPECT_EQ(requests[i].body, expected[i].second) << i;
    }
}

// --- Answers ------------------------------------------------------------------------------------

TEST_F(SecureApiClientTest, StatusesWithoutAMessageGetTheFriendlyText) {
    struct Case {
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {401, "The entry is incorrect or invalid. Please check and try again."},
        {403, "Access denied."},
        {404, "Service endpoint not found."},
        {429, "Too many requests. Please wait a moment."},
        {500, "Server error. Our team is working on it."},
        {502, "Server error. Our team is working on it."},
        {503, "Server error. Our team is working on it."},
        {400, "An unexpected error occurred (Status: 400)."},
        {402, "An unexpected error occurred (Status: 402)."},
        {409, "An unexpected error occurred (Status: 409)."},
        {501, "An unexpected error occurred (Status: 501)."},
        {504, "An unexpected error occurred (Status: 504)."},
    };
    auto client = cloud.client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A public path, so that a 401 is a wrong entry and not the end of a session.
        cloud.server.on("GET", "/branding", FakeHttpResponse::text(c.status, ""));
        const auto result = client->get<Json>("/branding", kWhole);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.statusCode, c.status);
        EXPECT_EQ(result.errorCode, std::nullopt);
        EXPECT_TRUE(result.fieldErrors.empty());
    }
}

TEST_F(SecureApiClientTest, ErrorBodiesGiveTheirMessageCodeAndFieldErrors) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<std::string> message;
        std::optional<std::string> code;
        FieldErrors fields;
    };
    const std::vector<Case> cases = {
        {"first field error wins over the general message", 422,
         R"({"message":"The given data was invalid.","error_code":"VALIDATION",
             "errors":{"email":["The email is taken.","  "],"name":[]}})",
         "The email is taken.", "VALIDATION", {{"email", {"The email is taken."}}, {"name", {}}}},
        {"a single text is trimmed", 422, R"({"errors":{"phone":"Phone is required. "}})", "Phone is required.",
         std::nullopt, {{"phone", {"Phone is required."}}}},
        {"a field without a usable message passes to the next", 422,
         R"({"errors":{"a":[" ",null],"b":"","c":["Third."]}})", "Third.", std::nullopt,
         {{"a", {}}, {"b", {}}, {"c", {"Third."}}}},
        {"blank field names are skipped", 422, R"({"errors":{" ":"x","  code ":["Bad code."]}})", "x", std::nullopt,
         {{"code", {"Bad code."}}}},
        {"message when errors is not an object", 400, R"({"errors":["x"],"message":"  Bad input. "})", "Bad input.",
         std::nullopt, {}},
        {"error when there is no message", 409, R"({"message":"","error":"Already exists."})", "Already exists.",
         std::nullopt, {}},
        {"plain text is the message", 502, "  Bad gateway from proxy \n", "Bad gateway from proxy", std::nullopt, {}},
        {"a code that is not text makes the body plain text", 400, R"({"error_code":5,"message":"m"})",
         R"({"error_code":5,"message":"m"})", std::nullopt, {}},
        {"a JSON array says nothing", 503, R"(["down"])", "Server error. Our team is working on it.", std::nullopt, {}},
        {"a JSON text says nothing", 403, R"("nope")", "Access denied.", std::nullopt, {}},
    };
    auto client = cloud.client();
    cloud.signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on("POST", "/members", FakeHttpResponse::json(c.status, c.body));
        const auto result = client->post("/members", {.body = Json::object()});
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.errorCode, c.code);
        EXPECT_EQ(result.statusCode, c.status);
        EXPECT_EQ(result.fieldErrors, c.fields);
    }
    EXPECT_TRUE(cloud.session->getValidToken().has_value());
}

TEST_F(SecureApiClientTest, UnauthorizedEndsTheSessionOnlyForSignedInRequests) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<std::string> overrideToken;
        std::string body;
        std::string message;
        std::optional<std::string> code;
        bool endsSession;
    };
    const std::vector<Case> cases = {
        {"wrong password at sign-in", "/auth/login", std::nullopt, R"({"message":"Invalid credentials."})",
         "Invalid credentials.", std::nullopt, false},
        {"sign-in without a message", "/auth/login", std::nullopt, "",
         "The entry is incorrect or invalid. Please check and try again.", std::nullopt, false},
        {"a caller's own token", "/members", "transfer-token", "",
         "The entry is incorrect or invalid. Please check and try again.", std::nullopt, false},
        {"signed-in path, empty body", "/members", std::nullopt, "", kIdleNotice, "SESSION_EXPIRED", true},
        {"signed-in path, plain text body", "/members", std::nullopt, "Unauthorized", kIdleNotice, "SESSION_EXPIRED",
         true},
        {"logged in elsewhere", "/members", std::nullopt, R"({"error_code":"ACCOUNT_LOGGED_IN_ELSEWHERE"})",
         "This account is logged in using another device.", "ACCOUNT_LOGGED_IN_ELSEWHERE", true},
        {"the server's own words", "/members", std::nullopt, R"({"message":"Token revoked.","error_code":"REVOKED"})",
         "Token revoked.", "REVOKED", true},
    };
    std::vector<std::string> broadcast;
    cloud.session->listenForcedLogout([&broadcast](const std::string& message) { broadcast.push_back(message); });
    auto client = cloud.client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        broadcast.clear();
        cloud.session->takeNotice();
        cloud.signIn();
        cloud.server.on("POST", c.path, FakeHttpResponse::json(401, c.body));
        const auto result = client->post(c.path, {.body = Json::object(), .authTokenOverride = c.overrideToken});
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.errorCode, c.code);
        EXPECT_EQ(result.statusCode, 401);
        EXPECT_EQ(cloud.session->getValidToken().has_value(), !c.endsSession);
        if (c.endsSession) {
            EXPECT_EQ(cloud.session->takeNotice(), c.message);
            EXPECT_EQ(broadcast, std::vector<std::string>{c.message});
        } else {
            EXPECT_EQ(cloud.session->takeNotice(), std::nullopt);
            EXPECT_TRUE(broadcast.empty());
        }
    }
}

TEST_F(SecureApiClientTest, SuccessfulAnswersAreDecodedOnlyWhenTheyAreObjects) {
    cloud.server.on("GET", "/object", FakeHttpResponse::json(200, R"({"name":"Ada","id":7})"));
    cloud.server.on("GET", "/empty", FakeHttpResponse::text(204, ""));
    cloud.server.on("GET", "/array", FakeHttpResponse::json(200, R"([1,2])"));
    cloud.server.on("GET", "/text", FakeHttpResponse::text(200, "OK"));
    auto client = cloud.client();
    cloud.signIn();

    const auto object = client->get<std::string>("/object", [](const Json& j) { return j.at("name").get<std::string>(); });
    EXPECT_TRUE(object.success);
    EXPECT_EQ(object.data, "Ada");

    const auto empty = client->get<Json>("/empty", kWhole);
    EXPECT_TRUE(empty.success);
    EXPECT_FALSE(empty.data.has_value());

    // Without a decoder the body is not looked at.
    EXPECT_TRUE(client->get<Json>("/text", nullptr).success);
    EXPECT_TRUE(cloud.diagnosed().empty());

    // An answer the caller cannot decode is a failure of the exchange, worded by the diagnosis.
    struct Case {
        const char* path;
        SecureApiClient::FromJson<int> decoder;
    };
    const std::vector<Case> failures = {
        {"/array", [](const Json&) { return 1; }},
        {"/text", [](const Json&) { return 1; }},
        {"/object", [](const Json& j) { return j.at("missing").get<int>(); }},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.path);
        const auto result = client->get<int>(c.path, c.decoder);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, kDiagnosedMessage);
        EXPECT_EQ(result.errorCode, std::nullopt);
        EXPECT_EQ(result.statusCode, std::nullopt);
        EXPECT_EQ(cloud.diagnosed().back(), cloud.server.url(c.path));
    }
}

TEST_F(SecureApiClientTest, TransportFailuresAreWordedByTheDiagnosisAndNeverRetried) {
    cloud.timeouts.json = 300ms;
    cloud.server.on("GET", "/slow", FakeHttpResponse::json(200, "{}").delayed(3s));
    cloud.server.on("GET", "/cut", FakeHttpResponse::json(200, R"({"name":"a very long answer"})").closingAfter(5));
    auto client = cloud.client();

    for (const char* path : {"/slow", "/cut"}) {
        SCOPED_TRACE(path);
        const auto before = cloud.server.requestCount();
        const auto result = client->get<Json>(path, kWhole);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, kDiagnosedMessage);
        EXPECT_EQ(result.errorCode, std::nullopt);
        EXPECT_EQ(result.statusCode, std::nullopt);
        EXPECT_TRUE(result.fieldErrors.empty());
        EXPECT_EQ(cloud.server.requestCount(), before + 1);
    }

    // Nobody listens on a closed port.
    auto unreachable = cloud.client("en", std::string("http://127.0.0.1:1"));
    EXPECT_EQ(unreachable->post("/members").message, kDiagnosedMessage);
    EXPECT_EQ(cloud.diagnosed().back(), "http://127.0.0.1:1/members");
}

TEST_F(SecureApiClientTest, PlainHttpToAnotherMachineIsRefusedBeforeAnyConnection) {
    auto client = cloud.client("en", std::string("http://cloud.shelvora.test"));
    cloud.signIn();
    testing::TemporaryDirectory folder;
    const std::string refusal = "Only https addresses, or http addresses of this computer, can be requested.";

    EXPECT_EQ(client->get<Json>("/members", kWhole).message, refusal);
    EXPECT_EQ(client->post("/auth/login", {.body = Json{{"password", "x"}}}).message, refusal);
    EXPECT_EQ(client->postMultipart<Json>("/auth/profile", {{"name", "A"}}, {}, kWhole).message, refusal);
    EXPECT_EQ(client->postRaw<Json>("/members/chunks", "{}\n", kWhole).message, refusal);
    EXPECT_EQ(client->getBytes("/reports/file").message, refusal);
    EXPECT_EQ(client->postBytes("/reports/export", Json::object()).errorCode, "NETWORK_ERROR");
    const auto download = client->downloadToFile("/transfer/file", std::nullopt, folder.path() / "f.bin", 100);
    EXPECT_EQ(download.errorCode, "FILE_DOWNLOAD_FAILED");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "f.bin"));
    // Not even the diagnosis may probe the address.
    EXPECT_TRUE(cloud.diagnosed().empty());
    EXPECT_TRUE(cloud.session->getValidToken().has_value());
}

TEST_F(SecureApiClientTest, ARequestCarryingTheTokenNeverFollowsARedirect) {
    // The redirect target speaks no TLS, so following it would end in a transport failure.
    const std::string target = "https://127.0.0.1:" + std::to_string(cloud.server.port()) + "/collect";
    cloud.server.on("GET", "/members", FakeHttpResponse::text(302, "").withHeader("Location", target));
    cloud.server.on("GET", "/branding", FakeHttpResponse::text(302, "").withHeader("Location", target));
    auto client = cloud.client();

    cloud.signIn();
    const auto signedIn = client->get<Json>("/members", kWhole);
    EXPECT_EQ(signedIn.statusCode, 302);
    EXPECT_EQ(signedIn.message, "An unexpected error occurred (Status: 302).");
    EXPECT_TRUE(cloud.diagnosed().empty());

    cloud.session->clear();
    const auto anonymous = client->get<Json>("/branding", kWhole);
    EXPECT_EQ(anonymous.statusCode, std::nullopt);
    EXPECT_EQ(anonymous.message, kDiagnosedMessage);
}

// --- Support log --------------------------------------------------------------------------------

TEST_F(SecureApiClientTest, LogsMethodAddressStatusAndSizesButNeverBodiesQueryValuesHeadersOrSecrets) {
    enableLog();
    cloud.server.on("POST", "/auth/login", FakeHttpResponse::json(200, R"({"access_token":"srv-token-999"})"));
    cloud.server.on("POST", "/members", FakeHttpResponse::json(201, R"({"id":"m1"})"));
    cloud.server.on("PATCH", "/members/m1", FakeHttpResponse::json(200, R"({"secret_answer":"s"})"));
    cloud.server.on("GET", "/members", FakeHttpResponse::json(200, R"({"members":["hidden-body"]})"));
    cloud.server.on("PUT", "/members/m2", FakeHttpResponse::json(200, R"({"put_answer":"p"})"));
    cloud.signIn("session-token-777");
    auto client = cloud.client();

    client->post("/auth/login", {.body = Json{{"user_id", "ada"}, {"password", "hunter2"}}, .logBody = false}, kWhole);
    client->post("/members", {.body = Json{{"name", "Ada"}, {"pin_password", "pin-qz81"}}});
    client->patch<Json>("/members/m1", Json{{"name", "B"}}, kWhole);
    client->get<Json>("/members", kWhole, {.logResponseBody = false});
    client->put<Json>("/members/m2", Json{{"put_secret", "q"}}, kWhole, false);
    client->get<Json>("/members?search=Rahim%20Uddin&page=2", kWhole);

    const std::string log = logText();
    const std::string base = cloud.server.url();
    EXPECT_THAT(log, HasSubstr("API POST: " + base + "/auth/login"));
    EXPECT_THAT(log, HasSubstr("API Response [200] (32 bytes)"));
    EXPECT_THAT(log, HasSubstr("API POST: " + base + "/members"));
    // Bodies are members' data in a file users send out: their sizes only, whatever the flags.
    EXPECT_THAT(log, HasSubstr("Request Body: 40 bytes"));
    EXPECT_THAT(log, HasSubstr("API Response [201] (11 bytes)"));
    EXPECT_THAT(log, Not(HasSubstr("Ada")));
    EXPECT_THAT(log, Not(HasSubstr(R"("id":"m1")")));
    EXPECT_THAT(log, HasSubstr("API GET: " + base + "/members?search=&page="));
    EXPECT_THAT(log, Not(HasSubstr("Rahim")));
    EXPECT_THAT(log, HasSubstr("API PATCH: " + base + "/members/m1"));
    EXPECT_THAT(log, Not(HasSubstr("secret_answer")));
    EXPECT_THAT(log, HasSubstr("API GET: " + base + "/members"));
    EXPECT_THAT(log, Not(HasSubstr("hidden-body")));
    EXPECT_THAT(log, HasSubstr("API PUT: " + base + "/members/m2"));
    EXPECT_THAT(log, Not(HasSubstr("put_secret")));
    EXPECT_THAT(log, Not(HasSubstr("put_answer")));
    for (const char* secret : {"hunter2", "pin-qz81", "srv-token-999", "session-token-777", "Bearer", "X-Correlation-ID",
                               "Authorization", "X-Shelvora"}) {
        EXPECT_THAT(log, Not(HasSubstr(secret))) << secret;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
