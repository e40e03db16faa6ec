#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> planTenantText(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null()) return std::nullopt;
    return found->is_string() ? found->get<std::string>() : found->dump();
}

[[noreturn]] void refuseUnbuiltPlanStep() { throw StateError(SqliteMembershipPlanService::kNotAvailableMessage); }

}  // namespace

SqliteMembershipPlanService::SqliteMembershipPlanService(SqliteDatabase& database) : _database(database) {}

std::vector<MembershipPlanTemplate> SqliteMembershipPlanService::getTemplates(const std::string& tenantId) {
    const auto rows = _database.libraries().getTenantRows();
    const Json* tenant = nullptr;
    for (const char* wanted : {tenantId.c_str(), "local-organization"}) {
        for (const auto& row : rows) {
            if (!tenant && planTenantText(row, "id") == std::string(wanted)) tenant = &row;
        }
    }
    if (!tenant && !rows.empty()) tenant = &rows.front();
    auto type = tenant ? planTenantText(*tenant, "organization_type_id") : std::nullopt;
    // A local organization keeps its type in its profile; older organization rows have none.
    if (!type) {
        if (const auto profile = _database.libraries().getLibraryInfo()) {
            type = planTenantText(*profile, "organization_type_id");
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
