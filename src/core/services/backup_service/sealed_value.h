#pragma once

#include <optional>
#include <string>
#include <string_view>

// A short secret sealed under a 32-byte key with AES-256-GCM. The nonce is derived from the key
// and the text (HMAC-SHA-256), so sealing the same text twice gives the same bytes: a backup
// whose content has not changed keeps its fingerprint. Equal texts under one key are all it shows.
namespace shelvora::sealed_value {

// base64 of nonce, cipher text and tag. Throws std::runtime_error when the engine fails.
std::string seal(std::string_view key, std::string_view plain);

// The text, or nothing when the key does not fit or the bytes were changed.
std::optional<std::string> open(std::string_view key, std::string_view sealed);

}  // namespace shelvora::sealed_value
