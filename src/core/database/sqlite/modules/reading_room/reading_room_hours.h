#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <unicode/timezone.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/calendar_date.h"

// When a reading room is open: a room's everyday times, its weekly hours, the organization's
// holidays and the room's closed dates, all on the organization's wall clock.
namespace shelvora::reading_room {

using TimePoint = std::chrono::system_clock::time_point;

inline constexpr const char* kClosedOnThisDay = "The Reading Room is closed on this day.";

// "HH:MM" on a 24-hour clock, two digits each ("08:30"; not "8:30" or "24:00").
bool isClockTime(std::string_view text);

// Weekly hours as stored: an object of days "0" (Sunday) to "6", each with `closed` and, on an
// open day, `opensAt` before `closesAt` (both HH:MM); the times of a closed day are empty. Days not
// given stay absent. Throws StateError with the sentence that says what is wrong.
nlohmann::ordered_json normalizeOperatingHours(const nlohmann::ordered_json& value);

// A room's hours on one weekday (0 Sunday): its own opening and closing times with that day's
// weekly entry laid over them. Weekly hours that cannot be read are ignored.
struct DayOpening {
    bool closed = false;
    std::string opensAt;
    std::string closesAt;
};
DayOpening roomOpeningOn(const nlohmann::ordered_json& room, int weekday);

// Minutes after midnight of a stored opening or closing time (hours and minutes as whole numbers
// around ":"). Throws std::invalid_argument for anything else.
int clockMinutes(const std::string& text);

// "YYYY-MM-DD" of a real calendar day, or nothing.
std::optional<CalendarDate> readIsoDate(std::string_view text);
std::string isoDate(const CalendarDate& date);
// 0 Sunday ... 6 Saturday.
int weekdayOf(const CalendarDate& date);

// The organization's wall clock (an unknown or blank zone is UTC).
class RoomClock {
public:
    explicit RoomClock(std::string_view zoneId);
    // The organization's own zone (library_info.timezone).
    static RoomClock ofOrganization(sqlite::Connection& db);

    // The instant the wall clock shows `minutes` after midnight of the date. A time skipped when
    // the clocks go forward is placed with the offset from before the change; a time shown twice
    // when they go back is its first showing.
    TimePoint at(const CalendarDate& date, int minutes) const;
    CalendarDate dateOf(TimePoint instant) const;
    // "HH:MM" on the wall clock.
    std::string clockText(TimePoint instant) const;

private:
    std::shared_ptr<const icu::TimeZone> _zone;
};

// Refuses with StateError and the sentence that says why, unless the room is open for the whole
// stretch [start, end): one local day, not an organization holiday, not a weekly holiday, not a
// closed date of the room, within that day's opening hours (ending at closing time is allowed).
// Malformed stored opening times throw std::invalid_argument.
void assertRoomOpen(sqlite::Connection& db, const std::string& tenantId, const nlohmann::ordered_json& room,
                    TimePoint start, TimePoint end, const RoomClock& clock);

}  // namespace shelvora::reading_room
