#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "features/cloud_backup/domain/cloud_backup_provider_kind.h"

namespace shelvora {

struct CloudBackupEndpoints;

// The parts of an absolute URL that the drive checks look at.
struct ParsedUrl {
    std::string scheme;  // lower case
    std::string host;    // lower case; IPv6 in brackets
    int port = 0;        // the written port, else the scheme's default
    bool explicitPort = false;
    bool hasUserInfo = false;
    std::string path;

    static std::optional<ParsedUrl> parse(std::string_view url);
    // "scheme://host" with ":port" when it is not the scheme's default.
    std::string origin() const;
    bool isLoopback() const;
};

// Whether an address handed over by a drive (an upload session, a download redirect) may be
// used: https on port 443, no user info, and a host of the drive's content hosts (Google: exactly
// one of them; OneDrive: one of its domains or a subdomain of one). Loopback origins listed in
// the settings match exactly, which is how tests reach their fakes.
bool isAllowedDriveContentUrl(std::string_view url, CloudBackupProviderKind kind, const CloudBackupEndpoints& endpoints);

// Whether a sign-in origin is safe to send a browser and codes to: https, or http to this machine.
bool isSecureOrLoopbackOrigin(std::string_view origin);

}  // namespace shelvora
