#include "core/domain/circulation/circulation_overdue_policy.h"

#include <limits>

#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"
#include "core/utils/zone_time.h"

namespace shelvora {
namespace {

const Clock& overduePolicySystemClock() {
    static const SystemClock clock;
    return clock;
}

long long daysSinceEpoch(const CalendarDate& date) {
    using namespace std::chrono;
    const year_month_day day{year{date.year}, month{static_cast<unsigned>(date.month)},
                             std::chrono::day{static_cast<unsigned>(date.day)}};
    return sys_days{day}.time_since_epoch().count();
}

}  // namespace

const CirculationOverdueAssessment& CirculationOverdueAssessment::notOverdue() {
    static const CirculationOverdueAssessment value{};
    return value;
}

std::string CirculationOverdueAssessment::effectiveStatus(const std::optional<std::string>& storedStatus) const {
    if (isOverdue) return "overdue";
    if (storedStatus && !trim(*storedStatus).empty()) return *storedStatus;
    return "issued";
}

CirculationOverduePolicy::CirculationOverduePolicy(const std::string& timeZoneId, const Clock* clock)
    : _zoneId(TimezoneUtils::normalizeTimezone(trim(timeZoneId))),
      _clock(clock ? clock : &overduePolicySystemClock()) {
    std::unique_ptr<icu::TimeZone> zone = zone_time::createZone(_zoneId);
    if (!zone) {
        _zoneId = "UTC";
        zone = zone_time::createZone("UTC");
    }
    _zone = std::move(zone);
}

CalendarDate CirculationOverduePolicy::calendarDayAt(TimePoint instant) const {
    const auto moment = std::chrono::time_point_cast<std::chrono::microseconds>(instant);
    const auto fields = zone_time::fieldsAt(*_zone, date_pattern::Moment{moment.time_since_epoch()});
    return {fields.year, fields.month, fields.day};
}

CirculationOverdueAssessment CirculationOverduePolicy::assess(const std::optional<TimePoint>& dueAt) const {
    return assessAt(dueAt, _clock->now());
}

CirculationOverdueAssessment CirculationOverduePolicy::assessAt(const std::optional<TimePoint>& dueAt,
                                                                TimePoint now) const {
    if (!dueAt) return CirculationOverdueAssessment::notOverdue();
    const long long days = daysSinceEpoch(calendarDayAt(now)) - daysSinceEpoch(calendarDayAt(*dueAt));
    if (now > *dueAt) {
        const long long clamped = days < 1 ? 1 : (days > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : days);
        return {true, static_cast<int>(clamped), "overdue"};
    }
    return {false, 0, days == 0 ? "due_today" : "normal"};
}

long long CirculationOverduePolicy::fine(const std::optional<TimePoint>& dueAt, long long maximumMinor,
                                         long long ratePerDayMinor) const {
    if (ratePerDayMinor <= 0) return 0;
    const int days = assess(dueAt).overdueDays;
    long long amount = 0;
    if (days > 0) {
        amount = ratePerDayMinor > std::numeric_limits<long long>::max() / days
                     ? std::numeric_limits<long long>::max()
                     : ratePerDayMinor * days;
    }
    if (maximumMinor > 0 && amount > maximumMinor) return maximumMinor;
    return amount;
}

}  // namespace shelvora
