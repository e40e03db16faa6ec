#include <openssl/evp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/api/secure_api_client.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "support/fake_cloud_api.h"
#include "support/multipart_parts.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::multipartPartsOf;
using testing::TemporaryDirectory;
using Json = nlohmann::ordered_json;

const SecureApiClient::FromJson<Json> kWhole = [](const Json& answer) { return answer; };

std::string sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string filler(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('a' + i % 26);
    return out;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

class SecureApiClientTransferTest : public ::testing::Test {
protected:
    void enableLog() {
        fs::create_directories(_data.dataDirectory());
        std::ofstream(_data.dataDirectory() / SupportLogger::kMarkerFileName).flush();
        SupportLogger::init();
    }
    std::string logText() const {
        return readWholeFile(_data.dataDirectory() / SupportLogger::kLogFileName).value_or("");
    }

    testing::IsolatedDataFolder _data;
    FakeCloudApi cloud;
    TemporaryDirectory folder;
};

// --- Multipart ----------------------------------------------------------------------------------

TEST_F(SecureApiClientTransferTest, MultipartSendsFieldsAndFilesWithItsOwnContentType) {
    cloud.server.on("POST", "/auth/profile", FakeHttpResponse::json(200, R"({"user":{"id":1}})"));
    const fs::path image = folder.path() / "photo \"me\".png";
    writeFileAtomically(image, std::string("\x89PNG\r\n\x00\x01", 8));
    cloud.signIn();

    const auto result = cloud.client()->postMultipart<Json>(
        "/auth/profile", {{"name", "Ada Lovelace"}, {"note", "line one\r\nline two"}},
        {{"profile_image", image.string()}, {"blank", "   "}}, kWhole);
    ASSERT_TRUE(result.success) << result.message.value_or("");
    EXPECT_EQ((*result.data)["user"]["id"], 1);

    const FakeHttpRequest request = cloud.lastRequest();
    EXPECT_THAT(request.header("Content-Type").value_or(""), ::testing::StartsWith("multipart/form-data; boundary="));
    EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + FakeCloudApi::kToken);
    EXPECT_EQ(request.header("X-Shelvora-Client"), "standalone-app");
    const auto parts = multipartPartsOf(request);
    ASSERT_EQ(parts.size(), 3u);  // the blank path is skipped
    EXPECT_EQ(parts[0].head, R"(Content-Disposition: form-data; name="name")");
    EXPECT_EQ(parts[0].content, "Ada Lovelace");
    EXPECT_EQ(parts[1].content, "line one\r\nline two");
    EXPECT_EQ(parts[2].head,
              "Content-Disposition: form-data; name=\"profile_image\"; filename=\"photo %22me%22.png\"\r\n"
              "Content-Type: application/octet-stream");
    EXPECT_EQ(parts[2].content, std::string("\x89PNG\r\n\x00\x01", 8));
}

TEST_F(SecureApiClientTransferTest, AnUnreadableFileStopsTheUploadBeforeSending) {
    enableLog();
    const auto result = cloud.client()->postMultipart<Json>(
        "/auth/profile", {{"name", "A"}}, {{"profile_image", (folder.path() / "gone.png").string()}}, kWhole,
        {.logErrorDetails = false});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, "FILE_READ_FAILED");
    EXPECT_EQ(result.message, "Unable to read the selected file. Move it to a local folder and try again.");
    EXPECT_EQ(cloud.server.requestCount(), 0u);
    EXPECT_THAT(logText(), HasSubstr("API Multipart File Error: [details hidden]"));
    EXPECT_THAT(logText(), ::testing::Not(HasSubstr("gone.png")));
}

TEST_F(SecureApiClientTransferTest, TheUploadLimitRunsUntilTheAnswersHeadOnly) {
    enableLog();
    cloud.server.on("POST", "/stuck", FakeHttpResponse::json(200, "{}").delayed(5s));
    // The head comes at once; the body trickles in for longer than the limit.
    cloud.server.on("POST", "/trickle", FakeHttpResponse::json(200, R"({"ok":1})").inPieces(1, 150ms));
    auto client = cloud.client();

    const auto stuck = client->postMultipart<Json>("/stuck", {{"a", "b"}}, {}, kWhole, {.timeout = 400ms});
    EXPECT_EQ(stuck.errorCode, "REQUEST_TIMEOUT");
    EXPECT_EQ(stuck.message, "The upload is taking longer than expected. Please check your connection and try again.");
    EXPECT_THAT(logText(), HasSubstr("API Multipart Timeout after 0s: "));
    EXPECT_TRUE(cloud.diagnosed().empty());

    const auto trickle = client->postMultipart<Json>("/trickle", {{"a", "b"}}, {}, kWhole, {.timeout = 400ms});
    ASSERT_TRUE(trickle.success) << trickle.message.value_or("");
    EXPECT_EQ((*trickle.data)["ok"], 1);
}

// --- Raw and binary -----------------------------------------------------------------------------

TEST_F(SecureApiClientTransferTest, RawPostsSendTheTextUnchangedWithTheirHeaders) {
    cloud.server.on("POST", "/members/import/j1/chunks", FakeHttpResponse::json(200, R"({"received":2})"));
    cloud.signIn();
    const std::string lines = "{\"name\":\"Ada\"}\n{\"name\":\"Grace\"}\n";
    const auto result = cloud.client()->postRaw<Json>(
        "/members/import/j1/chunks", lines, kWhole,
        {{"content-type", "application/x-ndjson; charset=utf-8"}, {"X-Chunk-Checksum", "abc"}});
    ASSERT_TRUE(result.success);
    EXPECT_EQ((*result.data)["received"], 2);

    const FakeHttpRequest request = cloud.lastRequest();
    EXPECT_EQ(request.body, lines);
    EXPECT_EQ(request.header("X-Chunk-Checksum"), "abc");
    int contentTypes = 0;
    for (const auto& [name, value] : request.headers) {
        if (toLowerAscii(name) == "content-type") {
            ++contentTypes;
            EXPECT_EQ(value, "application/x-ndjson; charset=utf-8");
        }
    }
    EXPECT_EQ(contentTypes, 1);
    EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + FakeCloudApi::kToken);
}

TEST_F(SecureApiClientTransferTest, BinaryPostsAnswerBytesOrTheirOwnCodes) {
    const std::string pdf("%PDF-1.7\x00\xff", 10);
    cloud.server.on("POST", "/reports/export", FakeHttpResponse::text(200, pdf));
    auto client = cloud.client();
    cloud.signIn();

    const auto ok = client->postBytes("/reports/export", Json{{"format", "pdf"}});
    ASSERT_TRUE(ok.success);
    EXPECT_EQ(ok.data, pdf);
    EXPECT_EQ(cloud.lastRequest().body, R"({"format":"pdf"})");

    struct Case {
        int status;
        std::string body;
        std::string message;
    };
    const std::vector<Case> cases = {
        {500, R"({"message":"Export failed."})", "Export failed."},
        {422, R"({"message":null})", "Unable to download the generated file."},
        {404, "not json", "Unable to download the generated file."},
        // No session handling here: the session stays.
        {401, R"({"message":"Expired."})", "Expired."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        cloud.server.on("POST", "/reports/export", FakeHttpResponse::json(c.status, c.body));
        const auto result = client->postBytes("/reports/export", Json::object());
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.errorCode, "HTTP_" + std::to_string(c.status));
        EXPECT_EQ(result.statusCode, std::nullopt);
    }
    EXPECT_TRUE(cloud.session->getValidToken().has_value());

    auto unreachable = cloud.client("en", std::string("http://127.0.0.1:1"));
    const auto failed = unreachable->postBytes("/reports/export", Json::object());
    EXPECT_EQ(failed.errorCode, "NETWORK_ERROR");
    EXPECT_EQ(failed.message, "Unable to download the generated file.");
    EXPECT_TRUE(cloud.diagnosed().empty());
}

TEST_F(SecureApiClientTransferTest, BinaryGetsAnswerBytesOrTheUsualFailures) {
    cloud.server.on("GET", "/scheduled-reports/runs/r1/file", FakeHttpResponse::text(200, "a,b\n1,2\n"));
    cloud.server.on("GET", "/scheduled-reports/runs/r2/file", FakeHttpResponse::text(403, ""));
    cloud.server.on("GET", "/scheduled-reports/runs/r3/file", FakeHttpResponse::text(401, ""));
    auto client = cloud.client();
    cloud.signIn();

    EXPECT_EQ(client->getBytes("/scheduled-reports/runs/r1/file").data, "a,b\n1,2\n");
    const auto forbidden = client->getBytes("/scheduled-reports/runs/r2/file");
    EXPECT_EQ(forbidden.message, "Access denied.");
    EXPECT_EQ(forbidden.statusCode, 403);
    EXPECT_TRUE(cloud.session->getValidToken().has_value());

    const auto unauthorized = client->getBytes("/scheduled-reports/runs/r3/file");
    EXPECT_EQ(unauthorized.errorCode, "SESSION_EXPIRED");
    EXPECT_FALSE(cloud.session->getValidToken().has_value());
}

// --- Streamed downloads -------------------------------------------------------------------------

TEST_F(SecureApiClientTransferTest, DownloadsStreamToDiskWithSizeAndChecksum) {
    const std::string content = filler(200000);
    cloud.server.on("GET", "/transfer/files/f1", FakeHttpResponse::text(200, content).asChunked().inPieces(16384));
    const fs::path destination = folder.path() / "nested" / "deeper" / "export.bin";

    const auto result = cloud.client()->downloadToFile("/transfer/files/f1", std::string("transfer-token"),
                                                       destination, content.size());
    ASSERT_TRUE(result.success) << result.message.value_or("");
    EXPECT_EQ(result.data->path, destination);
    EXPECT_EQ(result.data->byteSize, content.size());
    EXPECT_EQ(result.data->checksum, sha256Hex(content));
    EXPECT_EQ(readWholeFile(destination), content);
    EXPECT_EQ(result.data->toJson(), (nlohmann::json{{"path", destination.string()},
                                                      {"byteSize", content.size()},
                                                      {"checksum", sha256Hex(content)}}));
    EXPECT_EQ(cloud.lastRequest().header("Authorization"), "Bearer transfer-token");
}

TEST_F(SecureApiClientTransferTest, DownloadsNeverPassTheirByteLimit) {
    constexpr std::size_t kLimit = 50000;
    struct Case {
        const char* name;
        std::size_t size;
        bool announced;  // with a Content-Length
        std::optional<std::string> code;
    };
    const std::vector<Case> cases = {
        {"announced, exactly the limit", kLimit, true, std::nullopt},
        {"announced, one byte over", kLimit + 1, true, "FILE_TOO_LARGE"},
        {"streamed, exactly the limit", kLimit, false, std::nullopt},
        {"streamed, one byte over", kLimit + 1, false, "FILE_TOO_LARGE"},
        {"streamed, far over", kLimit * 4, false, "FILE_TOO_LARGE"},
    };
    auto client = cloud.client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory target;
        const fs::path destination = target.path() / "file.bin";
        FakeHttpResponse response = FakeHttpResponse::text(200, filler(c.size)).inPieces(8192);
        if (!c.announced) response = response.asChunked();
        cloud.server.on("GET", "/transfer/file", response);

        const auto result = client->downloadToFile("/transfer/file", std::nullopt, destination, kLimit);
        EXPECT_EQ(result.success, !c.code);
        EXPECT_EQ(result.errorCode, c.code);
        if (c.code == "FILE_TOO_LARGE") {
            EXPECT_EQ(result.message, "The file exceeds the configured migration limit.");
        } else if (c.code) {
            EXPECT_EQ(result.message, "The migration file could not be downloaded safely.");
        }
        if (c.code) {
            EXPECT_TRUE(filesIn(target.path()).empty()) << "nothing may be left behind";
        } else {
            EXPECT_EQ(fs::file_size(destination), c.size);
        }
    }
}

TEST_F(SecureApiClientTransferTest, AFailedDownloadLeavesNoFileBehind) {
    cloud.timeouts.download = 300ms;
    const std::string content = filler(40000);
    cloud.server.on("GET", "/cut", FakeHttpResponse::text(200, content).closingAfter(10000));
    cloud.server.on("GET", "/stall", FakeHttpResponse::text(200, content).asChunked().stallingAfter(1000));
    auto client = cloud.client();

    for (const char* path : {"/cut", "/stall"}) {
        SCOPED_TRACE(path);
        TemporaryDirectory target;
        const fs::path destination = target.path() / "file.bin";
        // An earlier file at the destination goes too: the caller must not take it for this one.
        writeFileAtomically(destination, "old content");
        const auto result = client->downloadToFile(path, std::nullopt, destination, 1000000);
        EXPECT_EQ(result.errorCode, "FILE_DOWNLOAD_FAILED");
        EXPECT_TRUE(filesIn(target.path()).empty());
    }
}

TEST_F(SecureApiClientTransferTest, ADownloadAnsweredWithAnErrorWritesNothing) {
    cloud.server.on("GET", "/transfer/missing", FakeHttpResponse::json(404, R"({"message":"No such export."})"));
    cloud.server.on("GET", "/transfer/denied", FakeHttpResponse::text(401, ""));
    auto client = cloud.client();
    cloud.signIn();
    TemporaryDirectory target;
    const fs::path destination = target.path() / "file.bin";

    const auto missing = client->downloadToFile("/transfer/missing", std::nullopt, destination, 100);
    EXPECT_EQ(missing.message, "No such export.");
    EXPECT_EQ(missing.statusCode, 404);

    // With the caller's own token a 401 is not the session's.
    const auto ownToken = client->downloadToFile("/transfer/denied", std::string("t"), destination, 100);
    EXPECT_EQ(ownToken.statusCode, 401);
    EXPECT_TRUE(cloud.session->getValidToken().has_value());
    const auto sessionToken = client->downloadToFile("/transfer/denied", std::nullopt, destination, 100);
    EXPECT_EQ(sessionToken.errorCode, "SESSION_EXPIRED");
    EXPECT_FALSE(cloud.session->getValidToken().has_value());
    EXPECT_TRUE(filesIn(target.path()).empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
