#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/services/network_diagnostic_result.h"
#include "core/services/network_probe.h"

namespace shelvora {

class AppLocalizations;

// Explains why the cloud endpoint cannot be reached: whether the machine is online at all,
// whether a TCP connection to the endpoint opens, and how the endpoint answers a plain GET.
// Every step writes its finding to the support log.
class NetworkDiagnosticService {
public:
    // Two public DNS resolvers; the second is asked only when the first lookup fails.
    static constexpr const char* kPrimaryResolver = "1.1.1.1";
    static constexpr const char* kSecondaryResolver = "2001:4860:4860::8888";
    static constexpr std::chrono::milliseconds kLookupTimeout{3000};
    static constexpr std::chrono::milliseconds kSocketTimeout{5000};
    static constexpr std::chrono::milliseconds kHttpTimeout{8000};

    explicit NetworkDiagnosticService(std::shared_ptr<NetworkProbe> probe = defaultProbe());

    // Never fails. Takes up to about 19 seconds, so callers keep it off the user-interface
    // thread and show progress meanwhile.
    NetworkDiagnosticResult diagnose(const std::string& url);

    // The message for the user in the catalogue's language.
    static std::string getFriendlyMessage(NetworkDiagnosticResult result, const AppLocalizations& localizations);
    // Without a catalogue (or when it has no text for the result): the fixed English message.
    static std::string getFriendlyMessage(NetworkDiagnosticResult result,
                                          const AppLocalizations* localizations = nullptr);

    static std::shared_ptr<NetworkProbe> defaultProbe();

private:
    bool isOnline();

    std::shared_ptr<NetworkProbe> _probe;
};

}  // namespace shelvora
