#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_values.h"

// Membership periods: each has a plan, a start and expiry date and an automatic-renewal flag, and
// the member row mirrors the current one. A period that starts after today (a renewal before the
// running period ends) waits as "scheduled": the running period stays "active" and the member
// keeps its start date until the scheduled one is due, which the next period step of that member
// settles; the member's expiry date already covers the renewal.
namespace shelvora::members {

// The organization's plan with the id (only an "active" one when asked), or null.
Json membershipPlanForPeriod(sqlite::Connection& db, std::string_view organization, std::string_view planId,
                             bool activeOnly = false);
// The "value" of the plan's rule with the key (enabled or not), or null.
Json membershipPlanRuleValue(sqlite::Connection& db, std::string_view planId, std::string_view ruleKey);

// A "duration_days" value: a whole number, 365 when absent or not whole, at least 0.
long long periodDurationDays(const Json& ruleValue);
// An "auto_renewal" value: true, 1, "1" or "true" in any letter case.
bool periodAutoRenews(const Json& ruleValue);

// Opens a period for the member row (id, tenant_id) under the plan row, from startDate
// ("YYYY-MM-DD[...]"; blank: today), closing the member's newest active period ("renewed" when
// the source contains "renew", else "replaced"), and mirrors it onto the member row. Answers the
// inserted period. A start date that does not read throws FormatError.
Json startMembershipPeriod(MemberScope& scope, const Json& member, const Json& plan, std::string_view source,
                           const std::optional<std::string>& startDate = std::nullopt);

// The first half of startMembershipPeriod: closes what the new period replaces and answers the
// period row to insert, for a caller that writes the member row with its dates in one statement.
Json closeForNewMembershipPeriod(MemberScope& scope, const Json& member, const Json& plan, std::string_view source,
                                 const std::optional<std::string>& startDate = std::nullopt,
                                 MemberRowsStored stored = MemberRowsStored::Maybe);
// The member row's columns that mirror the period (its start only once the period runs).
Json memberPeriodColumns(const Json& period, std::string_view now);

// The start of a manual renewal: the day after the expiry date while that is today or later, else
// today.
CalendarDate renewalStartDate(const std::optional<std::string>& expiryDate, const CalendarDate& today);

}  // namespace shelvora::members
