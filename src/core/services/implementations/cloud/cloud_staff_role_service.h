#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/staff_role_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud staff role request; its text is the message alone.
class CloudStaffRoleException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Staff roles through the cloud's "/staff-roles" resource.
class CloudStaffRoleService final : public StaffRoleService {
public:
    explicit CloudStaffRoleService(std::shared_ptr<SecureApiClient> cloudApi);

    StaffRoleListResult getStaffRoles(const std::string& tenantId) override;
    StaffRole createStaffRole(const StaffRoleDraft& draft) override;
    StaffRole updateStaffRole(const std::string& id, const StaffRoleDraft& draft) override;
    void deleteStaffRole(const std::string& id) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
