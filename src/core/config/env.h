#pragma once

#include <optional>
#include <string>

namespace shelvora::env {

// Deployment settings come from environment values so that no secret or address is built into
// the program. Each answers the trimmed value, or nothing when unset or blank.
std::optional<std::string> setting(const char* name);

// Names of the settings this program reads.
inline constexpr const char* kDatabaseKey = "SHELVORA_DB_KEY";
inline constexpr const char* kStringEncryptionKey = "SHELVORA_STRING_ENCRYPTION_KEY";
inline constexpr const char* kPasswordHashSalt = "SHELVORA_PASSWORD_HASH_SALT";
// Base URL of the cloud REST API; the placeholder below never resolves, so a build without the
// setting cannot reach a wrong server.
inline constexpr const char* kCloudApiUrl = "SHELVORA_CLOUD_API_URL";
inline constexpr const char* kDefaultCloudApiUrl = "https://api.shelvora.invalid";
// Base URL of the release service (update checks); the default never resolves either.
inline constexpr const char* kReleaseServiceUrl = "SHELVORA_RELEASE_URL";
inline constexpr const char* kDefaultReleaseServiceUrl = "https://releases.shelvora.invalid";
// Base URL of the cloud service's public web site (organization sign-up at "/register").
inline constexpr const char* kCloudWebUrl = "SHELVORA_CLOUD_WEB_URL";
inline constexpr const char* kDefaultCloudWebUrl = "https://www.shelvora.invalid";
// The cloud service's public portal domain: an organization's Library Portal is
// "https://<Library ID>.<domain>".
inline constexpr const char* kPublicPortalDomain = "SHELVORA_PUBLIC_PORTAL_DOMAIN";
inline constexpr const char* kDefaultPublicPortalDomain = "portal.shelvora.invalid";

}  // namespace shelvora::env
