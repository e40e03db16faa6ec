#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/membership_plan_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud membership plan request; its text is the message alone.
class CloudMembershipPlanException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Membership plans through the cloud's "/membership-plans" resource.
class CloudMembershipPlanService final : public MembershipPlanService {
public:
    explicit CloudMembershipPlanService(std::shared_ptr<SecureApiClient> cloudApi);

    MembershipPlanListResult getMembershipPlans(const std::string& tenantId) override;
    MembershipPlan createMembershipPlan(const MembershipPlan& plan) override;
    MembershipPlan updateMembershipPlan(const MembershipPlan& plan) override;
    MembershipPlan updateMembershipPlanStatus(const std::string& id, const std::string& status) override;
    MembershipPlan cloneMembershipPlan(const std::string& id) override;
    void deleteMembershipPlan(const std::string& id) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
