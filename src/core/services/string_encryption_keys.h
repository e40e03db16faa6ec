#pragma once

#include <optional>
#include <string>
#include <string_view>

// The string encryption of SecurityService under an explicit key: what moving secrets from one
// installation's key to another's needs (a local backup restored on a new computer).
namespace shelvora::string_encryption {

// The 32 bytes of the configured string key; nothing when none is configured or usable.
std::optional<std::string> configuredKey();
// SecurityService::encryptString under `key` (32 bytes); throws SecurityError on failure.
std::string encryptWith(std::string_view key, std::string_view plain);
// SecurityService::decryptString under `key`; "" on any failure.
std::string decryptWith(std::string_view key, std::string_view encrypted);

}  // namespace shelvora::string_encryption
