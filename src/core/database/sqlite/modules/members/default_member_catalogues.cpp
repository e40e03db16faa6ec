#include "core/database/sqlite/modules/members/default_member_catalogues.h"

#include <exception>
#include <optional>
#include <vector>

#include "core/database/sqlite/modules/members/member_type_fields.h"
#include "core/database/sqlite/modules/members/member_type_templates.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/modules/members/membership_plan_rows.h"
#include "core/database/sqlite/modules/members/membership_plan_templates.h"
#include "core/database/sqlite/modules/template_seed_marks.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora::DefaultMemberCatalogues {

namespace {

using members::Json;

constexpr const char* kMemberTypes = "member_types";
constexpr const char* kMembershipPlans = "membership_plans";

TemplateSeedMarks::TakenNames takenNamesOf(sqlite::Connection& db, const char* table, const std::string& organization) {
    TemplateSeedMarks::TakenNames taken;
    // An organization keeps a handful of types and plans; one read serves every template.
    for (const auto& row : db.query(std::string("SELECT template_key, name, code FROM ") + table + " WHERE tenant_id = ?",
                                    {organization})) {
        taken.add(members::trimmedAt(row, "template_key"), members::trimmedAt(row, "name"),
                  members::trimmedAt(row, "code"));
    }
    return taken;
}

void seedMemberTypes(sqlite::Connection& db, const std::string& organization, const std::string& now,
                     const std::function<std::string()>& passwordHash) {
    const auto given = TemplateSeedMarks::givenKeys(db, organization, kMemberTypes);
    auto taken = takenNamesOf(db, kMemberTypes, organization);
    const auto& templates = MemberTypeTemplates::all();
    std::string hash;
    for (std::size_t position = 0; position < templates.size(); ++position) {
        const auto& item = templates[position];
        // "blank" is the start of a type of one's own, never a type by itself.
        if (item.key == "blank" || given.count(item.key)) continue;
        const std::string code = toUpperAscii(item.key);
        if (!taken.holds(item.key, item.name, code)) {
            // One random starting password for the types of this call: a hash costs about 60 ms
            // and the store is locked meanwhile.
            if (hash.empty()) {
                try {
                    hash = passwordHash();
                } catch (const std::exception&) {
                    // No password salt yet: the types are given at the first listing instead.
                    return;
                }
            }
            const std::string id = SecurityService::generateUuidV7();
            Json row = {{"id", id},
                        {"tenant_id", organization},
                        {"name", item.name},
                        {"code", code},
                        {"template_key", item.key},
                        {"default_password_hash", hash},
                        {"status", "active"},
                        {"display_order", static_cast<long long>(position)},
                        {"created_at", now},
                        {"updated_at", now}};
            if (item.description) row["description"] = *item.description;
            members::insertMemberStoreRow(db, kMemberTypes, row);
            Json fields = Json::array();
            for (const auto& field : item.fields) fields.push_back(field.toJson());
            members::replaceMemberTypeFields(db, id, members::normalizeMemberTypeFields(fields), now);
            taken.add(item.key, item.name, code);
        }
        TemplateSeedMarks::markGiven(db, organization, kMemberTypes, item.key);
    }
}

std::optional<std::string> organizationType(sqlite::Connection& db, const std::string& organization) {
    for (const char* sql : {"SELECT organization_type_id AS type FROM tenants WHERE id = ? LIMIT 1",
                            "SELECT organization_type_id AS type FROM library_info WHERE ? IS NOT NULL LIMIT 1"}) {
        try {
            if (const auto row = db.queryOne(sql, {organization})) {
                const std::string type = members::trimmedAt(*row, "type");
                if (!type.empty()) return type;
            }
        } catch (const sqlite::SqliteError&) {
            // An older store without the column: the order of an organization of no known type.
        }
    }
    return std::nullopt;
}

void seedMembershipPlans(sqlite::Connection& db, const std::string& organization, const std::string& now) {
    std::vector<std::string> libraryIds;
    for (const auto& row : db.query("SELECT id FROM libraries WHERE tenant_id = ? ORDER BY is_main DESC, created_at, id",
                                    {organization})) {
        const std::string id = members::trimmedAt(row, "id");
        if (!id.empty()) libraryIds.push_back(id);
    }
    // A plan is offered in at least one library: the plans wait for the first one.
    if (libraryIds.empty()) return;
    const auto given = TemplateSeedMarks::givenKeys(db, organization, kMembershipPlans);
    auto taken = takenNamesOf(db, kMembershipPlans, organization);
    const auto templates = MembershipPlanTemplates::forOrganizationType(organizationType(db, organization));
    for (std::size_t position = 0; position < templates.size(); ++position) {
        const auto& item = templates[position];
        if (given.count(item.key)) continue;
        const std::string code = toUpperAscii(trim(item.code));
        if (!taken.holds(item.key, item.name, code)) {
            const std::string id = SecurityService::generateUuidV7();
            Json row = {{"id", id},
                        {"tenant_id", organization},
                        {"name", trim(item.name)},
                        {"code", code},
                        {"membership_type", item.membershipType.empty() ? std::string("free") : item.membershipType},
                        {"tags", "[]"},
                        {"status", "active"},
                        {"setup_mode", "quick"},
                        {"template_key", item.key},
                        {"display_order", static_cast<long long>(position)},
                        {"created_at", now},
                        {"updated_at", now}};
            if (!item.description.empty()) row["description"] = item.description;
            members::insertMemberStoreRow(db, kMembershipPlans, row);
            members::replacePlanLibraries(db, id, libraryIds, now);
            Json groups = Json::array();
            for (const auto& group : MembershipPlanTemplates::presetRuleGroups(item.key)) groups.push_back(group.toJson());
            members::replacePlanRules(db, id, groups, now);
            taken.add(item.key, item.name, code);
        }
        TemplateSeedMarks::markGiven(db, organization, kMembershipPlans, item.key);
    }
}

}  // namespace

void seed(sqlite::Connection& db, const std::string& organization, const std::string& now,
          const std::function<std::string()>& passwordHash) {
    if (trim(organization).empty()) return;
    SqliteSchema::createMemberTypeTables(db);
    SqliteSchema::createMembershipPlanTables(db);
    TemplateSeedMarks::ensureTable(db);
    seedMemberTypes(db, organization, now, passwordHash);
    seedMembershipPlans(db, organization, now);
}

void seedEveryOrganization(sqlite::Connection& db, const std::string& now,
                           const std::function<std::string()>& passwordHash) {
    if (!db.tableExists("tenants") || !db.tableExists("libraries")) return;
    for (const auto& row : db.query("SELECT id FROM tenants ORDER BY id")) {
        seed(db, members::trimmedAt(row, "id"), now, passwordHash);
    }
}

}  // namespace shelvora::DefaultMemberCatalogues
