#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/calendar_date.h"

// The time windows of the dashboard overview, on one library's wall clock: the chosen period,
// the window before it, the chart's buckets and "today". Times are in the stored UTC text form of
// circulation rows ("2026-03-11T14:05:09.123Z"), so they compare with stored times as text.
namespace shelvora::dashboard {

struct DashboardWindow {
    std::string period;     // "daily", "weekly", "monthly" or "yearly" (anything else reads as "daily")
    std::string startDate;  // first day of the window, "YYYY-MM-DD"
    std::string endDate;    // last day inside the window
    std::string nextDate;   // the day after it
    std::string startUtc;   // inclusive
    std::string endUtc;     // exclusive
    std::string previousStartUtc;  // the window of the same length that ends at startUtc
    // The chart's buckets: their labels and their starts; bucket i ends where i + 1 starts, the
    // last one at endUtc.
    std::vector<std::string> bucketLabels;
    std::vector<std::string> bucketStartsUtc;
    CalendarDate today;
};

// "YYYY-MM-DD" of the date plus a number of calendar days.
std::string formatDashboardDate(const CalendarDate& date, int plusDays = 0);

// The zone the figures are counted in: the name when the zone database knows it (a
// Windows-style name is mapped to its IANA id), else "UTC".
std::string dashboardZoneId(std::string_view storedName);

// Daily: today (six 4-hour buckets "00:00" ... "20:00"). Weekly: Monday to Monday (seven day
// buckets "Mon" ... "Sun"). Monthly: the 1st to the 1st of next month (five equal buckets
// "W1" ... "W5"). Yearly: 1 January to 1 January (one bucket per calendar month, "Jan" ... "Dec").
// Daily, weekly and yearly buckets start on the wall clock, so a change to summer time moves no
// event into the wrong hour, day or month.
DashboardWindow dashboardWindow(std::string_view period, std::string_view zoneId,
                                std::chrono::system_clock::time_point now);

}  // namespace shelvora::dashboard
