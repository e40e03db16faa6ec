#include "core/database/sqlite/modules/membership_plan_module.h"

#include <chrono>
#include <set>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_search_renames.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/modules/members/membership_plan_rows.h"
#include "core/database/sqlite/modules/members/member_usage.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text_shape.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using members::Json;

namespace {

const std::vector<std::string_view>& planTenantTables() {
    static const std::vector<std::string_view> kTables = {"membership_plans", "members", "libraries"};
    return kTables;
}

// The plan rules whose numbers become loan periods and limits at the desk, with their ranges.
void requirePlanRuleNumbers(const Json& form) {
    using field_bounds::CountKind;
    static const std::pair<std::string_view, CountKind> kBounded[] = {
        {"borrow_duration_days", CountKind::LoanDays},   {"hold_reservation_days", CountKind::LoanDays},
        {"grace_days", CountKind::LoanDays},             {"borrow_limit", CountKind::ItemsPerMember},
        {"renewal_limit", CountKind::ItemsPerMember},    {"reservation_limit", CountKind::ItemsPerMember},
    };
    const auto groups = form.is_object() ? form.find("rule_groups") : form.end();
    if (!form.is_object() || groups == form.end() || !groups->is_array()) return;
    for (const auto& group : *groups) {
        const auto rules = group.is_object() ? group.find("rules") : group.end();
        if (!group.is_object() || rules == group.end() || !rules->is_array()) continue;
        for (const auto& rule : *rules) {
            const auto key = rule.is_object() ? members::textAt(rule, "rule_key") : std::nullopt;
            if (!key) continue;
            for (const auto& [bounded, kind] : kBounded) {
                if (*key != bounded) continue;
                if (const auto number = members::wholeNumberText(rule.value("value", Json(nullptr)))) {
                    field_bounds::requireCount(kind, *number);
                }
            }
        }
    }
}

// Refuses an over-long text of a plan form before any other work.
void requirePlanTextCaps(const Json& form) {
    StoreAccess::requireTextCaps(form, {{"name", "Plan name", text_shape::kMaxNameLength},
                                        {"code", "Plan code", text_shape::kMaxNameLength},
                                        {"description", "Description", text_shape::kMaxLongTextLength},
                                        {"membership_type", "Membership type", text_shape::kMaxNameLength},
                                        {"template_key", "Template", text_shape::kMaxNameLength}});
    requirePlanRuleNumbers(form);
}

// The plan columns of a save form; null entries are dropped so an update keeps them.
Json membershipPlanRow(const Json& form, const std::string& now, const std::string& id, const std::string& organization,
                       const Json& createdAt) {
    Json tags = Json::array();
    for (const auto& tag : members::planStringList(form.value("tags", Json::array()))) tags.push_back(tag);
    const auto textOr = [&](const char* key, const char* fallback) {
        const auto value = members::textAt(form, key);
        return value ? Json(*value) : (fallback ? Json(fallback) : Json(nullptr));
    };
    Json row = {{"id", id},
                {"tenant_id", organization},
                {"name", members::trimmedAt(form, "name")},
                {"code", toUpperAscii(members::trimmedAt(form, "code"))},
                {"membership_type", textOr("membership_type", "free")},
                {"description", textOr("description", nullptr)},
                {"tags", tags.dump()},
                {"status", textOr("status", "active")},
                {"setup_mode", textOr("setup_mode", "quick")},
                {"template_key", textOr("template_key", nullptr)},
                {"display_order", members::wholeNumberText(form.value("display_order", Json(nullptr))).value_or(0)},
                {"created_at", createdAt.is_null() ? Json(now) : createdAt},
                {"updated_at", now}};
    return members::withoutNulls(row);
}

std::vector<std::string> validatedPlanLibraries(SqliteDatabase& database, sqlite::Connection& db,
                                                const std::string& organization, const Json& form) {
    const auto ids = members::planStringList(form.value("library_ids", Json(nullptr)));
    if (ids.empty()) throw refusalError(RefusalCode::library_selection_required);
    const std::set<std::string> distinct(ids.begin(), ids.end());
    sqlite::Params params{organization};
    params.insert(params.end(), distinct.begin(), distinct.end());
    const auto count = db.queryValue("SELECT COUNT(*) FROM libraries WHERE tenant_id = ? AND id IN (" +
                                         members::placeholders(distinct.size()) + ")",
                                     params);
    if (!count || count->toJson().get<long long>() != static_cast<long long>(distinct.size())) {
        throw refusalError(RefusalCode::libraries_unavailable);
    }
    database.requireCurrentActorLibraryAccess(ids);
    return ids;
}

void validateUniquePlan(sqlite::Connection& db, const Json& row, const std::string& ignoreId) {
    const std::string organization = members::textAt(row, "tenant_id").value_or("");
    if (db.queryOne("SELECT 1 FROM membership_plans WHERE tenant_id = ? AND name = ? AND id != ? LIMIT 1",
                    {organization, members::textAt(row, "name").value_or(""), ignoreId})) {
        throw refusalError(RefusalCode::membership_plan_name_taken);
    }
    if (db.queryOne("SELECT 1 FROM membership_plans WHERE tenant_id = ? AND code = ? AND id != ? LIMIT 1",
                    {organization, members::textAt(row, "code").value_or(""), ignoreId})) {
        throw refusalError(RefusalCode::membership_plan_code_taken);
    }
}

void auditPlan(SqliteDatabase& database, sqlite::Connection& db, const Json& plan, const char* event,
               const std::optional<Json>& before, const std::optional<Json>& after) {
    AuditRecord record;
    record.auditableId = members::textAt(plan, "id").value_or("");
    record.auditableType = "membership_plan";
    record.event = event;
    record.tenantId = members::textAt(plan, "tenant_id");
    record.oldValues = before;
    record.newValues = after;
    database.audit().recordAudit(db, record);
}

// The stored plan of the organization and its read form; refuses "Membership plan not found."
// and a plan of a library the staff member may not use.
std::pair<sqlite::Row, Json> accessiblePlan(SqliteDatabase& database, sqlite::Connection& db,
                                            const std::string& organization, std::string_view id) {
    const auto stored = db.queryOne("SELECT * FROM membership_plans WHERE id = ? AND tenant_id = ? LIMIT 1",
                                    {std::string(id), organization});
    if (!stored) throw refusalError(RefusalCode::membership_plan_not_found);
    Json served = members::serializeMembershipPlan(db, *stored);
    std::vector<std::string> libraries;
    for (const auto& library : served["library_ids"]) libraries.push_back(library.get<std::string>());
    database.requireCurrentActorLibraryAccess(libraries);
    return {*stored, served};
}

Json reloadPlan(sqlite::Connection& db, const std::string& id) {
    return members::serializeMembershipPlan(db, *db.queryOne("SELECT * FROM membership_plans WHERE id = ? LIMIT 1", {id}));
}

}  // namespace

MembershipPlanModule::MembershipPlanModule(SqliteDatabase& database) : _database(database) {}

template <typename Work>
auto MembershipPlanModule::inPlanTransaction(const Json& requestedTenant, Work&& work) {
    std::invoke_result_t<Work, sqlite::Connection&, const std::string&, const std::string&> result{};
    _database.executeTransaction([&](sqlite::Connection& db) {
        SqliteSchema::createMembershipPlanTables(db);
        members::ensureMemberSearchRenameNotes(db);
        const std::optional<std::string> requested =
            requestedTenant.is_string() ? std::optional<std::string>(requestedTenant.get<std::string>()) : std::nullopt;
        const std::string organization = _database.currentActorTenantId()
                                             ? StoreAccess::requireSessionOrganization(_database, db, requested, planTenantTables())
                                             : resolveLocalTenantId(db, requested, planTenantTables());
        result = work(db, organization, formatUtcIsoTime(_database.clock().now()));
    });
    return result;
}

std::vector<Json> MembershipPlanModule::getMembershipPlanRows(const std::optional<std::string>& tenantId) {
    StoreAccess::requireAnyPermission(_database, {kViewPermissions[0], kViewPermissions[1], kViewPermissions[2],
                                                  kViewPermissions[3], kViewPermissions[4]});
    return inPlanTransaction(tenantId ? Json(*tenantId) : Json(nullptr),
                             [&](sqlite::Connection& db, const std::string& organization, const std::string&) {
                                 std::string sql = "SELECT * FROM membership_plans WHERE tenant_id = ?";
                                 sqlite::Params params{organization};
                                 if (const auto libraries = _database.currentActorLibraryIds()) {
                                     if (libraries->empty()) return std::vector<Json>();
                                     sql += " AND id IN (SELECT membership_plan_id FROM membership_plan_libraries WHERE "
                                            "library_id IN (" + members::placeholders(libraries->size()) + "))";
                                     params.insert(params.end(), libraries->begin(), libraries->end());
                                 }
                                 sql += " ORDER BY display_order ASC, created_at ASC, name ASC";
                                 return members::serializeMembershipPlans(db, db.query(sql, params));
                             });
}

Json MembershipPlanModule::createMembershipPlanRow(const Json& saveForm) {
    _database.requireCurrentActorPermission("membership_plans.create");
    requirePlanTextCaps(saveForm);
    return inPlanTransaction(saveForm.value("tenant_id", Json(nullptr)), [&](sqlite::Connection& db,
                                                                            const std::string& organization,
                                                                            const std::string& now) {
        const Json row = membershipPlanRow(saveForm, now, SecurityService::generateUuidV7(), organization, nullptr);
        const auto libraries = validatedPlanLibraries(_database, db, organization, saveForm);
        validateUniquePlan(db, row, "");
        members::insertMemberStoreRow(db, "membership_plans", row);
        const std::string id = row["id"].get<std::string>();
        members::replacePlanLibraries(db, id, libraries, now);
        members::replacePlanRules(db, id, saveForm.value("rule_groups", Json(nullptr)), now);
        const Json served = reloadPlan(db, id);
        auditPlan(_database, db, served, "CREATE", std::nullopt, served);
        return served;
    });
}

Json MembershipPlanModule::updateMembershipPlanRow(std::string_view id, const Json& saveForm) {
    _database.requireCurrentActorPermission("membership_plans.update");
    requirePlanTextCaps(saveForm);
    bool renamed = false;
    Json updated = inPlanTransaction(saveForm.value("tenant_id", Json(nullptr)), [&](sqlite::Connection& db,
                                                                                    const std::string& organization,
                                                                                    const std::string& now) {
        const auto [stored, before] = accessiblePlan(_database, db, organization, id);
        const Json row = membershipPlanRow(saveForm, now, std::string(id), organization, stored["created_at"]);
        const auto libraries = validatedPlanLibraries(_database, db, organization, saveForm);
        validateUniquePlan(db, row, std::string(id));
        Json changes = row;
        changes.erase("id");
        members::updateMemberStoreRow(db, "membership_plans", id, changes);
        members::replacePlanLibraries(db, id, libraries, now);
        members::replacePlanRules(db, id, saveForm.value("rule_groups", Json(nullptr)), now);
        const Json after = reloadPlan(db, std::string(id));
        auditPlan(_database, db, after, "UPDATE", before, after);
        renamed = members::renamesMemberSearchText(before, after);
        return after;
    });
    // The members' search texts hold the old name: they follow after the commit.
    if (renamed) _database.members().followMemberSearchRenames();
    return updated;
}

Json MembershipPlanModule::updateMembershipPlanStatusRow(std::string_view id, const std::string& status) {
    _database.requireCurrentActorPermission("membership_plans.activate");
    return inPlanTransaction(Json(nullptr), [&](sqlite::Connection& db, const std::string& organization,
                                                const std::string& now) {
        const auto [stored, before] = accessiblePlan(_database, db, organization, id);
        db.execute("UPDATE membership_plans SET status = ?, updated_at = ? WHERE id = ?", {status, now, std::string(id)});
        const Json after = reloadPlan(db, std::string(id));
        auditPlan(_database, db, after, "STATUS", before, after);
        return after;
    });
}

Json MembershipPlanModule::cloneMembershipPlanRow(std::string_view id) {
    _database.requireCurrentActorPermission("membership_plans.create");
    return inPlanTransaction(Json(nullptr), [&](sqlite::Connection& db, const std::string& organization,
                                                const std::string& now) {
        const auto [stored, source] = accessiblePlan(_database, db, organization, id);
        Json copy = stored;
        copy["id"] = SecurityService::generateUuidV7();
        copy["name"] = members::uniquePlanName(db, organization, members::textAt(stored, "name").value_or("") + " Copy");
        copy["code"] = members::uniquePlanCode(db, organization, members::textAt(stored, "code").value_or("") + "_COPY");
        copy["status"] = "inactive";
        copy["created_at"] = now;
        copy["updated_at"] = now;
        members::insertMemberStoreRow(db, "membership_plans", members::withoutNulls(copy));
        const std::string copyId = copy["id"].get<std::string>();
        members::replacePlanLibraries(db, copyId, members::planStringList(source["library_ids"]), now);
        members::replacePlanRules(db, copyId, source["rule_groups"], now);
        const Json served = reloadPlan(db, copyId);
        auditPlan(_database, db, served, "CLONE", std::nullopt, served);
        return served;
    });
}

void MembershipPlanModule::deleteMembershipPlanRow(std::string_view id) {
    _database.requireCurrentActorPermission("membership_plans.delete");
    inPlanTransaction(Json(nullptr), [&](sqlite::Connection& db, const std::string& organization, const std::string&) {
        if (!db.queryOne("SELECT 1 FROM membership_plans WHERE id = ? AND tenant_id = ? LIMIT 1",
                         {std::string(id), organization})) {
            return 0;
        }
        const auto users =
            members::membersUsing(db, organization, members::MemberReference::MembershipPlan, std::string(id));
        if (users > 0) throw members::inUseDeletionRefusal(members::MemberReference::MembershipPlan, users);
        const auto [stored, before] = accessiblePlan(_database, db, organization, id);
        const std::string planId(id);
        // Nothing reads a deleted plan's links and rules, so they go with it.
        members::replacePlanRules(db, planId, nullptr, "");
        db.execute("DELETE FROM membership_plan_libraries WHERE membership_plan_id = ?", {planId});
        db.execute("DELETE FROM membership_plans WHERE id = ?", {planId});
        auditPlan(_database, db, before, "DELETE", before, std::nullopt);
        return 0;
    });
}

}  // namespace shelvora
