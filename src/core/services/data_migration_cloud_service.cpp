#include "core/services/data_migration_cloud_service.h"

#include <openssl/crypto.h>

#include "core/api/http_client.h"
#include "core/services/cloud_session.h"
#include "core/services/preferences_store.h"
#include "core/utils/text.h"

namespace shelvora {

// Named, not anonymous: the file shares a translation unit with its neighbours in batch builds.
namespace migration_client {

using Json = DataMigrationCloudService::Json;

std::string segment(std::string_view text) { return HttpClient::encodePathSegment(text); }

std::string jobPath(const std::string& jobId) { return "/data-migrations/" + segment(jobId); }

// "?limit=N", with "&after=<cursor>" for a non-empty cursor.
std::string pageQuery(int limit, const std::optional<std::string>& after) {
    std::string query = "?limit=" + std::to_string(limit);
    if (after && !after->empty()) query += "&after=" + HttpClient::encodeQueryValue(*after);
    return query;
}

// Scheme and authority in lower case, the path without trailing slashes.
std::string endpointKey(std::string_view url) {
    std::string text = trim(url);
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) return text;
    const auto pathStart = text.find('/', schemeEnd + 3);
    std::string head = toLowerAscii(text.substr(0, pathStart));
    std::string path = pathStart == std::string::npos ? std::string() : text.substr(pathStart);
    while (!path.empty() && path.back() == '/') path.pop_back();
    return head + path;
}

void cleanse(std::optional<std::string>& secret) {
    if (secret && !secret->empty()) OPENSSL_cleanse(secret->data(), secret->size());
    secret.reset();
}

}  // namespace migration_client

using namespace migration_client;

DataMigrationCloudException::DataMigrationCloudException(const std::string& message,
                                                         std::optional<std::string> errorCode)
    : std::runtime_error(message), _message(message), _errorCode(std::move(errorCode)) {}

DataMigrationCloudService::DataMigrationCloudService(std::shared_ptr<SecureApiClient> apiClient, bool usesAppSession)
    : _apiClient(std::move(apiClient)), _usesAppSession(usesAppSession) {
    if (!_apiClient) throw std::invalid_argument("DataMigrationCloudService needs an API client");
}

DataMigrationCloudService::~DataMigrationCloudService() {
    std::lock_guard lock(_mutex);
    cleanse(_sessionToken);
}

bool DataMigrationCloudService::sameEndpoint(std::string_view a, std::string_view b) {
    return endpointKey(a) == endpointKey(b);
}

std::shared_ptr<DataMigrationCloudService> DataMigrationCloudService::forEndpoint(
    const DataMigrationCloudEndpoint& endpoint) {
    const bool appSession = endpoint.appInCloudMode && endpoint.appSession &&
                            sameEndpoint(endpoint.baseUrl, endpoint.configuredApiEndpoint);
    SecureApiClientOptions options;
    // Any other address gets a session of its own that never holds a token, so the
    // application's token cannot be added to a request meant for it.
    options.session = appSession ? endpoint.appSession
                                 : std::make_shared<CloudSessionService>(
                                       std::make_shared<MemoryPreferencesStore>(), nullptr);
    options.diagnose = endpoint.diagnose;
    options.timeouts = endpoint.timeouts;
    auto client = std::make_shared<SecureApiClient>(endpoint.baseUrl, endpoint.language, std::move(options));
    return std::make_shared<DataMigrationCloudService>(std::move(client), appSession);
}

std::optional<std::string> DataMigrationCloudService::token() const {
    std::lock_guard lock(_mutex);
    if (_sessionToken && !_sessionToken->empty()) return _sessionToken;
    return std::nullopt;
}

bool DataMigrationCloudService::authenticated() const { return _usesAppSession || token().has_value(); }

std::optional<std::string> DataMigrationCloudService::requireOverride() const {
    auto current = token();
    if (!current && !_usesAppSession) throw DataMigrationCloudException(kSignInFirst);
    // Without a transfer token the application's own session carries the request.
    return current;
}

// --- The wrappers -------------------------------------------------------------------------------

Json DataMigrationCloudService::_require(const ServiceResult<Json>& result) {
    if (result.success && result.data && result.data->is_object()) return *result.data;
    const std::string message =
        result.message && !isBlank(*result.message) ? *result.message : std::string(kRequestFailed);
    throw DataMigrationCloudException(message, result.errorCode);
}

Json DataMigrationCloudService::_get(const std::string& path, const GetOptions& options) {
    SecureApiClient::GetOptions request;
    if (options.authenticated) request.authTokenOverride = requireOverride();
    request.logResponseBody = options.logResponseBody;
    request.timeout = options.timeout;
    return _require(_apiClient->get<Json>(path, [](const Json& json) { return json; }, request));
}

Json DataMigrationCloudService::_post(const std::string& path, const Json& body, const PostOptions& options) {
    SecureApiClient::PostOptions request;
    request.authTokenOverride = requireOverride();
    request.body = body;
    request.logBody = options.logBody;
    request.timeout = options.timeout;
    return _require(_apiClient->post<Json>(path, request, [](const Json& json) { return json; }));
}

// --- Operations ---------------------------------------------------------------------------------

Json DataMigrationCloudService::authenticate(const std::string& password, const std::string& userId) {
    SecureApiClient::PostOptions request;
    // An empty override: the sign-in goes out with no bearer token at all, neither a transfer
    // token of an earlier sign-in nor the application's own.
    request.authTokenOverride = std::string();
    request.body = Json{{"user_id", toLowerUnicode(trimUnicodeSpace(userId))}, {"password", password}};
    request.logBody = false;
    request.timeout = kShortTimeout;
    Json answer = _require(_apiClient->post<Json>("/auth/login", request, [](const Json& json) { return json; }));
    request.body.reset();

    const auto found = answer.find("access_token");
    std::string accessToken = found != answer.end() && found->is_string() ? trim(found->get<std::string>()) : "";
    if (accessToken.empty()) throw DataMigrationCloudException(kNoMigrationSession);
    {
        std::lock_guard lock(_mutex);
        cleanse(_sessionToken);
        _sessionToken = std::move(accessToken);
    }
    return answer;
}

Json DataMigrationCloudService::testConnection() {
    return _get("/data-migrations/capabilities", {.authenticated = false});
}

Json DataMigrationCloudService::listLibraries(const std::string& tenantId) {
    return _get("/libraries?tenant_id=" + HttpClient::encodeQueryValue(tenantId), {});
}

Json DataMigrationCloudService::listJobs(const std::string& tenantId) {
    return _get("/data-migrations?tenant_id=" + HttpClient::encodeQueryValue(tenantId), {});
}

Json DataMigrationCloudService::previewCloudSource(const std::vector<std::string>& categories,
                                                   const std::vector<std::string>& libraryIds,
                                                   const std::string& tenantId) {
    return _post("/data-migrations/preview",
                 Json{{"tenant_id", tenantId}, {"categories", categories}, {"libraryIds", libraryIds}}, {});
}

Json DataMigrationCloudService::createJob(const Json& body) {
    // The answer carries the job's resume token: it stays out of the support log.
    return _post("/data-migrations", body, {.logBody = false});
}

Json DataMigrationCloudService::prepare(const std::string& jobId, const Json& sourceSummary) {
    // The prepared job may carry the resume token too.
    return _post(jobPath(jobId) + "/prepare", Json{{"sourceSummary", sourceSummary}}, {.logBody = false});
}

Json DataMigrationCloudService::exportChunk(const std::optional<std::string>& after, const std::string& jobId,
                                            std::int64_t sequence, const std::string& table) {
    return _get(jobPath(jobId) + "/export/" + segment(table) + "/" + std::to_string(sequence) + pageQuery(500, after),
                {.logResponseBody = false, .timeout = kChunkTimeout});
}

Json DataMigrationCloudService::uploadChunk(const std::string& checksum, const std::string& jobId, const Json& records,
                                            std::int64_t sequence, const std::string& table) {
    return _post(jobPath(jobId) + "/upload/" + segment(table) + "/" + std::to_string(sequence),
                 Json{{"checksum", checksum}, {"records", records}}, {.logBody = false, .timeout = kChunkTimeout});
}

Json DataMigrationCloudService::processChunk(const std::string& jobId, const std::string& chunkId) {
    return _post(jobPath(jobId) + "/chunks/" + segment(chunkId) + "/process", Json::object(),
                 {.timeout = kChunkTimeout});
}

Json DataMigrationCloudService::acknowledgeChunk(const std::string& jobId, const std::string& chunkId,
                                                 const std::string& checksum) {
    return _post(jobPath(jobId) + "/chunks/" + segment(chunkId) + "/acknowledge", Json{{"checksum", checksum}}, {});
}

Json DataMigrationCloudService::listFiles(const std::string& jobId, const std::optional<std::string>& after) {
    return _get(jobPath(jobId) + "/files" + pageQuery(25, after), {});
}

Json DataMigrationCloudService::downloadFile(const std::filesystem::path& destinationPath, const std::string& jobId,
                                             std::uint64_t maxBytes, const std::string& sourceId,
                                             const std::string& table) {
    const auto override = requireOverride();
    const auto result = _apiClient->downloadToFile(jobPath(jobId) + "/files/" + segment(table) + "/" + segment(sourceId),
                                                   override, destinationPath, maxBytes);
    if (result.success && result.data) {
        return Json{{"path", result.data->path.string()},
                    {"byteSize", result.data->byteSize},
                    {"checksum", result.data->checksum}};
    }
    std::error_code ignored;
    std::filesystem::remove(destinationPath, ignored);
    throw DataMigrationCloudException(
        result.message && !isBlank(*result.message) ? *result.message : std::string(kRequestFailed),
        result.errorCode);
}

Json DataMigrationCloudService::uploadFile(const std::string& checksum, const std::filesystem::path& filePath,
                                           const std::string& jobId, const std::string& sourceId,
                                           const std::string& table) {
    SecureApiClient::MultipartOptions request;
    request.authTokenOverride = requireOverride();
    request.logResponseBody = false;
    const auto result = _apiClient->postMultipart<Json>(jobPath(jobId) + "/files/" + segment(table) + "/" + segment(sourceId),
                                                  {{"checksum", checksum}}, {{"file", filePath.string()}},
                                                  [](const Json& json) { return json; }, request);
    return _require(result);
}

Json DataMigrationCloudService::reportFileFailure(std::int64_t byteSize, const std::string& checksum,
                                                  const std::string& code, const std::string& jobId,
                                                  const std::string& sourceId, const std::string& table) {
    return _post(jobPath(jobId) + "/files/" + segment(table) + "/" + segment(sourceId) + "/failed",
                 Json{{"checksum", checksum}, {"byteSize", byteSize}, {"code", code}}, {});
}

Json DataMigrationCloudService::acknowledgeFile(const std::string& jobId, const std::string& fileId,
                                                const std::string& checksum) {
    return _post(jobPath(jobId) + "/files/" + segment(fileId) + "/acknowledge", Json{{"checksum", checksum}}, {});
}

Json DataMigrationCloudService::resume(const std::string& jobId, const std::string& resumeToken) {
    return _post(jobPath(jobId) + "/resume", Json{{"resumeToken", resumeToken}}, {.logBody = false});
}

Json DataMigrationCloudService::complete(const std::string& jobId, const std::vector<std::string>& completedTables,
                                         const std::optional<Json>& validation) {
    Json body{{"completedTables", completedTables}};
    if (validation) body["validation"] = *validation;
    return _post(jobPath(jobId) + "/complete", body, {});
}

}  // namespace shelvora
