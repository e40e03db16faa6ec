#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// The start of every stored password hash.
inline constexpr std::string_view kPasswordHashPrefix = "bv_pwd_v1:";

// Masks secrets in a log message with "[REDACTED]", each rule replacing its whole match:
// - "base64:" payloads and stored password hashes ("bv_pwd_v1:...");
// - JSON members whose name marks a secret (isSecretMemberName) and whose value is a non-empty
//   string, a number, a literal, an object or an array;
// - Authorization, X-Api-Key and X-Signature headers with their value (and scheme, such as
//   Bearer or Basic), and Bearer tokens on their own, in any letter case;
// - name=value pairs of URLs and form bodies whose name marks a secret (isSecretParameterName).
// A value cut off by the end of the message is masked up to that end. One pass over the message,
// with no backtracking, so any length is safe.
std::string redactLogMessage(std::string_view message);

// True for a member name that must never be written in the clear: it contains password, secret,
// token, apikey, api_key, otp or authorization, in any letter case. Audit values use it too.
bool isSecretMemberName(std::string_view name);

// True for a URL query or form parameter whose value is a credential: a secret member name, or
// one holding pass or key ("pass", "apiKey", "passwd").
bool isSecretParameterName(std::string_view name);

// The text with the values of secret URL query and form parameters masked ("?user=ana&pass=..."
// becomes "?user=ana&pass=[REDACTED]"); audit values keep no credential written into an address.
std::string redactSecretParameters(std::string_view text);

// True for a stored password hash, which is never logged or kept in audit values.
bool isPasswordHashValue(std::string_view value);

// False only when no JSON the text encodes, at any depth, can hold a member name that marks a
// secret, a password hash or a secret parameter of an address: none of the words above appears in
// it in any letter case, nor the hash's prefix, nor a backslash-u escape that could spell one. Lets a
// caller skip parsing stored JSON text that has nothing to remove.
bool mayHoldSecret(std::string_view text);

}  // namespace shelvora
