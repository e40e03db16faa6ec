#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The borrowing-rule exceptions view and the policy dialog: which records are listed (policy
// records are not), the rule editor's record, and the organization or library policy draft laid
// over its stored record. A limit must be a whole number; anything else is refused, never saved
// as 1.
namespace shelvora::borrowing_rules {

using Json = nlohmann::ordered_json;

// The exceptions (records without a "policyScope"), in the service's order.
std::vector<Json> listedRules(const std::vector<Json>& rules);

// The list row's texts: priority (10 when absent) and material type ("All" when absent; `all`
// names it in the current language).
struct RuleSummary {
    std::string name;
    std::string priority;
    std::string materialType;  // empty: all types
};
RuleSummary ruleSummary(const Json& rule);

// The rule's id as text (the key of deletion).
std::string ruleId(const Json& rule);

// A typed limit: a whole number of 0 or more; for the policy an empty text is "no limit".
struct LimitEntry {
    bool valid = false;
    std::optional<long long> value;  // none: unlimited (policy only)
};
LimitEntry readRuleLimit(const std::string& text, bool emptyMeansUnlimited);

// The limit field's text of a rule or draft: the "borrowing"/"sameTitleActiveCopyLimit" value;
// empty when the key holds no value, "1" when the map or the key is missing.
std::string limitText(const Json& rule);

// The rule as saved from the editor: trimmed name and the borrowing map with the limit; every
// other key as loaded.
Json ruleForSave(const Json& rule, const std::string& name, long long limit);

// The policy draft of a scope ("organization" or "library"), with the stored record of that
// scope (and, for a library, that library) laid over it key by key at the top level.
Json policyDraft(const std::string& scope, const std::vector<Json>& rules, const std::string& activeLibraryId);
// The draft with a new limit (none: unlimited).
Json patchPolicyLimit(const Json& draft, std::optional<long long> limit);

}  // namespace shelvora::borrowing_rules
