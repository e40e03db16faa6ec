#pragma once

namespace shelvora {

// A day of the proleptic Gregorian calendar, with no time of day and no zone.
struct CalendarDate {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

}  // namespace shelvora
