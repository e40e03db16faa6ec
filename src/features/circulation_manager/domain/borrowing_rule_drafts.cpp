#include "features/circulation_manager/domain/borrowing_rule_drafts.h"

#include <charconv>

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/circulation_row_text.h"

namespace shelvora::borrowing_rules {

namespace {

std::string ruleScope(const Json& rule) {
    const auto conditions = rule.is_object() ? rule.find("conditions") : rule.end();
    if (conditions == rule.end() || !conditions->is_object()) return "";
    return circulationRowText(*conditions, "policyScope");
}

}  // namespace

std::vector<Json> listedRules(const std::vector<Json>& rules) {
    std::vector<Json> listed;
    for (const Json& rule : rules) {
        if (rule.is_object() && ruleScope(rule).empty()) listed.push_back(rule);
    }
    return listed;
}

RuleSummary ruleSummary(const Json& rule) {
    RuleSummary summary;
    summary.name = circulationRowText(rule, "name");
    summary.priority = circulationRowText(rule, "priority");
    if (summary.priority.empty()) summary.priority = "10";
    const auto conditions = rule.find("conditions");
    if (conditions != rule.end() && conditions->is_object()) {
        summary.materialType = circulationRowText(*conditions, "materialType");
    }
    return summary;
}

std::string ruleId(const Json& rule) { return circulationRowText(rule, "id"); }

LimitEntry readRuleLimit(const std::string& text, bool emptyMeansUnlimited) {
    const std::string typed = trim(text);
    if (typed.empty()) return {emptyMeansUnlimited, std::nullopt};
    long long value = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    if (error != std::errc() || end != typed.data() + typed.size() || value < 0) return {};
    return {true, value};
}

std::string limitText(const Json& rule) {
    const auto borrowing = rule.is_object() ? rule.find("borrowing") : rule.end();
    if (borrowing == rule.end() || !borrowing->is_object()) return "1";
    const auto limit = borrowing->find("sameTitleActiveCopyLimit");
    if (limit == borrowing->end()) return "1";
    if (limit->is_null()) return "";
    return model_values::textOf(*limit);
}

Json ruleForSave(const Json& rule, const std::string& name, long long limit) {
    Json saved = rule.is_object() ? rule : Json::object();
    saved["name"] = trim(name);
    Json borrowing = saved.contains("borrowing") && saved["borrowing"].is_object() ? saved["borrowing"] : Json::object();
    borrowing["sameTitleActiveCopyLimit"] = limit;
    saved["borrowing"] = std::move(borrowing);
    return saved;
}

Json policyDraft(const std::string& scope, const std::vector<Json>& rules, const std::string& activeLibraryId) {
    const bool library = scope == "library" && !activeLibraryId.empty();
    const std::string policyScope = library ? "library" : "organization";
    Json draft = Json::object();
    draft["name"] = library ? "Library circulation policy" : "Organization circulation policy";
    draft["status"] = "active";
    draft["priority"] = library ? 8000 : 9000;
    draft["libraryId"] = library ? Json(activeLibraryId) : Json();
    draft["conditions"] = Json{{"policyScope", policyScope}};
    draft["access"] = Json{{"allowIssue", true}, {"allowReferenceIssue", true}};
    draft["borrowing"] = Json{{"sameTitleActiveCopyLimit", 1},
                              {"referenceDueSameDay", true},
                              {"returnGracePeriodDays", 0},
                              {"promptLostDamagedOnReturn", true},
                              {"autoCloseRelatedReservations", true},
                              {"fineCalculationDate", "due_date"},
                              {"returnReceiptBehavior", "inherit"}};
    draft["renewal"] = Json{{"extendFrom", "current_due_date"},        {"blockWhenOverdue", true},
                            {"blockWhenReserved", true},                {"blockOnFines", true},
                            {"blockOnMembershipExpiry", true},          {"allowMultipleSameTitleRenewals", true}};
    draft["reservation"] = Json{{"conflictHandling", "block"}};
    for (const Json& rule : rules) {
        if (!rule.is_object() || ruleScope(rule) != policyScope) continue;
        if (library && circulationRowText(rule, "libraryId") != activeLibraryId) continue;
        for (const auto& [key, value] : rule.items()) draft[key] = value;
        break;
    }
    return draft;
}

Json patchPolicyLimit(const Json& draft, std::optional<long long> limit) {
    Json patched = draft;
    Json borrowing = patched.contains("borrowing") && patched["borrowing"].is_object() ? patched["borrowing"] : Json::object();
    borrowing["sameTitleActiveCopyLimit"] = limit ? Json(*limit) : Json();
    patched["borrowing"] = std::move(borrowing);
    return patched;
}

}  // namespace shelvora::borrowing_rules
