#include "core/database/sqlite/modules/members/membership_auto_renewal.h"

#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/background_shutdown.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora::members {

namespace {

// Members whose plan is missing are left out of the query, so they cannot hold the places of
// others in every pass; the partial index idx_members_period_backfill serves it.
constexpr const char* kMemberBackfillCandidates =
    "SELECT id FROM members WHERE tenant_id = ? AND (membership_start_date IS NULL OR membership_expiry_date IS NULL) "
    "AND EXISTS (SELECT 1 FROM membership_plans p WHERE p.id = members.membership_plan_id AND p.tenant_id = "
    "members.tenant_id) ORDER BY id LIMIT ?";
constexpr const char* kMemberRenewalCandidates =
    "SELECT id FROM members WHERE tenant_id = ? AND membership_auto_renewal = ? AND status = ? AND "
    "membership_expiry_date IS NOT NULL AND membership_expiry_date < ? AND EXISTS (SELECT 1 FROM membership_plans p "
    "WHERE p.id = members.membership_plan_id AND p.tenant_id = members.tenant_id AND p.status = 'active') "
    "ORDER BY membership_expiry_date, id LIMIT ?";

std::vector<std::string> renewalCandidateIds(SqliteDatabase& database, const char* sql, const sqlite::Params& params) {
    std::vector<std::string> ids;
    database.withConnection([&](sqlite::Connection& db) {
        for (const auto& row : db.query(sql, params)) ids.push_back(textAt(row, "id").value_or(""));
    });
    return ids;
}

// Runs work(scope, member) in one transaction with the member read inside it; nothing when the
// member is gone.
template <typename Work>
void settleMember(SqliteDatabase& database, const Clock& clock, const std::string& organization,
                  const std::string& memberId, Work&& work) {
    database.executeTransaction([&](sqlite::Connection& db) {
        const auto instant = clock.now();
        MemberScope scope{database, db, organization, formatUtcIsoTime(instant), organizationToday(db, instant),
                          instant};
        const auto member = db.queryOne("SELECT * FROM members WHERE id = ? AND tenant_id = ? LIMIT 1",
                                        {memberId, organization});
        if (member) work(scope, Json(*member));
    });
}

void backfillFirstPeriod(MemberScope& scope, const Json& member) {
    if (textAt(member, "membership_start_date") && textAt(member, "membership_expiry_date")) return;
    const Json plan = membershipPlanForPeriod(scope.db, scope.organization, trimmedAt(member, "membership_plan_id"));
    if (plan.is_null()) return;
    const auto joined = textAt(member, "joined_at");
    const auto start = dateOnlyFromTimestamp(joined ? *joined : textAt(member, "created_at").value_or(""));
    startMembershipPeriod(scope, member, plan, "backfill", start.value_or(formatCalendarDate(scope.today)));
}

void renewExpiredMember(MemberScope& scope, const Json& member) {
    if (textAt(member, "status").value_or("") != "active" || wholeNumberText(member["membership_auto_renewal"]) != 1) {
        return;
    }
    const Json plan = membershipPlanForPeriod(scope.db, scope.organization, trimmedAt(member, "membership_plan_id"), true);
    if (plan.is_null()) return;
    auto expiry = readCalendarDate(textAt(member, "membership_expiry_date").value_or(""));
    for (int written = 0; expiry && isBefore(*expiry, scope.today) && written < kRenewalPeriodsPerMember; ++written) {
        // Periods follow each other on calendar days, whatever the clock does at a DST change.
        const Json period = startMembershipPeriod(scope, member, plan, "auto_renewal",
                                                  formatCalendarDate(addCalendarDays(*expiry, 1)));
        expiry = readCalendarDate(textAt(period, "expiry_date").value_or(""));
    }
}

}  // namespace

std::optional<std::string> dateOnlyFromTimestamp(std::string_view value) {
    const std::string text = trim(value);
    if (text.size() < 10) return std::nullopt;
    const std::string date = text.substr(0, 10);
    if (!isInternalDate(date)) return std::nullopt;
    return date;
}

void autoRenewExpiredMemberships(SqliteDatabase& database, const Clock& clock, std::string_view organization) {
    const std::string tenant(organization);
    if (!database.withConnection([](sqlite::Connection& db) { return db.tableExists("membership_plans"); })) return;

    // Each member is settled in a transaction of its own; a closing program stops the pass between
    // them (the next pass finds the rest).
    for (const auto& id : renewalCandidateIds(database, kMemberBackfillCandidates, {tenant, kRenewalMembersPerStep})) {
        if (background_shutdown::requested()) return;
        settleMember(database, clock, tenant, id, backfillFirstPeriod);
    }
    const std::string today = database.withConnection(
        [&](sqlite::Connection& db) { return formatCalendarDate(organizationToday(db, clock.now())); });
    for (const auto& id :
         renewalCandidateIds(database, kMemberRenewalCandidates, {tenant, 1, "active", today, kRenewalMembersPerStep})) {
        if (background_shutdown::requested()) return;
        settleMember(database, clock, tenant, id, renewExpiredMember);
    }
}

}  // namespace shelvora::members
