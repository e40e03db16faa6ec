#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config/app_settings.h"
#include "core/localization/app_language.h"

namespace shelvora {

// The fixed mask the Password field shows while a remembered password is in use (eight bullets).
inline constexpr std::string_view kSavedPasswordMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// A user id as the login screen compares, remembers and stores it: trimmed, lower-cased.
std::string normalizeLoginUserId(std::string_view userId);

// The keys of a remembered password: mode "cloud" or "local"; scope the trimmed, lower-cased
// endpoint in cloud mode and "local" otherwise, so a password remembered against one endpoint is
// never offered against another.
std::string loginCredentialMode(AppMode mode);
std::string loginCredentialScope(AppMode mode, std::string_view apiEndpoint);

// The text shown for a failed service call: in cloud mode the server's trimmed message, else the
// fallback; in local mode the message (or the fallback) in the interface language.
std::string loginServiceMessage(AppMode mode, AppLanguage language, const std::optional<std::string>& message,
                                std::string_view fallback, const std::optional<std::string>& errorCode = std::nullopt);

// Checks of the forgotten-password dialog's new password, in order; nothing when it may be sent.
enum class NewPasswordProblem { Length, Mismatch, TokenExpired };
std::optional<NewPasswordProblem> checkResetPassword(std::string_view password, std::string_view confirm,
                                                     const std::optional<std::string>& resetToken);

// Password length in characters (not bytes), as typed: 6 to 128.
bool passwordLengthAccepted(std::string_view password);

}  // namespace shelvora
