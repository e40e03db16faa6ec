#include "core/database/sqlite/modules/members/membership_plan_rows.h"

#include <map>
#include <set>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora::members {

namespace {

constexpr std::size_t kPlanCodeLimit = 60;

Json planRuleValue(const Json& stored) {
    if (!stored.is_string()) return nullptr;
    const Json decoded = Json::parse(stored.get<std::string>(), nullptr, false);
    if (decoded.is_discarded()) return nullptr;
    if (decoded.is_object() && decoded.contains("value")) return decoded["value"];
    return decoded;
}

Json planTagList(const Json& stored) {
    if (stored.is_array()) return stored;
    if (stored.is_string()) {
        const Json decoded = Json::parse(stored.get<std::string>(), nullptr, false);
        if (!decoded.is_discarded() && decoded.is_array()) return decoded;
    }
    return Json::array();
}

bool planFlagIs(const Json& value, bool wanted) {
    if (value.is_boolean()) return value.get<bool>() == wanted;
    if (value.is_number()) return value.get<double>() == (wanted ? 1 : 0);
    return false;
}

long long planOrder(const Json& value, long long fallback) {
    if (value.is_number_integer()) return value.get<long long>();
    return wholeNumberText(value).value_or(fallback);
}

}  // namespace

std::vector<std::string> planStringList(const Json& value) { return MemberTypeModule::fieldOptions(value); }

std::vector<Json> serializeMembershipPlans(sqlite::Connection& db, const std::vector<sqlite::Row>& plans) {
    std::vector<std::string> ids;
    for (const auto& plan : plans) ids.push_back(textAt(plan, "id").value_or(""));
    std::map<std::string, Json> libraries;
    std::map<std::string, Json> groups;
    if (!ids.empty()) {
        for (const auto& list : chunks(ids)) {
            const sqlite::Params params(list.begin(), list.end());
            for (const auto& row : db.query(
                     "SELECT pl.membership_plan_id AS plan_id, l.id, l.tenant_id, l.name, l.description, l.is_main, "
                     "l.created_at, l.updated_at FROM membership_plan_libraries pl INNER JOIN libraries l ON l.id = "
                     "pl.library_id WHERE pl.membership_plan_id IN (" + placeholders(list.size()) +
                         ") ORDER BY l.created_at ASC, l.name ASC",
                     params)) {
                Json library = row;
                library.erase("plan_id");
                auto& list = libraries[textAt(row, "plan_id").value_or("")];
                if (list.is_null()) list = Json::array();
                list.push_back(library);
            }
            std::map<std::string, Json> rulesByGroup;
            for (const auto& rule : db.query(
                     "SELECT r.* FROM membership_rules r INNER JOIN membership_rule_groups g ON g.id = "
                     "r.membership_rule_group_id WHERE g.membership_plan_id IN (" + placeholders(list.size()) +
                         ") ORDER BY r.display_order ASC, r.rule_key ASC",
                     params)) {
                auto& list = rulesByGroup[textAt(rule, "membership_rule_group_id").value_or("")];
                if (list.is_null()) list = Json::array();
                list.push_back(Json{{"id", rule["id"]},
                                    {"rule_key", rule["rule_key"]},
                                    {"label", rule["label"]},
                                    {"value_type", rule["value_type"]},
                                    {"value", planRuleValue(rule["value_json"])},
                                    {"enabled", !planFlagIs(rule["enabled"], false)},
                                    {"advanced_only", planFlagIs(rule["advanced_only"], true)},
                                    {"display_order", rule["display_order"]}});
            }
            for (const auto& group : db.query("SELECT * FROM membership_rule_groups WHERE membership_plan_id IN (" +
                                                  placeholders(list.size()) + ") ORDER BY display_order ASC, group_key ASC",
                                              params)) {
                const std::string groupId = textAt(group, "id").value_or("");
                auto& list = groups[textAt(group, "membership_plan_id").value_or("")];
                if (list.is_null()) list = Json::array();
                const auto rules = rulesByGroup.find(groupId);
                list.push_back(Json{{"id", group["id"]},
                                    {"group_key", group["group_key"]},
                                    {"label", group["label"]},
                                    {"display_order", group["display_order"]},
                                    {"rules", rules == rulesByGroup.end() ? Json::array() : rules->second}});
            }
        }
    }
    std::vector<Json> served;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        Json plan = plans[i];
        plan["tags"] = planTagList(plans[i].value("tags", Json(nullptr)));
        const Json planLibraries = libraries.count(ids[i]) ? libraries[ids[i]] : Json::array();
        plan["libraries"] = planLibraries;
        Json libraryIds = Json::array();
        for (const auto& library : planLibraries) libraryIds.push_back(textAt(library, "id").value_or(""));
        plan["library_ids"] = libraryIds;
        plan["rule_groups"] = groups.count(ids[i]) ? groups[ids[i]] : Json::array();
        served.push_back(std::move(plan));
    }
    return served;
}

Json serializeMembershipPlan(sqlite::Connection& db, const sqlite::Row& plan) {
    return serializeMembershipPlans(db, {plan}).front();
}

void replacePlanLibraries(sqlite::Connection& db, std::string_view planId, const std::vector<std::string>& libraryIds,
                          const std::string& now) {
    const std::string plan(planId);
    db.execute("DELETE FROM membership_plan_libraries WHERE membership_plan_id = ?", {plan});
    std::set<std::string> seen;
    for (const auto& library : libraryIds) {
        if (!seen.insert(library).second) continue;
        db.execute("INSERT INTO membership_plan_libraries (id, membership_plan_id, library_id, created_at, updated_at) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {SecurityService::generateUuidV7(), plan, library, now, now});
    }
}

void replacePlanRules(sqlite::Connection& db, std::string_view planId, const Json& ruleGroups, const std::string& now) {
    const std::string plan(planId);
    db.execute("DELETE FROM membership_rules WHERE membership_rule_group_id IN (SELECT id FROM membership_rule_groups "
               "WHERE membership_plan_id = ?)",
               {plan});
    db.execute("DELETE FROM membership_rule_groups WHERE membership_plan_id = ?", {plan});
    if (!ruleGroups.is_array()) return;
    long long i = 0;
    for (const auto& group : ruleGroups) {
        if (!group.is_object()) continue;
        const std::string groupId = SecurityService::generateUuidV7();
        db.execute("INSERT INTO membership_rule_groups (id, membership_plan_id, group_key, label, display_order, "
                   "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {groupId, plan, textAt(group, "group_key").value_or("group_" + std::to_string(i)),
                    textAt(group, "label"), planOrder(group.value("display_order", Json(nullptr)), i + 1), now, now});
        long long j = 0;
        const Json rules = group.value("rules", Json::array());
        for (const auto& rule : rules.is_array() ? rules : Json::array()) {
            if (!rule.is_object()) continue;
            db.execute("INSERT INTO membership_rules (id, membership_rule_group_id, rule_key, label, value_type, "
                       "value_json, enabled, advanced_only, display_order, created_at, updated_at) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {SecurityService::generateUuidV7(), groupId,
                        textAt(rule, "rule_key").value_or("rule_" + std::to_string(j)), textAt(rule, "label"),
                        textAt(rule, "value_type").value_or("string"),
                        Json{{"value", rule.value("value", Json(nullptr))}}.dump(),
                        planFlagIs(rule.value("enabled", Json(nullptr)), false) ? 0 : 1,
                        planFlagIs(rule.value("advanced_only", Json(nullptr)), true) ? 1 : 0,
                        planOrder(rule.value("display_order", Json(nullptr)), j + 1), now, now});
            ++j;
        }
        ++i;
    }
}

std::string uniquePlanName(sqlite::Connection& db, std::string_view organization, std::string_view candidate) {
    const std::string tenant(organization);
    std::string name(candidate);
    for (long long n = 2; db.queryOne("SELECT 1 FROM membership_plans WHERE tenant_id = ? AND name = ? LIMIT 1",
                                      {tenant, name});
         ++n) {
        name = std::string(candidate) + " " + std::to_string(n);
    }
    return name;
}

std::string uniquePlanCode(sqlite::Connection& db, std::string_view organization, std::string_view candidate) {
    std::string base;
    for (const char c : toUpperAscii(candidate)) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            base.push_back(c);
        } else if (base.empty() || base.back() != '_') {
            base.push_back('_');
        }
    }
    base = base.substr(0, kPlanCodeLimit);
    const std::string tenant(organization);
    std::string code = base;
    for (long long n = 2; db.queryOne("SELECT 1 FROM membership_plans WHERE tenant_id = ? AND code = ? LIMIT 1",
                                      {tenant, code});
         ++n) {
        const std::string suffix = "_" + std::to_string(n);
        code = base.substr(0, kPlanCodeLimit - suffix.size()) + suffix;
    }
    return code;
}

}  // namespace shelvora::members
