// The verbs of SecureApiClient that move files and bytes: multipart uploads, newline-delimited
// JSON, binary answers and streamed downloads.

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/api/api_response.h"
#include "core/api/secure_api_client.h"
#include "core/api/secure_api_client_internal.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;


namespace {

constexpr const char* kGeneratedFileFailure = "Unable to download the generated file.";
constexpr const char* kMigrationFileFailure = "The migration file could not be downloaded safely.";

class FileReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string toHex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

// A name inside a quoted Content-Disposition parameter; quotes and line breaks would end it.
std::string quotedParameter(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        throw FileReadFailure("Cannot read " + path + ": " + (error ? error.message() : "not a file"));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileReadFailure("Cannot open " + path + ": " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad() || !content) throw FileReadFailure("Cannot read " + path);
    return content.str();
}

std::string multipartBody(const std::string& boundary, const SecureApiClient::FormFields& fields,
                          const SecureApiClient::FormFiles& files) {
    std::string body;
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quotedParameter(name) + "\"\r\n\r\n";
        body += value + "\r\n";
    }
    for (const auto& [name, path] : files) {
        if (isBlank(path)) continue;
        const std::string content = readFile(path);
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quotedParameter(name) + "\"; filename=\"" +
                quotedParameter(fs::path(path).filename().string()) + "\"\r\n";
        body += "Content-Type: application/octet-stream\r\n\r\n";
        body += content + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

void setHeader(HttpHeaders& headers, const std::string& name, const std::string& value) {
    const std::string wanted = toLowerAscii(name);
    std::erase_if(headers, [&wanted](const auto& header) { return toLowerAscii(header.first) == wanted; });
    headers.emplace_back(name, value);
}

// A running SHA-256.
class Sha256 {
public:
    Sha256() : _context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        if (!_context || EVP_DigestInit_ex(_context.get(), EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 is not available.");
        }
    }
    void update(std::string_view data) {
        if (EVP_DigestUpdate(_context.get(), data.data(), data.size()) != 1) {
            throw std::runtime_error("SHA-256 failed.");
        }
    }
    std::string hexDigest() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(_context.get(), digest, &length) != 1) throw std::runtime_error("SHA-256 failed.");
        return toHex(std::string_view(reinterpret_cast<const char*>(digest), length));
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> _context;
};

}  // namespace

// --- Multipart and raw posts --------------------------------------------------------------------

SecureApiClient::Outcome SecureApiClient::multipartJson(std::string_view path, const FormFields& fields,
                                                        const FormFiles& files, const MultipartOptions& options,
                                                        bool decodeBody) {
    const std::string url = _baseUrl + std::string(path);
    const bool hasOverride = options.authTokenOverride.has_value();
    if (stoppedByExpiredSession(hasOverride, path, "API MULTIPART skipped: cloud session expired.")) {
        return {sessionExpiredFailure(), url};
    }
    const bool hideDetails = !options.logErrorDetails;
    const std::string boundary = "shelvora-" + toHex(SecurityService::randomBytes(16));
    std::string body;
    try {
        body = multipartBody(boundary, fields, files);
    } catch (const std::exception& error) {
        logFailure("API Multipart File Error: ", error.what(), hideDetails);
        return {Raw{.success = false,
                    .message = "Unable to read the selected file. Move it to a local folder and try again.",
                    .errorCode = kFileReadFailed},
                url};
    }

    const std::chrono::milliseconds limit = options.timeout.value_or(_options.timeouts.upload);
    Exchange exchange;
    exchange.method = "POST";
    exchange.path = path;
    exchange.requestLogLine = "API MULTIPART: ";
    exchange.sessionChecked = true;
    exchange.authTokenOverride = options.authTokenOverride;
    exchange.body = std::move(body);
    exchange.adjustHeaders = [&boundary](HttpHeaders& headers) {
        setHeader(headers, "Content-Type", "multipart/form-data; boundary=" + boundary);
    };
    // The limit covers the upload and the wait for the answer's head, not the answer's body.
    exchange.timeout = std::chrono::milliseconds(0);
    exchange.headTimeout = limit;
    exchange.decodeBody = decodeBody;
    exchange.errorLogPrefix = "API Multipart Error: ";
    exchange.hideErrorDetails = hideDetails;
    exchange.onTransportError = [limit, hideDetails](const HttpError& error) -> std::optional<Raw> {
        if (error.kind != HttpErrorKind::Timeout) return std::nullopt;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
        logFailure("API Multipart Timeout after " + std::to_string(seconds) + "s: ", error.message, hideDetails);
        return Raw{.success = false,
                   .message = "The upload is taking longer than expected. Please check your connection and try again.",
                   .errorCode = kRequestTimeout};
    };
    return run(exchange);
}

SecureApiClient::Outcome SecureApiClient::rawJson(std::string_view path, const std::string& body,
                                                  const HttpHeaders& extraHeaders, bool decodeBody) {
    Exchange exchange;
    exchange.method = "POST";
    exchange.path = path;
    exchange.requestLogLine = "API RAW POST: ";
    exchange.skipLogLine = "API RAW POST skipped: cloud session expired.";
    exchange.body = body;
    exchange.adjustHeaders = [&extraHeaders](HttpHeaders& headers) {
        setHeader(headers, "Content-Type", "application/x-ndjson");
        for (const auto& [name, value] : extraHeaders) setHeader(headers, name, value);
    };
    exchange.timeout = _options.timeouts.upload;
    exchange.decodeBody = decodeBody;
    exchange.errorLogPrefix = "API Raw Post Error: ";
    return run(exchange);
}

// --- Binary answers -----------------------------------------------------------------------------

ServiceResult<std::string> SecureApiClient::postBytes(std::string_view path, const nlohmann::ordered_json& body) {
    const std::string url = _baseUrl + std::string(path);
    if (stoppedByExpiredSession(false, path, nullptr)) return sessionExpiredFailure().withoutData<std::string>();
    const auto transportFailure = [](std::string_view error) {
        logFailure("API binary error: ", error);
        return ServiceResult<std::string>{
            .success = false, .message = kGeneratedFileFailure, .errorCode = kNetworkError};
    };
    if (const auto refusal = HttpClient::checkUrl(url)) return transportFailure(refusal->message);
    try {
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = prepareHeaders(std::nullopt);
        request.body = body.dump();
        request.timeout = _options.timeouts.upload;
        SupportLogger::log("API binary POST: " + api_internal::loggedAddress(url));
        HttpResult sent = send(std::move(request));
        if (!sent.ok()) return transportFailure(sent.error().message);
        HttpResponse response = sent.takeResponse();
        if (response.isSuccess()) {
            SupportLogger::log("API binary response [" + std::to_string(response.status) +
                               "]: " + std::to_string(response.body.size()) + " bytes");
            return {.success = true, .data = std::move(response.body)};
        }
        std::string message = kGeneratedFileFailure;
        const auto decoded = nlohmann::ordered_json::parse(response.body, nullptr, false);
        if (decoded.is_object()) {
            const auto found = decoded.find("message");
            if (found != decoded.end() && !found->is_null()) message = api::valueText(*found).value_or(message);
        }
        return {.success = false,
                .message = std::move(message),
                .errorCode = "HTTP_" + std::to_string(response.status)};
    } catch (const std::exception& error) {
        return transportFailure(error.what());
    }
}

ServiceResult<std::string> SecureApiClient::getBytes(std::string_view path) {
    const std::string url = _baseUrl + std::string(path);
    if (auto refused = refuseAddress(url, "API binary GET error: ")) return refused->withoutData<std::string>();
    try {
        HttpRequest request;
        request.method = "GET";
        request.url = url;
        request.headers = prepareHeaders(std::nullopt);
        request.timeout = _options.timeouts.upload;
        HttpResult sent = send(std::move(request));
        if (!sent.ok()) {
            logFailure("API binary GET error: ", sent.error().message);
            return handleError(url).withoutData<std::string>();
        }
        HttpResponse response = sent.takeResponse();
        if (response.isSuccess()) return {.success = true, .data = std::move(response.body)};
        return handleResponse(response, false, api::requiresAuth(path)).withoutData<std::string>();
    } catch (const std::exception& error) {
        logFailure("API binary GET error: ", error.what());
        return handleError(url).withoutData<std::string>();
    }
}

// --- Streamed download --------------------------------------------------------------------------

ServiceResult<DownloadedFile> SecureApiClient::downloadToFile(std::string_view path,
                                                              const std::optional<std::string>& authTokenOverride,
                                                              const fs::path& destination, std::uint64_t byteLimit) {
    const std::string url = _baseUrl + std::string(path);
    const auto failed = [&destination](std::string_view error) {
        std::error_code ignored;
        fs::remove(destination, ignored);
        logFailure("API streamed download error: ", error);
        return ServiceResult<DownloadedFile>{
            .success = false, .message = kMigrationFileFailure, .errorCode = kFileDownloadFailed};
    };
    try {
        if (const auto refusal = HttpClient::checkUrl(url)) return failed(refusal->message);
        if (destination.has_parent_path()) fs::create_directories(destination.parent_path());

        Sha256 hash;
        bool bodyStarted = false;
        std::uint64_t received = 0;
        DownloadRequest request;
        request.url = url;
        request.headers = prepareHeaders(authTokenOverride);
        request.destination = destination;
        // No limit on the whole transfer: only on the wait for the head and between pieces.
        request.timeout = std::chrono::milliseconds(0);
        request.stallTimeout = _options.timeouts.download;
        request.maxBytes = byteLimit;
        request.followRedirects = !findHeader(request.headers, "Authorization");
        request.onProgress = [&bodyStarted](const DownloadProgress&) { bodyStarted = true; };
        request.onData = [&hash, &received](std::string_view piece) {
            hash.update(piece);
            received += piece.size();
        };

        HttpClient client;
        HttpResult result = client.download(request);
        if (!result.ok()) {
            if (result.error().kind == HttpErrorKind::TooLarge) {
                // Announced or counted, the limit was passed: whatever was received goes.
                std::error_code ignored;
                fs::remove(destination, ignored);
                SupportLogger::log(std::string(bodyStarted ? "API streamed download stopped: "
                                                           : "API streamed download refused: ") +
                                   result.error().message);
                return {.success = false,
                        .message = "The file exceeds the configured migration limit.",
                        .errorCode = kFileTooLarge};
            }
            return failed(result.error().message);
        }
        const HttpResponse& response = result.response();
        if (!response.isSuccess()) {
            const bool sessionRequest = !authTokenOverride && api::requiresAuth(path);
            return handleResponse(response, false, sessionRequest).withoutData<DownloadedFile>();
        }
        return {.success = true, .data = DownloadedFile{destination, received, hash.hexDigest()}};
    } catch (const std::exception& error) {
        return failed(error.what());
    }
}

}  // namespace shelvora
