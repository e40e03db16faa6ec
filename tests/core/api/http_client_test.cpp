#include "core/api/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "core/utils/atomic_file.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;
using testing::TemporaryDirectory;

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    return files;
}

HttpRequest request(std::string method, std::string url, std::chrono::milliseconds timeout = 15s) {
    HttpRequest out;
    out.method = std::move(method);
    out.url = std::move(url);
    out.timeout = timeout;
    return out;
}

std::string bytes(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('a' + i % 26);
    return out;
}

TEST(HttpClientUrlCheck, AllowsHttpsAndPlainHttpOnlyToThisComputer) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://releases.example.org/v1/check?a=1", true},
        {"HTTPS://Releases.Example.org", true},
        {"https://127.0.0.1:8443/x", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://localhost/x", true},
        {"http://LocalHost:1234/x", true},
        {"http://[::1]:9000/x", true},
        {"http://releases.example.org/setup.exe", false},
        {"http://localhost.example.org/x", false},
        {"http://127.0.0.1.example.org/x", false},
        {"http://127.0.0.1@example.org/x", false},  // user info, not the host
        {"ftp://example.org/setup.exe", false},
        {"file:///etc/passwd", false},
        {"//example.org/x", false},
        {"example.org/x", false},
        {"https://", false},
        {"https://exa mple.org/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto error = HttpClient::checkUrl(c.url);
        EXPECT_EQ(!error.has_value(), c.allowed) << c.url;
        if (error) {
            EXPECT_EQ(error->kind, HttpErrorKind::InvalidUrl) << c.url;
        }
    }
}

TEST(HttpClientUrlCheck, RefusedAddressesAreNeverRequested) {
    TemporaryDirectory folder;
    HttpClient client;
    // A request would fail with a name lookup or connection error; refusal comes first.
    const auto sent = client.send(request("GET", "http://updates.example.invalid/check"));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error().kind, HttpErrorKind::InvalidUrl);

    bool progressed = false;
    DownloadRequest download;
    download.url = "http://updates.example.invalid/setup.exe";
    download.destination = folder.path() / "setup.exe";
    download.onProgress = [&](const DownloadProgress&) { progressed = true; };
    const auto downloaded = client.download(download);
    ASSERT_FALSE(downloaded.ok());
    EXPECT_EQ(downloaded.error().kind, HttpErrorKind::InvalidUrl);
    EXPECT_FALSE(progressed);
    EXPECT_TRUE(filesIn(folder.path()).empty());
}

TEST(HttpClientEncoding, PercentEncodesEverythingButUnreservedCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f"},
        {"1+1%", "1%2B1%25"},
        {"..", ".."},
        {"bücher", "b%C3%BCcher"},
    };
    for (const auto& [raw, encoded] : cases) {
        EXPECT_EQ(HttpClient::encodePathSegment(raw), encoded) << raw;
        EXPECT_EQ(HttpClient::encodeQueryValue(raw), encoded) << raw;
    }
    EXPECT_EQ(HttpClient::withQuery("https://h/p", {{"a", "1 2"}, {"b&c", "x=y"}}), "https://h/p?a=1%202&b%26c=x%3Dy");
    EXPECT_EQ(HttpClient::withQuery("https://h/p?z=0", {{"a", "1"}}), "https://h/p?z=0&a=1");
    EXPECT_EQ(HttpClient::withQuery("https://h/p#top", {{"a", "1"}}), "https://h/p?a=1#top");
}

TEST(HttpClientSend, SendsMethodHeadersAndBodyAndReturnsAnyStatusAsAResponse) {
    FakeHttpServer server;
    server.on("POST", "/items", [](const testing::FakeHttpRequest& request) {
        FakeHttpResponse response;
        response.status = 201;
        response.headers = {{"X-Request-Id", "r-1"}, {"Content-Type", "application/json"}};
        response.body = R"({"echo":)" + request.body + "}";
        return response;
    });
    server.on("DELETE", "/items/a%2Fb", FakeHttpResponse::text(500, "broken"));

    HttpClient client;
    const std::string body = R"({"name":"Ana"})";
    HttpRequest post = request("POST", server.url("/items?x=1"));
    post.headers = {{"X-Second", "2"}, {"Content-Type", "application/json"}, {"X-Empty", ""}};
    post.body = body;
    auto created = client.send(post);
    ASSERT_TRUE(created.ok()) << created.error().message;
    EXPECT_EQ(created.response().status, 201);
    EXPECT_TRUE(created.response().isSuccess());
    EXPECT_EQ(created.response().body, R"({"echo":{"name":"Ana"}})");
    EXPECT_EQ(created.response().header("x-request-id"), "r-1");

    // A failing status is an answer, not a transport error; one client serves several calls.
    auto failed = client.send(request("DELETE", server.url("/items/" + HttpClient::encodePathSegment("a/b"))));
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed.response().status, 500);
    EXPECT_FALSE(failed.response().isSuccess());
    EXPECT_EQ(failed.response().body, "broken");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/items?x=1");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("X-Empty"), "");
    EXPECT_FALSE(requests[0].header("Expect").has_value());
    // The caller's headers go out in the caller's order.
    std::vector<std::string> names;
    for (const auto& [name, value] : requests[0].headers) {
        if (name == "X-Second" || name == "Content-Type" || name == "X-Empty") names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"X-Second", "Content-Type", "X-Empty"}));
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_EQ(requests[1].path, "/items/a%2Fb");
}

TEST(HttpClientSend, RefusesHeadersThatWouldInjectLines) {
    FakeHttpServer server;
    HttpClient client;
    HttpRequest injected = request("GET", server.url("/"));
    injected.headers = {{"X-Token", "a\r\nX-Admin: 1"}};
    const auto result = client.send(injected);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, HttpErrorKind::Other);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpClientSend, ReportsTransportFailuresByKindWithoutRetrying) {
    FakeHttpServer server;
    server.on("GET", "/slow", FakeHttpResponse::text(200, "late").delayed(3s));
    HttpClient client;

    const auto timedOut = client.send(request("GET", server.url("/slow"), 200ms));
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().kind, HttpErrorKind::Timeout);
    EXPECT_EQ(server.requestCount(), 1u);

    // The fake speaks plain HTTP, so a TLS handshake with it fails.
    const auto tls = client.send(request("GET", "https://127.0.0.1:" + std::to_string(server.port()) + "/", 5s));
    ASSERT_FALSE(tls.ok());
    EXPECT_EQ(tls.error().kind, HttpErrorKind::Tls) << tls.error().message;

    std::string closedUrl;
    {
        FakeHttpServer gone;
        closedUrl = gone.url("/");
    }
    const auto refused = client.send(request("GET", closedUrl, 5s));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, HttpErrorKind::Connect) << refused.error().message;

    EXPECT_THROW(HttpResult(refused).takeResponse(), HttpTransportError);
}

TEST(HttpClientSend, FollowsNoRedirectToPlainHttp) {
    FakeHttpServer server;
    server.on("GET", "/moved", FakeHttpResponse::text(302, "").withHeader("Location", server.url("/target")));
    server.on("GET", "/target", FakeHttpResponse::text(200, "target"));
    HttpClient client;
    const auto result = client.send(request("GET", server.url("/moved")));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, HttpErrorKind::InvalidUrl);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(HttpClientSend, RefusesABodyOverItsCapWhateverTheStatus) {
    FakeHttpServer server;
    const std::string body = bytes(100000);
    server.on("GET", "/sized", FakeHttpResponse::text(200, body));
    server.on("GET", "/chunked", FakeHttpResponse::text(200, body).asChunked().inPieces(10000));
    server.on("GET", "/failed", FakeHttpResponse::text(500, body).asChunked());
    HttpClient client;

    for (const std::string target : {"/sized", "/chunked", "/failed"}) {
        SCOPED_TRACE(target);
        HttpRequest capped = request("GET", server.url(target));
        capped.maxBodyBytes = body.size() - 1;
        const auto refused = client.send(capped);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().kind, HttpErrorKind::TooLarge);
        EXPECT_EQ(refused.error().message, "The response is larger than 99999 bytes.");

        capped.maxBodyBytes = body.size();
        const auto accepted = client.send(capped);
        ASSERT_TRUE(accepted.ok()) << accepted.error().message;
        EXPECT_EQ(accepted.response().body, body);
    }

    // Every request has a generous cap unless it asks otherwise; an answer that announces more
    // is refused at its first bytes.
    EXPECT_EQ(HttpRequest().maxBodyBytes, std::optional<std::uint64_t>(64ull << 20));
    server.on("GET", "/huge", FakeHttpResponse::text(200, std::string((64u << 20) + 1, 'x')).closingAfter(1000));
    const auto huge = client.send(request("GET", server.url("/huge")));
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().kind, HttpErrorKind::TooLarge) << huge.error().message;
}

class HttpClientDownloadTest : public ::testing::Test {
protected:
    fs::path destination() const { return _folder.path() / "file.bin"; }

    HttpResult download(const std::string& target, std::chrono::milliseconds stall = 0ms,
                        const std::atomic<bool>* cancel = nullptr) {
        DownloadRequest request = downloadRequest(target);
        request.stallTimeout = stall;
        request.onProgress = [this](const DownloadProgress& p) { _progress.push_back(p); };
        request.cancel = cancel;
        return _client.download(request);
    }

    DownloadRequest downloadRequest(const std::string& target) const {
        DownloadRequest request;
        request.url = _server.url(target);
        request.destination = destination();
        request.timeout = 10s;
        return request;
    }

    TemporaryDirectory _folder;
    FakeHttpServer _server;
    HttpClient _client;
    std::vector<DownloadProgress> _progress;
};

TEST_F(HttpClientDownloadTest, StreamsTheBodyToTheDestinationWithProgress) {
    const std::string body = bytes(100000);
    _server.on("GET", "/sized", FakeHttpResponse::text(200, body).inPieces(30000, 20ms));
    _server.on("GET", "/chunked", FakeHttpResponse::text(200, body).asChunked().inPieces(40000));
    _server.on("GET", "/empty", FakeHttpResponse::text(200, ""));

    for (const std::string target : {"/sized", "/chunked"}) {
        SCOPED_TRACE(target);
        _progress.clear();
        const auto result = download(target);
        ASSERT_TRUE(result.ok()) << result.error().message;
        EXPECT_EQ(result.response().status, 200);
        EXPECT_EQ(readWholeFile(destination()), body);
        ASSERT_GE(_progress.size(), 2u);
        EXPECT_EQ(_progress.front().receivedBytes, 0u);
        EXPECT_EQ(_progress.back().receivedBytes, body.size());
        for (std::size_t i = 1; i < _progress.size(); ++i) {
            EXPECT_GT(_progress[i].receivedBytes, _progress[i - 1].receivedBytes);
        }
        const auto expectedTotal = target == "/sized" ? std::optional<std::uint64_t>(body.size()) : std::nullopt;
        for (const auto& p : _progress) EXPECT_EQ(p.totalBytes, expectedTotal);
        EXPECT_EQ(filesIn(_folder.path()), std::vector<fs::path>{"file.bin"});  // no temporary left
    }

    _progress.clear();
    const auto empty = download("/empty");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(readWholeFile(destination()), "");
    ASSERT_EQ(_progress.size(), 1u);
    EXPECT_EQ(_progress[0].totalBytes, std::optional<std::uint64_t>(0));
}

TEST_F(HttpClientDownloadTest, FailuresLeaveTheEarlierFileAndNoTemporary) {
    writeFileAtomically(destination(), "earlier");
    _server.on("GET", "/missing", FakeHttpResponse::text(404, "no such file"));
    _server.on("GET", "/stalls", FakeHttpResponse::text(200, bytes(5000)).stallingAfter(1000));

    const auto missing = download("/missing");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.response().status, 404);
    EXPECT_EQ(missing.response().body, "no such file");
    EXPECT_TRUE(_progress.empty());
    EXPECT_EQ(readWholeFile(destination()), "earlier");

    const auto stalled = download("/stalls", 300ms);
    ASSERT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.error().kind, HttpErrorKind::Timeout) << stalled.error().message;
    EXPECT_EQ(readWholeFile(destination()), "earlier");
    EXPECT_EQ(filesIn(_folder.path()), std::vector<fs::path>{"file.bin"});
}

TEST_F(HttpClientDownloadTest, StopsWhenCancelledOrWhenTheProgressCallbackThrows) {
    _server.on("GET", "/long", FakeHttpResponse::text(200, bytes(10000)).inPieces(1000, 50ms));

    std::atomic<bool> cancel{false};
    DownloadRequest cancelling = downloadRequest("/long");
    cancelling.onProgress = [&](const DownloadProgress& p) {
        if (p.receivedBytes > 0) cancel = true;
    };
    cancelling.cancel = &cancel;
    const auto cancelled = _client.download(cancelling);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().kind, HttpErrorKind::Cancelled);
    EXPECT_TRUE(filesIn(_folder.path()).empty());

    DownloadRequest throwing = downloadRequest("/long");
    throwing.onProgress = [](const DownloadProgress& p) {
        if (p.receivedBytes > 0) throw std::runtime_error("stop");
    };
    EXPECT_THROW(_client.download(throwing), std::runtime_error);
    EXPECT_TRUE(filesIn(_folder.path()).empty());
}

TEST_F(HttpClientDownloadTest, KeepsToItsOwnByteLimitAndNotToTheCapOfSend) {
    // Downloads stream to disk, so the cap on bodies held in memory does not stop one that
    // announces more (this server then fails half-way, which is not a size refusal).
    const std::size_t overSendCap = HttpRequest::kDefaultMaxBodyBytes + 1;
    _server.on("GET", "/big", FakeHttpResponse::text(200, std::string(overSendCap, 'b')).closingAfter(1000));
    const auto big = download("/big");
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().kind, HttpErrorKind::TooLarge) << big.error().message;
    ASSERT_FALSE(_progress.empty());
    EXPECT_EQ(_progress.front().totalBytes, std::optional<std::uint64_t>(overSendCap));

    _server.on("GET", "/sized", FakeHttpResponse::text(200, bytes(5000)));
    _server.on("GET", "/chunked", FakeHttpResponse::text(200, bytes(5000)).asChunked().inPieces(1000));
    for (const std::string target : {"/sized", "/chunked"}) {
        SCOPED_TRACE(target);
        DownloadRequest limited = downloadRequest(target);
        limited.maxBytes = 4999;
        const auto refused = _client.download(limited);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().kind, HttpErrorKind::TooLarge);
        EXPECT_TRUE(filesIn(_folder.path()).empty());
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
