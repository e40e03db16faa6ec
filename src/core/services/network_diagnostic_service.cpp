#include "core/services/network_diagnostic_service.h"

#include <stdexcept>

#include "core/localization/app_localizations.h"
#include "core/utils/debug_print.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

struct Target {
    std::string host;
    std::uint16_t port = 0;
};

// Only http and https endpoints can be diagnosed: the last step is an HTTP request.
Target parseTarget(const std::string& url) {
    const auto invalid = [&url] { return std::invalid_argument("Invalid URL: " + url); };
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) throw invalid();
    const std::string scheme = toLowerAscii(std::string_view(url).substr(0, schemeEnd));
    Target target;
    if (scheme == "https") target.port = 443;
    else if (scheme == "http") target.port = 80;
    else throw invalid();

    std::string_view authority = std::string_view(url).substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view port;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) throw invalid();
        target.host = std::string(authority.substr(1, close - 1));
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') throw invalid();
            port = rest.substr(1);
        }
    } else {
        const auto colon = authority.rfind(':');
        target.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (target.host.empty()) throw invalid();

    if (!port.empty()) {
        unsigned value = 0;
        for (const char c : port) {
            if (c < '0' || c > '9' || port.size() > 5) throw invalid();
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) throw invalid();
        target.port = static_cast<std::uint16_t>(value);
    }
    return target;
}

std::string osErrorText(const std::optional<int>& code) { return code ? std::to_string(*code) : "null"; }

std::string_view englishMessage(NetworkDiagnosticResult result) {
    switch (result) {
        case NetworkDiagnosticResult::NoInternet: return "Internet connection required.";
        case NetworkDiagnosticResult::SecurityBlock: return "Connection blocked by local security/firewall.";
        case NetworkDiagnosticResult::ServiceUnavailable:
            return "The service is temporarily unreachable or under maintenance.";
        case NetworkDiagnosticResult::ServerNotFound: return "The server URL could not be resolved.";
        case NetworkDiagnosticResult::Timeout: return "The connection attempt timed out.";
        case NetworkDiagnosticResult::RequestRefused:
            return "The server was reached, but the connection was refused.";
        case NetworkDiagnosticResult::Unknown: break;
    }
    return "Connection failed. Please check your settings.";
}

std::string_view localizedMessage(NetworkDiagnosticResult result, const AppLocalizations& texts) {
    switch (result) {
        case NetworkDiagnosticResult::NoInternet: return texts.common_internetConnectionRequired();
        case NetworkDiagnosticResult::SecurityBlock: return texts.common_errorSecurityBlock();
        case NetworkDiagnosticResult::ServiceUnavailable: return texts.common_errorServiceUnavailable();
        case NetworkDiagnosticResult::ServerNotFound: return texts.common_errorServerNotFound();
        case NetworkDiagnosticResult::Timeout: return texts.common_errorTimeout();
        case NetworkDiagnosticResult::RequestRefused: return texts.common_errorRequestRefused();
        case NetworkDiagnosticResult::Unknown: break;
    }
    return texts.common_connectionFailed();
}

NetworkDiagnosticResult unexpected(const std::string& url, const std::string& error) {
    debugPrint("NetworkDiagnosticService: Unexpected error: " + error);
    SupportLogger::log("NetworkDiagnosticService: Unexpected diagnostic error for " + url + ": " + error);
    return NetworkDiagnosticResult::Unknown;
}

}  // namespace

NetworkDiagnosticService::NetworkDiagnosticService(std::shared_ptr<NetworkProbe> probe)
    : _probe(probe ? std::move(probe) : defaultProbe()) {}

std::shared_ptr<NetworkProbe> NetworkDiagnosticService::defaultProbe() {
    return std::make_shared<SystemNetworkProbe>();
}

bool NetworkDiagnosticService::isOnline() {
    const auto lookup = [this](const char* resolver) -> std::optional<std::vector<std::string>> {
        try {
            return _probe->lookup(resolver, kLookupTimeout);
        } catch (...) {
            return std::nullopt;
        }
    };
    // An empty answer is an answer: only a failed lookup is worth a second opinion.
    auto answer = lookup(kPrimaryResolver);
    if (!answer) answer = lookup(kSecondaryResolver);
    return answer && !answer->empty();
}

NetworkDiagnosticResult NetworkDiagnosticService::diagnose(const std::string& url) {
    debugPrint("NetworkDiagnosticService: Checking global connectivity...");
    SupportLogger::log("NetworkDiagnosticService: Checking global connectivity.");
    const bool online = isOnline();

    SupportLogger::log("NetworkDiagnosticService: Checking target reachability: " + url);
    try {
        const Target target = parseTarget(url);

        if (const auto failure = _probe->connect(target.host, target.port, kSocketTimeout)) {
            const std::string code = osErrorText(failure->osErrorCode);
            debugPrint("NetworkDiagnosticService: Socket check failed (OS Error: " + code + ")");
            SupportLogger::log("NetworkDiagnosticService: Socket check failed for " + url + " (OS Error: " + code +
                               "): " + failure->message);
            if (!online) return NetworkDiagnosticResult::NoInternet;
            switch (failure->reason) {
                case SocketErrorReason::HostNotFound: return NetworkDiagnosticResult::ServerNotFound;
                case SocketErrorReason::AccessDenied: return NetworkDiagnosticResult::SecurityBlock;
                case SocketErrorReason::TimedOut:
                case SocketErrorReason::Other: break;
            }
            return NetworkDiagnosticResult::ServiceUnavailable;
        }

        const ProbeHttpResult answer = _probe->get(url, kHttpTimeout);
        if (const auto* response = std::get_if<ProbeHttpResponse>(&answer)) {
            const std::string status = std::to_string(response->status);
            debugPrint("NetworkDiagnosticService: Target reached with status: " + status);
            SupportLogger::log("NetworkDiagnosticService: Target reached [" + status + "]: " + response->body);
            return (response->status == 401 || response->status == 403) ? NetworkDiagnosticResult::RequestRefused
                                                                         : NetworkDiagnosticResult::Unknown;
        }

        const auto& failure = std::get<ProbeHttpFailure>(answer);
        switch (failure.kind) {
            case ProbeHttpFailure::Kind::Socket: {
                const std::string code = osErrorText(failure.osErrorCode);
                debugPrint("NetworkDiagnosticService: HTTP SocketException (OS Error: " + code + ")");
                SupportLogger::log("NetworkDiagnosticService: HTTP SocketException for " + url + " (OS Error: " +
                                   code + "): " + failure.message);
                if (!online) return NetworkDiagnosticResult::NoInternet;
                // A firewall that let the socket check through is not what stops the request.
                return failure.socketReason == SocketErrorReason::HostNotFound
                           ? NetworkDiagnosticResult::ServerNotFound
                           : NetworkDiagnosticResult::ServiceUnavailable;
            }
            case ProbeHttpFailure::Kind::Timeout:
                debugPrint("NetworkDiagnosticService: Request to target timed out.");
                SupportLogger::log("NetworkDiagnosticService: Request to " + url + " timed out.");
                return online ? NetworkDiagnosticResult::Timeout : NetworkDiagnosticResult::NoInternet;
            case ProbeHttpFailure::Kind::Other: break;
        }
        return unexpected(url, failure.message);
    } catch (const std::exception& error) {
        return unexpected(url, error.what());
    } catch (...) {
        return unexpected(url, "unknown error");
    }
}

std::string NetworkDiagnosticService::getFriendlyMessage(NetworkDiagnosticResult result,
                                                         const AppLocalizations& localizations) {
    return getFriendlyMessage(result, &localizations);
}

std::string NetworkDiagnosticService::getFriendlyMessage(NetworkDiagnosticResult result,
                                                         const AppLocalizations* localizations) {
    if (localizations != nullptr) {
        try {
            const std::string_view text = localizedMessage(result, *localizations);
            if (!text.empty()) return std::string(text);
        } catch (...) {
            // Falls back to the fixed English message below.
        }
    }
    return std::string(englishMessage(result));
}

}  // namespace shelvora
