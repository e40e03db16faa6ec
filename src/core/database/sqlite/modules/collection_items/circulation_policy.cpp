#include "core/database/sqlite/modules/collection_items/circulation_policy.h"

#include <array>

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr std::array<const char*, 10> kCollectionAccessKeys = {
    "general_collection_access", "premium_collection_access", "rare_collection_access",
    "research_collection_access", "journal_access",           "ebook_access",
    "audiobook_access",          "multimedia_access",         "reference_only_access",
    "digital_library_access"};

constexpr const char* kBorrowingRuleSections[] = {"conditions", "access", "borrowing", "renewal",
                                                  "reservation", "fine", "rental", "deposit"};

bool policyFlagIs(const Json& value, bool expected) { return value.is_boolean() && value.get<bool>() == expected; }

const Json& policySection(const Json& policy, const char* key) {
    static const Json empty = Json::object();
    const auto& value = member(policy, key);
    return value.is_object() ? value : empty;
}

Json policyDecimal(const Json& value) { return circulationMajorUnits(circulationMinorUnits(value)); }

std::optional<std::string> policyNullableText(const Json& value) { return nullableText(value); }

long long countPolicyRows(sqlite::Connection& executor, const std::string& sql, const sqlite::Params& params) {
    const auto value = executor.queryValue(sql, params);
    return value ? value->toJson().get<long long>() : 0;
}

// The key of the plan's collection flags that governs the copy (see the access check).
std::string policyCollectionAccessKey(const std::string& materialType, bool referenceCopy) {
    auto has = [&](const char* part) { return materialType.find(part) != std::string::npos; };
    if (referenceCopy) return "reference_only_access";
    if (has("premium")) return "premium_collection_access";
    if (has("rare")) return "rare_collection_access";
    if (has("research")) return "research_collection_access";
    if (has("journal") || has("periodical") || has("serial")) return "journal_access";
    if (has("audio")) return "audiobook_access";
    if (has("video") || has("multimedia")) return "multimedia_access";
    if (has("ebook") || has("digital")) return "ebook_access";
    return "general_collection_access";
}

// A leading "YYYY-MM-DD" of the text when it is a real date.
std::optional<std::string> policyLeadingDate(const std::string& text) {
    const std::string trimmed = trim(text);
    if (trimmed.size() < 10) return std::nullopt;
    const std::string date = trimmed.substr(0, 10);
    if (date[4] != '-' || date[7] != '-') return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (date[i] < '0' || date[i] > '9') return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{std::stoi(date.substr(0, 4))},
                                          std::chrono::month{static_cast<unsigned>(std::stoi(date.substr(5, 2)))},
                                          std::chrono::day{static_cast<unsigned>(std::stoi(date.substr(8, 2)))}};
    if (!ymd.ok()) return std::nullopt;
    return date;
}

}  // namespace

bool isReadingRoomCopyStatus(const std::string& status) {
    return status == "reference" || status == "reference_only" || status == "reading_room_only" ||
           status == "not_for_loan";
}

Json defaultBorrowingRule() {
    Json collectionAccess = Json::object();
    for (const char* key : kCollectionAccessKeys) collectionAccess[key] = true;
    return Json{{"id", "default"},
                {"name", "Default borrowing rule"},
                {"status", "active"},
                {"priority", 9999},
                {"conditions", Json::object()},
                {"access", {{"allowIssue", true}}},
                {"borrowing", {{"loanDays", 14}, {"maxItems", 5}, {"sameTitleActiveCopyLimit", 1}}},
                {"renewal", {{"allowRenewal", true}, {"renewalCount", 1}, {"renewalDays", 14}}},
                {"reservation", {{"allowReservation", true}, {"reservationLimit", 1}, {"pickupExpiryDays", 3}}},
                {"collectionAccess", collectionAccess},
                {"facilityAccess", {{"reading_room_access", true}}},
                {"fine", {{"enabled", false}, {"rate", 0}}},
                {"rental", {{"enabled", false}, {"amount", 0}}},
                {"deposit", {{"enabled", false}, {"amount", 0}}},
                {"description", "Free borrow for 14 days with one renewal."},
                {"isSystemDefault", true},
                {"source", "fallback"}};
}

Json serializeBorrowingRuleRow(const Json& row) {
    Json rule = Json::object();
    rule["id"] = memberText(row, "id");
    rule["tenantId"] = memberText(row, "tenant_id");
    const auto library = policyNullableText(member(row, "library_id"));
    rule["libraryId"] = library ? Json(*library) : Json();
    rule["name"] = member(row, "name").is_null() ? std::string("Borrowing rule") : memberText(row, "name");
    rule["status"] = member(row, "status").is_null() ? std::string("active") : memberText(row, "status");
    rule["priority"] = circulationIntegerOr(member(row, "priority").is_number_integer()
                                                ? member(row, "priority")
                                                : Json(memberText(row, "priority")),
                                            10);
    static constexpr const char* kColumns[] = {"conditions_json",  "access_rules_json", "borrowing_rules_json",
                                               "renewal_rules_json", "reservation_rules_json", "fine_rules_json",
                                               "rental_rules_json", "deposit_rules_json"};
    for (std::size_t i = 0; i < std::size(kBorrowingRuleSections); ++i) {
        rule[kBorrowingRuleSections[i]] = mapFromJson(member(row, kColumns[i]));
    }
    const auto description = policyNullableText(member(row, "description"));
    rule["description"] = description ? Json(*description) : Json();
    const auto& flag = member(row, "is_system_default");
    rule["isSystemDefault"] = (flag.is_boolean() && flag.get<bool>()) || (flag.is_number() && flag.get<double>() == 1);
    const auto created = policyNullableText(member(row, "created_at"));
    const auto updated = policyNullableText(member(row, "updated_at"));
    rule["createdAt"] = created ? Json(*created) : Json();
    rule["updatedAt"] = updated ? Json(*updated) : Json();
    return rule;
}

Json membershipPlanRuleForMember(sqlite::Connection& executor, const std::string& tenantId, const Json& memberRow) {
    const auto planId = nullableText(memberRow, "membership_plan_id");
    if (!planId) return defaultBorrowingRule();
    const auto plan = executor.queryOne(
        "SELECT id, name FROM membership_plans WHERE tenant_id = ? AND id = ? AND status = 'active' LIMIT 1",
        {tenantId, *planId});
    if (!plan) return defaultBorrowingRule();
    Json values = Json::object();
    for (const auto& row : executor.query(
             "SELECT r.rule_key, r.value_json FROM membership_rules r JOIN membership_rule_groups g "
             "ON g.id = r.membership_rule_group_id WHERE g.membership_plan_id = ? AND r.enabled = 1 "
             "ORDER BY g.display_order, r.display_order, r.rowid",
             {*planId})) {
        if (member(row, "rule_key").is_null()) continue;
        const Json decoded = mapFromJson(member(row, "value_json"));
        values[memberText(row, "rule_key")] = decoded.contains("value") ? decoded["value"] : decoded;
    }
    auto value = [&](const char* key) -> const Json& { return member(values, key); };
    auto integer = [&](const char* key, long long fallback) {
        const auto& v = value(key);
        if (v.is_number_integer()) return v.get<long long>();
        return circulationIntegerOr(Json(scalarText(v)), fallback);
    };

    const bool unlimited = policyFlagIs(value("unlimited_borrowing"), true);
    long long loanDays = integer("borrow_duration_days", 14);
    if (loanDays < 1) loanDays = 14;
    const bool unlimitedRenewals = policyFlagIs(value("unlimited_renewals_per_collection"), true);
    const long long reservationLimit = integer("reservation_limit", 1);
    const bool fineEnabled = policyFlagIs(value("fine_applicable"), true);
    const long long depositMinor = circulationMinorUnits(value("security_deposit"));

    Json collectionAccess = Json::object();
    for (const char* key : kCollectionAccessKeys) {
        collectionAccess[key] = std::string(key) == "general_collection_access" ? !policyFlagIs(value(key), false)
                                                                                : policyFlagIs(value(key), true);
    }

    Json rule = defaultBorrowingRule();
    rule["id"] = *planId;
    rule["name"] = member(*plan, "name").is_null() ? std::string("Membership Plan") : memberText(*plan, "name");
    rule["source"] = "membership_plan";
    rule["membershipPlanId"] = *planId;
    rule["borrowing"] = {{"loanDays", loanDays}, {"maxItems", unlimited ? 9999 : integer("borrow_limit", 5)},
                         {"unlimited", unlimited}};
    rule["renewal"] = {{"allowRenewal", !policyFlagIs(value("renewal_allowed"), false)},
                       {"unlimited", unlimitedRenewals},
                       {"renewalCount", unlimitedRenewals ? 9999 : integer("renewal_limit", 1)},
                       {"renewalDays", loanDays}};
    rule["reservation"] = {{"allowReservation", reservationLimit > 0},
                           {"reservationLimit", reservationLimit},
                           {"pickupExpiryDays", integer("hold_reservation_days", 3)}};
    rule["collectionAccess"] = collectionAccess;
    rule["facilityAccess"] = {{"reading_room_access", !policyFlagIs(value("reading_room_access"), false)}};
    rule["fine"] = {{"enabled", fineEnabled},
                    {"rate", fineEnabled ? policyDecimal(value("late_fine_per_day")) : Json(0)},
                    {"maximum", fineEnabled ? policyDecimal(value("maximum_fine_limit")) : Json(0)}};
    rule["deposit"] = {{"enabled", depositMinor > 0},
                       {"amount", circulationMajorUnits(depositMinor)},
                       {"refundable", policyFlagIs(value("refundable_deposit"), true)}};
    rule["description"] = "Inherited from Membership Plan.";
    return rule;
}

std::vector<Json> activeBorrowingRules(sqlite::Connection& executor, const std::string& tenantId,
                                       const std::string& libraryId) {
    std::vector<Json> rules;
    for (const auto& row : executor.query(
             "SELECT * FROM circulation_borrowing_rules WHERE tenant_id = ? AND status = 'active' AND deleted_at IS NULL "
             "AND (library_id IS NULL OR library_id = ?) ORDER BY priority ASC, name ASC",
             {tenantId, libraryId})) {
        rules.push_back(serializeBorrowingRuleRow(row));
    }
    return rules;
}

std::optional<Json> matchedBorrowingRule(const std::vector<Json>& rules, const Json& copy, const Json& memberRow) {
    for (const auto& rule : rules) {
        const Json& conditions = policySection(rule, "conditions");
        if (nullableText(conditions, "policyScope")) continue;
        auto fits = [&](const char* condition, const Json& source, const char* column) {
            const auto wanted = nullableText(conditions, condition);
            return !wanted || trim(memberText(source, column)) == *wanted;
        };
        if (!fits("materialType", copy, "material_type_key")) continue;
        if (!fits("memberTypeId", memberRow, "member_type_id")) continue;
        if (!fits("membershipPlanId", memberRow, "membership_plan_id")) continue;
        return rule;
    }
    return std::nullopt;
}

Json mergeBorrowingPolicy(const Json& base, const std::optional<Json>& rule) {
    if (!rule) return base;
    static const std::pair<const char*, std::vector<const char*>> kProtected[] = {
        {"borrowing", {"loanDays", "maxItems", "unlimited"}},
        {"renewal", {"allowRenewal", "renewalCount", "renewalDays", "unlimited"}},
        {"reservation", {"allowReservation", "reservationLimit", "pickupExpiryDays"}},
        {"fine", {"enabled", "rate", "maximum"}},
        {"deposit", {"enabled", "amount", "refundable"}}};
    Json prepared = *rule;
    for (const auto& [section, keys] : kProtected) {
        Json copy = policySection(*rule, section);
        for (const char* key : keys) copy.erase(key);
        prepared[section] = copy;
    }
    Json result = base;
    for (const auto& [key, value] : prepared.items()) {
        auto existing = result.find(key);
        if (value.is_object() && existing != result.end() && existing->is_object()) {
            for (const auto& [inner, innerValue] : value.items()) (*existing)[inner] = innerValue;
        } else if (!value.is_null()) {
            result[key] = value;
        }
    }
    return result;
}

EffectiveCirculationPolicy effectiveCirculationPolicy(sqlite::Connection& executor, const std::string& tenantId,
                                                      const Json& copy, const Json& memberRow) {
    return effectiveCirculationPolicy(membershipPlanRuleForMember(executor, tenantId, memberRow),
                                      activeBorrowingRules(executor, tenantId, memberText(copy, "library_id")), copy,
                                      memberRow);
}

EffectiveCirculationPolicy effectiveCirculationPolicy(const Json& planRule, const std::vector<Json>& rules,
                                                      const Json& copy, const Json& memberRow) {
    EffectiveCirculationPolicy result;
    result.planRule = planRule;
    result.matchedRule = matchedBorrowingRule(rules, copy, memberRow);
    result.policy = mergeBorrowingPolicy(result.planRule, result.matchedRule);
    return result;
}

void assertMembershipPlanCirculationAccess(sqlite::Connection& executor, const std::string& tenantId,
                                           const Json& memberRow, const Json& copy, const Json& policy,
                                           const std::string& action, std::chrono::system_clock::time_point now) {
    if (nullableText(memberRow, "membership_plan_id") && memberText(policy, "source") != "membership_plan") {
        throw refusalError(RefusalCode::assigned_plan_inactive);
    }
    const std::string status = toLowerAscii(trim(
        member(memberRow, "status").is_null() ? std::string("active") : memberText(memberRow, "status")));
    if (status != "active" && status != "approved") {
        throw refusalError(RefusalCode::member_inactive);
    }
    if (const auto expiry = policyLeadingDate(memberText(memberRow, "membership_expiry_date"))) {
        if (*expiry < organizationDateText(executor, now)) {
            throw refusalError(RefusalCode::membership_expired);
        }
    }

    const std::string materialType = circulationWord(member(copy, "material_type_key"), "book");
    const std::string copyStatus = circulationWord(member(copy, "status"), "available");
    const bool referenceCopy = isReadingRoomCopyStatus(copyStatus) || materialType.find("reference") != std::string::npos;
    const Json& collectionAccess = policySection(policy, "collectionAccess");
    if (policyFlagIs(member(collectionAccess, policyCollectionAccessKey(materialType, referenceCopy).c_str()), false)) {
        throw refusalError(RefusalCode::plan_excludes_collection);
    }
    if ((materialType.find("ebook") != std::string::npos || materialType.find("digital") != std::string::npos) &&
        !policyFlagIs(member(collectionAccess, "digital_library_access"), true)) {
        throw refusalError(RefusalCode::plan_excludes_digital_library);
    }
    if (referenceCopy && policyFlagIs(member(policySection(policy, "facilityAccess"), "reading_room_access"), false)) {
        throw refusalError(RefusalCode::plan_excludes_reading_room);
    }

    const std::string memberId = memberText(memberRow, "id");
    if (action == "issue") {
        const auto& borrowing = policySection(policy, "borrowing");
        const long long maxItems = circulationIntegerOr(member(borrowing, "maxItems"), 0);
        if (!policyFlagIs(member(borrowing, "unlimited"), true) && maxItems < 9999) {
            const long long open = countPolicyRows(
                executor,
                "SELECT COUNT(*) FROM circulation_transactions WHERE tenant_id = ? AND member_id = ? "
                "AND closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen(),
                {tenantId, memberId});
            if (open >= maxItems) throw refusalError(RefusalCode::borrowing_limit_reached);
        }
    } else if (action == "renew") {
        const auto& renewal = policySection(policy, "renewal");
        if (policyFlagIs(member(renewal, "allowRenewal"), false)) {
            throw refusalError(RefusalCode::renewal_disabled);
        }
        const long long renewalCount = circulationIntegerOr(member(renewal, "renewalCount"), 0);
        const auto latestIssue = executor.queryValue(
            "SELECT opened_at FROM circulation_transactions WHERE tenant_id = ? AND member_id = ? AND copy_id = ? "
            "AND lower(transaction_type) = 'issue' ORDER BY opened_at DESC LIMIT 1",
            {tenantId, memberId, memberText(copy, "id")});
        std::string sql =
            "SELECT COUNT(*) FROM circulation_transactions WHERE tenant_id = ? AND member_id = ? AND copy_id = ? "
            "AND lower(transaction_type) = 'renewal'";
        sqlite::Params params{tenantId, memberId, memberText(copy, "id")};
        if (latestIssue && !latestIssue->isNull()) {
            sql += " AND opened_at >= ?";
            params.emplace_back(latestIssue->toJson().get<std::string>());
        }
        if (renewalCount < 9999 && countPolicyRows(executor, sql, params) >= renewalCount) {
            throw refusalError(RefusalCode::renewal_limit_reached);
        }
    } else if (action == "reserve") {
        const auto& reservation = policySection(policy, "reservation");
        if (!policyFlagIs(member(reservation, "allowReservation"), true)) {
            throw refusalError(RefusalCode::reservations_not_allowed);
        }
        const long long limit = circulationIntegerOr(member(reservation, "reservationLimit"), 0);
        const long long open = countPolicyRows(
            executor,
            "SELECT COUNT(*) FROM circulation_transactions WHERE tenant_id = ? AND member_id = ? AND closed_at IS NULL "
            "AND lower(transaction_type) = 'reservation' AND lower(status) IN ('queued', 'ready_for_pickup', 'reserved')",
            {tenantId, memberId});
        if (limit < 9999 && open >= limit) {
            throw refusalError(RefusalCode::reservation_limit_reached);
        }
    }
}

}  // namespace shelvora::collection
