#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/services/cloud_session.h"
#include "core/services/data_migration_cloud_service.h"
#include "core/utils/atomic_file.h"
#include "support/fake_cloud_api.h"
#include "support/fake_data_transfer_cloud.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeCloudApi;
using testing::FakeDataTransferCloud;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::TemporaryDirectory;
using Json = nlohmann::ordered_json;
using Cloud = FakeDataTransferCloud;

// The exception a call throws; fails the test when it returns.
DataMigrationCloudException failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const DataMigrationCloudException& error) {
        return error;
    }
    ADD_FAILURE() << "the call did not fail";
    return DataMigrationCloudException("(none)");
}

// Runs a call whose refusal does not matter here.
void attempt(const std::function<void()>& call) {
    try {
        call();
    } catch (const DataMigrationCloudException&) {
    }
}

Json bodyOf(const FakeHttpRequest& request) { return Json::parse(request.body); }

Json records(int from, int count) {
    Json list = Json::array();
    for (int i = from; i < from + count; ++i) list.push_back(Json{{"id", "m" + std::to_string(i)}, {"name", "Ü " + std::to_string(i)}});
    return list;
}

class DataMigrationCloudServiceTest : public ::testing::Test {
protected:
    // A client for the fake's address, built the way the transfer page builds it.
    std::shared_ptr<DataMigrationCloudService> service(bool appInCloudMode = false,
                                                       std::optional<std::string> configured = std::nullopt) {
        DataMigrationCloudEndpoint endpoint;
        endpoint.baseUrl = cloud.baseUrl();
        endpoint.language = "en";
        endpoint.appInCloudMode = appInCloudMode;
        endpoint.configuredApiEndpoint = configured.value_or(cloud.baseUrl());
        endpoint.appSession = app.session;
        endpoint.diagnose = [](const std::string&) { return FakeCloudApi::kDiagnosis; };
        endpoint.timeouts = app.timeouts;
        return DataMigrationCloudService::forEndpoint(endpoint);
    }
    std::shared_ptr<DataMigrationCloudService> signedIn() {
        auto client = service();
        client->authenticate(Cloud::kAdminPassword, Cloud::kAdminUserId);
        return client;
    }
    std::string createJob(DataMigrationCloudService& client, const char* direction,
                          std::vector<std::string> categories = {"members"}) {
        const Json answer = client.createJob(
            Json{{"tenant_id", Cloud::kTenantId}, {"direction", direction}, {"categories", categories}});
        return answer["job"]["id"].get<std::string>();
    }
    FakeHttpRequest lastRequest() const { return cloud.requests().back(); }

    FakeCloudApi app;  // the application's own cloud session
    Cloud cloud;
    TemporaryDirectory folder;
};

// --- Sign-in ------------------------------------------------------------------------------------

TEST_F(DataMigrationCloudServiceTest, SignInSendsTheUserIdTrimmedAndLowerCasedAndKeepsSecretsOutOfTheLog) {
    testing::SupportLogRecording log;
    const std::string password = "  Pässword With Blanks ";
    cloud.setAdministrator("admin@cloud.example", password);
    cloud.setIssuedToken("transfer-token-1");
    app.signIn("app-session-token");
    auto client = service(true);  // even with the application's session at hand

    const Json answer = client->authenticate(password, "  ADMIN@Cloud.Example \t");

    const FakeHttpRequest login = lastRequest();
    EXPECT_EQ(login.path, "/auth/login");
    EXPECT_EQ(bodyOf(login), (Json{{"user_id", "admin@cloud.example"}, {"password", password}}));
    EXPECT_FALSE(login.header("Authorization")) << "the sign-in carries no token at all";
    EXPECT_EQ(answer["user"]["owned_tenants"][0]["id"], Cloud::kTenantId);
    EXPECT_TRUE(client->authenticated());

    client->listJobs(Cloud::kTenantId);
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer transfer-token-1");
    EXPECT_THAT(log.text(), HasSubstr("/auth/login"));
    EXPECT_THAT(log.text(), Not(HasSubstr("Pässword")));
    EXPECT_THAT(log.text(), Not(HasSubstr("transfer-token-1")));
}

TEST_F(DataMigrationCloudServiceTest, ASignInWithoutAnAccessTokenKeepsThePreviousToken) {
    cloud.setIssuedToken("first-token");
    auto client = signedIn();

    for (const std::optional<std::string>& issued : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
        cloud.setIssuedToken(issued);
        const auto error = failureOf([&] { client->authenticate(Cloud::kAdminPassword, Cloud::kAdminUserId); });
        EXPECT_EQ(error.message(), DataMigrationCloudService::kNoMigrationSession);
    }
    const auto wrong = failureOf([&] { client->authenticate("wrong", Cloud::kAdminUserId); });
    EXPECT_EQ(wrong.message(), "Invalid user ID or password.");
    EXPECT_EQ(wrong.errorCode(), "INVALID_CREDENTIALS");

    client->listLibraries(Cloud::kTenantId);
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer first-token");
}

TEST_F(DataMigrationCloudServiceTest, EveryCallButSignInAndCapabilitiesNeedsASignInBeforeAnyRequest) {
    auto client = service();
    EXPECT_FALSE(client->authenticated());
    EXPECT_FALSE(client->usesAppSession());
    const std::map<std::string, std::function<void()>> calls = {
        {"listLibraries", [&] { client->listLibraries("t"); }},
        {"listJobs", [&] { client->listJobs("t"); }},
        {"previewCloudSource", [&] { client->previewCloudSource({"members"}, {}, "t"); }},
        {"createJob", [&] { client->createJob(Json::object()); }},
        {"prepare", [&] { client->prepare("j", Json::object()); }},
        {"exportChunk", [&] { client->exportChunk(std::nullopt, "j", 0, "members"); }},
        {"uploadChunk", [&] { client->uploadChunk("c", "j", Json::array(), 0, "members"); }},
        {"processChunk", [&] { client->processChunk("j", "c"); }},
        {"acknowledgeChunk", [&] { client->acknowledgeChunk("j", "c", "x"); }},
        {"listFiles", [&] { client->listFiles("j", std::nullopt); }},
        {"downloadFile", [&] { client->downloadFile(folder.path() / "f", "j", 10, "s", "t"); }},
        {"uploadFile", [&] { client->uploadFile("c", folder.path() / "f", "j", "s", "t"); }},
        {"reportFileFailure", [&] { client->reportFileFailure(1, "c", "file_invalid", "j", "s", "t"); }},
        {"acknowledgeFile", [&] { client->acknowledgeFile("j", "f", "c"); }},
        {"resume", [&] { client->resume("j", "r"); }},
        {"complete", [&] { client->complete("j", {}); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failureOf(call).message(), DataMigrationCloudService::kSignInFirst);
    }
    EXPECT_EQ(cloud.requests().size(), 0u);

    // The capabilities need no sign-in.
    cloud.setLegacyProvenance(true);
    EXPECT_EQ(client->testConnection()["features"]["legacyMigrationProvenance"], true);
}

// --- Whose session goes where ---------------------------------------------------------------------

TEST_F(DataMigrationCloudServiceTest, TheApplicationsSessionIsLentOnlyToItsOwnEndpointInCloudMode) {
    app.signIn("app-session-token");
    cloud.acceptToken("app-session-token");
    struct Case {
        const char* name;
        bool cloudMode;
        std::string configured;
        bool lent;
    };
    const std::vector<Case> cases = {
        {"cloud mode, the configured endpoint", true, cloud.baseUrl(), true},
        {"cloud mode, the same endpoint written with a slash and capitals",
         true, "HTTP://127.0.0.1:" + std::to_string(cloud.server().port()) + "/", true},
        {"cloud mode, another endpoint", true, "https://api.example.org", false},
        {"local mode", false, cloud.baseUrl(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = service(c.cloudMode, c.configured);
        EXPECT_EQ(client->usesAppSession(), c.lent);
        EXPECT_EQ(client->authenticated(), c.lent);

        client->testConnection();
        EXPECT_EQ(lastRequest().header("Authorization"),
                  c.lent ? std::optional<std::string>("Bearer app-session-token") : std::nullopt);
        if (c.lent) {
            // Every operation works before any sign-in of its own.
            EXPECT_TRUE(client->listJobs(Cloud::kTenantId)["jobs"].is_array());
            const std::string job = createJob(*client, "cloud_to_standalone");
            EXPECT_TRUE(client->prepare(job, Json::object())["job"].is_object());
            EXPECT_EQ(lastRequest().header("Authorization"), "Bearer app-session-token");
        }
    }
}

TEST_F(DataMigrationCloudServiceTest, ARefusedTransferTokenNeverEndsTheApplicationsSession) {
    app.signIn("app-session-token");
    cloud.acceptToken("app-session-token");
    auto client = service(true);
    client->authenticate(Cloud::kAdminPassword, Cloud::kAdminUserId);

    cloud.failNext(401, 1, "/data-migrations");
    const auto refused = failureOf([&] { client->listJobs(Cloud::kTenantId); });
    EXPECT_EQ(refused.message(), "Authentication required.");
    EXPECT_EQ(refused.errorCode(), "UNAUTHORIZED");
    EXPECT_EQ(app.session->getValidToken(), "app-session-token");
    EXPECT_TRUE(client->authenticated());

    // Without a transfer token the request is the application's own, and so is the 401.
    auto borrowed = service(true);
    cloud.failNext(401, 1, "/data-migrations");
    failureOf([&] { borrowed->listJobs(Cloud::kTenantId); });
    EXPECT_FALSE(app.session->getValidToken());
}

// --- Requests -----------------------------------------------------------------------------------

TEST_F(DataMigrationCloudServiceTest, ExportQueriesCarryTheCursorOnlyWhenThereIsOne) {
    auto client = signedIn();
    const std::string job = createJob(*client, "cloud_to_standalone");
    const std::string prefix = "/data-migrations/" + job + "/export/members/";
    struct Case {
        std::optional<std::string> after;
        std::int64_t sequence;
        std::string target;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 0, prefix + "0?limit=500"},
        {"", 3, prefix + "3?limit=500"},
        {"12", 1, prefix + "1?limit=500&after=12"},
        {"a b/c&d=e", 2, prefix + "2?limit=500&after=a%20b%2Fc%26d%3De"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        attempt([&] { client->exportChunk(c.after, job, c.sequence, "members"); });
        EXPECT_EQ(lastRequest().target, c.target);
    }
    client->listFiles(job, std::nullopt);
    EXPECT_EQ(lastRequest().target, "/data-migrations/" + job + "/files?limit=25");
    client->listFiles(job, "25");
    EXPECT_EQ(lastRequest().target, "/data-migrations/" + job + "/files?limit=25&after=25");
}

TEST_F(DataMigrationCloudServiceTest, NamesAreSentAsSingleEncodedPathSegments) {
    auto client = signedIn();
    const std::string job = createJob(*client, "standalone_to_cloud");
    const fs::path file = folder.path() / "card.png";
    writeFileAtomically(file, "png bytes");
    const std::string checksum = data_migration::migrationHash("png bytes");

    client->uploadFile(checksum, file, job, "src/1 a", "print label?x");
    EXPECT_EQ(lastRequest().path, "/data-migrations/" + job + "/files/print%20label%3Fx/src%2F1%20a");
    EXPECT_EQ(cloud.fileBytes(Cloud::kTenantId, "print label?x", "src/1 a"), "png bytes");

    client->reportFileFailure(7, checksum, "file_too_large", job, "a/b", "library card");
    EXPECT_EQ(lastRequest().path, "/data-migrations/" + job + "/files/library%20card/a%2Fb/failed");
    EXPECT_EQ(bodyOf(lastRequest()), (Json{{"checksum", checksum}, {"byteSize", 7}, {"code", "file_too_large"}}));

    attempt([&] { client->uploadChunk("c", job, Json::array(), 4, "odd/table name"); });
    EXPECT_EQ(lastRequest().path, "/data-migrations/" + job + "/upload/odd%2Ftable%20name/4");
    attempt([&] { client->processChunk(job, "chunk/1"); });
    EXPECT_EQ(lastRequest().path, "/data-migrations/" + job + "/chunks/chunk%2F1/process");
    attempt([&] { client->prepare("job 1/x", Json::object()); });
    EXPECT_EQ(lastRequest().path, "/data-migrations/job%201%2Fx/prepare");
    attempt([&] { client->listLibraries("tenant &1"); });
    EXPECT_EQ(lastRequest().target, "/libraries?tenant_id=tenant%20%261");
}

TEST_F(DataMigrationCloudServiceTest, CompleteSendsValidationOnlyWhenGiven) {
    auto client = signedIn();
    const std::string job = createJob(*client, "cloud_to_standalone");

    EXPECT_EQ(client->complete(job, {"members", "users"})["job"]["status"], "completed");
    EXPECT_EQ(bodyOf(lastRequest()), (Json{{"completedTables", {"members", "users"}}}));

    cloud.setCompleteWithWarnings(true);
    const Json validation{{"passed", false}, {"checks", Json::array()}};
    EXPECT_EQ(client->complete(job, {}, validation)["job"]["status"], "completed_with_warnings");
    EXPECT_EQ(bodyOf(lastRequest()), (Json{{"completedTables", Json::array()}, {"validation", validation}}));
}

TEST_F(DataMigrationCloudServiceTest, ResumeTokensNeverReachTheSupportLog) {
    testing::SupportLogRecording log;
    auto client = signedIn();
    const Json created = client->createJob(
        Json{{"tenant_id", Cloud::kTenantId}, {"direction", "standalone_to_cloud"}, {"categories", {"members"}}});
    const std::string job = created["job"]["id"].get<std::string>();
    const std::string token = created["resumeToken"].get<std::string>();
    EXPECT_EQ(client->prepare(job, Json{{"tables", Json::array()}})["job"]["resumeToken"], token);

    EXPECT_EQ(client->resume(job, token)["job"]["id"], job);
    EXPECT_EQ(bodyOf(lastRequest()), (Json{{"resumeToken", token}}));
    const auto refused = failureOf([&] { client->resume(job, "not-the-token"); });
    EXPECT_EQ(refused.errorCode(), "RESUME_TOKEN_INVALID");
    EXPECT_THAT(log.text(), HasSubstr("/data-migrations/" + job + "/resume"));
    EXPECT_THAT(log.text(), Not(HasSubstr(token)));
    EXPECT_THAT(log.text(), Not(HasSubstr("not-the-token")));
}

// --- A transfer through the fake ------------------------------------------------------------------

TEST_F(DataMigrationCloudServiceTest, ChunksGoUpWithTheStoresChecksumAndComeDownInPagesOf500) {
    testing::SupportLogRecording log;
    auto client = signedIn();

    // Up: the checksum the local store computes is the one the cloud recomputes.
    const std::string up = createJob(*client, "standalone_to_cloud");
    const Json sent = records(0, 3);
    const std::string checksum = data_migration::recordsChecksum(sent);
    const std::string chunkId = client->uploadChunk(checksum, up, sent, 0, "members")["id"].get<std::string>();
    EXPECT_EQ(bodyOf(lastRequest()), (Json{{"checksum", checksum}, {"records", sent}}));
    client->processChunk(up, chunkId);
    EXPECT_EQ(cloud.records(Cloud::kTenantId, "members"), sent);
    // The same chunk again changes nothing; other data under its sequence is refused.
    EXPECT_EQ(client->uploadChunk(checksum, up, sent, 0, "members")["id"], chunkId);
    client->processChunk(up, chunkId);
    EXPECT_EQ(cloud.records(Cloud::kTenantId, "members").size(), 3u);
    const auto conflict = failureOf(
        [&] { client->uploadChunk(data_migration::recordsChecksum(records(5, 1)), up, records(5, 1), 0, "members"); });
    EXPECT_EQ(conflict.errorCode(), "CHUNK_CONFLICT");
    const auto badChecksum = failureOf([&] { client->uploadChunk(std::string(64, 'a'), up, sent, 1, "members"); });
    EXPECT_EQ(badChecksum.message(), "The migration chunk checksum is invalid.");
    EXPECT_EQ(badChecksum.errorCode(), "CHECKSUM_MISMATCH");

    // Down: 1,001 records as 500, 500 and 1, each acknowledged with its checksum.
    cloud.seedRecords(Cloud::kTenantId, "member_types", records(0, 1001));
    const std::string down = createJob(*client, "cloud_to_standalone");
    const Json prepared = client->prepare(down, Json::object())["job"];
    EXPECT_GE(prepared["expectedRecords"].get<int>(), 1001);
    std::optional<std::string> cursor;
    std::vector<std::size_t> sizes;
    Json received = Json::array();
    for (std::int64_t sequence = 0;; ++sequence) {
        const Json chunk = client->exportChunk(cursor, down, sequence, "member_types");
        EXPECT_EQ(chunk["checksum"], data_migration::recordsChecksum(chunk["records"]));
        sizes.push_back(chunk["records"].size());
        for (const auto& record : chunk["records"]) received.push_back(record);
        client->acknowledgeChunk(down, chunk["chunkId"].get<std::string>(), chunk["checksum"].get<std::string>());
        if (chunk["done"] == true) break;
        cursor = chunk["nextAfter"].get<std::string>();
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 1}));
    EXPECT_EQ(received, records(0, 1001));
    // Exported records stay out of the support log, uploaded ones too.
    EXPECT_THAT(log.text(), Not(HasSubstr("\"m1000\"")));
    EXPECT_THAT(log.text(), Not(HasSubstr("\"m2\"")));
}

TEST_F(DataMigrationCloudServiceTest, RefusalsAndBrokenConnectionsBecomeExceptionsWithTheirCodes) {
    auto client = signedIn();
    const std::string job = createJob(*client, "standalone_to_cloud");
    struct Case {
        int status;
        std::string message;
        std::string code;
    };
    for (const Case& c : std::vector<Case>{{429, "Too many requests. Try again later.", "RATE_LIMITED"},
                                           {500, "The Cloud service failed.", "INTERNAL_ERROR"}}) {
        SCOPED_TRACE(c.status);
        cloud.failNext(c.status, 1, "/prepare");
        const auto error = failureOf([&] { client->prepare(job, Json::object()); });
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.errorCode(), c.code);
    }

    // An upload whose answer is lost was stored: sending it again is answered with the same chunk.
    const Json sent = records(0, 2);
    const std::string checksum = data_migration::recordsChecksum(sent);
    cloud.dropConnectionAfterChunks(0);
    const auto dropped = failureOf([&] { client->uploadChunk(checksum, job, sent, 0, "members"); });
    EXPECT_EQ(dropped.message(), "The connection attempt timed out.");  // the injected diagnosis
    EXPECT_FALSE(dropped.errorCode());
    const std::string id = client->uploadChunk(checksum, job, sent, 0, "members")["id"].get<std::string>();
    EXPECT_EQ(cloud.chunks(job).size(), 1u);
    EXPECT_EQ(cloud.chunks(job)[0]["id"], id);

    // A 2xx answer without a body is no answer.
    cloud.server().on("GET", "/data-migrations/capabilities", FakeHttpResponse::text(204, ""));
    EXPECT_EQ(failureOf([&] { client->testConnection(); }).message(), DataMigrationCloudService::kRequestFailed);
}

TEST_F(DataMigrationCloudServiceTest, DownloadsAreCheckedAgainstTheirLimitAndLeaveNothingWhenRefused) {
    auto client = signedIn();
    const std::string content(1000, 'x');
    cloud.seedFile(Cloud::kTenantId, "library_card_assets", "card 1", "card.png", content);
    const std::string job = createJob(*client, "cloud_to_standalone", {"files"});

    const Json listed = client->listFiles(job, std::nullopt);
    ASSERT_EQ(listed["files"].size(), 1u);
    EXPECT_EQ(listed["files"][0]["byteSize"], 1000);
    EXPECT_EQ(listed["done"], true);

    const fs::path destination = folder.path() / "private" / "download.png";
    const Json file = client->downloadFile(destination, job, 1000, "card 1", "library_card_assets");
    EXPECT_EQ(lastRequest().path, "/data-migrations/" + job + "/files/library_card_assets/card%201");
    EXPECT_EQ(file, (Json{{"path", destination.string()},
                          {"byteSize", 1000},
                          {"checksum", data_migration::migrationHash(content)}}));
    EXPECT_EQ(file["checksum"], listed["files"][0]["checksum"]);

    const auto tooLarge = failureOf([&] { client->downloadFile(destination, job, 999, "card 1", "library_card_assets"); });
    EXPECT_EQ(tooLarge.message(), "The file exceeds the configured migration limit.");
    EXPECT_EQ(tooLarge.errorCode(), "FILE_TOO_LARGE");
    EXPECT_FALSE(fs::exists(destination));

    const auto missing = failureOf([&] { client->downloadFile(destination, job, 5000, "gone", "library_card_assets"); });
    EXPECT_EQ(missing.message(), "The file was not found.");
    EXPECT_FALSE(fs::exists(destination));

    // The switches a coordinator's tests use: an oversized listing, bytes that miss their checksum.
    cloud.seedFile(Cloud::kTenantId, "print_label_assets", "label", "label.pdf", "pdf", 52428801);
    cloud.setCorruptFileDownloads(true);
    const Json both = client->listFiles(job, std::nullopt);
    EXPECT_EQ(both["files"][1]["byteSize"], 52428801);
    const Json corrupt = client->downloadFile(destination, job, 1000, "card 1", "library_card_assets");
    EXPECT_EQ(corrupt["byteSize"], 1000);
    EXPECT_NE(corrupt["checksum"], listed["files"][0]["checksum"]);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
