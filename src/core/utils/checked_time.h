#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/utils/calendar_date.h"

// The one way from a parsed day or ISO time to an instant. The clock's time points count
// nanoseconds and reach only 1678 to 2262, so a bare cast of a year like 0000 or 9999 wraps into
// another century; every day and time is checked against a window first.
namespace shelvora::checked_time {

struct YearWindow {
    int firstYear;
    int lastYear;
};

// Every stored or imported date.
inline constexpr YearWindow kStoredDates{1700, 2199};
// Dates a person types in a date field (the picker's range).
inline constexpr YearWindow kTypedDates{1900, 2199};

// A stored due date or expiry of "never" is written on this day; a reader of stored times takes
// it (at any time of that day) as the clock's last instant. No other day past the window is read.
inline constexpr CalendarDate kNeverDay{9999, 12, 31};

// Whether the day exists in the proleptic Gregorian calendar (31/02 does not).
bool isRealDay(const CalendarDate& day);
// A real day whose year lies in the window.
bool inWindow(const CalendarDate& day, YearWindow window = kStoredDates);
// The same for a day a reader built itself.
bool inWindow(const std::chrono::year_month_day& day, YearWindow window = kStoredDates);

// The day's count since 1970-01-01, when it is real and inside the window.
std::optional<std::chrono::sys_days> checkedDay(const CalendarDate& day, YearWindow window = kStoredDates);

// The UTC instant `millisecondsIntoDay` after the day's midnight (UTC), when the day is inside the
// window; the offset may be negative or pass a day (a zone's offset applied).
std::optional<std::chrono::system_clock::time_point> checkedInstant(const CalendarDate& day,
                                                                    long long millisecondsIntoDay = 0,
                                                                    YearWindow window = kStoredDates);

// Milliseconds since 1970 to an instant, when the instant's UTC year lies in the window.
std::optional<std::chrono::system_clock::time_point> checkedEpochMilliseconds(long long milliseconds,
                                                                              YearWindow window = kStoredDates);

// "<label> must fall from 1900 to 2199." when the text begins with a day ("YYYY-MM-DD") whose year
// lies outside the window; nothing otherwise (other shapes are their reader's to refuse).
std::optional<std::string> typedDateRefusal(std::string_view label, std::string_view text,
                                            YearWindow window = kTypedDates);

// "YYYY-MM-DD" as a day (only that shape); nullopt for another shape or a day that does not exist.
std::optional<CalendarDate> parseIsoDay(std::string_view text);

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.fff…]]" with "Z", "+HH:MM", "-HH:MM" or no zone (read as
// UTC) to an instant inside the window; nullopt for anything else.
std::optional<std::chrono::system_clock::time_point> parseIsoInstant(std::string_view text,
                                                                     YearWindow window = kStoredDates);

}  // namespace shelvora::checked_time
