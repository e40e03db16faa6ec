#pragma once

#include <vector>

#include "core/services/implementations/sqlite/membership_plan_templates.h"
#include "core/services/interfaces/membership_plan_service.h"

namespace shelvora {

class SqliteDatabase;

// Membership plans of local mode. The local store has no membership plan step yet, so every plan
// operation (and the seeding of the built-in templates that needs them) refuses with
// kNotAvailableMessage; the templates are already offered in the organization's order.
class SqliteMembershipPlanService final : public MembershipPlanService {
public:
    static constexpr const char* kNotAvailableMessage = "This action is not available in local mode yet.";

    explicit SqliteMembershipPlanService(SqliteDatabase& database);

    MembershipPlanListResult getMembershipPlans(const std::string& tenantId) override;
    MembershipPlan createMembershipPlan(const MembershipPlan& plan) override;
    MembershipPlan updateMembershipPlan(const MembershipPlan& plan) override;
    MembershipPlan updateMembershipPlanStatus(const std::string& id, const std::string& status) override;
    MembershipPlan cloneMembershipPlan(const std::string& id) override;
    void deleteMembershipPlan(const std::string& id) override;

    // All ten templates, those suiting the organization's type first. The organization row is the
    // one with the id, else "local-organization", else the first; without a type there, the
    // organization profile's type.
    std::vector<MembershipPlanTemplate> getTemplates(const std::string& tenantId);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
