#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/staff_account_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud staff account request; its text is the message alone.
class CloudStaffAccountException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Staff accounts through the cloud's "/staff-accounts" resource. Saves are multipart forms so
// that a profile image can travel with them; the server checks everything but the library choice.
class CloudStaffAccountService final : public StaffAccountService {
public:
    static constexpr const char* kNoLibrary = "Select at least one library.";

    explicit CloudStaffAccountService(std::shared_ptr<SecureApiClient> cloudApi);

    StaffAccountListResult getStaffAccounts(const std::string& tenantId) override;
    StaffAccount createStaffAccount(const StaffAccountDraft& draft, const std::string& password) override;
    StaffAccount updateStaffAccount(const std::string& id, const StaffAccountDraft& draft) override;
    void deleteStaffAccount(const std::string& id) override;
    StaffAccount resetPassword(const std::string& id, const std::string& password) override;

private:
    StaffAccount save(const std::string& path, const StaffAccountDraft& draft,
                      const std::optional<std::string>& password, const std::optional<std::string>& methodOverride);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
