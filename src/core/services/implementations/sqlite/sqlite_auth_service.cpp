#include "core/services/implementations/sqlite/sqlite_auth_service.h"

#include "core/services/caller_failure_text.h"

#include <exception>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/models/ordered_json_text.h"
#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/system_flow.h"
#include "core/services/local_password_rule.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kInvalidCredentials = "Invalid credentials";
constexpr const char* kCurrentPasswordIncorrect = "Current password is incorrect.";
constexpr const char* kSamePassword = "New password must be different from the current password.";
constexpr const char* kPasswordChanged = "Password changed successfully.";
constexpr const char* kNoStaffAccount = "No local staff account was found.";
constexpr const char* kNoProfile = "No local profile was found.";
constexpr const char* kSocialLogin = "Social login is only available in Cloud mode.";
constexpr const char* kOtpSentNeutral = "If your email is correct, you will receive your OTP shortly.";
constexpr const char* kInvalidOtp = "Invalid or expired OTP.";
constexpr const char* kInvalidReset = "Invalid or expired password reset request.";
constexpr const char* kPasswordUpdated = "Password updated successfully. You can sign in now.";

template <typename T>
ServiceResult<T> authFailure(std::string message) {
    return ServiceResult<T>{.success = false, .message = std::move(message)};
}

template <typename T>
ServiceResult<T> authDatabaseFailure(const std::exception& error) {
    // The refusal's code travels with the English text so screens can say it in their language.
    ServiceResult<T> failure = authFailure<T>("Database error: " + callerFailureText(error, "SqliteAuthService"));
    failure.errorCode = refusalCodeOf(error);
    return failure;
}

std::optional<std::string_view> authStoredHash(const Json& row) {
    const auto found = row.find("password");
    if (found == row.end() || !found->is_string()) return std::nullopt;
    return std::string_view(found->get_ref<const std::string&>());
}

LmsUser authUserOf(const Json& row) { return LmsUser::fromJson(nlohmann::json(row)); }

}  // namespace

SqliteAuthService::SqliteAuthService(SqliteDatabase& database, std::shared_ptr<SecureApiClient> otpApi,
                                     std::string productCode)
    : _database(database), _otpApi(std::move(otpApi)), _productCode(std::move(productCode)) {}

std::string SqliteAuthService::signedInEmail() const {
    std::lock_guard lock(_identityMutex);
    return _email;
}

std::string SqliteAuthService::signedInUserId() const {
    std::lock_guard lock(_identityMutex);
    return _userId;
}

std::shared_ptr<void> SqliteAuthService::openSignInContext() {
    return std::make_shared<SystemFlowScope>(_database, SystemFlow::SignIn);
}

ServiceResult<LmsUser> SqliteAuthService::login(const std::string& identifier, const std::string& password) {
    try {
        const SystemFlowScope signIn(_database, SystemFlow::SignIn);
        const auto row = _database.users().findUserByIdentifier(toLowerAscii(trim(identifier)));
        if (!row || !SecurityService::verifyPassword(password, authStoredHash(*row))) {
            return authFailure<LmsUser>(kInvalidCredentials);
        }
        const std::string userId = orderedJsonText(*row, "id").value_or("");
        {
            std::lock_guard lock(_identityMutex);
            _email = orderedJsonText(*row, "email").value_or("");
            _userId = userId;
        }
        _database.staffAccounts().recordStaffLoginForUser(userId);
        const auto context = _database.staffAccounts().buildStaffLoginContext(*row);
        return {.success = true, .data = authUserOf(context)};
    } catch (const std::exception& error) {
        return authDatabaseFailure<LmsUser>(error);
    }
}

void SqliteAuthService::logout() {
    {
        std::lock_guard lock(_identityMutex);
        _email.clear();
        _userId.clear();
    }
    _database.setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});
}

ServiceResult<NoData> SqliteAuthService::touchSession() { return {.success = true}; }

ServiceResult<NoData> SqliteAuthService::changePassword(const std::string& currentPassword,
                                                        const std::string& newPassword) {
    if (!LocalPasswordRule::accepts(newPassword)) return authFailure<NoData>(LocalPasswordRule::kMessage);
    try {
        const std::string email = signedInEmail();
        std::optional<Json> row;
        if (!email.empty()) {
            // The service's own verified sign-in names the user; the current password proves it.
            const SystemFlowScope signIn(_database, SystemFlow::SignIn);
            row = _database.users().findUserByEmail(email);
        }
        if (!row || !SecurityService::verifyPassword(currentPassword, authStoredHash(*row))) {
            return authFailure<NoData>(kCurrentPasswordIncorrect);
        }
        if (SecurityService::verifyPassword(newPassword, authStoredHash(*row))) {
            return authFailure<NoData>(kSamePassword);
        }
        // Written as the signed-in actor: the store lets users change only their own password.
        _database.users().updateUserPassword(email, SecurityService::hashPassword(newPassword));
        return {.success = true, .message = kPasswordChanged};
    } catch (const std::exception& error) {
        return authDatabaseFailure<NoData>(error);
    }
}

ServiceResult<LmsUser> SqliteAuthService::forcePasswordChange(const std::string& newPassword) {
    if (!LocalPasswordRule::accepts(newPassword)) return authFailure<LmsUser>(LocalPasswordRule::kMessage);
    const std::string email = signedInEmail();
    if (isBlank(email)) return authFailure<LmsUser>(kNoStaffAccount);
    try {
        // The forced change belongs to the sign-in that asked for it.
        const SystemFlowScope signIn(_database, SystemFlow::SignIn);
        const auto context =
            _database.staffAccounts().forceStaffPasswordChange(email, SecurityService::hashPassword(newPassword));
        if (!context) return authFailure<LmsUser>(kNoStaffAccount);
        return {.success = true, .data = authUserOf(*context)};
    } catch (const std::exception& error) {
        return authDatabaseFailure<LmsUser>(error);
    }
}

ServiceResult<LmsUser> SqliteAuthService::updateProfile(const ProfileUpdate& profile) {
    const std::string userId = signedInUserId();
    if (isBlank(userId)) return authFailure<LmsUser>(kNoProfile);
    try {
        Json values = Json::object();
        values["name"] = trim(profile.name);
        values["designation"] = trim(profile.designation);
        values["dialing_code"] = trim(profile.dialingCode);
        values["country_name"] = trim(profile.countryName);
        values["country_iso"] = toLowerAscii(trim(profile.countryIso));
        values["phone"] = trim(profile.phone);
        values["address"] = trim(profile.address);
        values["profile_image"] = profile.profileImagePath ? Json(*profile.profileImagePath) : Json(nullptr);
        const auto updated = _database.users().updateUserProfileById(userId, values);
        if (!updated) return authFailure<LmsUser>(kNoProfile);
        return {.success = true, .data = authUserOf(*updated)};
    } catch (const std::exception& error) {
        return authDatabaseFailure<LmsUser>(error);
    }
}

ServiceResult<LmsUser> SqliteAuthService::socialCodeLogin(const std::string&, const std::string&) {
    return authFailure<LmsUser>(kSocialLogin);
}

ServiceResult<NoData> SqliteAuthService::requestPasswordResetOtp(const std::string& email) {
    const std::string normalized = toLowerAscii(trim(email));
    bool known = false;
    {
        const SystemFlowScope reset(_database, SystemFlow::PasswordReset);
        known = _database.users().findUserByEmail(normalized).has_value();
    }
    if (known) {
        auto sent = _otpApi->post("/otp/send-email",
                                  {.body = Json{{"email", normalized}, {"productCode", _productCode}}});
        if (!sent.success) return sent;
    }
    // Whether the address belongs to anyone is never revealed.
    return {.success = true, .message = kOtpSentNeutral};
}

ServiceResult<std::string> SqliteAuthService::verifyPasswordResetOtp(const std::string& email,
                                                                     const std::string& code) {
    const std::string normalized = toLowerAscii(trim(email));
    {
        const SystemFlowScope reset(_database, SystemFlow::PasswordReset);
        if (!_database.users().findUserByEmail(normalized)) return authFailure<std::string>(kInvalidOtp);
    }
    const Json body{{"email", normalized},
                    {"otp", trim(code)},
                    {"productCode", _productCode},
                    {"tokenTtlMinutes", 15},
                    {"strictProductCode", true}};
    return _otpApi->post<std::string>("/otp/verify-email", {.body = body, .logBody = false},
                                      [](const Json& answer) {
                                          const auto token = answer.find("verificationToken");
                                          if (token == answer.end() || !token->is_string()) return std::string();
                                          return token->get<std::string>();
                                      });
}

ServiceResult<NoData> SqliteAuthService::resetPassword(const std::string& email, const std::string& newPassword,
                                                       const std::string& resetToken) {
    if (!LocalPasswordRule::accepts(newPassword)) return authFailure<NoData>(LocalPasswordRule::kMessage);
    const std::string normalized = toLowerAscii(trim(email));
    const SystemFlowScope reset(_database, SystemFlow::PasswordReset);
    if (!_database.users().findUserByEmail(normalized)) return authFailure<NoData>(kInvalidReset);

    const Json body{{"email", normalized},
                    {"verificationToken", resetToken},
                    {"productCode", _productCode},
                    {"strictProductCode", true}};
    const auto checked = _otpApi->post<bool>("/otp/validate-email", {.body = body, .logBody = false},
                                             [](const Json& answer) {
                                                 const auto success = answer.find("success");
                                                 return success != answer.end() && success->is_boolean() &&
                                                        success->get<bool>();
                                             });
    if (!checked.success || !checked.data.value_or(false)) return authFailure<NoData>(kInvalidReset);

    _database.users().updateUserPassword(normalized, SecurityService::hashPassword(newPassword));
    // The token is spent whatever the service answers: the new password is already stored.
    (void)_otpApi->post("/otp/consume-email", {.body = body, .logBody = false});
    return {.success = true, .message = kPasswordUpdated};
}

}  // namespace shelvora
