#include "core/services/implementations/cloud/cloud_auth_service.h"

#include "core/api/secure_api_client.h"
#include "core/errors/errors.h"
#include "core/services/cloud_session.h"
#include "core/utils/background_executor.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const SecureApiClient::FromJson<Json> kWholeAnswer = [](const Json& answer) { return answer; };

std::string normalizedEmail(const std::string& email) { return toLowerAscii(trim(email)); }

template <typename T>
ServiceResult<T> failureOf(const ServiceResult<Json>& result) {
    return ServiceResult<T>{.success = false, .message = result.message, .errorCode = result.errorCode};
}

// The answer's "user" as the signed-in user; an answer without one fails with `missingMessage`.
ServiceResult<LmsUser> userFrom(const ServiceResult<Json>& result, const char* missingMessage) {
    if (!result.success || !result.data) return failureOf<LmsUser>(result);
    const auto user = result.data->find("user");
    if (user == result.data->end() || user->is_null()) {
        return ServiceResult<LmsUser>{.success = false, .message = missingMessage};
    }
    if (!user->is_object()) throw FormatError("The answer's \"user\" must be an object.");
    return ServiceResult<LmsUser>{.success = true, .data = LmsUser::fromJson(nlohmann::json(*user))};
}

}  // namespace

CloudAuthService::CloudAuthService(std::shared_ptr<SecureApiClient> cloudApi,
                                   std::shared_ptr<CloudSessionService> session,
                                   std::shared_ptr<BackgroundExecutor> executor)
    : _cloudApi(std::move(cloudApi)), _session(std::move(session)), _executor(std::move(executor)) {
    if (!_cloudApi || !_session || !_executor) {
        throw std::invalid_argument("CloudAuthService needs the client, the session and an executor");
    }
}

void CloudAuthService::persistSession(const Json& answer) {
    const auto token = answer.find("access_token");
    if (token == answer.end() || token->is_null()) return;
    const std::string text = token->is_string() ? token->get<std::string>() : token->dump();
    if (text.empty()) return;
    const auto idle = answer.find("idle_timeout_seconds");
    std::optional<std::int64_t> idleSeconds;
    if (idle != answer.end() && idle->is_number_integer()) idleSeconds = idle->get<std::int64_t>();
    _session->persist(text, idleSeconds);
}

ServiceResult<LmsUser> CloudAuthService::handleAuthPayload(const ServiceResult<Json>& result) {
    if (result.success && result.data) persistSession(*result.data);
    // A session stored above stays stored even when the answer lacks the user.
    return userFrom(result, "Login response did not include user details.");
}

ServiceResult<LmsUser> CloudAuthService::login(const std::string& identifier, const std::string& password) {
    Json body = {{"user_id", toLowerAscii(trim(identifier))}, {"password", password}};
    return handleAuthPayload(_cloudApi->post("/auth/login", {.body = std::move(body), .logBody = false}, kWholeAnswer));
}

ServiceResult<LmsUser> CloudAuthService::socialCodeLogin(const std::string& provider, const std::string& code) {
    Json body = {{"provider", provider}, {"code", code}};
    return handleAuthPayload(
        _cloudApi->post("/auth/social-login-code", {.body = std::move(body), .logBody = false}, kWholeAnswer));
}

void CloudAuthService::logout() {
    const std::optional<std::string> token = _session->getValidToken();
    _session->clear();
    if (!token || token->empty()) return;
    // The server is told in the background; signing out locally never waits for it or fails.
    _executor->post([api = _cloudApi, token] { api->post("/auth/logout", {.authTokenOverride = token}); });
}

ServiceResult<NoData> CloudAuthService::touchSession() {
    const auto result = _cloudApi->post("/auth/touch");
    if (result.success) _session->markServerTouched();
    return {.success = result.success, .message = result.message, .errorCode = result.errorCode};
}

ServiceResult<LmsUser> CloudAuthService::forcePasswordChange(const std::string& newPassword) {
    Json body = {{"password", newPassword}, {"password_confirmation", newPassword}};
    return userFrom(
        _cloudApi->post("/auth/force-password-change", {.body = std::move(body), .logBody = false}, kWholeAnswer),
        "Password response did not include user details.");
}

ServiceResult<NoData> CloudAuthService::changePassword(const std::string& currentPassword,
                                                       const std::string& newPassword) {
    Json body = {{"current_password", currentPassword},
                 {"password", newPassword},
                 {"password_confirmation", newPassword}};
    return _cloudApi->post("/auth/profile/password", {.body = std::move(body), .logBody = false});
}

ServiceResult<NoData> CloudAuthService::requestPasswordResetOtp(const std::string& email) {
    return _cloudApi->post("/auth/password-reset/send-otp", {.body = Json{{"email", normalizedEmail(email)}}});
}

ServiceResult<std::string> CloudAuthService::verifyPasswordResetOtp(const std::string& email, const std::string& code) {
    Json body = {{"email", normalizedEmail(email)}, {"otp", trim(code)}};
    return _cloudApi->post<std::string>(
        "/auth/password-reset/verify-otp", {.body = std::move(body), .logBody = false}, [](const Json& answer) {
            const auto token = answer.find("reset_token");
            if (token == answer.end() || !token->is_string()) {
                throw FormatError("The answer has no reset token.");
            }
            return token->get<std::string>();
        });
}

ServiceResult<NoData> CloudAuthService::resetPassword(const std::string& email, const std::string& newPassword,
                                                      const std::string& resetToken) {
    Json body = {{"email", normalizedEmail(email)},
                 {"reset_token", resetToken},
                 {"password", newPassword},
                 {"password_confirmation", newPassword}};
    return _cloudApi->post("/auth/password-reset/complete", {.body = std::move(body), .logBody = false});
}

ServiceResult<LmsUser> CloudAuthService::updateProfile(const ProfileUpdate& profile) {
    const SecureApiClient::FormFields fields = {
        {"name", trim(profile.name)},
        {"designation", trim(profile.designation)},
        {"dialing_code", trim(profile.dialingCode)},
        {"country", trim(profile.countryName)},
        {"country_iso", toLowerAscii(trim(profile.countryIso))},
        {"phone", trim(profile.phone)},
        {"address", trim(profile.address)},
    };
    SecureApiClient::FormFiles files;
    if (profile.profileImagePath && !isBlank(*profile.profileImagePath)) {
        files.emplace_back("profile_image", *profile.profileImagePath);
    }
    return userFrom(_cloudApi->postMultipart("/auth/profile", fields, files, kWholeAnswer),
                    "Profile response did not include user details.");
}

}  // namespace shelvora
