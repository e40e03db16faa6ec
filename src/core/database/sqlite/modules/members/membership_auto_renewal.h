#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shelvora {
class Clock;
class SqliteDatabase;
}  // namespace shelvora

// The automatic membership pass: members without period dates get a first period, and active
// members on automatically renewing plans whose membership has ended are carried forward period
// by period (at most 24 per member and pass). Each member is settled in its own transaction, with
// its dates read again inside it, so a pass cut short never renews a member twice.
namespace shelvora::members {

inline constexpr int kRenewalMembersPerStep = 100;
inline constexpr int kRenewalPeriodsPerMember = 24;

// One pass for the organization. Charges nothing, writes no audit entry and no change count.
// Errors end the pass and are thrown to the caller.
void autoRenewExpiredMemberships(SqliteDatabase& database, const Clock& clock, std::string_view organization);

// The calendar date "YYYY-MM-DD" at the start of a timestamp text, when it names a real day.
std::optional<std::string> dateOnlyFromTimestamp(std::string_view value);

}  // namespace shelvora::members
