#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/crypto/secure_bytes.h"
#include "features/cloud_backup/data/cloud_backup_form.h"
#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "features/cloud_backup/data/cloud_backup_url.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

// The request wrapper every drive and token call goes through.
namespace shelvora {
namespace {

constexpr std::uint64_t kMaxBodyBytes = 2097152;  // 2 MiB

// What a log line may say about an address: the path of a known API, never a query (codes,
// tokens) and nothing of an upload session or download address, which are capabilities.
std::string logTarget(const std::string& url, const CloudBackupEndpoints& endpoints, const std::string& broker) {
    const auto parsed = ParsedUrl::parse(url);
    if (!parsed) return "(invalid address)";
    for (const std::string& known : {endpoints.googleApiOrigin, endpoints.microsoftGraphOrigin,
                                     endpoints.microsoftLoginOrigin, endpoints.googleTokenUrl,
                                     endpoints.googleUserinfoUrl, broker}) {
        const auto base = ParsedUrl::parse(known);
        if (base && base->origin() == parsed->origin() && parsed->path.find("upload") == std::string::npos) {
            return parsed->origin() + parsed->path;
        }
    }
    return parsed->origin() + " (address withheld)";
}

}  // namespace

void requireSuccess(const HttpResponse& response) {
    const int status = response.status;
    if (status >= 200 && status <= 299) return;
    switch (status) {
    case 401:
        throw CloudBackupProviderException("reauthorization_required", status);
    case 403:
        throw CloudBackupProviderException("permission_denied", status);
    case 404:
        throw CloudBackupProviderException("object_not_found", status);
    case 409:
        throw CloudBackupProviderException("object_conflict", status);
    case 429:
        throw CloudBackupProviderException("rate_limited", status);
    default:
        throw CloudBackupProviderException("provider_failed", status);
    }
}

HttpResponse CloudBackupProvider::request(const Request& spec, CloudBackupCancellation* cancel) {
    const std::uint64_t startGeneration = generation();
    if (cancel) cancel->check();

    HttpRequest http;
    http.method = spec.method;
    http.url = spec.url;
    http.followRedirects = false;
    http.headers = spec.headers;
    http.timeout = std::chrono::milliseconds(0);
    http.headTimeout = _environment.networkTimeout;
    http.stallTimeout = _environment.networkTimeout;
    http.maxBodyBytes = kMaxBodyBytes;
    http.cancel = cancel ? cancel->flag() : nullptr;
    if (spec.authenticated) http.headers.emplace_back("Authorization", "Bearer " + accessToken(cancel));
    if (spec.form) {
        http.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        http.body = encodeFormFields(*spec.form);
    } else if (spec.json) {
        http.headers.emplace_back("Content-Type", "application/json");
        http.body = *spec.json;
    } else if (spec.bytes) {
        http.body = *spec.bytes;
    }

    // A client of its own per request, closed when the request ends.
    HttpResult result = HttpClient().send(http);
    // The bearer token and any form secrets (codes, verifiers, refresh tokens) go no further.
    for (auto& [name, value] : http.headers) {
        if (name == "Authorization") wipeString(value);
    }
    if (spec.form) wipeString(http.body);
    const std::string target = logTarget(spec.url, _environment.endpoints, _configuration.brokerOrigin);
    if (!result.ok()) {
        const HttpError& error = result.error();
        SupportLogger::log("CloudBackup: " + spec.method + " " + target + " failed (" +
                           std::string(httpErrorKindName(error.kind)) + ")");
        if (error.kind == HttpErrorKind::Cancelled) throw CloudBackupProviderException("cancelled");
        if (generation() != startGeneration) throw CloudBackupProviderException("cancelled");
        if (error.kind == HttpErrorKind::Timeout) throw CloudBackupProviderException("network_timeout");
        if (error.kind == HttpErrorKind::TooLarge) throw CloudBackupProviderException("provider_response_invalid");
        throw CloudBackupProviderException("network_failed");
    }
    SupportLogger::log("CloudBackup: " + spec.method + " " + target + " -> " + std::to_string(result.response().status));
    if (cancel && cancel->isCancelled()) throw CloudBackupProviderException("cancelled");
    if (generation() != startGeneration) throw CloudBackupProviderException("cancelled");
    return result.takeResponse();
}

}  // namespace shelvora
