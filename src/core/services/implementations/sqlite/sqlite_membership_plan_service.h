#pragma once

#include <vector>

#include "core/database/sqlite/modules/members/membership_plan_templates.h"
#include "core/services/interfaces/membership_plan_service.h"

namespace shelvora {

class SqliteDatabase;

// Membership plans of local mode over the local plan store, which checks the actor's
// membership_plans.* keys and libraries. Listing first gives the organization, once, a plan of
// every built-in template (in the organization type's order, for all the actor's libraries) that
// no plan takes by key, name or code; a seeded plan deleted later stays deleted.
class SqliteMembershipPlanService final : public MembershipPlanService {
public:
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
    // The libraries seeded plans are offered in: the actor's, or all of the organization's.
    std::vector<std::string> seedingLibraryIds(const std::string& tenantId);

    SqliteDatabase& _database;
};

}  // namespace shelvora
