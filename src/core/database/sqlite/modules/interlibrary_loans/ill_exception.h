#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/errors/refusal.h"

namespace shelvora {

// Every code the interlibrary-loan store raises; each has a sentence in the message catalogue
// under "ill_" + code.
inline constexpr std::array<std::string_view, 14> kIllFailureCodes{
    "partner_code_conflict", "copy_unavailable", "copy_required",  "renewal_unavailable", "partner_unavailable",
    "invalid_transition",    "invalid_payload",  "invalid_action", "invalid_resource",    "not_found",
    "forbidden",             "disabled",         "idempotency_conflict", "version_conflict"};

// The message catalogue's code for an interlibrary-loan store code.
inline std::string illRefusalCode(std::string_view code) { return "ill_" + std::string(code); }

// A refused interlibrary-loan operation: a snake_case code the screens branch on and, for a
// refusal that came from the cloud service, the server's message (none for the local store's).
class IllException : public std::runtime_error, public Refusal {
public:
    explicit IllException(std::string code, std::optional<std::string> message = std::nullopt)
        : std::runtime_error(message ? *message : code),
          Refusal(illRefusalCode(code), {}),
          _code(std::move(code)),
          _message(std::move(message)) {}

    const std::string& code() const { return _code; }
    const std::optional<std::string>& message() const { return _message; }

private:
    std::string _code;
    std::optional<std::string> _message;
};

}  // namespace shelvora
