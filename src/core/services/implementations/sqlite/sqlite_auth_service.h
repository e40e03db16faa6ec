#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/services/interfaces/auth_service.h"

namespace shelvora {

class SecureApiClient;
class SqliteDatabase;

// Sign-in and passwords of local mode, against the users of the local store. The signed-in
// identity is this instance's own: login sets it and logout clears it; the later profile and
// password operations act on it only. Login does not grant the store any rights: the application
// applies the signed-in user's rights to the store's actor context, and logout takes them away.
//
// The forgotten-password flow is the one road to a server: the one-time-code service of `otpApi`
// sends and checks the codes, while the new password is stored only here. Every operation answers
// a result with a sentence and never throws for an expected refusal.
class SqliteAuthService final : public AuthService {
public:
    // The deployment setting that replaces the one-time-code service's product code.
    static constexpr const char* kOtpProductCodeSetting = "SHELVORA_OTP_PRODUCT_CODE";
    static constexpr const char* kDefaultOtpProductCode = "cvbxfxip-knxnbazw-hblrb";

    SqliteAuthService(SqliteDatabase& database, std::shared_ptr<SecureApiClient> otpApi,
                      std::string productCode = kDefaultOtpProductCode);

    ServiceResult<LmsUser> login(const std::string& identifier, const std::string& password) override;
    std::shared_ptr<void> openSignInContext() override;
    void logout() override;
    ServiceResult<NoData> touchSession() override;
    ServiceResult<NoData> changePassword(const std::string& currentPassword, const std::string& newPassword) override;
    ServiceResult<LmsUser> forcePasswordChange(const std::string& newPassword) override;
    ServiceResult<LmsUser> updateProfile(const ProfileUpdate& profile) override;
    ServiceResult<LmsUser> socialCodeLogin(const std::string& provider, const std::string& code) override;
    ServiceResult<NoData> requestPasswordResetOtp(const std::string& email) override;
    ServiceResult<std::string> verifyPasswordResetOtp(const std::string& email, const std::string& code) override;
    ServiceResult<NoData> resetPassword(const std::string& email, const std::string& newPassword,
                                        const std::string& resetToken) override;

private:
    std::string signedInEmail() const;
    std::string signedInUserId() const;

    SqliteDatabase& _database;
    std::shared_ptr<SecureApiClient> _otpApi;
    std::string _productCode;
    mutable std::mutex _identityMutex;  // screens call from workers
    std::string _email;
    std::string _userId;
};

}  // namespace shelvora
