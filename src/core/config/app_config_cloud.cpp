// Reaching the cloud endpoint: the connection test of the setup wizard and the organization's
// branding.
#include "core/config/app_config.h"

#include <chrono>
#include <tuple>

#include "core/services/security_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/json_text.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

constexpr std::chrono::milliseconds kConnectionTestTimeout{10000};
constexpr std::chrono::milliseconds kNoTimeLimit{0};

HttpRequest getRequest(std::string url, std::string_view language, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = SecurityService::generateSecurityHeaders(language);
    request.timeout = timeout;
    return request;
}

}  // namespace

HttpResponse AppConfig::send(const HttpRequest& request) const {
    if (!_dependencies.sendHttp) throw std::runtime_error("no HTTP client is configured");
    return _dependencies.sendHttp(request).takeResponse();
}

bool AppConfig::testConnection() {
    const auto [endpoint, isCustom, language] = read([](const State& s) {
        return std::tuple(s.settings.apiEndpoint, s.settings.isCustomEndpoint, s.settings.language);
    });
    const std::string url = endpoint + "/test-api-connection";
    // The outcome belongs to the address tested: an edit while the test ran (which cleared the
    // tested flag) is not marked tested by it.
    const auto record = [this, &endpoint, isCustom](bool tested, std::optional<NetworkDiagnosticResult> diagnostic) {
        bool current = false;
        update([&](State& s) {
            current = s.settings.apiEndpoint == endpoint && s.settings.isCustomEndpoint == isCustom;
            if (!current) return;
            s.settings.isConnectionTested = tested;
            s.connectionDiagnostic = diagnostic;
        });
        if (!current) {
            SupportLogger::log("AppConfig: Connection test result dropped: the endpoint changed while it ran.");
            return;
        }
        notifyListeners();
        saveConfig();
    };
    const auto diagnose = [this, &url, &record] {
        NetworkDiagnosticResult result = NetworkDiagnosticResult::Unknown;
        if (_dependencies.diagnoseNetwork) {
            try {
                result = _dependencies.diagnoseNetwork(url);
            } catch (const std::exception&) {
                // An undiagnosable failure is still a failure.
            }
        }
        SupportLogger::log("AppConfig: Connection test diagnostic: " + std::string(networkDiagnosticResultName(result)));
        record(false, result);
        return false;
    };

    try {
        SupportLogger::log("AppConfig: Testing cloud API connection: " + url);
        const HttpResponse response = send(getRequest(url, language, kConnectionTestTimeout));
        SupportLogger::log("AppConfig: Connection test response [" + std::to_string(response.status) +
                           "]: " + response.body);
        if (response.status == 200) {
            record(true, std::nullopt);
            return true;
        }
    } catch (const std::exception& failure) {
        debugPrint(std::string("Connection test failed: ") + failure.what());
        SupportLogger::log(std::string("AppConfig: Connection test error: ") + failure.what());
    }
    return diagnose();
}

void AppConfig::fetchBranding() {
    struct Request {
        AppMode mode;
        std::optional<std::string> tenantId;
        std::optional<std::string> libraryId;
        std::string endpoint;
        std::string language;
    };
    const Request request = read([](const State& s) {
        return Request{s.settings.mode, s.settings.tenantId, s.settings.activeLibraryId, s.settings.apiEndpoint,
                       s.settings.language};
    });
    if (request.mode != AppMode::Cloud || !request.tenantId) return;

    try {
        // Encoded, so that an id can never add or change query parameters.
        std::vector<std::pair<std::string, std::string>> query = {{"tenant_id", *request.tenantId}};
        if (request.libraryId) query.emplace_back("library_id", *request.libraryId);
        const std::string url = HttpClient::withQuery(request.endpoint + "/branding", query);
        SupportLogger::log("AppConfig: Fetching cloud branding: " + url);
        const HttpResponse response = send(getRequest(url, request.language, kNoTimeLimit));
        SupportLogger::log("AppConfig: Branding response [" + std::to_string(response.status) + "]: " + response.body);
        if (response.status != 200) return;

        const auto document = nlohmann::json::parse(response.body, nullptr, false);
        if (!document.is_object() || document.value("success", nlohmann::json()) != true) return;
        const auto data = document.find("data");
        if (data == document.end() || !data->is_object()) return;
        update([&data](State& s) {
            s.settings.establishmentName = jsonText(*data, "name");
            s.settings.establishmentLogoUrl = jsonText(*data, "logo_url");
            s.settings.tenantId = jsonText(*data, "tenant_id");
            s.settings.activeLibraryId = jsonText(*data, "library_id");
        });
        notifyListeners();
        saveConfig();
    } catch (const std::exception& failure) {
        debugPrint(std::string("Error fetching branding: ") + failure.what());
        SupportLogger::log(std::string("AppConfig: Branding fetch error: ") + failure.what());
    }
}

}  // namespace shelvora
