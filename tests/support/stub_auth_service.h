#pragma once

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/services/interfaces/auth_service.h"

namespace shelvora::testing {

// An auth service whose answers a test scripts; it records every call ("login:<id>:<password>").
class StubAuthService final : public AuthService {
public:
    std::function<ServiceResult<LmsUser>(const std::string&, const std::string&)> onLogin;
    std::function<ServiceResult<LmsUser>(const std::string&, const std::string&)> onSocialCodeLogin;
    std::function<ServiceResult<LmsUser>(const ProfileUpdate&)> onUpdateProfile;
    std::function<ServiceResult<NoData>(const std::string&, const std::string&)> onChangePassword;
    std::function<ServiceResult<NoData>(const std::string&)> onRequestOtp;
    std::function<ServiceResult<std::string>(const std::string&, const std::string&)> onVerifyOtp;
    std::function<ServiceResult<NoData>(const std::string&, const std::string&, const std::string&)> onResetPassword;
    std::function<ServiceResult<LmsUser>(const std::string&)> onForcePasswordChange;

    std::vector<std::string> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }

    ServiceResult<NoData> changePassword(const std::string& current, const std::string& next) override {
        record("changePassword:" + current + ":" + next);
        return onChangePassword ? onChangePassword(current, next) : ServiceResult<NoData>{.success = true};
    }
    ServiceResult<LmsUser> forcePasswordChange(const std::string& password) override {
        record("forcePasswordChange:" + password);
        if (!onForcePasswordChange) throw std::logic_error("not scripted");
        return onForcePasswordChange(password);
    }
    ServiceResult<LmsUser> login(const std::string& id, const std::string& password) override {
        record("login:" + id + ":" + password);
        if (!onLogin) return {.success = false, .message = "Invalid credentials"};
        return onLogin(id, password);
    }
    void logout() override { record("logout"); }
    ServiceResult<NoData> requestPasswordResetOtp(const std::string& email) override {
        record("requestOtp:" + email);
        return onRequestOtp ? onRequestOtp(email) : ServiceResult<NoData>{.success = true};
    }
    ServiceResult<NoData> resetPassword(const std::string& email, const std::string& password,
                                        const std::string& token) override {
        record("resetPassword:" + email + ":" + password + ":" + token);
        return onResetPassword ? onResetPassword(email, password, token) : ServiceResult<NoData>{.success = true};
    }
    ServiceResult<LmsUser> socialCodeLogin(const std::string& provider, const std::string& code) override {
        record("socialCodeLogin:" + provider + ":" + code);
        if (!onSocialCodeLogin) return {.success = false};
        return onSocialCodeLogin(provider, code);
    }
    ServiceResult<NoData> touchSession() override { return {.success = true}; }
    ServiceResult<LmsUser> updateProfile(const ProfileUpdate& profile) override {
        record("updateProfile:" + profile.name);
        if (!onUpdateProfile) return {.success = false};
        return onUpdateProfile(profile);
    }
    ServiceResult<std::string> verifyPasswordResetOtp(const std::string& email, const std::string& code) override {
        record("verifyOtp:" + email + ":" + code);
        return onVerifyOtp ? onVerifyOtp(email, code) : ServiceResult<std::string>{.success = true, .data = "token-1"};
    }

private:
    void record(std::string call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(std::move(call));
    }
    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
};

}  // namespace shelvora::testing
