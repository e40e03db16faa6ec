#pragma once

#include <string>

#include "core/models/membership_plan.h"

namespace shelvora {

// Membership plans. Failures are thrown: the local store's errors, or the cloud service's
// CloudMembershipPlanException.
class MembershipPlanService {
public:
    virtual ~MembershipPlanService() = default;

    virtual MembershipPlanListResult getMembershipPlans(const std::string& tenantId) = 0;
    // `plan` has no id yet.
    virtual MembershipPlan createMembershipPlan(const MembershipPlan& plan) = 0;
    // `plan` carries its id.
    virtual MembershipPlan updateMembershipPlan(const MembershipPlan& plan) = 0;
    // `status` is "active" or "inactive".
    virtual MembershipPlan updateMembershipPlanStatus(const std::string& id, const std::string& status) = 0;
    // The server makes the copy and answers with it.
    virtual MembershipPlan cloneMembershipPlan(const std::string& id) = 0;
    virtual void deleteMembershipPlan(const std::string& id) = 0;
};

}  // namespace shelvora
