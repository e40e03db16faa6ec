#include "core/api/http_client.h"

#include <fcntl.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <random>

#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;

namespace {

// The start of an unsuccessful download's body is kept for the caller's message; the rest is
// dropped rather than written anywhere.
constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;
constexpr long kMaxRedirects = 5;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("The HTTP library could not be initialised.");
        }
    });
}

HttpErrorKind kindOf(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpErrorKind::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpErrorKind::Dns;
    case CURLE_COULDNT_CONNECT:
        return HttpErrorKind::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpErrorKind::Tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpErrorKind::InvalidUrl;
    default:
        return HttpErrorKind::Other;
    }
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool isHeaderSafe(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

bool isToken(std::string_view method) {
    if (method.empty()) return false;
    for (const char c : method) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
    CurlText owned(raw);
    return std::string(owned.get());
}

struct CheckedUrl {
    std::string url;  // as the URL parser rebuilt it
    bool loopback = false;
};

std::variant<CheckedUrl, HttpError> parseUrl(std::string_view text) {
    // The address itself stays out of the message: its query may carry a signed token.
    const HttpError invalid{HttpErrorKind::InvalidUrl,
                            "Only https addresses, or http addresses of this computer, can be requested."};
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return HttpError{HttpErrorKind::Other, "Out of memory."};
    const std::string copy(text);
    if (copy.find('\0') != std::string::npos ||
        curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) {
        return invalid;
    }
    const auto scheme = urlPart(url.get(), CURLUPART_SCHEME);
    const auto host = urlPart(url.get(), CURLUPART_HOST);
    auto full = urlPart(url.get(), CURLUPART_URL);
    if (!scheme || !host || host->empty() || !full) return invalid;
    const std::string lowerScheme = toLowerAscii(*scheme);
    const bool loopback = HttpClient::isLoopbackHost(*host);
    if (lowerScheme == "https" || (lowerScheme == "http" && loopback)) {
        return CheckedUrl{std::move(*full), loopback};
    }
    return invalid;
}

std::string randomSuffix() {
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 12; ++i) out += kHex[random() & 0x0F];
    return out;
}

}  // namespace

std::string_view httpErrorKindName(HttpErrorKind kind) {
    switch (kind) {
    case HttpErrorKind::InvalidUrl:
        return "invalidUrl";
    case HttpErrorKind::Timeout:
        return "timeout";
    case HttpErrorKind::Dns:
        return "dns";
    case HttpErrorKind::Connect:
        return "connect";
    case HttpErrorKind::Tls:
        return "tls";
    case HttpErrorKind::Cancelled:
        return "cancelled";
    case HttpErrorKind::TooLarge:
        return "tooLarge";
    case HttpErrorKind::Other:
        return "other";
    }
    return "other";
}

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
    const std::string wanted = toLowerAscii(name);
    for (const auto& [key, value] : headers) {
        if (toLowerAscii(key) == wanted) return value;
    }
    return std::nullopt;
}

HttpResponse HttpResult::takeResponse() {
    if (!ok()) throw HttpTransportError(error());
    return std::move(std::get<HttpResponse>(_value));
}

// One exchange: what to send, and what has arrived so far.
struct HttpClient::Transfer {
    std::string method;
    std::string url;
    bool loopback = false;
    const HttpHeaders* headers = nullptr;
    const std::string* body = nullptr;
    std::chrono::milliseconds timeout{0};
    std::chrono::milliseconds stallTimeout{0};
    std::chrono::milliseconds headTimeout{0};
    bool followRedirects = true;
    const std::atomic<bool>* cancel = nullptr;
    const DownloadRequest* download = nullptr;
    // Of a successful download, or of any answer to send.
    std::optional<std::uint64_t> maxBodyBytes;

    CURL* curl = nullptr;
    HttpResponse response;
    bool cancelled = false;
    bool stalled = false;
    bool headReceived = false;
    bool headTimedOut = false;
    bool tooLarge = false;
    std::exception_ptr callbackFailure;
    const std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    curl_off_t lastReceived = 0;

    // Downloads only.
    fs::path temporaryFile;
    int fd = -1;
    bool started = false;  // a successful body has begun and the temporary file is open
    bool rejected = false;  // the response has an unaccepted status; its body is not stored
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    std::string fileError;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { discardFile(); }

    bool isCancelled() {
        if (cancel != nullptr && cancel->load()) cancelled = true;
        return cancelled;
    }

    // Whether to stop: cancelled, no answer head within its time, or no body byte for the stall
    // time.
    bool shouldStop(curl_off_t receivedNow) {
        if (isCancelled()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (headTimeout.count() > 0 && !headReceived && now - startedAt >= headTimeout) {
            headTimedOut = true;
            return true;
        }
        if (stallTimeout.count() <= 0) return false;
        if (receivedNow != lastReceived) {
            lastReceived = receivedNow;
            lastActivity = now;
        } else if (now - lastActivity >= stallTimeout) {
            stalled = true;
        }
        return stalled;
    }

    void report() {
        if (download != nullptr && download->onProgress) download->onProgress({received, total});
    }

    bool openFile() {
        const fs::path& destination = download->destination;
        temporaryFile = destination.parent_path() /
                        (destination.filename().string() + ".part-" + randomSuffix());
        fd = ::open(temporaryFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            fileError = "Could not create " + temporaryFile.string() + ": " + std::strerror(errno);
            temporaryFile.clear();
            return false;
        }
        started = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length >= 0) {
            total = static_cast<std::uint64_t>(length);
        }
        return true;
    }

    bool writeToFile(const char* data, std::size_t size) {
        std::size_t offset = 0;
        while (offset < size) {
            const ssize_t written = ::write(fd, data + offset, size - offset);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                fileError = "Could not write " + temporaryFile.string() + ": " + std::strerror(errno);
                return false;
            }
            offset += static_cast<std::size_t>(written);
        }
        return true;
    }

    // Flushes and closes the temporary file; false (with fileError) when that fails.
    bool closeFile() {
        if (fd < 0) return true;
        bool ok = ::fsync(fd) == 0;
        if (!ok) fileError = "Could not write " + temporaryFile.string() + ": " + std::strerror(errno);
        if (::close(fd) != 0 && ok) {
            ok = false;
            fileError = "Could not write " + temporaryFile.string() + ": " + std::strerror(errno);
        }
        fd = -1;
        return ok;
    }

    void discardFile() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temporaryFile.empty()) {
            std::error_code ignored;
            fs::remove(temporaryFile, ignored);
            temporaryFile.clear();
        }
    }

    long status() const {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // The bytes of the body; false stops the transfer.
    bool receive(const char* data, std::size_t size) {
        if (isCancelled()) return false;
        if (download == nullptr) {
            if (announcesTooMuch() || (maxBodyBytes && response.body.size() + size > *maxBodyBytes)) {
                tooLarge = true;
                return false;
            }
            response.body.append(data, size);
            return true;
        }
        if (!started && !rejected) {
            const long code = status();
            if (code >= 200 && code <= 299) {
                if (announcesTooMuch()) {
                    tooLarge = true;
                    return false;
                }
                if (!openFile()) return false;
                report();
            } else {
                rejected = true;
            }
        }
        if (rejected) {
            const std::size_t room = kMaxErrorBodyBytes - std::min(kMaxErrorBodyBytes, response.body.size());
            response.body.append(data, std::min(room, size));
            return true;
        }
        // The piece that would pass the limit is not written at all.
        if (maxBodyBytes && received + size > *maxBodyBytes) {
            tooLarge = true;
            return false;
        }
        if (!writeToFile(data, size)) return false;
        received += size;
        if (download->onData) download->onData(std::string_view(data, size));
        report();
        return true;
    }

    bool announcesTooMuch() const {
        if (!maxBodyBytes) return false;
        curl_off_t length = -1;
        return curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0 &&
               static_cast<std::uint64_t>(length) > *maxBodyBytes;
    }

    void header(std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty()) {
            // The blank line ends a head; an interim "100 Continue" is not the answer yet.
            if (status() >= 200) headReceived = true;
            return;
        }
        if (startsWith(line, "HTTP/")) {
            // A new response begins (after a redirect or an interim answer): keep only its headers.
            response.headers.clear();
            return;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return;
        response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
};

namespace {

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpClient::HttpClient() {
    initCurlOnce();
    _handle = curl_easy_init();
    if (_handle == nullptr) throw std::runtime_error("The HTTP library could not be initialised.");
}

HttpClient::~HttpClient() {
    curl_easy_cleanup(static_cast<CURL*>(_handle));
}

std::optional<HttpError> HttpClient::checkUrl(std::string_view url) {
    auto parsed = parseUrl(url);
    if (auto* error = std::get_if<HttpError>(&parsed)) return *error;
    return std::nullopt;
}

bool HttpClient::isLoopbackHost(std::string_view host) {
    const std::string lower = toLowerAscii(host);
    return lower == "localhost" || lower == "127.0.0.1" || lower == "[::1]" || lower == "::1";
}

std::string HttpClient::encodePathSegment(std::string_view segment) {
    return percentEncode(segment);
}

std::string HttpClient::encodeQueryValue(std::string_view value) {
    return percentEncode(value);
}

std::string HttpClient::withQuery(std::string_view url,
                                  const std::vector<std::pair<std::string, std::string>>& params) {
    const auto hash = url.find('#');
    const std::string_view base = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? "" : url.substr(hash);
    std::string out(base);
    bool first = base.find('?') == std::string_view::npos;
    for (const auto& [name, value] : params) {
        out += first ? '?' : '&';
        first = false;
        out += percentEncode(name);
        out += '=';
        out += percentEncode(value);
    }
    out += fragment;
    return out;
}

HttpResult HttpClient::send(const HttpRequest& request) {
    auto parsed = parseUrl(request.url);
    if (auto* error = std::get_if<HttpError>(&parsed)) return *error;
    auto& checked = std::get<CheckedUrl>(parsed);
    Transfer transfer;
    transfer.method = request.method;
    transfer.url = std::move(checked.url);
    transfer.loopback = checked.loopback;
    transfer.headers = &request.headers;
    transfer.body = &request.body;
    transfer.timeout = request.timeout;
    transfer.headTimeout = request.headTimeout;
    transfer.followRedirects = request.followRedirects;
    transfer.maxBodyBytes = request.maxBodyBytes;
    transfer.stallTimeout = request.stallTimeout;
    transfer.cancel = request.cancel;
    return perform(transfer);
}

HttpResult HttpClient::download(const DownloadRequest& request) {
    auto parsed = parseUrl(request.url);
    if (auto* error = std::get_if<HttpError>(&parsed)) return *error;
    auto& checked = std::get<CheckedUrl>(parsed);
    static const std::string kNoBody;
    Transfer transfer;
    transfer.method = "GET";
    transfer.url = std::move(checked.url);
    transfer.loopback = checked.loopback;
    transfer.headers = &request.headers;
    transfer.body = &kNoBody;
    transfer.timeout = request.timeout;
    transfer.stallTimeout = request.stallTimeout;
    transfer.followRedirects = request.followRedirects;
    transfer.cancel = request.cancel;
    transfer.download = &request;
    transfer.maxBodyBytes = request.maxBytes;

    HttpResult result = perform(transfer);
    if (!result.ok() || !result.response().isSuccess()) {
        transfer.discardFile();
        return result;
    }
    // A successful empty body never reached the write callback.
    if (!transfer.started) {
        if (!transfer.openFile()) {
            return HttpError{HttpErrorKind::Other, transfer.fileError};
        }
        transfer.report();
    }
    if (!transfer.closeFile()) {
        transfer.discardFile();
        return HttpError{HttpErrorKind::Other, transfer.fileError};
    }
    std::error_code error;
    fs::rename(transfer.temporaryFile, request.destination, error);
    if (error) {
        transfer.discardFile();
        return HttpError{HttpErrorKind::Other,
                         "Could not write " + request.destination.string() + ": " + error.message()};
    }
    transfer.temporaryFile.clear();
    return result;
}

HttpResult HttpClient::perform(Transfer& transfer) {
    if (!isToken(transfer.method)) {
        return HttpError{HttpErrorKind::Other, "Unsupported HTTP method: " + transfer.method};
    }
    std::lock_guard lock(_mutex);
    CURL* curl = static_cast<CURL*>(_handle);
    curl_easy_reset(curl);
    transfer.curl = curl;

    std::unique_ptr<curl_slist, HeaderListDeleter> headerList;
    bool hasExpect = false;
    for (const auto& [name, value] : *transfer.headers) {
        if (name.empty() || !isHeaderSafe(name) || !isHeaderSafe(value) ||
            name.find(':') != std::string::npos) {
            return HttpError{HttpErrorKind::Other, "Invalid HTTP header: " + name};
        }
        if (toLowerAscii(name) == "expect") hasExpect = true;
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* appended = curl_slist_append(headerList.get(), line.c_str());
        if (appended == nullptr) return HttpError{HttpErrorKind::Other, "Out of memory."};
        headerList.release();
        headerList.reset(appended);
    }
    if (!hasExpect) {
        // Without this curl waits for "100 Continue" before sending larger bodies.
        curl_slist* appended = curl_slist_append(headerList.get(), "Expect:");
        if (appended == nullptr) return HttpError{HttpErrorKind::Other, "Out of memory."};
        headerList.release();
        headerList.reset(appended);
    }

    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    if (transfer.loopback) {
        // Requests to this machine never go through a proxy from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    const std::string& method = transfer.method;
    const std::string& body = *transfer.body;
    if ((method == "GET" || method == "HEAD") && transfer.followRedirects) {
        // Only reads follow redirects, and only to https addresses.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
    }

    if (transfer.timeout.count() > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.timeout.count()));
    }
    if (transfer.stallTimeout.count() > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.stallTimeout.count()));
    }

    const curl_write_callback onBody = [](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* current = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        try {
            // Answering a different count than given stops the transfer.
            if (!current->receive(data, bytes)) return bytes == 0 ? 1 : 0;
        } catch (...) {
            current->callbackFailure = std::current_exception();
            return bytes == 0 ? 1 : 0;
        }
        return bytes;
    };
    const curl_write_callback onHeader = [](char* data, size_t size, size_t count, void* user) -> size_t {
        const size_t bytes = size * count;
        static_cast<Transfer*>(user)->header(std::string_view(data, bytes));
        return bytes;
    };
    const curl_xferinfo_callback onTransferInfo = [](void* user, curl_off_t, curl_off_t received, curl_off_t,
                                                     curl_off_t sent) -> int {
        // Bytes sent count as activity too, so a large upload is not taken for a stall.
        return static_cast<Transfer*>(user)->shouldStop(received + sent) ? 1 : 0;
    };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (transfer.cancel != nullptr || transfer.stallTimeout.count() > 0 || transfer.headTimeout.count() > 0) {
        transfer.lastActivity = std::chrono::steady_clock::now();
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    }

    const CURLcode code = curl_easy_perform(curl);
    // The handle keeps its connections, but nothing that points into this call.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

    if (transfer.callbackFailure) {
        transfer.discardFile();
        std::rethrow_exception(transfer.callbackFailure);
    }
    if (code != CURLE_OK) {
        transfer.discardFile();
        if (transfer.cancelled) return HttpError{HttpErrorKind::Cancelled, "The request was cancelled."};
        if (transfer.stalled) {
            return HttpError{HttpErrorKind::Timeout,
                             "No data arrived for " + std::to_string(transfer.stallTimeout.count()) + " ms."};
        }
        if (transfer.headTimedOut) {
            return HttpError{HttpErrorKind::Timeout,
                             "No answer arrived within " + std::to_string(transfer.headTimeout.count()) + " ms."};
        }
        if (transfer.tooLarge) {
            return HttpError{HttpErrorKind::TooLarge,
                             "The response is larger than " + std::to_string(*transfer.maxBodyBytes) + " bytes."};
        }
        if (!transfer.fileError.empty()) return HttpError{HttpErrorKind::Other, transfer.fileError};
        std::string message = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
        return HttpError{kindOf(code), std::move(message)};
    }
    transfer.response.status = static_cast<int>(transfer.status());
    return std::move(transfer.response);
}

}  // namespace shelvora
