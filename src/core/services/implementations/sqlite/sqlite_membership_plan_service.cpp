#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"

#include <nlohmann/json.hpp>

#include "core/models/ordered_json_text.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void refuseUnbuiltPlanStep() { throw StateError(SqliteMembershipPlanService::kNotAvailableMessage); }

}  // namespace

SqliteMembershipPlanService::SqliteMembershipPlanService(SqliteDatabase& database) : _database(database) {}

std::vector<MembershipPlanTemplate> SqliteMembershipPlanService::getTemplates(const std::string& tenantId) {
    const auto rows = _database.libraries().getTenantRows();
    const Json* tenant = nullptr;
    for (const char* wanted : {tenantId.c_str(), "local-organization"}) {
        for (const auto& row : rows) {
            if (!tenant && orderedJsonText(row, "id") == std::string(wanted)) tenant = &row;
        }
    }
    if (!tenant && !rows.empty()) tenant = &rows.front();
    auto type = tenant ? orderedJsonText(*tenant, "organization_type_id") : std::nullopt;
    // A local organization keeps its type in its profile; older organization rows have none.
    if (!type) {
        if (const auto profile = _database.libraries().getLibraryInfo()) {
            type = orderedJsonText(*profile, "organization_type_id");
        }
    }
    return MembershipPlanTemplates::forOrganizationType(type);
}

MembershipPlanListResult SqliteMembershipPlanService::getMembershipPlans(const std::string&) { refuseUnbuiltPlanStep(); }
MembershipPlan SqliteMembershipPlanService::createMembershipPlan(const MembershipPlan&) { refuseUnbuiltPlanStep(); }
MembershipPlan SqliteMembershipPlanService::updateMembershipPlan(const MembershipPlan&) { refuseUnbuiltPlanStep(); }
MembershipPlan SqliteMembershipPlanService::updateMembershipPlanStatus(const std::string&, const std::string&) {
    refuseUnbuiltPlanStep();
}
MembershipPlan SqliteMembershipPlanService::cloneMembershipPlan(const std::string&) { refuseUnbuiltPlanStep(); }
void SqliteMembershipPlanService::deleteMembershipPlan(const std::string&) { refuseUnbuiltPlanStep(); }

}  // namespace shelvora
