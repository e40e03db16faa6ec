#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace shelvora {

// Why a request produced no response.
enum class HttpErrorKind {
    InvalidUrl,  // not a valid address, or not allowed: only https, or http to this machine
    Timeout,
    Dns,
    Connect,
    Tls,
    Cancelled,
    TooLarge,  // a response body longer than its byte limit
    Other,
};

std::string_view httpErrorKindName(HttpErrorKind kind);

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Other;
    std::string message;
};

// A transport failure passed on as an exception by callers that fail by throwing.
class HttpTransportError : public std::runtime_error {
public:
    explicit HttpTransportError(HttpError error)
        : std::runtime_error(error.message), _kind(error.kind) {}
    HttpErrorKind kind() const { return _kind; }

private:
    HttpErrorKind _kind;
};

// A response whose status the caller does not accept. The message is the caller's sentence.
class HttpStatusError : public std::runtime_error {
public:
    HttpStatusError(int status, const std::string& message)
        : std::runtime_error(message), _status(status) {}
    int status() const { return _status; }

private:
    int _status;
};

// Header lines in the order sent or received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header with this name (compared without letter case).
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;  // sent as it is; empty means none
    // The whole exchange, connecting included. Zero means no limit.
    std::chrono::milliseconds timeout{15000};
    // Gives up, as a time-out, when the status and headers have not arrived this long after the
    // start (sending the body included); the body is then read without this limit. Zero means
    // no such limit.
    std::chrono::milliseconds headTimeout{0};
    // Whether a GET follows redirects (to https addresses only). Requests that carry a bearer
    // token switch it off so that the token never reaches another address.
    bool followRedirects = true;
    // The most bytes the response body may have, whatever its status; none means no limit. A
    // response that announces a longer body, or grows past it, ends with HttpErrorKind::TooLarge
    // before more is held in memory. Large files go through HttpClient::download instead.
    std::optional<std::uint64_t> maxBodyBytes = kDefaultMaxBodyBytes;
    // Gives up, as a time-out, when no byte moves in either direction for this long. Zero means
    // no such limit.
    std::chrono::milliseconds stallTimeout{0};
    // Set from any thread to stop the exchange; it then ends with HttpErrorKind::Cancelled.
    const std::atomic<bool>* cancel = nullptr;

    static constexpr std::uint64_t kDefaultMaxBodyBytes = 64ull << 20;  // 64 MiB
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;  // those of the final response when redirects were followed
    std::string body;

    std::optional<std::string> header(std::string_view name) const {
        return findHeader(headers, name);
    }
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// A response (of any status) or the transport error that prevented one.
class HttpResult {
public:
    HttpResult(HttpResponse response) : _value(std::move(response)) {}
    HttpResult(HttpError error) : _value(std::move(error)) {}

    bool ok() const { return std::holds_alternative<HttpResponse>(_value); }
    const HttpResponse& response() const { return std::get<HttpResponse>(_value); }
    const HttpError& error() const { return std::get<HttpError>(_value); }
    // The response, or HttpTransportError.
    HttpResponse takeResponse();

private:
    std::variant<HttpResponse, HttpError> _value;
};

struct DownloadProgress {
    std::uint64_t receivedBytes = 0;
    std::optional<std::uint64_t> totalBytes;  // the announced length, when there is one
};

struct DownloadRequest {
    std::string url;
    HttpHeaders headers;
    std::filesystem::path destination;
    // The whole transfer. Zero means no limit.
    std::chrono::milliseconds timeout{300000};
    // Gives up, as a time-out, when no byte of the body arrives for this long (connecting and
    // waiting for the answer included). Checked about once a second. Zero means no such limit.
    std::chrono::milliseconds stallTimeout{0};
    // Called once with 0 bytes when a successful response starts, then after every chunk
    // written to disk.
    std::function<void(const DownloadProgress&)> onProgress;
    // Set from any thread to stop the transfer; it then ends with HttpErrorKind::Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // The most bytes a successful body may have. A response that announces a longer body fails
    // before any file is created; one that grows past it fails as soon as it does. Both end
    // with HttpErrorKind::TooLarge; only the second has called onProgress.
    std::optional<std::uint64_t> maxBytes;
    // Called with every piece of a successful body right after it is written (for a running
    // checksum, say).
    std::function<void(std::string_view)> onData;
    // As for HttpRequest.
    bool followRedirects = true;
};

// A small synchronous HTTP client over libcurl for the cloud API, the release service and file
// downloads.
//
// - Every address is checked before anything is sent: https, or plain http only to this machine
//   (127.0.0.1, localhost, [::1]). Redirects are followed for https only.
// - Certificates and host names are always verified.
// - Nothing is retried; the caller sees the first failure.
// - One client keeps its connections open between calls. Calls on one client run one at a
//   time; give each thread its own client for parallel work.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResult send(const HttpRequest& request);

    // Streams a successful (2xx) body into a temporary file beside the destination and renames
    // it over the destination once complete; the destination's folder must exist. A response
    // of another status leaves the disk untouched and carries the start of its body. On any
    // failure the temporary file is removed and an earlier destination file stays as it was.
    HttpResult download(const DownloadRequest& request);

    // Nothing when the address may be requested, else why not (HttpErrorKind::InvalidUrl).
    static std::optional<HttpError> checkUrl(std::string_view url);
    static bool isLoopbackHost(std::string_view host);

    // Percent-encoding of everything except the unreserved characters A-Z a-z 0-9 - . _ ~.
    static std::string encodePathSegment(std::string_view segment);
    static std::string encodeQueryValue(std::string_view value);
    // The address with "?name=value&..." (or "&..." when it has a query already) appended,
    // names and values encoded, in the given order.
    static std::string withQuery(std::string_view url,
                                 const std::vector<std::pair<std::string, std::string>>& params);

private:
    struct Transfer;
    HttpResult perform(Transfer& transfer);

    std::mutex _mutex;
    void* _handle = nullptr;  // CURL*
};

}  // namespace shelvora
