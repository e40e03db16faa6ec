#pragma once

#include <memory>

#include "core/services/interfaces/auth_service.h"

namespace shelvora {

class BackgroundExecutor;
class CloudSessionService;
class SecureApiClient;

// Signing in and everything about the signed-in user against the cloud's "/auth" resources. A
// sign-in answer with a token starts the cloud session; logout ends it at once. HTTP and
// transport failures come back as results; only a "user" object with values of the wrong type
// ends an operation with FormatError.
class CloudAuthService final : public AuthService {
public:
    // `executor` sends the sign-out request without making logout wait for it.
    CloudAuthService(std::shared_ptr<SecureApiClient> cloudApi, std::shared_ptr<CloudSessionService> session,
                     std::shared_ptr<BackgroundExecutor> executor);

    ServiceResult<NoData> changePassword(const std::string& currentPassword, const std::string& newPassword) override;
    ServiceResult<LmsUser> forcePasswordChange(const std::string& newPassword) override;
    ServiceResult<LmsUser> login(const std::string& identifier, const std::string& password) override;
    void logout() override;
    ServiceResult<NoData> requestPasswordResetOtp(const std::string& email) override;
    ServiceResult<NoData> resetPassword(const std::string& email, const std::string& newPassword,
                                        const std::string& resetToken) override;
    ServiceResult<LmsUser> socialCodeLogin(const std::string& provider, const std::string& code) override;
    ServiceResult<NoData> touchSession() override;
    ServiceResult<LmsUser> updateProfile(const ProfileUpdate& profile) override;
    ServiceResult<std::string> verifyPasswordResetOtp(const std::string& email, const std::string& code) override;

private:
    ServiceResult<LmsUser> handleAuthPayload(const ServiceResult<nlohmann::ordered_json>& result);
    void persistSession(const nlohmann::ordered_json& answer);

    std::shared_ptr<SecureApiClient> _cloudApi;
    std::shared_ptr<CloudSessionService> _session;
    std::shared_ptr<BackgroundExecutor> _executor;
};

}  // namespace shelvora
