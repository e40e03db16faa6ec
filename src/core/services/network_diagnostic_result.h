#pragma once

#include <string_view>

namespace shelvora {

// Why the cloud endpoint could not be reached.
enum class NetworkDiagnosticResult {
    NoInternet,
    SecurityBlock,
    ServiceUnavailable,
    ServerNotFound,
    Timeout,
    RequestRefused,
    Unknown,
};

// "NetworkDiagnosticResult.timeout": the form support-log lines use.
constexpr std::string_view networkDiagnosticResultName(NetworkDiagnosticResult result) {
    switch (result) {
        case NetworkDiagnosticResult::NoInternet: return "NetworkDiagnosticResult.noInternet";
        case NetworkDiagnosticResult::SecurityBlock: return "NetworkDiagnosticResult.securityBlock";
        case NetworkDiagnosticResult::ServiceUnavailable: return "NetworkDiagnosticResult.serviceUnavailable";
        case NetworkDiagnosticResult::ServerNotFound: return "NetworkDiagnosticResult.serverNotFound";
        case NetworkDiagnosticResult::Timeout: return "NetworkDiagnosticResult.timeout";
        case NetworkDiagnosticResult::RequestRefused: return "NetworkDiagnosticResult.requestRefused";
        case NetworkDiagnosticResult::Unknown: break;
    }
    return "NetworkDiagnosticResult.unknown";
}

}  // namespace shelvora
