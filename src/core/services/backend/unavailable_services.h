#pragma once

#include <string>
#include <utility>

#include "core/services/interfaces/auth_service.h"

namespace shelvora {

// Holds the place of an implementation that is not built yet, so that every slot of the
// backend manager is filled in both modes. Its interface has no operations yet; the work that
// adds them replaces this stand-in with the real implementation.
template <typename Interface>
class UnavailableService final : public Interface {
public:
    explicit UnavailableService(std::string implementationName) : _name(std::move(implementationName)) {}

    // The class that will stand here, such as "SqliteLibraryService".
    const std::string& implementationName() const { return _name; }

private:
    std::string _name;
};

// The local sign-in service until it is built: every operation fails with a plain sentence, so a
// screen shows why instead of failing silently.
class UnavailableAuthService final : public AuthService {
public:
    static constexpr const char* kMessage = "This action is not available in local mode yet.";

    ServiceResult<NoData> changePassword(const std::string&, const std::string&) override { return failed<NoData>(); }
    ServiceResult<LmsUser> forcePasswordChange(const std::string&) override { return failed<LmsUser>(); }
    ServiceResult<LmsUser> login(const std::string&, const std::string&) override { return failed<LmsUser>(); }
    void logout() override {}
    ServiceResult<NoData> requestPasswordResetOtp(const std::string&) override { return failed<NoData>(); }
    ServiceResult<NoData> resetPassword(const std::string&, const std::string&, const std::string&) override {
        return failed<NoData>();
    }
    ServiceResult<LmsUser> socialCodeLogin(const std::string&, const std::string&) override {
        return failed<LmsUser>();
    }
    ServiceResult<NoData> touchSession() override { return failed<NoData>(); }
    ServiceResult<LmsUser> updateProfile(const ProfileUpdate&) override { return failed<LmsUser>(); }
    ServiceResult<std::string> verifyPasswordResetOtp(const std::string&, const std::string&) override {
        return failed<std::string>();
    }

private:
    template <typename T>
    static ServiceResult<T> failed() {
        return ServiceResult<T>{.success = false, .message = kMessage};
    }
};

}  // namespace shelvora
