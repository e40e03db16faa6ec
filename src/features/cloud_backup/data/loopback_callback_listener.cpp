#include "features/cloud_backup/data/loopback_callback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "core/utils/text.h"
#include "features/cloud_backup/data/cloud_backup_form.h"
#include "features/cloud_backup/domain/cloud_backup_cancellation.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

namespace shelvora {
namespace {

constexpr int kPollMilliseconds = 100;

int listenOn(int family, std::uint16_t port) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    int bound = -1;
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

void sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t sent = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        done += static_cast<std::size_t>(sent);
    }
}

// The request head, or nothing for a client that sends too much or too slowly.
std::optional<std::string> readHead(int fd, const std::atomic<bool>& stop) {
    const auto deadline = std::chrono::steady_clock::now() + LoopbackCallbackListener::kRequestDeadline;
    std::string data;
    while (data.find("\r\n\r\n") == std::string::npos) {
        if (stop || data.size() > LoopbackCallbackListener::kMaxRequestBytes ||
            std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        pollfd descriptor{fd, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, kPollMilliseconds);
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char buffer[2048];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    if (data.size() > LoopbackCallbackListener::kMaxRequestBytes) return std::nullopt;
    return data;
}

}  // namespace

LoopbackCallbackListener::LoopbackCallbackListener(std::string expectedState, std::string message)
    : _expectedState(std::move(expectedState)), _message(std::move(message)) {
    _ipv4 = listenOn(AF_INET, 0);
    if (_ipv4 < 0) throw std::runtime_error("The sign-in listener could not start.");
    _port = portOf(_ipv4);
    // "localhost" may reach ::1 first; machines without IPv6 keep the IPv4 listener alone.
    _ipv6 = listenOn(AF_INET6, _port);
    _thread = std::thread([this] { run(); });
}

LoopbackCallbackListener::~LoopbackCallbackListener() {
    close();
}

void LoopbackCallbackListener::close() {
    deliver("");
    _stop = true;
    if (_thread.joinable()) _thread.join();
    if (_ipv4 >= 0) ::close(_ipv4);
    if (_ipv6 >= 0) ::close(_ipv6);
    _ipv4 = _ipv6 = -1;
}

void LoopbackCallbackListener::deliver(std::string code) {
    {
        std::lock_guard lock(_mutex);
        if (_code) return;
        _code = std::move(code);
    }
    _arrived.notify_all();
}

std::optional<std::string> LoopbackCallbackListener::waitForCode(std::chrono::milliseconds timeout,
                                                                 CloudBackupCancellation& cancellation) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(_mutex);
    while (!_code) {
        if (cancellation.isCancelled()) throw CloudBackupProviderException("cancelled");
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return std::nullopt;
        _arrived.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                               std::chrono::milliseconds(kPollMilliseconds)));
    }
    return _code;
}

void LoopbackCallbackListener::run() {
    while (!_stop) {
        std::vector<pollfd> descriptors{{_ipv4, POLLIN, 0}};
        if (_ipv6 >= 0) descriptors.push_back({_ipv6, POLLIN, 0});
        const int ready = ::poll(descriptors.data(), descriptors.size(), kPollMilliseconds);
        if (ready <= 0) continue;
        for (const auto& descriptor : descriptors) {
            if ((descriptor.revents & POLLIN) == 0) continue;
            const int connection = ::accept4(descriptor.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            serve(connection);
            ::close(connection);
        }
    }
}

void LoopbackCallbackListener::serve(int connection) {
    static const std::string kRefused = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const auto head = readHead(connection, _stop);
    if (!head) return;  // dropped without an answer
    const std::string requestLine = head->substr(0, head->find("\r\n"));
    const auto parts = split(requestLine, ' ');
    if (parts.size() != 3 || parts[0] != "GET") {
        sendAll(connection, kRefused);
        return;
    }
    const std::string& target = parts[1];
    const auto question = target.find('?');
    const std::string path = target.substr(0, question);
    const auto query = parseFormFields(question == std::string::npos ? "" : target.substr(question + 1));
    const auto states = formValues(query, "state");
    if (path != "/oauth2/callback" || states.size() != 1 || states.front() != _expectedState) {
        sendAll(connection, kRefused);
        return;
    }
    const auto codes = formValues(query, "code");
    const bool usable = formValues(query, "error").empty() && codes.size() == 1 && !codes.front().empty();
    deliver(usable ? codes.front() : "");
    sendAll(connection, "HTTP/1.1 200 OK\r\nCache-Control: no-store\r\nContent-Type: text/plain; charset=utf-8\r\n"
                        "Content-Length: " + std::to_string(_message.size()) + "\r\nConnection: close\r\n\r\n" + _message);
}

}  // namespace shelvora
