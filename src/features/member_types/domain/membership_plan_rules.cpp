#include "features/member_types/domain/membership_plan_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::MembershipPlanRules {

namespace {

using Json = nlohmann::ordered_json;
using K = RuleKind;

bool planRuleAllDigits(std::string_view text) { return text_shape::isDigits(text); }

// "12", "12.", "12.5" or ".5".
bool isPlainDecimal(std::string_view text) {
    const auto point = text.find('.');
    if (point == std::string_view::npos) return text_shape::isDigits(text);
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(point + 1);
    return text_shape::isDigits(whole, 0) && text_shape::isDigits(fraction, 0) && (!whole.empty() || !fraction.empty());
}

// The stored value as the editor's value for the spec, or nothing when it does not fit.
std::optional<std::string> numberTextOf(const Json& value) {
    if (value.is_number()) return numberText(value);
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        if (!text.empty() && acceptsNumberInput(text) && text != ".") return text;
    }
    return std::nullopt;
}

MembershipRule ruleFor(const RuleSpec& spec, const RuleValues& values, long long order) {
    MembershipRule rule;
    rule.ruleKey = std::string(spec.ruleKey);
    rule.label = std::string(spec.ruleKey);
    rule.enabled = true;
    rule.advancedOnly = false;
    rule.displayOrder = order;
    const auto text = values.texts.find(rule.ruleKey);
    if (spec.kind == K::Toggle || text == values.texts.end()) {
        const auto flag = values.toggles.find(rule.ruleKey);
        const bool on = spec.ruleKey == "renewal_allowed" || (flag != values.toggles.end() && flag->second);
        rule.value = on;
        rule.valueType = "boolean";
    } else {
        rule.value = numberValue(text->second);
        rule.valueType = "number";
    }
    return rule;
}

}  // namespace

const std::vector<RuleSpec>& table() {
    static const std::vector<RuleSpec> rules{
        {"validity", "duration_days", "Duration Days", K::Number, "365", false, "", false},
        {"validity", "grace_days", "Grace Period", K::Number, "0", false, "", false},
        {"validity", "renewal_allowed", "", K::Toggle, "", true, "", false},
        {"validity", "auto_renewal", "Auto Renewal", K::Toggle, "", false, "", false},
        {"pricing", "registration_fee", "Registration Fee", K::Money, "0", false, "", false},
        {"pricing", "membership_fee", "Membership Fee", K::Money, "0", false, "", false},
        {"pricing", "renewal_fee", "Renewal Fee", K::Money, "0", false, "", false},
        {"pricing", "security_deposit", "Security Deposit", K::Money, "0", false, "", false},
        {"pricing", "refundable_deposit", "Refundable Security Deposit", K::Toggle, "", false, "", false},
        {"pricing", "fine_applicable", "Fine Applicable", K::Toggle, "", false, "", false},
        {"pricing", "late_fine_per_day", "Late Fine Per Day", K::Money, "0", false, "fine_applicable", false},
        {"pricing", "maximum_fine_limit", "Maximum Fine Limit", K::Money, "0", false, "fine_applicable", false},
        {"pricing", "tax_applicable", "Tax Applicable", K::Toggle, "", false, "", false},
        {"pricing", "tax_percentage", "Tax Percentage", K::Number, "0", false, "tax_applicable", false},
        {"borrowing", "unlimited_borrowing", "Unlimited Borrowing", K::Toggle, "", false, "", false},
        {"borrowing", "borrow_limit", "Maximum Borrow Limit", K::Number, "6", false, "unlimited_borrowing", true},
        {"borrowing", "borrow_duration_days", "Default Borrow Duration", K::Number, "14", false, "", false},
        {"borrowing", "unlimited_renewals_per_collection", "Unlimited Renewal Per Collection", K::Toggle, "", false, "",
         false},
        {"borrowing", "renewal_limit", "Renewal Limit Per Item", K::Number, "1", false,
         "unlimited_renewals_per_collection", true},
        {"borrowing", "reservation_limit", "Reservation Limit", K::Number, "1", false, "", false},
        {"borrowing", "hold_reservation_days", "Hold Reservation Days", K::Number, "2", false, "", false},
        {"borrowing", "allow_self_circulation", "Allow Self Circulation", K::Toggle, "", false, "", false},
        {"collection_access", "general_collection_access", "General Collection", K::Toggle, "", true, "", false},
        {"collection_access", "premium_collection_access", "Premium Collection", K::Toggle, "", false, "", false},
        {"collection_access", "rare_collection_access", "Rare Collection", K::Toggle, "", false, "", false},
        {"collection_access", "research_collection_access", "Research Collection", K::Toggle, "", false, "", false},
        {"collection_access", "journal_access", "Journal Access", K::Toggle, "", false, "", false},
        {"collection_access", "ebook_access", "eBook Access", K::Toggle, "", false, "", false},
        {"collection_access", "audiobook_access", "Audiobook Access", K::Toggle, "", false, "", false},
        {"collection_access", "multimedia_access", "Video/Multimedia Access", K::Toggle, "", false, "", false},
        {"collection_access", "reference_only_access", "Reference-Only Access", K::Toggle, "", false, "", false},
        {"collection_access", "digital_library_access", "Digital Library", K::Toggle, "", false, "", false},
        {"facility_access", "reading_room_access", "Reading Room", K::Toggle, "", true, "", false},
        {"facility_access", "silent_zone_access", "Silent Zone", K::Toggle, "", false, "", false},
        {"facility_access", "study_cabin_access", "Study Cabin", K::Toggle, "", false, "", false},
        {"facility_access", "computer_wifi_access", "Computer/WiFi", K::Toggle, "", false, "", false},
        {"facility_access", "locker_facility", "Locker Facility", K::Toggle, "", false, "", false},
        {"facility_access", "printing_photocopy_access", "Printing/Photocopy", K::Toggle, "", false, "", false},
        {"facility_access", "extended_hours_access", "Extended Hours", K::Toggle, "", false, "", false},
    };
    return rules;
}

const RuleSpec* find(std::string_view ruleKey) {
    for (const auto& spec : table()) {
        if (spec.ruleKey == ruleKey) return &spec;
    }
    return nullptr;
}

const std::vector<std::string_view>& groupKeys() {
    static const std::vector<std::string_view> keys{"validity", "pricing", "borrowing", "collection_access",
                                                    "facility_access"};
    return keys;
}

bool RuleValues::editable(std::string_view ruleKey) const {
    const auto* spec = find(ruleKey);
    if (!spec || spec->dependsOn.empty()) return true;
    const auto flag = toggles.find(std::string(spec->dependsOn));
    const bool on = flag != toggles.end() && flag->second;
    return spec->editableWhenOff ? !on : on;
}

RuleValues startingValues(const std::optional<MembershipPlan>& plan) {
    RuleValues values;
    for (const auto& spec : table()) {
        if (spec.kind == K::Toggle) {
            values.toggles[std::string(spec.ruleKey)] = spec.defaultOn;
        } else {
            values.texts[std::string(spec.ruleKey)] = std::string(spec.defaultText);
        }
    }
    if (!plan) return values;
    for (const auto& group : plan->ruleGroups) {
        for (const auto& rule : group.rules) {
            const auto* spec = find(rule.ruleKey);
            if (!spec || rule.value.is_null()) continue;
            if (rule.value.is_string()) {
                if (toLowerAscii(trim(rule.value.get<std::string>())) == "null") continue;
            }
            if (spec->kind == K::Toggle) {
                if (rule.value.is_boolean()) values.toggles[rule.ruleKey] = rule.value.get<bool>();
            } else if (const auto text = numberTextOf(rule.value)) {
                values.texts[rule.ruleKey] = *text;
            }
        }
    }
    return values;
}

Json numberValue(std::string_view text) {
    const std::string trimmed = trim(text);
    if (planRuleAllDigits(trimmed)) {
        long long whole = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), whole);
        if (error == std::errc() && end == trimmed.data() + trimmed.size()) return whole;
    }
    if (isPlainDecimal(trimmed)) {
        double number = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
        if (error == std::errc() && end == trimmed.data() + trimmed.size() && std::isfinite(number)) return number;
    }
    return trimmed;
}

std::string numberText(const Json& value) {
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
            return std::to_string(static_cast<long long>(number));
        }
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
        if (error == std::errc()) return std::string(buffer, end);
    }
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool acceptsNumberInput(std::string_view text) {
    // Digits with at most one point, or nothing yet.
    const auto point = text.find('.');
    if (point == std::string_view::npos) return text_shape::isDigits(text, 0);
    return text_shape::isDigits(text.substr(0, point), 0) && text_shape::isDigits(text.substr(point + 1), 0);
}

std::vector<MembershipRuleGroup> ruleGroups(const RuleValues& values) {
    std::vector<MembershipRuleGroup> groups;
    for (const auto groupKey : groupKeys()) {
        MembershipRuleGroup group;
        group.groupKey = std::string(groupKey);
        group.label = std::string(groupKey);
        group.displayOrder = 0;
        long long position = 0;
        for (const auto& spec : table()) {
            if (spec.groupKey == groupKey) group.rules.push_back(ruleFor(spec, values, position++));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<MembershipRuleGroup> mergedRuleGroups(const std::vector<MembershipRuleGroup>& stored,
                                                  const RuleValues& values) {
    std::vector<MembershipRuleGroup> groups = stored;
    std::map<std::string, bool> present;
    for (auto& group : groups) {
        for (auto& rule : group.rules) {
            const auto* spec = find(rule.ruleKey);
            // The rule with no control keeps what it holds; its kind check is the circulation store's.
            if (!spec || spec->ruleKey == "renewal_allowed") {
                if (spec) present[rule.ruleKey] = true;
                continue;
            }
            const MembershipRule written = ruleFor(*spec, values, rule.displayOrder);
            rule.value = written.value;
            rule.valueType = written.valueType;
            present[rule.ruleKey] = true;
        }
    }
    for (const auto groupKey : groupKeys()) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const MembershipRuleGroup& g) { return g.groupKey == groupKey; });
        for (const auto& spec : table()) {
            if (spec.groupKey != groupKey || present.count(std::string(spec.ruleKey))) continue;
            if (group == groups.end()) {
                MembershipRuleGroup added;
                added.groupKey = std::string(groupKey);
                added.label = std::string(groupKey);
                groups.push_back(std::move(added));
                group = groups.end() - 1;
            }
            group->rules.push_back(ruleFor(spec, values, static_cast<long long>(group->rules.size())));
        }
    }
    return groups;
}

}  // namespace shelvora::MembershipPlanRules
