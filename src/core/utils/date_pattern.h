#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/utils/calendar_date.h"

namespace shelvora {
struct DateNames;
}

// The display formatter behind DateFormatter and TimezoneUtils, and the conversions of the
// organization's PHP-style patterns to its letters. Display letters: y year, M month, d day,
// E weekday, H and h hour, m minute, s second, a AM/PM, z zone abbreviation; text between single
// quotes is literal ('' is one quote) and every other character is literal. Names are those of
// the screen's language; typed dates are read with English names.
namespace shelvora::date_pattern {

// A moment inside the date helpers. Microseconds reach every year from 1 to 9999; the
// nanoseconds of SystemTime stop at 1677 and 2262.
using Moment = std::chrono::sys_time<std::chrono::microseconds>;

// A moment as shown on a wall clock of one zone.
struct DateTimeFields {
    int year = 1970;
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int weekday = 4;  // 0 = Sunday ... 6 = Saturday
    int hour = 0;     // 0-23
    int minute = 0;
    int second = 0;
    std::string zoneAbbreviation;
};

// Date patterns: "d/m/Y" -> "dd/MM/yyyy", "D, j M Y" -> "EEE, d MMM yyyy".
std::string convertDatePattern(std::string_view phpPattern);
// Time patterns: "h:i A" -> "hh:mm a", "g:i A T" -> "h:mm a z".
std::string convertTimePattern(std::string_view phpPattern);
// One character at a time, dates and times alike (the settings screens' examples).
std::string convertSimplePattern(std::string_view phpPattern);
// "d/m/Y" -> "DD/MM/YYYY", "h:i A" -> "HH:MM A".
std::string readablePattern(std::string_view phpPattern);

// The fields of a wall-clock time written as if it were UTC; no zone abbreviation.
DateTimeFields fieldsOfWallClock(Moment wallClock);

// Names come from the screen's language (displayDateNames); the second form takes them given.
std::string format(std::string_view displayPattern, const DateTimeFields& fields);
std::string format(std::string_view displayPattern, const DateTimeFields& fields, const DateNames& names);

// Strict reading of a date typed in a display pattern: the whole text must match and every field
// must be in range (no rolling over 31 February). Two-digit years ("yy") land within 80 years
// before and 20 years after `currentYear`.
std::optional<CalendarDate> parseDate(std::string_view displayPattern, std::string_view text,
                                      int currentYear);

bool isValidDate(int year, int month, int day);
int weekdayOf(const CalendarDate& date);  // 0 = Sunday ... 6 = Saturday

}  // namespace shelvora::date_pattern
