#include "core/services/network_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "core/api/http_client.h"

namespace shelvora {
namespace {

using ProbeClock = std::chrono::steady_clock;

struct Resolved {
    int code = 0;        // getaddrinfo's answer
    int systemError = 0; // errno for EAI_SYSTEM
    std::vector<sockaddr_storage> addresses;
    std::vector<socklen_t> lengths;
};

// getaddrinfo has no time limit of its own, so it runs on a detached thread that may outlive
// the wait; it owns everything it touches.
std::optional<Resolved> resolveWithin(const std::string& host, const addrinfo& hints,
                                      std::chrono::milliseconds timeout) {
    auto promise = std::make_shared<std::promise<Resolved>>();
    std::future<Resolved> future = promise->get_future();
    std::thread([promise, host, hints] {
        Resolved result;
        addrinfo* list = nullptr;
        result.code = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
        if (result.code == EAI_SYSTEM) result.systemError = errno;
        if (result.code == 0) {
            for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
                if (entry->ai_addr == nullptr || entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
                sockaddr_storage address{};
                std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
                result.addresses.push_back(address);
                result.lengths.push_back(entry->ai_addrlen);
            }
            ::freeaddrinfo(list);
        }
        promise->set_value(std::move(result));
    }).detach();
    if (future.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return future.get();
}

int literalFamily(const std::string& host) {
    in6_addr buffer{};
    if (::inet_pton(AF_INET, host.c_str(), &buffer) == 1) return AF_INET;
    if (::inet_pton(AF_INET6, host.c_str(), &buffer) == 1) return AF_INET6;
    return AF_UNSPEC;
}

std::string numericAddress(const sockaddr_storage& address, socklen_t length) {
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0) {
        return {};
    }
    return text;
}

void setPort(sockaddr_storage& address, std::uint16_t port) {
    if (address.ss_family == AF_INET) reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    if (address.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
}

ProbeSocketError socketError(int code) {
    const SocketErrorReason reason =
        (code == EACCES || code == EPERM) ? SocketErrorReason::AccessDenied : SocketErrorReason::Other;
    return {reason, code, std::strerror(code)};
}

ProbeSocketError timedOut(const std::string& host, std::uint16_t port) {
    return {SocketErrorReason::TimedOut, std::nullopt,
            "Connection to " + host + ":" + std::to_string(port) + " timed out"};
}

ProbeSocketError lookupError(const std::string& host, const Resolved& resolved) {
    if (resolved.code == EAI_SYSTEM) return socketError(resolved.systemError);
    const bool notFound = resolved.code == EAI_NONAME || resolved.code == EAI_NODATA ||
                          resolved.code == EAI_ADDRFAMILY;
    return {notFound ? SocketErrorReason::HostNotFound : SocketErrorReason::Other, resolved.code,
            "Failed host lookup: '" + host + "' (" + ::gai_strerror(resolved.code) + ")"};
}

// One attempt on one address: 0 when connected, else the errno, or ETIMEDOUT at the deadline.
int connectOnce(const sockaddr_storage& address, socklen_t length, ProbeClock::time_point deadline) {
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    int result = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        result = errno;
        while (result == EINPROGRESS || result == EINTR) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ProbeClock::now());
            if (left.count() <= 0) {
                result = ETIMEDOUT;
                break;
            }
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
            if (ready < 0) {
                if (errno == EINTR) continue;
                result = errno;
            } else if (ready == 0) {
                result = ETIMEDOUT;
            } else {
                int pending = 0;
                socklen_t size = sizeof pending;
                result = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 ? pending : errno;
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

std::optional<std::vector<std::string>> SystemNetworkProbe::lookup(const std::string& host,
                                                                   std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_family = literalFamily(host);
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    const auto resolved = resolveWithin(host, hints, timeout);
    if (!resolved || resolved->code != 0) return std::nullopt;
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < resolved->addresses.size(); ++i) {
        std::string text = numericAddress(resolved->addresses[i], resolved->lengths[i]);
        if (!text.empty()) addresses.push_back(std::move(text));
    }
    return addresses;
}

std::optional<ProbeSocketError> SystemNetworkProbe::connect(const std::string& host, std::uint16_t port,
                                                            std::chrono::milliseconds timeout) {
    const auto deadline = ProbeClock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // An address literal is taken as it is, whatever families the machine has addresses of.
    hints.ai_flags = literalFamily(host) == AF_UNSPEC ? AI_ADDRCONFIG : AI_NUMERICHOST;
    const auto resolved = resolveWithin(host, hints, timeout);
    if (!resolved) return timedOut(host, port);
    if (resolved->code != 0) return lookupError(host, *resolved);
    if (resolved->addresses.empty()) {
        return ProbeSocketError{SocketErrorReason::HostNotFound, EAI_NODATA,
                                "Failed host lookup: '" + host + "' (no address)"};
    }

    int lastError = ETIMEDOUT;
    for (std::size_t i = 0; i < resolved->addresses.size(); ++i) {
        if (ProbeClock::now() >= deadline) break;
        sockaddr_storage address = resolved->addresses[i];
        setPort(address, port);
        lastError = connectOnce(address, resolved->lengths[i], deadline);
        if (lastError == 0) return std::nullopt;
    }
    if (lastError == ETIMEDOUT) return timedOut(host, port);
    return socketError(lastError);
}

ProbeHttpResult SystemNetworkProbe::get(const std::string& url, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = timeout;
    HttpClient client;
    HttpResult result = client.send(request);
    if (result.ok()) return ProbeHttpResponse{result.response().status, result.response().body};

    const HttpError& error = result.error();
    ProbeHttpFailure failure;
    failure.message = error.message;
    switch (error.kind) {
        case HttpErrorKind::Timeout:
            failure.kind = ProbeHttpFailure::Kind::Timeout;
            break;
        case HttpErrorKind::Dns:
            failure.kind = ProbeHttpFailure::Kind::Socket;
            failure.socketReason = SocketErrorReason::HostNotFound;
            break;
        case HttpErrorKind::Connect:
            failure.kind = ProbeHttpFailure::Kind::Socket;
            failure.socketReason = SocketErrorReason::Other;
            break;
        default:
            failure.kind = ProbeHttpFailure::Kind::Other;
            break;
    }
    return failure;
}

}  // namespace shelvora
