#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"

#include <nlohmann/json.hpp>

#include "core/models/ordered_json_text.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/membership_plan_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/local_template_seeding.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The store's save form of the plan: the plan's body, with its id when it has one.
Json membershipPlanLocalRow(const MembershipPlan& plan) {
    Json row = Json::object();
    if (!plan.id.empty()) row["id"] = plan.id;
    row.update(plan.toJson());
    return row;
}

std::vector<MembershipPlan> membershipPlansOf(const std::vector<Json>& rows) {
    std::vector<MembershipPlan> plans;
    plans.reserve(rows.size());
    for (const auto& row : rows) plans.push_back(MembershipPlan::fromJson(row));
    return plans;
}

}  // namespace

SqliteMembershipPlanService::SqliteMembershipPlanService(SqliteDatabase& database) : _database(database) {}

std::vector<MembershipPlanTemplate> SqliteMembershipPlanService::getTemplates(const std::string& tenantId) {
    // The organization's type is read with the organization's own key; without it, the order
    // of an organization of no known type.
    if (!_database.currentActorHolds("organization.view")) {
        return MembershipPlanTemplates::forOrganizationType(std::nullopt);
    }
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

MembershipPlanListResult SqliteMembershipPlanService::getMembershipPlans(const std::string& tenantId) {
    auto& store = _database.membershipPlans();
    const auto rows = store.getMembershipPlanRows(tenantId);
    // Only someone who may make plans seeds them; a plan is offered in at least one library.
    if (!_database.currentActorHolds("membership_plans.create")) return MembershipPlanListResult{membershipPlansOf(rows)};
    const std::vector<std::string> libraryIds = seedingLibraryIds(tenantId);
    if (libraryIds.empty()) return MembershipPlanListResult{membershipPlansOf(rows)};

    std::vector<LocalTemplateCandidate> candidates;
    const auto templates = getTemplates(tenantId);
    for (std::size_t position = 0; position < templates.size(); ++position) {
        const auto& item = templates[position];
        MembershipPlan plan;
        plan.tenantId = tenantId;
        plan.name = item.name;
        plan.code = item.code;
        plan.membershipType = item.membershipType;
        plan.description = item.description;
        plan.status = "active";
        plan.setupMode = "quick";
        plan.templateKey = item.key;
        plan.displayOrder = static_cast<long long>(position);
        plan.libraryIds = libraryIds;
        plan.ruleGroups = MembershipPlanTemplates::presetRuleGroups(item.key);
        candidates.push_back({item.key, item.name, item.code, [this, plan] { createMembershipPlan(plan); }});
    }
    LocalTemplateSeeding::seedOnce(_database, tenantId, "membership_plans", rows, candidates);
    return MembershipPlanListResult{membershipPlansOf(store.getMembershipPlanRows(tenantId))};
}

std::vector<std::string> SqliteMembershipPlanService::seedingLibraryIds(const std::string& tenantId) {
    if (auto restricted = _database.currentActorLibraryIds()) return *restricted;
    std::vector<std::string> ids;
    for (const auto& library : _database.libraries().getLibraryRows(tenantId)) {
        const std::string id = orderedJsonText(library, "id").value_or("");
        if (!id.empty()) ids.push_back(id);
    }
    return ids;
}

MembershipPlan SqliteMembershipPlanService::createMembershipPlan(const MembershipPlan& plan) {
    return MembershipPlan::fromJson(_database.membershipPlans().createMembershipPlanRow(membershipPlanLocalRow(plan)));
}

MembershipPlan SqliteMembershipPlanService::updateMembershipPlan(const MembershipPlan& plan) {
    return MembershipPlan::fromJson(
        _database.membershipPlans().updateMembershipPlanRow(plan.id, membershipPlanLocalRow(plan)));
}

MembershipPlan SqliteMembershipPlanService::updateMembershipPlanStatus(const std::string& id, const std::string& status) {
    return MembershipPlan::fromJson(_database.membershipPlans().updateMembershipPlanStatusRow(id, status));
}

MembershipPlan SqliteMembershipPlanService::cloneMembershipPlan(const std::string& id) {
    return MembershipPlan::fromJson(_database.membershipPlans().cloneMembershipPlanRow(id));
}

void SqliteMembershipPlanService::deleteMembershipPlan(const std::string& id) {
    _database.membershipPlans().deleteMembershipPlanRow(id);
}

}  // namespace shelvora
