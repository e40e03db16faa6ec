#pragma once

#include <string>
#include <vector>

namespace shelvora {

// Where the drives and their sign-in live. Each value is a deployment setting (an environment
// value) whose default is the provider's documented HTTPS address; tests point them at loopback
// fakes.
struct CloudBackupEndpoints {
    // Google
    std::string googleAuthorizationUrl;  // SHELVORA_CLOUD_BACKUP_GOOGLE_AUTH_URL
    std::string googleTokenUrl;          // SHELVORA_CLOUD_BACKUP_GOOGLE_TOKEN_URL
    std::string googleUserinfoUrl;       // SHELVORA_CLOUD_BACKUP_GOOGLE_USERINFO_URL
    std::string googleApiOrigin;         // SHELVORA_CLOUD_BACKUP_GOOGLE_API_URL ("/drive/v3/" below it)
    std::string googleUploadOrigin;      // SHELVORA_CLOUD_BACKUP_GOOGLE_UPLOAD_URL ("/upload/drive/v3/files")
    // Microsoft
    std::string microsoftLoginOrigin;    // SHELVORA_CLOUD_BACKUP_MICROSOFT_LOGIN_URL ("/<tenant>/oauth2/v2.0/...")
    std::string microsoftGraphOrigin;    // SHELVORA_CLOUD_BACKUP_MICROSOFT_GRAPH_URL ("/v1.0/me/drive/", "/oidc/userinfo")
    // Hosts that upload sessions and download redirects may point at
    // (SHELVORA_CLOUD_BACKUP_GOOGLE_CONTENT_HOSTS, SHELVORA_CLOUD_BACKUP_MICROSOFT_CONTENT_DOMAINS,
    // comma-separated). A bare host must be reached over https on port 443; an entry written as an
    // origin ("http://127.0.0.1:8080") is accepted only for this machine and matches exactly.
    std::vector<std::string> googleContentHosts;
    std::vector<std::string> microsoftContentDomains;

    static CloudBackupEndpoints defaults();
    static CloudBackupEndpoints fromEnvironment();
};

// The OAuth client ids for direct sign-in (SHELVORA_CLOUD_BACKUP_GOOGLE_CLIENT_ID,
// SHELVORA_CLOUD_BACKUP_MICROSOFT_CLIENT_ID); empty means the broker.
std::string cloudBackupClientIdFromEnvironment(bool google);

// The web origin (scheme, host and port) of the cloud API address, where the sign-in broker
// lives; empty when the address does not parse.
std::string cloudBackupBrokerOriginFrom(const std::string& cloudApiUrl);

}  // namespace shelvora
