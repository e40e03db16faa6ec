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

}  // namespace shelvora::env
