#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/services/network_diagnostic_result.h"
#include "core/services/service_result.h"

namespace shelvora {

class CloudSessionService;

// The time limits of the client's requests. Tests shorten them.
struct ApiTimeouts {
    std::chrono::milliseconds json{15000};      // the JSON verbs, the whole exchange
    std::chrono::milliseconds upload{120000};   // multipart (until the answer's head), raw posts, binary answers
    std::chrono::milliseconds download{300000};  // streamed downloads: until the head, then between pieces
};

struct SecureApiClientOptions {
    // Required: the cloud session whose token signed-in requests carry.
    std::shared_ptr<CloudSessionService> session;
    // Explains a transport failure. Unset: a NetworkDiagnosticService with the system probe.
    std::function<NetworkDiagnosticResult(const std::string& url)> diagnose;
    ApiTimeouts timeouts;
};

// A streamed download on disk.
struct DownloadedFile {
    std::filesystem::path path;
    std::uint64_t byteSize = 0;
    std::string checksum;  // lower-case hexadecimal SHA-256 of the bytes

    // "path", "byteSize", "checksum".
    nlohmann::json toJson() const;
};

// Named arguments of the client's verbs (outside the class so that they can be defaults there).
// No body is ever written to support.log, whatever the logging flags say: they are kept for callers
// that still pass them.
struct ApiGetOptions {
    std::optional<std::string> authTokenOverride{};
    bool logResponseBody = true;
    std::optional<std::chrono::milliseconds> timeout{};
    // A time-out gives the code REQUEST_TIMEOUT (without a network diagnosis), so that a caller
    // with a short limit of its own can tell it from the other failures.
    bool markTimeout = false;
};
struct ApiPostOptions {
    std::optional<nlohmann::ordered_json> body{};  // none: no body is sent
    std::optional<std::string> authTokenOverride{};
    bool logBody = true;
    std::optional<std::chrono::milliseconds> timeout{};
};
struct ApiDeleteOptions {
    std::optional<nlohmann::ordered_json> body{};
    bool logBody = true;
};
struct ApiMultipartOptions {
    std::optional<std::string> authTokenOverride{};
    bool logErrorDetails = true;
    bool logResponseBody = true;
    std::optional<std::chrono::milliseconds> timeout{};  // until the answer's head
};

// The REST client of cloud mode: one base URL, one language. Every request carries the standard
// headers (a fresh correlation id each time) and, while signed in, the session's bearer token.
// A signed-in request is refused without sending once the idle session has expired, and a 401
// answer to one ends the session. Every HTTP or transport failure becomes a failed result with a
// user-facing message: no operation throws, and nothing is retried.
//
// Addresses must be https, or plain http to this machine; any other address is refused before a
// connection is made. Certificates are always checked, and a request that carries the token
// never follows a redirect. Headers (and so the token) never reach the support log.
//
// Paths are appended to the base URL as given: callers encode their path segments and query
// values (HttpClient::encodePathSegment / encodeQueryValue). Requests are independent and may
// run on several threads at once.
class SecureApiClient {
public:
    // Decodes a successful answer's JSON object. Throwing counts as a transport failure.
    template <typename T>
    using FromJson = std::function<T(const nlohmann::ordered_json&)>;
    using FormFields = std::vector<std::pair<std::string, std::string>>;
    // Field name to file path; blank paths are skipped.
    using FormFiles = std::vector<std::pair<std::string, std::string>>;

    using GetOptions = ApiGetOptions;
    using PostOptions = ApiPostOptions;
    using DeleteOptions = ApiDeleteOptions;
    using MultipartOptions = ApiMultipartOptions;

    // Codes the client sets itself.
    static constexpr const char* kSessionExpired = "SESSION_EXPIRED";
    static constexpr const char* kRequestTimeout = "REQUEST_TIMEOUT";
    static constexpr const char* kFileReadFailed = "FILE_READ_FAILED";
    static constexpr const char* kNetworkError = "NETWORK_ERROR";
    static constexpr const char* kFileTooLarge = "FILE_TOO_LARGE";
    static constexpr const char* kFileDownloadFailed = "FILE_DOWNLOAD_FAILED";

    SecureApiClient(std::string baseUrl, std::string language, SecureApiClientOptions options);

    const std::string& baseUrl() const { return _baseUrl; }
    const std::string& language() const { return _language; }

    template <typename T>
    ServiceResult<T> get(std::string_view path, FromJson<T> fromJson, const GetOptions& options = {}) {
        return decode(getJson(path, options, bool(fromJson)), fromJson, "API Error: ");
    }

    ServiceResult<NoData> post(std::string_view path, const PostOptions& options = {}) {
        return postJson(path, options, false).result.withoutData<NoData>();
    }
    template <typename T>
    ServiceResult<T> post(std::string_view path, const PostOptions& options, FromJson<T> fromJson) {
        return decode(postJson(path, options, bool(fromJson)), fromJson, "API Error: ");
    }

    template <typename T>
    ServiceResult<T> put(std::string_view path, const nlohmann::ordered_json& body, FromJson<T> fromJson,
                         bool logBody = true) {
        return decode(putJson(path, body, logBody, bool(fromJson)), fromJson, "API Error: ");
    }

    template <typename T>
    ServiceResult<T> patch(std::string_view path, const nlohmann::ordered_json& body, FromJson<T> fromJson) {
        return decode(patchJson(path, body, bool(fromJson)), fromJson, "API Error: ");
    }

    // DELETE.
    ServiceResult<NoData> del(std::string_view path, const DeleteOptions& options = {}) {
        return deleteJson(path, options, false).result.withoutData<NoData>();
    }
    template <typename T>
    ServiceResult<T> del(std::string_view path, const DeleteOptions& options, FromJson<T> fromJson) {
        return decode(deleteJson(path, options, bool(fromJson)), fromJson, "API Error: ");
    }

    template <typename T>
    ServiceResult<T> postMultipart(std::string_view path, const FormFields& fields, const FormFiles& files,
                                   FromJson<T> fromJson, const MultipartOptions& options = {}) {
        return decode(multipartJson(path, fields, files, options, bool(fromJson)), fromJson, "API Multipart Error: ",
                      !options.logErrorDetails);
    }

    // Newline-delimited JSON, sent unchanged; extra headers replace standard ones of the same name.
    template <typename T>
    ServiceResult<T> postRaw(std::string_view path, const std::string& body, FromJson<T> fromJson,
                             const HttpHeaders& extraHeaders = {}) {
        return decode(rawJson(path, body, extraHeaders, bool(fromJson)), fromJson, "API Raw Post Error: ");
    }

    // The answer's bytes (a generated export, say).
    ServiceResult<std::string> postBytes(std::string_view path, const nlohmann::ordered_json& body);
    ServiceResult<std::string> getBytes(std::string_view path);

    // Streams the answer into `destination` (its folder is created), hashing on the way. Nothing
    // is left at the destination when the download fails.
    ServiceResult<DownloadedFile> downloadToFile(std::string_view path,
                                                 const std::optional<std::string>& authTokenOverride,
                                                 const std::filesystem::path& destination, std::uint64_t byteLimit);

private:
    // The answer's JSON object as data (when asked to decode and there was a body).
    using Raw = ServiceResult<nlohmann::ordered_json>;
    struct Outcome {
        Raw result;
        std::string url;
    };

    struct Exchange;

    Outcome getJson(std::string_view path, const GetOptions& options, bool decodeBody);
    Outcome postJson(std::string_view path, const PostOptions& options, bool decodeBody);
    Outcome putJson(std::string_view path, const nlohmann::ordered_json& body, bool logBody, bool decodeBody);
    Outcome patchJson(std::string_view path, const nlohmann::ordered_json& body, bool decodeBody);
    Outcome deleteJson(std::string_view path, const DeleteOptions& options, bool decodeBody);
    Outcome multipartJson(std::string_view path, const FormFields& fields, const FormFiles& files,
                          const MultipartOptions& options, bool decodeBody);
    Outcome rawJson(std::string_view path, const std::string& body, const HttpHeaders& extraHeaders, bool decodeBody);

    // The JSON verbs' common course: session check, send, log, decode.
    Outcome run(const Exchange& exchange);
    // Whether an expired session stops this request; if so, ends the session with a notice.
    bool stoppedByExpiredSession(bool hasOverride, std::string_view path, const char* skipLogLine);
    static Raw sessionExpiredFailure();
    HttpHeaders prepareHeaders(const std::optional<std::string>& authTokenOverride) const;
    HttpResult send(HttpRequest request) const;
    // A 2xx answer, or the failure an answer of another status stands for.
    Raw handleResponse(const HttpResponse& response, bool decodeBody, bool sessionRequest);
    // The failure of a request that got no usable answer, worded by the network diagnosis.
    Raw handleError(const std::string& url) const;
    // The refusal of an address the client may not request, or nothing.
    static std::optional<Raw> refuseAddress(const std::string& url, std::string_view logPrefix);

    template <typename T>
    ServiceResult<T> decode(Outcome outcome, const FromJson<T>& fromJson, std::string_view errorLogPrefix,
                            bool hideErrorDetails = false) {
        Raw& raw = outcome.result;
        if (!raw.success || !raw.data || !fromJson) return raw.template withoutData<T>();
        try {
            ServiceResult<T> result = raw.template withoutData<T>();
            result.data = fromJson(*raw.data);
            return result;
        } catch (const std::exception& error) {
            logFailure(errorLogPrefix, error.what(), hideErrorDetails);
            return handleError(outcome.url).template withoutData<T>();
        }
    }
    static void logFailure(std::string_view prefix, std::string_view error, bool hideDetails = false);

    std::string _baseUrl;
    std::string _language;
    SecureApiClientOptions _options;
};

}  // namespace shelvora
