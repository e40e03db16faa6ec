#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shelvora {

// Why a TCP connection could not be made, as far as a diagnosis can tell.
enum class SocketErrorReason {
    HostNotFound,  // the name does not resolve (or has no address)
    AccessDenied,  // refused by this machine's own security settings
    TimedOut,      // no answer within the limit
    Other,         // refused by the peer, unreachable network, ...
};

struct ProbeSocketError {
    SocketErrorReason reason = SocketErrorReason::Other;
    std::optional<int> osErrorCode;  // none for a time-out
    std::string message;
};

struct ProbeHttpResponse {
    int status = 0;
    std::string body;
};

struct ProbeHttpFailure {
    enum class Kind { Socket, Timeout, Other };
    Kind kind = Kind::Other;
    SocketErrorReason socketReason = SocketErrorReason::Other;  // for Kind::Socket
    std::optional<int> osErrorCode;
    std::string message;
};

using ProbeHttpResult = std::variant<ProbeHttpResponse, ProbeHttpFailure>;

// The checks a network diagnosis makes, each within its own time limit. Tests give the
// diagnosis a fake; the application uses SystemNetworkProbe.
class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;

    // The addresses the host resolves to (an empty list when it resolves to none), or nothing
    // when the lookup fails or outlasts the limit.
    virtual std::optional<std::vector<std::string>> lookup(const std::string& host,
                                                           std::chrono::milliseconds timeout) = 0;
    // Opens a TCP connection and closes it at once: nothing when it could be opened.
    virtual std::optional<ProbeSocketError> connect(const std::string& host, std::uint16_t port,
                                                    std::chrono::milliseconds timeout) = 0;
    // A GET without extra headers; any status is a response.
    virtual ProbeHttpResult get(const std::string& url, std::chrono::milliseconds timeout) = 0;
};

// The machine's resolver and sockets, and HttpClient for the GET (so the address rules of the
// HTTP client hold: https, or plain http to this machine only).
//
// A lookup asks only for address families the machine has a non-loopback address of, so an
// address literal "resolves" only while the machine is on a network of that family.
class SystemNetworkProbe : public NetworkProbe {
public:
    std::optional<std::vector<std::string>> lookup(const std::string& host,
                                                   std::chrono::milliseconds timeout) override;
    std::optional<ProbeSocketError> connect(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds timeout) override;
    ProbeHttpResult get(const std::string& url, std::chrono::milliseconds timeout) override;
};

}  // namespace shelvora
