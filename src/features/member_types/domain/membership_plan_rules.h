#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/membership_plan.h"

namespace shelvora {

// The plan editor's fixed set of 39 rules in five groups, how a plan's stored rules become the
// editor's values, and how those values become the rule groups saved with the plan.
namespace MembershipPlanRules {

enum class RuleKind { Number, Money, Toggle };

struct RuleSpec {
    std::string_view groupKey;
    std::string_view ruleKey;
    std::string_view label;  // English; empty for the rule with no control
    RuleKind kind;
    std::string_view defaultText;  // number rules
    bool defaultOn;                // toggle rules
    // The toggle that must be on (or, when `editableWhenOff`, off) for the number to be editable.
    std::string_view dependsOn;
    bool editableWhenOff;
};

// In saving order: validity, pricing, borrowing, collection_access, facility_access.
const std::vector<RuleSpec>& table();
const RuleSpec* find(std::string_view ruleKey);
const std::vector<std::string_view>& groupKeys();

// The editor's values: number rules as the text of their field, toggle rules as flags.
struct RuleValues {
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> toggles;

    bool editable(std::string_view ruleKey) const;
    bool operator==(const RuleValues&) const = default;
};

// The defaults, overlaid with the plan's stored values. A stored value of the wrong kind for
// its key (a flag for a number, anything but a flag for a toggle, a text that is not a number)
// leaves the key's default; keys outside the table are not the editor's business.
RuleValues startingValues(const std::optional<MembershipPlan>& plan);

// The number a field's text saves as: a whole number, else a decimal, else the trimmed text.
nlohmann::ordered_json numberValue(std::string_view text);
// The text a stored number shows as ("365", "1.5").
std::string numberText(const nlohmann::ordered_json& value);
// Whether a number field accepts the text as typed: digits with at most one decimal point.
bool acceptsNumberInput(std::string_view text);

// The five groups with the 39 rules, built from the values (a new plan's form).
std::vector<MembershipRuleGroup> ruleGroups(const RuleValues& values);

// The stored groups with the editor's values written into the rules it shows; everything else
// (group and rule labels, orders, flags, "renewal_allowed", rules of other keys) stays as stored.
// Table rules the plan lacks are added to their group (the group is added when missing).
std::vector<MembershipRuleGroup> mergedRuleGroups(const std::vector<MembershipRuleGroup>& stored,
                                                  const RuleValues& values);

}  // namespace MembershipPlanRules
}  // namespace shelvora
