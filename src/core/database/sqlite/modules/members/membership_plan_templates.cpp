#include "core/database/sqlite/modules/members/membership_plan_templates.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora::MembershipPlanTemplates {

namespace {

using Json = nlohmann::ordered_json;

const std::vector<std::string>& preferredPlanKeys(const std::string& type) {
    static const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> table = {
        {{"school"}, {"student", "faculty", "staff"}},
        {{"college", "university", "educational_institute"}, {"student", "faculty", "research", "staff", "visitor"}},
        {{"public_library", "community_library"}, {"public", "child", "senior", "family", "visitor"}},
        {{"company", "business"}, {"staff", "corporate", "visitor"}},
        {{"government"}, {"staff", "research", "visitor"}},
        {{"home_library"}, {"family", "visitor"}},
    };
    static const std::vector<std::string> fallback = {"public", "staff", "visitor"};
    for (const auto& [types, keys] : table) {
        if (std::find(types.begin(), types.end(), type) != types.end()) return keys;
    }
    return fallback;
}

MembershipRule presetRule(const char* key, const char* valueType, Json value, long long order) {
    MembershipRule rule;
    rule.ruleKey = key;
    rule.label = key;
    rule.valueType = valueType;
    rule.value = std::move(value);
    rule.displayOrder = order;
    return rule;
}

MembershipRuleGroup presetGroup(const char* key, const char* label, long long order, std::vector<MembershipRule> rules) {
    MembershipRuleGroup group;
    group.groupKey = key;
    group.label = label;
    group.displayOrder = order;
    group.rules = std::move(rules);
    return group;
}

}  // namespace

const std::vector<MembershipPlanTemplate>& all() {
    static const std::vector<MembershipPlanTemplate> templates = {
        {"student", "Student Standard", "STUDENT", "student", "Standard student borrowing and access."},
        {"faculty", "Faculty Extended", "FACULTY", "faculty", "Longer borrowing for teachers and faculty."},
        {"research", "Research Extended", "RESEARCH", "research", "Research collection and longer borrowing access."},
        {"staff", "Staff Standard", "STAFF", "corporate", "Standard access for staff and employees."},
        {"public", "Public Standard", "PUBLIC", "paid", "Standard public library membership."},
        {"child", "Child Basic", "CHILD", "child", "Simple child membership with guardian details."},
        {"senior", "Senior Standard", "SENIOR", "senior", "Standard access for senior members."},
        {"family", "Family Plan", "FAMILY", "family", "Membership for family-linked readers."},
        {"corporate", "Corporate Access", "CORPORATE", "corporate", "Workplace and organization library access."},
        {"visitor", "Visitor Reading", "VISITOR", "reading_room", "Short-term reading-room access."},
    };
    return templates;
}

std::vector<MembershipPlanTemplate> forOrganizationType(const std::optional<std::string>& organizationType) {
    const auto& preferred = preferredPlanKeys(toLowerAscii(trim(organizationType.value_or(""))));
    std::vector<MembershipPlanTemplate> ordered;
    for (const auto& key : preferred) {
        for (const auto& item : all()) {
            if (item.key == key) ordered.push_back(item);
        }
    }
    for (const auto& item : all()) {
        if (std::find(preferred.begin(), preferred.end(), item.key) == preferred.end()) ordered.push_back(item);
    }
    return ordered;
}

std::vector<MembershipRuleGroup> presetRuleGroups(const std::string& key) {
    long long borrowDays = 14;
    long long renewals = 1;
    if (key == "faculty") {
        borrowDays = 30;
        renewals = 2;
    } else if (key == "research") {
        borrowDays = 45;
        renewals = 3;
    } else if (key == "staff" || key == "senior" || key == "family") {
        borrowDays = 21;
    } else if (key == "corporate") {
        borrowDays = 30;
    } else if (key == "visitor") {
        borrowDays = 1;
        renewals = 0;
    }
    return {
        presetGroup("validity", "Membership Validity", 2,
                    {presetRule("duration_days", "number", 365, 1), presetRule("renewal_allowed", "boolean", true, 2)}),
        presetGroup("borrowing", "Borrowing Rules", 4,
                    {presetRule("unlimited_borrowing", "boolean", false, 1), presetRule("borrow_limit", "number", 6, 2),
                     presetRule("borrow_duration_days", "number", borrowDays, 3),
                     presetRule("renewal_limit", "number", renewals, 4), presetRule("reservation_limit", "number", 1, 5),
                     presetRule("hold_reservation_days", "number", 2, 6)}),
        presetGroup("collection_access", "Collection Access", 5,
                    {presetRule("general_collection_access", "boolean", true, 1),
                     presetRule("research_collection_access", "boolean", key == "research", 2),
                     presetRule("journal_access", "boolean", key == "faculty" || key == "research", 3),
                     presetRule("reference_only_access", "boolean", key == "visitor", 4)}),
        presetGroup("facility_access", "Facility Access", 6, {presetRule("reading_room_access", "boolean", true, 1)}),
    };
}

}  // namespace shelvora::MembershipPlanTemplates
