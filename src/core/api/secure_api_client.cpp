#include "core/api/secure_api_client.h"

#include <stdexcept>

#include "core/api/api_response.h"
#include "core/api/secure_api_client_internal.h"
#include "core/services/cloud_session.h"
#include "core/services/environment_info_service.h"
#include "core/services/network_diagnostic_service.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

using api_internal::DecodeFailure;

nlohmann::json DownloadedFile::toJson() const {
    return {{"path", path.string()}, {"byteSize", byteSize}, {"checksum", checksum}};
}

SecureApiClient::SecureApiClient(std::string baseUrl, std::string language, SecureApiClientOptions options)
    : _baseUrl(std::move(baseUrl)), _language(std::move(language)), _options(std::move(options)) {
    if (!_options.session) throw std::invalid_argument("SecureApiClient needs the cloud session");
}

// --- Shared steps -------------------------------------------------------------------------------

std::string api_internal::loggedAddress(std::string_view url) {
    const std::size_t question = url.find('?');
    if (question == std::string_view::npos) return std::string(url);
    std::string logged(url.substr(0, question + 1));
    std::string_view query = url.substr(question + 1);
    const std::size_t fragment = query.find('#');
    if (fragment != std::string_view::npos) query = query.substr(0, fragment);
    bool first = true;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!first) logged += '&';
        logged += pair.substr(0, pair.find('='));
        if (pair.find('=') != std::string_view::npos) logged += "=";
        first = false;
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return logged;
}

void SecureApiClient::logFailure(std::string_view prefix, std::string_view error, bool hideDetails) {
    SupportLogger::log(std::string(prefix) + (hideDetails ? std::string("[details hidden]") : std::string(error)));
}

bool SecureApiClient::stoppedByExpiredSession(bool hasOverride, std::string_view path, const char* skipLogLine) {
    if (hasOverride || !api::requiresAuth(path)) return false;
    if (!_options.session->isExpired()) return false;
    _options.session->clearWithNotice(CloudSessionService::kIdleExpiryNotice);
    if (skipLogLine != nullptr) SupportLogger::log(skipLogLine);
    return true;
}

SecureApiClient::Raw SecureApiClient::sessionExpiredFailure() {
    return Raw{.success = false,
               .message = "Your session has expired. Please sign in again.",
               .errorCode = kSessionExpired};
}

HttpHeaders SecureApiClient::prepareHeaders(const std::optional<std::string>& authTokenOverride) const {
    HttpHeaders headers = SecurityService::generateSecurityHeaders(_language);
    headers.emplace_back("X-Shelvora-Client", "standalone-app");
    headers.emplace_back("X-Shelvora-Version", EnvironmentInfoService::getSoftwareVersion());
    const std::string token =
        authTokenOverride ? *authTokenOverride : _options.session->getValidToken().value_or("");
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    return headers;
}

HttpResult SecureApiClient::send(HttpRequest request) const {
    // A request that carries the token stays at the address it was meant for.
    if (findHeader(request.headers, "Authorization")) request.followRedirects = false;
    try {
        // One client per request: requests may run on several threads at once.
        HttpClient client;
        return client.send(request);
    } catch (const std::exception& error) {
        return HttpError{HttpErrorKind::Other, error.what()};
    }
}

std::optional<SecureApiClient::Raw> SecureApiClient::refuseAddress(const std::string& url,
                                                                   std::string_view logPrefix) {
    const auto refusal = HttpClient::checkUrl(url);
    if (!refusal) return std::nullopt;
    // Nothing may reach an address that is not allowed, not even a diagnosis.
    logFailure(logPrefix, refusal->message);
    return Raw{.success = false, .message = refusal->message};
}

SecureApiClient::Raw SecureApiClient::handleResponse(const HttpResponse& response, bool decodeBody,
                                                     bool sessionRequest) {
    if (response.isSuccess()) {
        Raw result{.success = true};
        if (decodeBody && !response.body.empty()) {
            auto decoded = nlohmann::ordered_json::parse(response.body, nullptr, false);
            if (decoded.is_discarded() || !decoded.is_object()) {
                throw DecodeFailure("The answer of status " + std::to_string(response.status) +
                                    " is not a JSON object.");
            }
            result.data = std::move(decoded);
        }
        return result;
    }
    if (response.status == 401 && sessionRequest) {
        api::ErrorDetails details = api::readErrorBody(response.body, false);
        const std::string message =
            details.message.value_or(details.errorCode == "ACCOUNT_LOGGED_IN_ELSEWHERE"
                                         ? CloudSessionService::kLoggedInElsewhereNotice
                                         : CloudSessionService::kIdleExpiryNotice);
        _options.session->clearWithNotice(message);
        return Raw{.success = false,
                   .message = message,
                   .errorCode = details.errorCode.value_or(kSessionExpired),
                   .statusCode = 401,
                   .fieldErrors = std::move(details.fieldErrors)};
    }
    api::ErrorDetails details = api::readErrorBody(response.body, true);
    return Raw{.success = false,
               .message = details.message.value_or(api::friendlyErrorMessage(response.status)),
               .errorCode = std::move(details.errorCode),
               .statusCode = response.status,
               .fieldErrors = std::move(details.fieldErrors)};
}

SecureApiClient::Raw SecureApiClient::handleError(const std::string& url) const {
    NetworkDiagnosticResult diagnosis = NetworkDiagnosticResult::Unknown;
    try {
        diagnosis = _options.diagnose ? _options.diagnose(url) : NetworkDiagnosticService().diagnose(url);
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("API network diagnosis failed: ") + error.what());
    }
    return Raw{.success = false, .message = NetworkDiagnosticService::getFriendlyMessage(diagnosis)};
}

// --- The JSON verbs -----------------------------------------------------------------------------

SecureApiClient::Outcome SecureApiClient::run(const Exchange& exchange) {
    const std::string url = _baseUrl + std::string(exchange.path);
    const bool hasOverride = exchange.authTokenOverride.has_value();
    if (!exchange.sessionChecked && stoppedByExpiredSession(hasOverride, exchange.path, exchange.skipLogLine)) {
        return {sessionExpiredFailure(), url};
    }
    const bool sessionRequest = !hasOverride && api::requiresAuth(exchange.path);
    if (auto refused = refuseAddress(url, exchange.errorLogPrefix)) return {std::move(*refused), url};

    try {
        HttpRequest request;
        request.method = exchange.method;
        request.url = url;
        request.headers = prepareHeaders(exchange.authTokenOverride);
        if (exchange.adjustHeaders) exchange.adjustHeaders(request.headers);
        // Text that is not UTF-8 cannot be written as JSON: it fails here, before anything is sent.
        std::optional<std::string> body = exchange.jsonBody ? std::optional(exchange.jsonBody->dump()) : exchange.body;
        request.body = body.value_or("");
        request.timeout = exchange.timeout;
        request.headTimeout = exchange.headTimeout;

        // Bodies carry members' data and support.log is a file users send out: the method, the
        // address without query values, the status and the sizes only.
        SupportLogger::log(std::string(exchange.requestLogLine) + api_internal::loggedAddress(url));
        if (body) SupportLogger::log("Request Body: " + std::to_string(body->size()) + " bytes");

        HttpResult sent = send(std::move(request));
        if (!sent.ok()) {
            if (exchange.onTransportError) {
                if (auto handled = exchange.onTransportError(sent.error())) return {std::move(*handled), url};
            }
            logFailure(exchange.errorLogPrefix, sent.error().message, exchange.hideErrorDetails);
            return {handleError(url), url};
        }
        const HttpResponse& response = sent.response();
        const std::string status = std::to_string(response.status);
        SupportLogger::log("API Response [" + status + "] (" + std::to_string(response.body.size()) + " bytes)");
        return {handleResponse(response, exchange.decodeBody, sessionRequest), url};
    } catch (const std::exception& error) {
        logFailure(exchange.errorLogPrefix, error.what(), exchange.hideErrorDetails);
        return {handleError(url), url};
    }
}

SecureApiClient::Outcome SecureApiClient::getJson(std::string_view path, const GetOptions& options, bool decodeBody) {
    Exchange exchange;
    exchange.method = "GET";
    exchange.path = path;
    exchange.requestLogLine = "API GET: ";
    exchange.skipLogLine = "API GET skipped: cloud session expired.";
    exchange.authTokenOverride = options.authTokenOverride;
    exchange.timeout = options.timeout.value_or(_options.timeouts.json);
    exchange.decodeBody = decodeBody;
    if (options.markTimeout) {
        exchange.onTransportError = [](const HttpError& error) -> std::optional<Raw> {
            if (error.kind != HttpErrorKind::Timeout) return std::nullopt;
            logFailure("API Error: ", error.message);
            return Raw{.success = false,
                       .message = NetworkDiagnosticService::getFriendlyMessage(NetworkDiagnosticResult::Timeout),
                       .errorCode = kRequestTimeout};
        };
    }
    return run(exchange);
}

SecureApiClient::Outcome SecureApiClient::postJson(std::string_view path, const PostOptions& options,
                                                   bool decodeBody) {
    Exchange exchange;
    exchange.method = "POST";
    exchange.path = path;
    exchange.requestLogLine = "API POST: ";
    exchange.skipLogLine = "API POST skipped: cloud session expired.";
    exchange.authTokenOverride = options.authTokenOverride;
    exchange.timeout = options.timeout.value_or(_options.timeouts.json);
    exchange.decodeBody = decodeBody;
    exchange.jsonBody = options.body ? &*options.body : nullptr;
    return run(exchange);
}

SecureApiClient::Outcome SecureApiClient::putJson(std::string_view path, const nlohmann::ordered_json& body,
                                                  bool /*logBody*/, bool decodeBody) {
    Exchange exchange;
    exchange.method = "PUT";
    exchange.path = path;
    exchange.requestLogLine = "API PUT: ";
    exchange.skipLogLine = "API PUT skipped: cloud session expired.";
    exchange.timeout = _options.timeouts.json;
    exchange.decodeBody = decodeBody;
    exchange.jsonBody = &body;
    return run(exchange);
}

SecureApiClient::Outcome SecureApiClient::patchJson(std::string_view path, const nlohmann::ordered_json& body,
                                                    bool decodeBody) {
    Exchange exchange;
    exchange.method = "PATCH";
    exchange.path = path;
    exchange.requestLogLine = "API PATCH: ";
    exchange.timeout = _options.timeouts.json;
    exchange.decodeBody = decodeBody;
    exchange.jsonBody = &body;
    return run(exchange);
}

SecureApiClient::Outcome SecureApiClient::deleteJson(std::string_view path, const DeleteOptions& options,
                                                     bool decodeBody) {
    Exchange exchange;
    exchange.method = "DELETE";
    exchange.path = path;
    exchange.requestLogLine = "API DELETE: ";
    exchange.skipLogLine = "API DELETE skipped: cloud session expired.";
    exchange.timeout = _options.timeouts.json;
    exchange.decodeBody = decodeBody;
    exchange.jsonBody = options.body ? &*options.body : nullptr;
    return run(exchange);
}

}  // namespace shelvora
