#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/utils/calendar_date.h"

namespace shelvora {

// The calendar day a zone's wall clock shows at the instant; UTC's for a blank or unknown zone.
// Every "today", due day and day of a booking is the organization's day through this one function.
CalendarDate calendarDayInZone(std::string_view zoneId, std::chrono::system_clock::time_point instant);

// The day as "YYYY-MM-DD".
// (Both live beside the zone helpers, in zone_time.cpp.)
std::string calendarDayText(const CalendarDate& day);

}  // namespace shelvora
