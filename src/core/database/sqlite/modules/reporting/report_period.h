#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The period of a report run on the organization's wall clock: from local midnight of its first
// day to local midnight after its last day, with the bounds also in the stored UTC text form so
// they compare with stored times as text. The window just before it, of the same number of days,
// serves the comparison figures.
namespace shelvora::ReportPeriod {

struct Window {
    std::string dateFrom;  // first day, "YYYY-MM-DD"
    std::string dateTo;    // last day inside the window
    std::string nextDate;  // the day after dateTo
    std::string startUtc;  // inclusive
    std::string endUtc;    // exclusive
    // The offset of the zone from UTC at the window's start, for bucketing stored times by day.
    long long utcOffsetSeconds = 0;
};

// "today", "this_month" and "this_year" from the organization's day at `now`; "custom" (or no
// preset with both dates) from the given days. Any other preset word, or no preset and no dates,
// applies no period. A custom day that does not read as "YYYY-MM-DD" throws FormatError; a
// missing one is the caller's refusal.
std::optional<Window> window(std::string_view preset, const std::optional<std::string>& dateFrom,
                             const std::optional<std::string>& dateTo, std::string_view zoneId,
                             std::chrono::system_clock::time_point now);

// The window of the same number of days that ends where `current` starts.
Window previous(const Window& current, std::string_view zoneId);

}  // namespace shelvora::ReportPeriod
