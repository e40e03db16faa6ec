#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/membership_plan.h"

namespace shelvora {

// A built-in membership plan a new organization is offered.
struct MembershipPlanTemplate {
    std::string key;
    std::string name;
    std::string code;
    std::string membershipType;
    std::string description;

    bool operator==(const MembershipPlanTemplate&) const = default;
};

// The ten built-in plan templates, their order for an organization type and the rule groups a
// plan made from one starts with.
namespace MembershipPlanTemplates {

// In their table order, "student" first.
const std::vector<MembershipPlanTemplate>& all();
// Every template, those that suit the organization type (trimmed, any letter case) first.
std::vector<MembershipPlanTemplate> forOrganizationType(const std::optional<std::string>& organizationType);
// Validity, borrowing, collection access and facility access rules of a plan from the template.
std::vector<MembershipRuleGroup> presetRuleGroups(const std::string& templateKey);

}  // namespace MembershipPlanTemplates
}  // namespace shelvora
