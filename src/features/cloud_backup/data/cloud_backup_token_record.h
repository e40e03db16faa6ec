#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "features/cloud_backup/domain/cloud_backup_provider_kind.h"

namespace shelvora {

struct HttpResponse;

// The stored sign-in of one drive account, kept only in the secure credential store.
struct CloudBackupTokenRecord {
    std::string clientId;  // the configuration id it belongs to
    std::string accessToken;
    std::optional<std::string> refreshToken;
    std::string expiresAt;  // ISO 8601 UTC
    std::optional<std::string> accountSubject;
    std::optional<std::string> accountLabel;

    // Valid when the access token is there and lasts more than 60 seconds from now.
    bool hasValidAccessToken(std::chrono::system_clock::time_point now) const;
    bool hasRefreshToken() const { return refreshToken && !refreshToken->empty(); }

    // "connect" writes the account subject before the label; a refresh the label first.
    std::string toJson(bool subjectFirst) const;
    // Nothing for an empty text; throws "token_storage_invalid" for one that is not an object.
    static CloudBackupTokenRecord fromJson(const std::string& text);
};

// Turns a token endpoint's answer into a record: status, bearer type, granted scope and expiry
// checked; the refresh token and account kept from the previous record when the answer has none.
// The lifetime is clamped to between one minute and one day.
CloudBackupTokenRecord readTokenAnswer(const HttpResponse& response, const CloudBackupTokenRecord* previous,
                                       const std::string& configurationId, CloudBackupProviderKind kind,
                                       std::chrono::system_clock::time_point now);

// The drive permission a token must carry.
bool grantsDrivePermission(const std::string& scope, CloudBackupProviderKind kind);

}  // namespace shelvora
