#include "core/services/network_diagnostic_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/localization/app_localizations.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;
using Result = NetworkDiagnosticResult;
using Lookup = std::optional<std::vector<std::string>>;

constexpr const char* kUrl = "https://api.shelvora.test/test-api-connection";

ProbeSocketError socketError(SocketErrorReason reason, std::optional<int> code, std::string message = "failed") {
    return {reason, code, std::move(message)};
}

ProbeHttpFailure httpFailure(ProbeHttpFailure::Kind kind, SocketErrorReason reason = SocketErrorReason::Other,
                             std::optional<int> code = std::nullopt, std::string message = "failed") {
    return {kind, reason, code, std::move(message)};
}

// Answers from a script and records what the diagnosis asked.
class FakeProbe : public NetworkProbe {
public:
    struct ConnectCall {
        std::string host;
        std::uint16_t port;
        std::chrono::milliseconds timeout;
    };

    std::map<std::string, Lookup> lookups;  // a host not listed fails its lookup
    bool lookupThrows = false;
    std::optional<ProbeSocketError> connectError;
    bool connectThrows = false;
    ProbeHttpResult http = ProbeHttpResponse{200, "ok"};

    std::vector<std::string> lookedUp;
    std::vector<std::chrono::milliseconds> lookupTimeouts;
    std::vector<ConnectCall> connects;
    std::vector<std::pair<std::string, std::chrono::milliseconds>> gets;

    void setOnline(bool online) {
        lookups.clear();
        if (online) lookups[NetworkDiagnosticService::kPrimaryResolver] = std::vector<std::string>{"1.1.1.1"};
    }

    Lookup lookup(const std::string& host, std::chrono::milliseconds timeout) override {
        lookedUp.push_back(host);
        lookupTimeouts.push_back(timeout);
        if (lookupThrows) throw std::runtime_error("resolver crashed");
        const auto found = lookups.find(host);
        return found == lookups.end() ? std::nullopt : found->second;
    }
    std::optional<ProbeSocketError> connect(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds timeout) override {
        connects.push_back({host, port, timeout});
        if (connectThrows) throw std::runtime_error("socket layer crashed");
        return connectError;
    }
    ProbeHttpResult get(const std::string& url, std::chrono::milliseconds timeout) override {
        gets.emplace_back(url, timeout);
        return http;
    }
};

TEST(NetworkDiagnosticServiceDiagnose, MapsEveryFindingToItsResult) {
    struct Case {
        std::string name;
        bool online;
        std::optional<ProbeSocketError> connectError;
        ProbeHttpResult http;
        Result expected;
    };
    const ProbeHttpResult ok = ProbeHttpResponse{200, "ok"};
    const std::vector<Case> cases = {
        // The socket check.
        {"offline, network unreachable", false, socketError(SocketErrorReason::Other, ENETUNREACH), ok,
         Result::NoInternet},
        {"offline, name not found", false, socketError(SocketErrorReason::HostNotFound, -2), ok, Result::NoInternet},
        {"offline, blocked locally", false, socketError(SocketErrorReason::AccessDenied, EACCES), ok,
         Result::NoInternet},
        {"name not found", true, socketError(SocketErrorReason::HostNotFound, -2), ok, Result::ServerNotFound},
        {"blocked locally", true, socketError(SocketErrorReason::AccessDenied, EACCES), ok, Result::SecurityBlock},
        {"blocked locally by a rule", true, socketError(SocketErrorReason::AccessDenied, EPERM), ok,
         Result::SecurityBlock},
        {"refused by the peer", true, socketError(SocketErrorReason::Other, ECONNREFUSED), ok,
         Result::ServiceUnavailable},
        {"connection timed out", true, socketError(SocketErrorReason::TimedOut, std::nullopt), ok,
         Result::ServiceUnavailable},
        // The HTTP check.
        {"401", true, std::nullopt, ProbeHttpResponse{401, "login"}, Result::RequestRefused},
        {"403", true, std::nullopt, ProbeHttpResponse{403, "denied"}, Result::RequestRefused},
        {"200", true, std::nullopt, ProbeHttpResponse{200, "ok"}, Result::Unknown},
        {"404", true, std::nullopt, ProbeHttpResponse{404, "missing"}, Result::Unknown},
        {"500", true, std::nullopt, ProbeHttpResponse{500, "boom"}, Result::Unknown},
        {"offline but the target answers", false, std::nullopt, ProbeHttpResponse{403, "lan"},
         Result::RequestRefused},
        {"request timed out", true, std::nullopt, httpFailure(ProbeHttpFailure::Kind::Timeout), Result::Timeout},
        {"offline, request timed out", false, std::nullopt, httpFailure(ProbeHttpFailure::Kind::Timeout),
         Result::NoInternet},
        {"request: name not found", true, std::nullopt,
         httpFailure(ProbeHttpFailure::Kind::Socket, SocketErrorReason::HostNotFound), Result::ServerNotFound},
        {"request: connection failed", true, std::nullopt, httpFailure(ProbeHttpFailure::Kind::Socket),
         Result::ServiceUnavailable},
        {"request: no security block after the socket check passed", true, std::nullopt,
         httpFailure(ProbeHttpFailure::Kind::Socket, SocketErrorReason::AccessDenied, EACCES),
         Result::ServiceUnavailable},
        {"offline, request: connection failed", false, std::nullopt,
         httpFailure(ProbeHttpFailure::Kind::Socket, SocketErrorReason::HostNotFound), Result::NoInternet},
        {"request: certificate rejected", true, std::nullopt,
         httpFailure(ProbeHttpFailure::Kind::Other, SocketErrorReason::Other, std::nullopt, "TLS"), Result::Unknown},
        {"offline, request: certificate rejected", false, std::nullopt,
         httpFailure(ProbeHttpFailure::Kind::Other, SocketErrorReason::Other, std::nullopt, "TLS"), Result::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto probe = std::make_shared<FakeProbe>();
        probe->setOnline(c.online);
        probe->connectError = c.connectError;
        probe->http = c.http;

        EXPECT_EQ(NetworkDiagnosticService(probe).diagnose(kUrl), c.expected);
        ASSERT_EQ(probe->connects.size(), 1u);
        // The request is sent only once a connection could be opened.
        EXPECT_EQ(probe->gets.size(), c.connectError ? 0u : 1u);
    }
}

// Whether the machine is online decides between "no internet" and the other failures, so the
// way the two resolver lookups combine is observed through a failing socket check.
TEST(NetworkDiagnosticServiceDiagnose, SecondResolverIsAskedOnlyWhenTheFirstLookupFails) {
    struct Case {
        std::string name;
        Lookup first;
        Lookup second;
        bool throws;
        bool online;
        std::size_t lookups;
    };
    const Lookup failed = std::nullopt;
    const Lookup none = std::vector<std::string>{};
    const std::vector<Case> cases = {
        {"first answers", std::vector<std::string>{"1.1.1.1"}, failed, false, true, 1},
        {"first answers with nothing", none, std::vector<std::string>{"::1"}, false, false, 1},
        {"first fails, second answers", failed, std::vector<std::string>{"2001:4860:4860::8888"}, false, true, 2},
        {"first fails, second answers with nothing", failed, none, false, false, 2},
        {"both fail", failed, failed, false, false, 2},
        {"the resolver throws", failed, failed, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto probe = std::make_shared<FakeProbe>();
        probe->lookups[NetworkDiagnosticService::kPrimaryResolver] = c.first;
        probe->lookups[NetworkDiagnosticService::kSecondaryResolver] = c.second;
        probe->lookupThrows = c.throws;
        probe->connectError = socketError(SocketErrorReason::Other, ECONNREFUSED);

        EXPECT_EQ(NetworkDiagnosticService(probe).diagnose(kUrl),
                  c.online ? Result::ServiceUnavailable : Result::NoInternet);
        ASSERT_EQ(probe->lookedUp.size(), c.lookups);
        EXPECT_EQ(probe->lookedUp[0], NetworkDiagnosticService::kPrimaryResolver);
        if (c.lookups == 2) {
            EXPECT_EQ(probe->lookedUp[1], NetworkDiagnosticService::kSecondaryResolver);
        }
        for (const auto timeout : probe->lookupTimeouts) EXPECT_EQ(timeout, 3000ms);
    }
}

TEST(NetworkDiagnosticServiceDiagnose, ConnectsToTheUrlsHostAndPortThenRequestsTheUrl) {
    struct Case {
        std::string url;
        std::string host;
        std::uint16_t port;
    };
    const std::vector<Case> cases = {
        {"https://api.shelvora.test/test-api-connection", "api.shelvora.test", 443},
        {"http://127.0.0.1:8080/x?y=1", "127.0.0.1", 8080},
        {"http://localhost", "localhost", 80},
        {"HTTPS://Cloud.Shelvora.TEST", "Cloud.Shelvora.TEST", 443},
        {"https://[::1]:8443/p#frag", "::1", 8443},
        {"https://[2001:db8::5]/", "2001:db8::5", 443},
        {"https://user@cloud.shelvora.test:444/", "cloud.shelvora.test", 444},
        {"https://cloud.shelvora.test:/", "cloud.shelvora.test", 443},
        {"https://cloud.shelvora.test:65535", "cloud.shelvora.test", 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto probe = std::make_shared<FakeProbe>();
        probe->setOnline(true);
        probe->http = ProbeHttpResponse{403, ""};

        EXPECT_EQ(NetworkDiagnosticService(probe).diagnose(c.url), Result::RequestRefused);
        ASSERT_EQ(probe->connects.size(), 1u);
        EXPECT_EQ(probe->connects[0].host, c.host);
        EXPECT_EQ(probe->connects[0].port, c.port);
        EXPECT_EQ(probe->connects[0].timeout, 5000ms);
        ASSERT_EQ(probe->gets.size(), 1u);
        EXPECT_EQ(probe->gets[0].first, c.url);
        EXPECT_EQ(probe->gets[0].second, 8000ms);
    }
}

TEST(NetworkDiagnosticServiceDiagnose, UnusableUrlOrFailingProbeAnswersUnknownWithoutThrowing) {
    const std::vector<std::string> urls = {
        "",
        "not a url",
        "cloud.shelvora.test/api",
        "ftp://cloud.shelvora.test/file",
        "https://",
        "https:///path",
        "https://:443/",
        "https://user@/",
        "https://cloud.shelvora.test:0/",
        "https://cloud.shelvora.test:65536/",
        "https://cloud.shelvora.test:123456/",
        "https://cloud.shelvora.test:12a/",
        "https://[::1/",
        "https://[::1]x/",
    };
    for (const bool online : {true, false}) {
        for (const auto& url : urls) {
            SCOPED_TRACE(url + (online ? " (online)" : " (offline)"));
            auto probe = std::make_shared<FakeProbe>();
            probe->setOnline(online);
            EXPECT_EQ(NetworkDiagnosticService(probe).diagnose(url), Result::Unknown);
            EXPECT_TRUE(probe->connects.empty());
            EXPECT_TRUE(probe->gets.empty());
        }
    }

    auto probe = std::make_shared<FakeProbe>();
    probe->setOnline(true);
    probe->connectThrows = true;
    EXPECT_EQ(NetworkDiagnosticService(probe).diagnose(kUrl), Result::Unknown);
}

TEST(NetworkDiagnosticServiceDiagnose, WritesEachFindingToTheSupportLog) {
    struct Case {
        std::string name;
        std::optional<ProbeSocketError> connectError;
        ProbeHttpResult http;
        std::string line;
    };
    const std::string url = kUrl;
    const ProbeHttpResult ok = ProbeHttpResponse{200, "ok"};
    const std::vector<Case> cases = {
        {"socket failure", socketError(SocketErrorReason::Other, ECONNREFUSED, "Connection refused"), ok,
         "NetworkDiagnosticService: Socket check failed for " + url + " (OS Error: 111): Connection refused"},
        {"socket time-out has no code", socketError(SocketErrorReason::TimedOut, std::nullopt, "timed out"), ok,
         "NetworkDiagnosticService: Socket check failed for " + url + " (OS Error: null): timed out"},
        {"response", std::nullopt, ProbeHttpResponse{403, "{\"message\":\"Forbidden\"}"},
         "NetworkDiagnosticService: Target reached [403]: {\"message\":\"Forbidden\"}"},
        {"request socket failure", std::nullopt,
         httpFailure(ProbeHttpFailure::Kind::Socket, SocketErrorReason::Other, std::nullopt, "Couldn't connect"),
         "NetworkDiagnosticService: HTTP SocketException for " + url + " (OS Error: null): Couldn't connect"},
        {"request time-out", std::nullopt, httpFailure(ProbeHttpFailure::Kind::Timeout),
         "NetworkDiagnosticService: Request to " + url + " timed out."},
        {"request failed otherwise", std::nullopt,
         httpFailure(ProbeHttpFailure::Kind::Other, SocketErrorReason::Other, std::nullopt, "certificate rejected"),
         "NetworkDiagnosticService: Unexpected diagnostic error for " + url + ": certificate rejected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::IsolatedDataFolder folder;
        SupportLogger::toggleLogging();
        ASSERT_TRUE(SupportLogger::isEnabled());
        auto probe = std::make_shared<FakeProbe>();
        probe->setOnline(true);
        probe->connectError = c.connectError;
        probe->http = c.http;

        NetworkDiagnosticService(probe).diagnose(url);

        const std::string log = readWholeFile(folder.dataDirectory() / "support.log").value_or("");
        const auto connectivity = log.find("NetworkDiagnosticService: Checking global connectivity.\n");
        const auto target = log.find("NetworkDiagnosticService: Checking target reachability: " + url + "\n");
        const auto finding = log.find(c.line + "\n");
        ASSERT_NE(connectivity, std::string::npos) << log;
        ASSERT_NE(target, std::string::npos) << log;
        ASSERT_NE(finding, std::string::npos) << log;
        EXPECT_LT(connectivity, target);
        EXPECT_LT(target, finding);
    }
}

TEST(NetworkDiagnosticServiceMessages, LocalizedTextOrFixedEnglish) {
    struct Case {
        Result result;
        std::string_view (AppLocalizations::*key)() const;
        std::string english;
    };
    const std::vector<Case> cases = {
        {Result::NoInternet, &AppLocalizations::common_internetConnectionRequired, "Internet connection required."},
        {Result::SecurityBlock, &AppLocalizations::common_errorSecurityBlock,
         "Connection blocked by local security/firewall."},
        {Result::ServiceUnavailable, &AppLocalizations::common_errorServiceUnavailable,
         "The service is temporarily unreachable or under maintenance."},
        {Result::ServerNotFound, &AppLocalizations::common_errorServerNotFound,
         "The server URL could not be resolved."},
        {Result::Timeout, &AppLocalizations::common_errorTimeout, "The connection attempt timed out."},
        {Result::RequestRefused, &AppLocalizations::common_errorRequestRefused,
         "The server was reached, but the connection was refused."},
        {Result::Unknown, &AppLocalizations::common_connectionFailed,
         "Connection failed. Please check your settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(networkDiagnosticResultName(c.result)));
        EXPECT_EQ(NetworkDiagnosticService::getFriendlyMessage(c.result), c.english);
        EXPECT_EQ(NetworkDiagnosticService::getFriendlyMessage(c.result, nullptr), c.english);
        for (const char* locale : {"en", "bn", "ar"}) {
            const AppLocalizations& texts = lookupAppLocalizations(locale);
            const std::string expected((texts.*c.key)());
            ASSERT_FALSE(expected.empty()) << locale;
            EXPECT_EQ(NetworkDiagnosticService::getFriendlyMessage(c.result, texts), expected) << locale;
        }
    }
}

// --- The system probe, on loopback only ------------------------------------------------------

// A loopback port that nothing listens on.
std::uint16_t closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The real sockets and HTTP client, with the internet check answered here so nothing leaves
// this machine.
class LoopbackProbe : public SystemNetworkProbe {
public:
    Lookup lookup(const std::string&, std::chrono::milliseconds) override {
        return std::vector<std::string>{"127.0.0.1"};
    }
};

TEST(SystemNetworkProbe, ConnectsAndRequestsOverLoopback) {
    testing::FakeHttpServer server;
    server.on("GET", "/test-api-connection", testing::FakeHttpResponse::text(403, "denied"));
    SystemNetworkProbe probe;

    EXPECT_EQ(probe.connect("127.0.0.1", server.port(), 5000ms), std::nullopt);

    const auto refused = probe.connect("127.0.0.1", closedLoopbackPort(), 5000ms);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, SocketErrorReason::Other);
    EXPECT_EQ(refused->osErrorCode, ECONNREFUSED);
    EXPECT_FALSE(refused->message.empty());

    const ProbeHttpResult answer = probe.get(server.url("/test-api-connection"), 8000ms);
    const auto* response = std::get_if<ProbeHttpResponse>(&answer);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->status, 403);
    EXPECT_EQ(response->body, "denied");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");

    const ProbeHttpResult failed =
        probe.get("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/", 8000ms);
    const auto* failure = std::get_if<ProbeHttpFailure>(&failed);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind, ProbeHttpFailure::Kind::Socket);
}

TEST(SystemNetworkProbe, DiagnosesALoopbackServerByItsAnswer) {
    struct Case {
        int status;
        Result expected;
    };
    const std::vector<Case> cases = {
        {401, Result::RequestRefused},
        {403, Result::RequestRefused},
        {200, Result::Unknown},
        {500, Result::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        testing::FakeHttpServer server;
        server.on("GET", "/test-api-connection", testing::FakeHttpResponse::text(c.status, "answer"));
        NetworkDiagnosticService service(std::make_shared<LoopbackProbe>());
        EXPECT_EQ(service.diagnose(server.url("/test-api-connection")), c.expected);
    }

    NetworkDiagnosticService service(std::make_shared<LoopbackProbe>());
    EXPECT_EQ(service.diagnose("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/test-api-connection"),
              Result::ServiceUnavailable);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
