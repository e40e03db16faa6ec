#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"

namespace shelvora {

// One rule of a plan (a fee, a limit, an access switch); rules of any key are carried.
struct MembershipRule {
    std::optional<std::string> id;
    std::string ruleKey;
    std::string label;
    std::string valueType = "string";  // "string", "number" or "boolean" in practice
    nlohmann::ordered_json value;      // null when the rule has none
    bool enabled = true;
    bool advancedOnly = false;
    long long displayOrder = 0;

    // Tolerant: stored values are unwrapped and a "boolean" rule's value becomes a boolean.
    static MembershipRule fromJson(const nlohmann::ordered_json& map);
    // The rule as a create or update body carries it (no "id").
    nlohmann::ordered_json toJson() const;

    bool operator==(const MembershipRule&) const = default;
};

struct MembershipRuleGroup {
    std::optional<std::string> id;
    std::string groupKey;
    std::string label;
    long long displayOrder = 0;
    std::vector<MembershipRule> rules;

    static MembershipRuleGroup fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const MembershipRuleGroup&) const = default;
};

// What a member subscribes to: validity, fees, limits and access, as rules in groups.
struct MembershipPlan {
    std::string id;  // "" for a plan not saved yet
    std::string tenantId;
    std::string name;
    std::string code;
    std::string membershipType = "free";
    std::optional<std::string> description;
    std::vector<std::string> tags;
    std::string status = "active";  // "active" or "inactive"
    std::string setupMode = "quick";
    std::optional<std::string> templateKey;
    long long displayOrder = 0;
    // The libraries as the server describes them (read only, never sent back).
    std::vector<Library> libraries;
    std::vector<std::string> libraryIds;  // where the plan is offered
    std::vector<MembershipRuleGroup> ruleGroups;

    bool isActive() const { return status == "active"; }

    // The value of the first rule with this key, groups and rules in list order, enabled or
    // not; nothing when no rule has the key.
    std::optional<nlohmann::ordered_json> ruleValue(const std::string& ruleKey) const;

    // Throws only where a library object does (Library::fromJson).
    static MembershipPlan fromJson(const nlohmann::ordered_json& map);
    // The create or update body: no "id" (it travels in the path) and no "libraries".
    nlohmann::ordered_json toJson() const;

    bool operator==(const MembershipPlan&) const = default;
};

struct MembershipPlanListResult {
    std::vector<MembershipPlan> plans;

    // From the answer's "plans".
    static MembershipPlanListResult fromJson(const nlohmann::ordered_json& answer);
};

}  // namespace shelvora
