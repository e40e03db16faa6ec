#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// Masks secrets in a log message with "[REDACTED]": "base64:" payloads, JSON members whose name
// contains password, secret, token, apikey/api_key, otp or authorization (any letter case) and
// that hold a non-empty value, Authorization/Bearer tokens and X-Signature headers.
std::string redactLogMessage(std::string_view message);

// True for a member name that must never be written in the clear (same rule as above). Audit
// values and anything else that stores key-value data use it too.
bool isSecretMemberName(std::string_view name);

}  // namespace shelvora
