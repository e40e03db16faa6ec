#include "features/cloud_backup/data/cloud_backup_token_record.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/api/http_client.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "features/cloud_backup/data/cloud_backup_json.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr long long kDefaultLifetimeSeconds = 3600;
constexpr long long kMinLifetimeSeconds = 60;
constexpr long long kMaxLifetimeSeconds = 86400;
constexpr char kGoogleDriveScope[] = "https://www.googleapis.com/auth/drive.appdata";
constexpr char kMicrosoftPermission[] = "files.readwrite.appfolder";
constexpr char kMicrosoftGraphResource[] = "https://graph.microsoft.com/";

std::optional<std::string> textMember(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// "expires_in" as an integer from its text form; the default when absent or not an integer.
long long lifetimeOf(const Json& body) {
    const auto it = body.find("expires_in");
    if (it == body.end()) return kDefaultLifetimeSeconds;
    std::string text;
    if (it->is_number_integer()) {
        text = it->dump();
    } else if (it->is_string()) {
        text = trim(it->get<std::string>());
    } else {
        return kDefaultLifetimeSeconds;
    }
    if (text.empty()) return kDefaultLifetimeSeconds;
    std::size_t at = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (at == text.size()) return kDefaultLifetimeSeconds;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return kDefaultLifetimeSeconds;
    }
    // Far beyond a day, however long: clamped without converting the digits.
    if (text.size() - at > 12) return text[0] == '-' ? kMinLifetimeSeconds : kMaxLifetimeSeconds;
    const long long value = std::stoll(text);
    return std::clamp(value, kMinLifetimeSeconds, kMaxLifetimeSeconds);
}

}  // namespace

bool CloudBackupTokenRecord::hasValidAccessToken(std::chrono::system_clock::time_point now) const {
    if (accessToken.empty()) return false;
    const auto expiry = parseUtcIsoTime(expiresAt);
    return expiry && *expiry > now + std::chrono::seconds(60);
}

std::string CloudBackupTokenRecord::toJson(bool subjectFirst) const {
    Json out;
    out["client_id"] = clientId;
    out["access_token"] = accessToken;
    out["refresh_token"] = refreshToken ? Json(*refreshToken) : Json(nullptr);
    out["expires_at"] = expiresAt;
    const auto put = [&](const char* name, const std::optional<std::string>& value) {
        if (value) out[name] = *value;
    };
    if (subjectFirst) {
        put("account_subject", accountSubject);
        put("account_label", accountLabel);
    } else {
        put("account_label", accountLabel);
        put("account_subject", accountSubject);
    }
    return out.dump();
}

CloudBackupTokenRecord CloudBackupTokenRecord::fromJson(const std::string& text) {
    const Json body = Json::parse(text, nullptr, false);
    if (!body.is_object()) throw CloudBackupProviderException("token_storage_invalid");
    CloudBackupTokenRecord record;
    record.clientId = textMember(body, "client_id").value_or("");
    record.accessToken = textMember(body, "access_token").value_or("");
    record.refreshToken = textMember(body, "refresh_token");
    record.expiresAt = textMember(body, "expires_at").value_or("");
    record.accountSubject = textMember(body, "account_subject");
    record.accountLabel = textMember(body, "account_label");
    return record;
}

bool grantsDrivePermission(const std::string& scope, CloudBackupProviderKind kind) {
    for (const auto& entry : split(scope, ' ')) {
        const std::string lower = toLowerAscii(entry);
        if (kind == CloudBackupProviderKind::googleDrive) {
            if (lower == kGoogleDriveScope) return true;
        } else if (lower == kMicrosoftPermission || lower == std::string(kMicrosoftGraphResource) + kMicrosoftPermission) {
            return true;
        }
    }
    return false;
}

CloudBackupTokenRecord readTokenAnswer(const HttpResponse& response, const CloudBackupTokenRecord* previous,
                                       const std::string& configurationId, CloudBackupProviderKind kind,
                                       std::chrono::system_clock::time_point now) {
    if (response.status == 400 || response.status == 401) {
        throw CloudBackupProviderException("reauthorization_required", response.status);
    }
    if (response.status != 200) throw CloudBackupProviderException("authorization_failed", response.status);
    const Json body = parseJsonObject(response.body);
    const auto accessToken = textMember(body, "access_token");
    const auto tokenType = body.contains("token_type") ? textMember(body, "token_type") : std::optional<std::string>("Bearer");
    if (!accessToken || accessToken->empty() || !tokenType || toLowerAscii(*tokenType) != "bearer") {
        throw CloudBackupProviderException("authorization_failed");
    }
    if (body.contains("scope")) {
        const auto scope = textMember(body, "scope");
        if (!scope || !grantsDrivePermission(*scope, kind)) throw CloudBackupProviderException("permission_denied");
    }
    CloudBackupTokenRecord record;
    record.clientId = configurationId;
    record.accessToken = *accessToken;
    record.refreshToken = textMember(body, "refresh_token");
    if (!record.refreshToken && previous) record.refreshToken = previous->refreshToken;
    record.expiresAt = formatUtcIsoTime(now + std::chrono::seconds(lifetimeOf(body)));
    if (previous) {
        record.accountLabel = previous->accountLabel;
        record.accountSubject = previous->accountSubject;
    }
    return record;
}

}  // namespace shelvora
