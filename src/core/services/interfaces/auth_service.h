#pragma once

#include <optional>
#include <memory>
#include <string>

#include "core/models/lms_user.h"
#include "core/services/service_result.h"

namespace shelvora {

// The signed-in user's own profile fields as the profile page edits them.
struct ProfileUpdate {
    std::string address{};
    std::string countryIso{};
    std::string countryName{};
    std::string designation{};
    std::string dialingCode{};
    std::string name{};
    std::string phone{};
    std::optional<std::string> profileImagePath{};  // a new image to upload, when given
};

// Everything about the signed-in user: signing in and out, keeping the cloud session alive,
// passwords (changed, forced or reset with an e-mailed code) and the user's own profile.
// Failures come back as results; texts are passed as the user typed them.
class AuthService {
public:
    virtual ~AuthService() = default;

    virtual ServiceResult<NoData> changePassword(const std::string& currentPassword,
                                                 const std::string& newPassword) = 0;
    virtual ServiceResult<LmsUser> forcePasswordChange(const std::string& newPassword) = 0;
    // `identifier` is a user id or an e-mail.
    virtual ServiceResult<LmsUser> login(const std::string& identifier, const std::string& password) = 0;
    virtual void logout() = 0;
    virtual ServiceResult<NoData> requestPasswordResetOtp(const std::string& email) = 0;
    virtual ServiceResult<NoData> resetPassword(const std::string& email, const std::string& newPassword,
                                                const std::string& resetToken) = 0;
    virtual ServiceResult<LmsUser> socialCodeLogin(const std::string& provider, const std::string& code) = 0;
    virtual ServiceResult<NoData> touchSession() = 0;
    virtual ServiceResult<LmsUser> updateProfile(const ProfileUpdate& profile) = 0;
    // The answer's data is the reset token that resetPassword needs.
    virtual ServiceResult<std::string> verifyPasswordResetOtp(const std::string& email, const std::string& code) = 0;

    // Held while the login context of a sign-in that just succeeded is built on this thread: the
    // local store then lets that step read the organization and the user's libraries, which a
    // staff role without the organization and library keys could not read otherwise. Null where
    // nothing needs opening (the cloud service answers for its own sign-in).
    virtual std::shared_ptr<void> openSignInContext() { return nullptr; }
};

}  // namespace shelvora
