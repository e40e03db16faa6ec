#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/services/network_diagnostic_result.h"

namespace shelvora {

class CloudSessionService;

// A refused or failed request of the data transfer protocol. `message` is shown to the user;
// `errorCode` is the server's "error_code" or the HTTP client's code, when there is one.
class DataMigrationCloudException : public std::runtime_error {
public:
    explicit DataMigrationCloudException(const std::string& message,
                                         std::optional<std::string> errorCode = std::nullopt);

    const std::string& message() const { return _message; }
    const std::optional<std::string>& errorCode() const { return _errorCode; }

private:
    std::string _message;
    std::optional<std::string> _errorCode;
};

// What the transfer page knows when it builds a client for the address typed into it.
struct DataMigrationCloudEndpoint {
    std::string baseUrl;                // the (normalised) address typed on the page
    std::string language;               // the interface language the requests announce
    bool appInCloudMode = false;        // whether the application itself runs in cloud mode
    std::string configuredApiEndpoint;  // the application's own cloud API address
    // The application's cloud session. It is lent to the client only for the configured
    // endpoint in cloud mode, so its token never travels to another address.
    std::shared_ptr<CloudSessionService> appSession;
    // Explains transport failures; unset: the system's network diagnosis.
    std::function<NetworkDiagnosticResult(const std::string& url)> diagnose;
    ApiTimeouts timeouts;
};

// The client side of the cloud API's data transfer protocol: one operation per endpoint, each
// synchronous, each answering the server's JSON object or throwing DataMigrationCloudException.
//
// The transfer signs in as the cloud organization's administrator (`authenticate`); that bearer
// token is kept here, in memory only, apart from the application's own cloud session, and is
// sent as the client's token override, so a 401 answered to it never ends the application's
// session. An instance made with `usesAppSession` (the application in cloud mode, talking to its
// own endpoint) may call everything before `authenticate`, carried by the application's session.
//
// It keeps no state of a transfer: the coordinator orders the calls and keeps the local run.
// Every operation may be called from any thread; the token is guarded.
class DataMigrationCloudService {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* kSignInFirst = "Sign in as the Cloud organization administrator first.";
    static constexpr const char* kRequestFailed = "The Cloud migration request failed.";
    static constexpr const char* kNoMigrationSession = "Cloud authentication did not return a migration session.";

    // Time limits of the protocol's requests.
    static constexpr std::chrono::milliseconds kShortTimeout{15000};
    static constexpr std::chrono::milliseconds kPostTimeout{30000};
    static constexpr std::chrono::milliseconds kChunkTimeout{120000};

    DataMigrationCloudService(std::shared_ptr<SecureApiClient> apiClient, bool usesAppSession);
    ~DataMigrationCloudService();
    DataMigrationCloudService(const DataMigrationCloudService&) = delete;
    DataMigrationCloudService& operator=(const DataMigrationCloudService&) = delete;

    // A client for the typed address: it carries the application's session (and uses it for
    // `authenticated`) only in cloud mode and only when the address is the configured endpoint;
    // for any other address it gets an empty session of its own.
    static std::shared_ptr<DataMigrationCloudService> forEndpoint(const DataMigrationCloudEndpoint& endpoint);
    // Whether two base addresses name the same endpoint: scheme and host compared in lower case,
    // trailing slashes ignored.
    static bool sameEndpoint(std::string_view a, std::string_view b);

    const std::shared_ptr<SecureApiClient>& apiClient() const { return _apiClient; }
    bool usesAppSession() const { return _usesAppSession; }
    // True with the application's session, or once `authenticate` stored a transfer token.
    bool authenticated() const;

    // POST "/auth/login" without the transfer token; stores the answer's "access_token" as the
    // transfer token and returns the whole answer ("user" with "owned_tenants"). The body is kept
    // out of the support log.
    Json authenticate(const std::string& password, const std::string& userId);
    // GET "/data-migrations/capabilities" without the transfer token ("features").
    Json testConnection();
    // "libraries".
    Json listLibraries(const std::string& tenantId);
    // The transfer jobs of the organization (the page uses it to prove the sign-in).
    Json listJobs(const std::string& tenantId);
    // "summary" of what the organization holds for the categories and libraries.
    Json previewCloudSource(const std::vector<std::string>& categories, const std::vector<std::string>& libraryIds,
                            const std::string& tenantId);
    // "job" with "id"; "resumeToken".
    Json createJob(const Json& body);
    // "job"; `sourceSummary` is an empty object for a transfer from the cloud.
    Json prepare(const std::string& jobId, const Json& sourceSummary);
    // One page of a cloud table: "records", "checksum", "chunkId", "done", "nextAfter". A blank
    // cursor reads from the start.
    Json exportChunk(const std::optional<std::string>& after, const std::string& jobId, std::int64_t sequence,
                     const std::string& table);
    // "id" (the chunk id).
    Json uploadChunk(const std::string& checksum, const std::string& jobId, const Json& records,
                     std::int64_t sequence, const std::string& table);
    // Asks the server to merge an uploaded chunk.
    Json processChunk(const std::string& jobId, const std::string& chunkId);
    // Confirms that an exported chunk was applied here.
    Json acknowledgeChunk(const std::string& jobId, const std::string& chunkId, const std::string& checksum);
    // One page (25) of the job's files: "files" (each "id", "table", "sourceId", "name",
    // "byteSize", "checksum"), "done", "nextAfter".
    Json listFiles(const std::string& jobId, const std::optional<std::string>& after);
    // Streams one file to `destinationPath`: "path", "byteSize", "checksum" (of the bytes
    // received). Over `maxBytes`: "FILE_TOO_LARGE"; the partial file is removed.
    Json downloadFile(const std::filesystem::path& destinationPath, const std::string& jobId, std::uint64_t maxBytes,
                      const std::string& sourceId, const std::string& table);
    // Sends one local file with its checksum.
    Json uploadFile(const std::string& checksum, const std::filesystem::path& filePath, const std::string& jobId,
                    const std::string& sourceId, const std::string& table);
    // Tells the server that a file was not moved ("file_too_large" or "file_invalid").
    Json reportFileFailure(std::int64_t byteSize, const std::string& checksum, const std::string& code,
                           const std::string& jobId, const std::string& sourceId, const std::string& table);
    // Confirms that a downloaded file was applied here.
    Json acknowledgeFile(const std::string& jobId, const std::string& fileId, const std::string& checksum);
    // "job" of an interrupted transfer, given its resume token.
    Json resume(const std::string& jobId, const std::string& resumeToken);
    // "job" with "status"; "validation" is sent only when given.
    Json complete(const std::string& jobId, const std::vector<std::string>& completedTables,
                  const std::optional<Json>& validation = std::nullopt);

private:
    struct GetOptions {
        bool authenticated = true;
        bool logResponseBody = true;
        std::chrono::milliseconds timeout = kShortTimeout;
    };
    struct PostOptions {
        bool logBody = true;
        std::chrono::milliseconds timeout = kPostTimeout;
    };

    Json _get(const std::string& path, const GetOptions& options);
    Json _post(const std::string& path, const Json& body, const PostOptions& options);
    static Json _require(const ServiceResult<Json>& result);
    // The token override of a signed-in call; throws kSignInFirst when not `authenticated`.
    std::optional<std::string> requireOverride() const;
    std::optional<std::string> token() const;

    std::shared_ptr<SecureApiClient> _apiClient;
    const bool _usesAppSession;
    mutable std::mutex _mutex;  // guards _sessionToken
    std::optional<std::string> _sessionToken;
};

}  // namespace shelvora
