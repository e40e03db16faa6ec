#pragma once

#include <string>

#include "core/errors/errors.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/services/interfaces/membership_plan_service.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

// The local member type and membership plan services until they are built: every operation
// refuses with a plain sentence, so a screen shows why instead of failing silently.
inline constexpr const char* kMembershipLocalUnavailable = "This action is not available in local mode yet.";

class UnavailableMemberTypeService final : public MemberTypeService {
public:
    MemberTypeListResult getMemberTypes(const std::string&) override { refuse(); }
    MemberTypeTemplateResult getTemplates(const std::string&) override { refuse(); }
    MemberType createMemberType(const MemberType&) override { refuse(); }
    MemberType updateMemberType(const MemberType&) override { refuse(); }
    MemberType updateMemberTypeStatus(const std::string&, const std::string&) override { refuse(); }
    void deleteMemberType(const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

class UnavailableMembershipPlanService final : public MembershipPlanService {
public:
    MembershipPlanListResult getMembershipPlans(const std::string&) override { refuse(); }
    MembershipPlan createMembershipPlan(const MembershipPlan&) override { refuse(); }
    MembershipPlan updateMembershipPlan(const MembershipPlan&) override { refuse(); }
    MembershipPlan updateMembershipPlanStatus(const std::string&, const std::string&) override { refuse(); }
    MembershipPlan cloneMembershipPlan(const std::string&) override { refuse(); }
    void deleteMembershipPlan(const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora
