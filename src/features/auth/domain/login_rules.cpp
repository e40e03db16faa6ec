#include "features/auth/domain/login_rules.h"

#include "core/localization/service_message_localizer.h"
#include "core/services/local_password_rule.h"
#include "core/utils/text.h"

namespace shelvora {

std::string normalizeLoginUserId(std::string_view userId) { return toLowerUnicode(trim(userId)); }

std::string loginCredentialMode(AppMode mode) { return mode == AppMode::Cloud ? "cloud" : "local"; }

std::string loginCredentialScope(AppMode mode, std::string_view apiEndpoint) {
    return mode == AppMode::Cloud ? toLowerAscii(trim(apiEndpoint)) : std::string("local");
}

std::string loginServiceMessage(AppMode mode, AppLanguage language, const std::optional<std::string>& message,
                                std::string_view fallback, const std::optional<std::string>& errorCode) {
    const std::optional<std::string> trimmed = message ? std::optional(trim(*message)) : std::nullopt;
    if (mode == AppMode::Cloud) {
        return trimmed && !trimmed->empty() ? *trimmed : std::string(fallback);
    }
    return ServiceMessageLocalizer::localize(language, trimmed ? std::string_view(*trimmed) : fallback, errorCode);
}

bool passwordLengthAccepted(std::string_view password) { return LocalPasswordRule::accepts(password); }

std::optional<NewPasswordProblem> checkResetPassword(std::string_view password, std::string_view confirm,
                                                     const std::optional<std::string>& resetToken) {
    if (!passwordLengthAccepted(password)) return NewPasswordProblem::Length;
    if (password != confirm) return NewPasswordProblem::Mismatch;
    if (!resetToken || resetToken->empty()) return NewPasswordProblem::TokenExpired;
    return std::nullopt;
}

}  // namespace shelvora
