#include "core/models/membership_plan.h"

#include "core/models/model_value_readers.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace model_values;

// The value of the first key present (and not null), or null.
Json planModelFirstOf(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = map.find(key);
        if (it != map.end() && !it->is_null()) return *it;
    }
    return nullptr;
}

// An explicit false or "0" switches the flag off; anything else, absence included, leaves it on.
bool planModelReadEnabled(const Json& map) {
    const auto it = map.find("enabled");
    if (it == map.end()) return true;
    if (it->is_boolean()) return it->get<bool>();
    return textOf(*it) != "0";
}

// The key-value elements of a list, each read by `read`; anything that is not a list gives none.
template <typename T, typename Read>
std::vector<T> planModelReadObjects(const Json& list, Read read) {
    std::vector<T> out;
    if (!list.is_array()) return out;
    for (const auto& element : list) {
        if (element.is_object()) out.push_back(read(element));
    }
    return out;
}

Json member(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? Json(nullptr) : *it;
}

template <typename T>
Json planModelListOf(const std::vector<T>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(item.toJson());
    return out;
}

Json planModelOptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

MembershipRule MembershipRule::fromJson(const Json& map) {
    MembershipRule rule;
    if (!map.is_object()) return rule;
    rule.id = readOptionalText(map, "id");
    rule.ruleKey = textOf(planModelFirstOf(map, {"rule_key", "key"}));
    rule.label = readText(map, "label");
    const Json valueType = planModelFirstOf(map, {"value_type", "type"});
    rule.valueType = valueType.is_null() ? "string" : textOf(valueType);
    // A present "value" wins even when it is null.
    const Json stored = map.contains("value") ? map.at("value") : member(map, "value_json");
    rule.value = normalizeMembershipRuleValue(membershipRuleValue(stored), rule.valueType);
    rule.enabled = planModelReadEnabled(map);
    rule.advancedOnly = readFlag(map, "advanced_only");
    rule.displayOrder = readWholeNumber(map, "display_order");
    return rule;
}

Json MembershipRule::toJson() const {
    Json out = Json::object();
    out["rule_key"] = ruleKey;
    out["label"] = label;
    out["value_type"] = valueType;
    out["value"] = value;
    out["enabled"] = enabled;
    out["advanced_only"] = advancedOnly;
    out["display_order"] = displayOrder;
    return out;
}

MembershipRuleGroup MembershipRuleGroup::fromJson(const Json& map) {
    MembershipRuleGroup group;
    if (!map.is_object()) return group;
    group.id = readOptionalText(map, "id");
    group.groupKey = textOf(planModelFirstOf(map, {"group_key", "key"}));
    group.label = readText(map, "label");
    group.displayOrder = readWholeNumber(map, "display_order");
    group.rules = planModelReadObjects<MembershipRule>(member(map, "rules"), MembershipRule::fromJson);
    return group;
}

Json MembershipRuleGroup::toJson() const {
    Json out = Json::object();
    out["group_key"] = groupKey;
    out["label"] = label;
    out["display_order"] = displayOrder;
    out["rules"] = planModelListOf(rules);
    return out;
}

std::optional<Json> MembershipPlan::ruleValue(const std::string& ruleKey) const {
    for (const auto& group : ruleGroups) {
        for (const auto& rule : group.rules) {
            if (rule.ruleKey == ruleKey) return rule.value;
        }
    }
    return std::nullopt;
}

MembershipPlan MembershipPlan::fromJson(const Json& map) {
    MembershipPlan plan;
    if (!map.is_object()) return plan;
    plan.id = readText(map, "id");
    plan.tenantId = readText(map, "tenant_id");
    plan.name = readText(map, "name");
    plan.code = readText(map, "code");
    plan.membershipType = readText(map, "membership_type", "free");
    plan.description = readOptionalText(map, "description");
    plan.tags = stringList(member(map, "tags"));
    plan.status = readText(map, "status", "active");
    plan.setupMode = readText(map, "setup_mode", "quick");
    plan.templateKey = readOptionalText(map, "template_key");
    plan.displayOrder = readWholeNumber(map, "display_order");
    plan.libraries = planModelReadObjects<Library>(member(map, "libraries"), Library::fromJson);
    plan.libraryIds = stringList(member(map, "library_ids"));
    // A local row keeps the groups as JSON text; the cloud sends a list.
    plan.ruleGroups = planModelReadObjects<MembershipRuleGroup>(listValue(member(map, "rule_groups")),
                                                       MembershipRuleGroup::fromJson);
    return plan;
}

Json MembershipPlan::toJson() const {
    Json out = Json::object();
    out["tenant_id"] = tenantId;
    out["name"] = name;
    out["code"] = code;
    out["membership_type"] = membershipType;
    out["description"] = planModelOptionalText(description);
    out["tags"] = tags;
    out["status"] = status;
    out["setup_mode"] = setupMode;
    out["template_key"] = planModelOptionalText(templateKey);
    out["display_order"] = displayOrder;
    out["library_ids"] = libraryIds;
    out["rule_groups"] = planModelListOf(ruleGroups);
    return out;
}

MembershipPlanListResult MembershipPlanListResult::fromJson(const Json& answer) {
    MembershipPlanListResult result;
    if (answer.is_object()) result.plans = planModelReadObjects<MembershipPlan>(member(answer, "plans"), MembershipPlan::fromJson);
    return result;
}

}  // namespace shelvora
