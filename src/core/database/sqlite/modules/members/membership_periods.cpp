#include "core/database/sqlite/modules/members/membership_periods.h"

#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora::members {

namespace {

constexpr const char* kScheduled = "scheduled";

// Scheduled periods of the member that are due become active, closing the period they renew.
void activateDuePeriods(MemberScope& scope, const std::string& memberId) {
    const auto due = scope.db.query(
        "SELECT id, start_date, renewed_from_period_id FROM member_membership_periods WHERE tenant_id = ? AND "
        "member_id = ? AND status = ? AND start_date <= ? ORDER BY start_date ASC, created_at ASC",
        {scope.organization, memberId, kScheduled, formatCalendarDate(scope.today)});
    for (const auto& period : due) {
        if (const auto previous = textAt(period, "renewed_from_period_id")) {
            scope.db.execute("UPDATE member_membership_periods SET status = 'renewed', updated_at = ? WHERE id = ? AND "
                             "status = 'active'",
                             {scope.now, *previous});
        }
        scope.db.execute("UPDATE member_membership_periods SET status = 'active', updated_at = ? WHERE id = ?",
                         {scope.now, textAt(period, "id").value_or("")});
        scope.db.execute("UPDATE members SET membership_start_date = ?, updated_at = ? WHERE id = ?",
                         {textAt(period, "start_date").value_or(""), scope.now, memberId});
    }
}

}  // namespace

Json membershipPlanForPeriod(sqlite::Connection& db, std::string_view organization, std::string_view planId,
                             bool activeOnly) {
    const std::string id = trim(planId);
    if (id.empty() || !db.tableExists("membership_plans")) return nullptr;
    std::string sql = "SELECT * FROM membership_plans WHERE id = ? AND tenant_id = ?";
    sqlite::Params params{id, std::string(organization)};
    if (activeOnly) {
        sql += " AND status = ?";
        params.emplace_back("active");
    }
    auto row = db.queryOne(sql + " LIMIT 1", params);
    return row ? Json(*row) : Json(nullptr);
}

Json membershipPlanRuleValue(sqlite::Connection& db, std::string_view planId, std::string_view ruleKey) {
    if (isBlank(planId) || !db.tableExists("membership_rules") || !db.tableExists("membership_rule_groups")) {
        return nullptr;
    }
    const auto row = db.queryOne(
        "SELECT r.value_json FROM membership_rules r INNER JOIN membership_rule_groups g ON g.id = "
        "r.membership_rule_group_id WHERE g.membership_plan_id = ? AND r.rule_key = ? LIMIT 1",
        {trim(planId), std::string(ruleKey)});
    if (!row) return nullptr;
    return jsonObject((*row)["value_json"]).value("value", Json(nullptr));
}

long long periodDurationDays(const Json& ruleValue) {
    const auto days = wholeNumberText(ruleValue);
    if (!days) return 365;
    return *days < 0 ? 0 : *days;
}

bool periodAutoRenews(const Json& ruleValue) {
    if (ruleValue.is_boolean()) return ruleValue.get<bool>();
    if (ruleValue.is_number_integer()) return ruleValue.get<long long>() == 1;
    if (ruleValue.is_string()) {
        const std::string text = ruleValue.get<std::string>();
        return text == "1" || toLowerAscii(text) == "true";
    }
    return false;
}

Json closeForNewMembershipPeriod(MemberScope& scope, const Json& member, const Json& plan, std::string_view source,
                                 const std::optional<std::string>& startDate, MemberRowsStored stored) {
    const std::string memberId = textAt(member, "id").value_or("");
    const std::string planId = textAt(plan, "id").value_or("");
    const long long duration = periodDurationDays(membershipPlanRuleValue(scope.db, planId, "duration_days"));
    const bool autoRenews = periodAutoRenews(membershipPlanRuleValue(scope.db, planId, "auto_renewal"));

    CalendarDate start = scope.today;
    if (startDate && !isBlank(*startDate)) {
        const auto read = readCalendarDate(*startDate);
        if (!read) throw FormatError("Invalid date format: " + *startDate);
        start = *read;
    }
    const CalendarDate expiry = addCalendarDays(start, duration);
    const bool startsLater = isBefore(scope.today, start);

    // A member without periods yet has none to start, close or supersede.
    const bool mayHavePeriods = stored == MemberRowsStored::Maybe;
    if (mayHavePeriods) activateDuePeriods(scope, memberId);
    // A later period follows the newest open one; a current one closes the running period at once
    // and supersedes any period that was waiting.
    const auto previous = !mayHavePeriods ? std::optional<sqlite::Row>() : scope.db.queryOne(
        startsLater ? "SELECT id FROM member_membership_periods WHERE tenant_id = ? AND member_id = ? AND status IN "
                      "('active', 'scheduled') ORDER BY start_date DESC, created_at DESC LIMIT 1"
                    : "SELECT id FROM member_membership_periods WHERE tenant_id = ? AND member_id = ? AND status = "
                      "'active' ORDER BY start_date DESC, created_at DESC LIMIT 1",
        {textAt(member, "tenant_id").value_or(""), memberId});
    if (!startsLater && mayHavePeriods) {
        if (previous) {
            scope.db.execute("UPDATE member_membership_periods SET status = ?, updated_at = ? WHERE id = ?",
                             {source.find("renew") != std::string_view::npos ? "renewed" : "replaced", scope.now,
                              textAt(*previous, "id").value_or("")});
        }
        scope.db.execute("UPDATE member_membership_periods SET status = 'replaced', updated_at = ? WHERE tenant_id = ? "
                         "AND member_id = ? AND status = ?",
                         {scope.now, textAt(member, "tenant_id").value_or(""), memberId, kScheduled});
    }

    Json period = Json::object();
    period["id"] = SecurityService::generateUuidV7();
    period["tenant_id"] = member.value("tenant_id", Json(nullptr));
    period["member_id"] = memberId;
    period["membership_plan_id"] = planId;
    period["start_date"] = formatCalendarDate(start);
    period["expiry_date"] = formatCalendarDate(expiry);
    period["duration_days"] = duration;
    period["auto_renewal"] = autoRenews ? 1 : 0;
    period["status"] = startsLater ? kScheduled : "active";
    period["source"] = std::string(source);
    period["renewed_from_period_id"] = previous ? (*previous)["id"] : Json(nullptr);
    period["created_at"] = scope.now;
    period["updated_at"] = scope.now;
    return withoutNulls(period);
}

Json memberPeriodColumns(const Json& period, std::string_view now) {
    Json columns = {{"membership_plan_id", period["membership_plan_id"]},
                    {"membership_expiry_date", period["expiry_date"]},
                    {"membership_auto_renewal", period["auto_renewal"]},
                    {"updated_at", std::string(now)}};
    if (period["status"] != kScheduled) columns["membership_start_date"] = period["start_date"];
    return columns;
}

Json startMembershipPeriod(MemberScope& scope, const Json& member, const Json& plan, std::string_view source,
                           const std::optional<std::string>& startDate) {
    const Json period = closeForNewMembershipPeriod(scope, member, plan, source, startDate);
    insertMemberStoreRow(scope.db, "member_membership_periods", period);
    updateMemberStoreRow(scope.db, "members", textAt(member, "id").value_or(""), memberPeriodColumns(period, scope.now));
    return period;
}

CalendarDate renewalStartDate(const std::optional<std::string>& expiryDate, const CalendarDate& today) {
    if (expiryDate && !isBlank(*expiryDate)) {
        if (const auto expiry = readCalendarDate(*expiryDate); expiry && !isBefore(*expiry, today)) {
            return addCalendarDays(*expiry, 1);
        }
    }
    return today;
}

}  // namespace shelvora::members
