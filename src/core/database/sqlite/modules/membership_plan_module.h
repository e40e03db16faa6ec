#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// The organization's membership plans (db.membershipPlans()): named, coded bundles of rules in
// rule groups (validity, pricing, borrowing, collection and facility access), offered in some of
// its libraries. Plans travel as read forms: every plan column with "tags" as a list, plus
// "libraries", "library_ids" and "rule_groups" (each with its "rules" and their decoded "value").
// Every write runs in one transaction with an audit entry; refusals throw StateError. A staff
// member limited to libraries sees and changes only plans of those libraries.
class MembershipPlanModule {
public:
    // Reading plans is part of the member screens, so any of these keys will do.
    static constexpr std::string_view kViewPermissions[] = {"membership_plans.view", "members.view", "members.create",
                                                             "members.update", "pending_registrations.view"};

    explicit MembershipPlanModule(SqliteDatabase& database);

    // Ordered by display order, creation time and name; active and inactive alike.
    std::vector<nlohmann::ordered_json> getMembershipPlanRows(const std::optional<std::string>& tenantId);
    // saveForm: tenant_id, name, code, membership_type, description, tags, status, setup_mode,
    // template_key, display_order, library_ids, rule_groups ([{group_key, label, display_order,
    // rules: [{rule_key, label, value_type, value, enabled, advanced_only, display_order}]}]).
    nlohmann::ordered_json createMembershipPlanRow(const nlohmann::ordered_json& saveForm);
    // Replaces the plan's columns, libraries and rules (rules absent: none remain).
    nlohmann::ordered_json updateMembershipPlanRow(std::string_view id, const nlohmann::ordered_json& saveForm);
    nlohmann::ordered_json updateMembershipPlanStatusRow(std::string_view id, const std::string& status);
    // A new inactive plan named "<name> Copy" (then " 2", " 3" ...) coded "<CODE>_COPY" (at most 60
    // characters; then "_2", "_3" ...), with the source's libraries and rules.
    nlohmann::ordered_json cloneMembershipPlanRow(std::string_view id);
    // A missing id is no error; refuses a plan that a member has.
    void deleteMembershipPlanRow(std::string_view id);

private:
    template <typename Work>
    auto inPlanTransaction(const nlohmann::ordered_json& requestedTenant, Work&& work);

    SqliteDatabase& _database;
};

}  // namespace shelvora
