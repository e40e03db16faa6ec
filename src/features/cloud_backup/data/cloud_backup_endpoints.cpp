#include "features/cloud_backup/data/cloud_backup_endpoints.h"

#include "core/config/env.h"
#include "core/utils/text.h"
#include "features/cloud_backup/data/cloud_backup_url.h"

namespace shelvora {
namespace {

std::string settingOr(const char* name, const char* fallback) {
    auto value = env::setting(name);
    return value ? *value : std::string(fallback);
}

std::vector<std::string> listSetting(const char* name, const std::vector<std::string>& fallback) {
    const auto value = env::setting(name);
    if (!value) return fallback;
    std::vector<std::string> out;
    for (const auto& entry : split(*value, ',')) {
        const std::string trimmed = trim(entry);
        if (!trimmed.empty()) out.push_back(toLowerAscii(trimmed));
    }
    return out;
}

}  // namespace

CloudBackupEndpoints CloudBackupEndpoints::defaults() {
    CloudBackupEndpoints out;
    out.googleAuthorizationUrl = "https://accounts.google.com/o/oauth2/v2/auth";
    out.googleTokenUrl = "https://oauth2.googleapis.com/token";
    out.googleUserinfoUrl = "https://openidconnect.googleapis.com/v1/userinfo";
    out.googleApiOrigin = "https://www.googleapis.com";
    out.googleUploadOrigin = "https://www.googleapis.com";
    out.microsoftLoginOrigin = "https://login.microsoftonline.com";
    out.microsoftGraphOrigin = "https://graph.microsoft.com";
    out.googleContentHosts = {"www.googleapis.com"};
    out.microsoftContentDomains = {"1drv.com", "files.1drv.com", "onedrive.com", "sharepoint.com",
                                   "storage.live.com"};
    return out;
}

CloudBackupEndpoints CloudBackupEndpoints::fromEnvironment() {
    const CloudBackupEndpoints base = defaults();
    CloudBackupEndpoints out;
    out.googleAuthorizationUrl = settingOr("SHELVORA_CLOUD_BACKUP_GOOGLE_AUTH_URL", base.googleAuthorizationUrl.c_str());
    out.googleTokenUrl = settingOr("SHELVORA_CLOUD_BACKUP_GOOGLE_TOKEN_URL", base.googleTokenUrl.c_str());
    out.googleUserinfoUrl = settingOr("SHELVORA_CLOUD_BACKUP_GOOGLE_USERINFO_URL", base.googleUserinfoUrl.c_str());
    out.googleApiOrigin = settingOr("SHELVORA_CLOUD_BACKUP_GOOGLE_API_URL", base.googleApiOrigin.c_str());
    out.googleUploadOrigin = settingOr("SHELVORA_CLOUD_BACKUP_GOOGLE_UPLOAD_URL", base.googleUploadOrigin.c_str());
    out.microsoftLoginOrigin = settingOr("SHELVORA_CLOUD_BACKUP_MICROSOFT_LOGIN_URL", base.microsoftLoginOrigin.c_str());
    out.microsoftGraphOrigin = settingOr("SHELVORA_CLOUD_BACKUP_MICROSOFT_GRAPH_URL", base.microsoftGraphOrigin.c_str());
    out.googleContentHosts = listSetting("SHELVORA_CLOUD_BACKUP_GOOGLE_CONTENT_HOSTS", base.googleContentHosts);
    out.microsoftContentDomains =
        listSetting("SHELVORA_CLOUD_BACKUP_MICROSOFT_CONTENT_DOMAINS", base.microsoftContentDomains);
    return out;
}

std::string cloudBackupClientIdFromEnvironment(bool google) {
    return settingOr(google ? "SHELVORA_CLOUD_BACKUP_GOOGLE_CLIENT_ID" : "SHELVORA_CLOUD_BACKUP_MICROSOFT_CLIENT_ID",
                     "");
}

std::string cloudBackupBrokerOriginFrom(const std::string& cloudApiUrl) {
    const auto parsed = ParsedUrl::parse(cloudApiUrl);
    if (!parsed) return "";
    return parsed->origin();
}

}  // namespace shelvora
