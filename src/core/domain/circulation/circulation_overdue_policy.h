#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/utils/calendar_date.h"
#include "core/utils/clock.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace shelvora {

// How a loan's due date stands now. Immutable.
struct CirculationOverdueAssessment {
    bool isOverdue = false;
    int overdueDays = 0;           // 0 when not overdue, at least 1 when overdue
    std::string dueStatus = "normal";  // "overdue", "due_today" or "normal"

    // (false, 0, "normal"): no due date, or a closed loan.
    static const CirculationOverdueAssessment& notOverdue();

    // "overdue" when overdue; else the stored status when not blank; else "issued".
    std::string effectiveStatus(const std::optional<std::string>& storedStatus) const;
};

// Overdue status and fines, shared by the circulation store and the desk so both judge a loan
// alike. Days are counted on the organization's calendar: the dates its calendar's zone shows
// (UTC when it has none, or an id the zone database does not know). A loan is overdue from the
// instant after it was due; it counts one day for each calendar day passed since the due day,
// and at least one.
class CirculationOverduePolicy {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // `clock` must outlive the policy; by default the system clock.
    explicit CirculationOverduePolicy(const std::string& timeZoneId = "UTC", const Clock* clock = nullptr);

    CirculationOverdueAssessment assess(const std::optional<TimePoint>& dueAt) const;
    CirculationOverdueAssessment assessAt(const std::optional<TimePoint>& dueAt, TimePoint now) const;

    // The overdue fine in minor units: overdue days times the daily rate, capped at the maximum
    // when that is above 0; 0 for a rate of 0 or less or a loan not overdue.
    long long fine(const std::optional<TimePoint>& dueAt, long long maximumMinor, long long ratePerDayMinor) const;

    // The calendar day the organization's wall clock shows at the instant.
    CalendarDate calendarDayAt(TimePoint instant) const;
    const std::string& timeZoneId() const { return _zoneId; }

private:
    std::string _zoneId;
    std::shared_ptr<const icu::TimeZone> _zone;
    const Clock* _clock;
};

}  // namespace shelvora
