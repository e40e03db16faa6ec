#include "support/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/utils/text.h"

namespace shelvora::testing {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::chrono::seconds kReadLimit{5};
// Room for one 50 MiB file in a multipart upload (the data transfer's largest file) and its form.
constexpr std::size_t kMaxRequestBytes = 64 * 1024 * 1024;
constexpr std::chrono::milliseconds kPollStep{20};

std::string reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> queryPairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (query.empty()) return pairs;
    for (const auto& part : split(query, '&')) {
        const auto equals = part.find('=');
        if (equals == std::string::npos) {
            pairs.emplace_back(percentDecode(part), "");
        } else {
            pairs.emplace_back(percentDecode(part.substr(0, equals)), percentDecode(part.substr(equals + 1)));
        }
    }
    return pairs;
}

bool sendAll(int connection, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = ::send(connection, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string chunkOf(std::string_view piece) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    return std::string(size) + std::string(piece) + "\r\n";
}

// Reads one request (head and Content-Length body); nothing when it is malformed, too large or
// does not arrive in time.
std::optional<FakeHttpRequest> readRequest(int connection, const std::atomic<bool>& stop) {
    std::string data;
    const auto deadline = SteadyClock::now() + kReadLimit;
    std::size_t headEnd = std::string::npos;
    std::optional<std::size_t> bodyLength;
    FakeHttpRequest request;
    while (true) {
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const std::string head = data.substr(0, headEnd);
                const auto lines = split(head, '\n');
                const auto requestLine = split(trim(lines.front()), ' ');
                if (requestLine.size() != 3 || !startsWith(requestLine[2], "HTTP/1.")) return std::nullopt;
                request.method = requestLine[0];
                request.target = requestLine[1];
                const auto question = request.target.find('?');
                request.path = request.target.substr(0, question);
                request.query = question == std::string::npos ? "" : request.target.substr(question + 1);
                for (std::size_t i = 1; i < lines.size(); ++i) {
                    const auto colon = lines[i].find(':');
                    if (colon == std::string::npos) return std::nullopt;
                    request.headers.emplace_back(trim(lines[i].substr(0, colon)), trim(lines[i].substr(colon + 1)));
                }
                const auto length = request.header("Content-Length");
                try {
                    bodyLength = length ? std::stoull(*length) : 0;
                } catch (const std::exception&) {
                    return std::nullopt;
                }
                if (*bodyLength > kMaxRequestBytes) return std::nullopt;
            }
        }
        // Anything but a request line (a TLS handshake, say) is refused at once.
        if (!data.empty() && (data[0] < 'A' || data[0] > 'Z')) return std::nullopt;
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + *bodyLength) {
            request.body = data.substr(headEnd + 4, *bodyLength);
            return request;
        }
        if (stop || SteadyClock::now() >= deadline || data.size() > kMaxRequestBytes) return std::nullopt;
        pollfd descriptor{connection, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(kPollStep.count()));
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char buffer[16384];
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(received));
    }
}

}  // namespace

FakeHttpResponse FakeHttpResponse::text(int status, std::string body) {
    FakeHttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

FakeHttpResponse FakeHttpResponse::json(int status, std::string body) {
    return text(status, std::move(body)).withHeader("Content-Type", "application/json");
}

FakeHttpResponse FakeHttpResponse::withHeader(std::string name, std::string value) const {
    FakeHttpResponse copy = *this;
    copy.headers.emplace_back(std::move(name), std::move(value));
    return copy;
}

FakeHttpResponse FakeHttpResponse::delayed(std::chrono::milliseconds by) const {
    FakeHttpResponse copy = *this;
    copy.delay = by;
    return copy;
}

FakeHttpResponse FakeHttpResponse::asChunked() const {
    FakeHttpResponse copy = *this;
    copy.chunked = true;
    return copy;
}

FakeHttpResponse FakeHttpResponse::inPieces(std::size_t size, std::chrono::milliseconds pause) const {
    FakeHttpResponse copy = *this;
    copy.pieceSize = size;
    copy.pieceDelay = pause;
    return copy;
}

FakeHttpResponse FakeHttpResponse::stallingAfter(std::size_t bytes) const {
    FakeHttpResponse copy = *this;
    copy.stallAfterBytes = bytes;
    return copy;
}

FakeHttpResponse FakeHttpResponse::closingAfter(std::size_t bytes) const {
    FakeHttpResponse copy = *this;
    copy.closeAfterBytes = bytes;
    return copy;
}

std::optional<std::string> FakeHttpRequest::header(std::string_view name) const {
    const std::string wanted = toLowerAscii(name);
    for (const auto& [key, value] : headers) {
        if (toLowerAscii(key) == wanted) return value;
    }
    return std::nullopt;
}

std::optional<std::string> FakeHttpRequest::queryValue(std::string_view name) const {
    for (const auto& [key, value] : queryPairs(query)) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::vector<std::string> FakeHttpRequest::queryNames() const {
    std::vector<std::string> names;
    for (const auto& pair : queryPairs(query)) names.push_back(pair.first);
    return names;
}

FakeHttpServer::FakeHttpServer() {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, 16) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string error = std::strerror(errno);
        ::close(_listener);
        throw std::runtime_error("fake HTTP server: " + error);
    }
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { run(); });
}

FakeHttpServer::~FakeHttpServer() {
    stop();
    ::close(_listener);
}

void FakeHttpServer::stop() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
}

std::string FakeHttpServer::url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(target);
}

void FakeHttpServer::on(std::string method, std::string path, FakeHttpResponse response) {
    on(std::move(method), std::move(path), Handler([response](const FakeHttpRequest&) { return response; }));
}

void FakeHttpServer::on(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(_mutex);
    _handlers[method + " " + path] = std::move(handler);
}

std::vector<FakeHttpRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::size_t FakeHttpServer::requestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

void FakeHttpServer::onOther(Handler handler) {
    std::lock_guard lock(_mutex);
    _fallback = std::move(handler);
}

FakeHttpServer::Handler FakeHttpServer::handlerFor(const std::string& method, const std::string& path) const {
    std::lock_guard lock(_mutex);
    const auto it = _handlers.find(method + " " + path);
    if (it == _handlers.end()) return _fallback;
    return it->second;
}

void FakeHttpServer::run() {
    while (!_stop) {
        pollfd descriptor{_listener, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(kPollStep.count()));
        if (ready <= 0) continue;
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        try {
            serve(connection);
        } catch (const std::exception&) {
            // A handler that throws answers nothing; the client sees the connection close.
        }
        ::close(connection);
    }
}

bool FakeHttpServer::waitWhileClientStays(int connection, std::chrono::milliseconds duration) {
    const auto until = SteadyClock::now() + std::min<std::chrono::milliseconds>(duration, kMaxHold);
    while (!_stop && SteadyClock::now() < until) {
        pollfd descriptor{connection, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
        const int ready = ::poll(&descriptor, 1, static_cast<int>(std::clamp(left, std::chrono::milliseconds(1), kPollStep).count()));
        if (ready > 0) {
            char buffer[512];
            const ssize_t received = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR)) return false;
        }
    }
    return !_stop;
}

void FakeHttpServer::keepRequestBodies(bool keep) {
    std::lock_guard lock(_mutex);
    _keepBodies = keep;
}

void FakeHttpServer::serve(int connection) {
    auto request = readRequest(connection, _stop);
    if (!request) {
        sendAll(connection, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(*request);
        if (!_keepBodies) _requests.back().body.clear();
    }
    const Handler handler = handlerFor(request->method, request->path);
    FakeHttpResponse response;
    if (handler) {
        response = handler(*request);
    } else {
        response.status = 404;
        response.body = "not found";
    }
    if (response.delay.count() > 0 && !waitWhileClientStays(connection, response.delay)) return;

    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!sendAll(connection, head)) return;
    if (request->method == "HEAD") return;

    std::string_view body = response.body;
    if (response.closeAfterBytes) {
        const std::string_view sent = body.substr(0, std::min(*response.closeAfterBytes, body.size()));
        if (!sent.empty()) sendAll(connection, response.chunked ? chunkOf(sent) : std::string(sent));
        return;
    }
    if (response.stallAfterBytes) {
        const std::string_view sent = body.substr(0, std::min(*response.stallAfterBytes, body.size()));
        if (!sendAll(connection, response.chunked && !sent.empty() ? chunkOf(sent) : std::string(sent))) return;
        waitWhileClientStays(connection, kMaxHold);
        return;
    }
    const std::size_t pieceSize = response.pieceSize == 0 ? std::max<std::size_t>(body.size(), 1) : response.pieceSize;
    bool first = true;
    while (!body.empty()) {
        if (!first && response.pieceDelay.count() > 0 && !waitWhileClientStays(connection, response.pieceDelay)) return;
        first = false;
        const std::string_view piece = body.substr(0, std::min(pieceSize, body.size()));
        body.remove_prefix(piece.size());
        if (!sendAll(connection, response.chunked ? chunkOf(piece) : std::string(piece))) return;
    }
    if (response.chunked) sendAll(connection, "0\r\n\r\n");
    // Let the client read everything before the connection closes.
    ::shutdown(connection, SHUT_WR);
    waitWhileClientStays(connection, std::chrono::milliseconds(500));
}

}  // namespace shelvora::testing
