#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/models/organization_calendar.h"
#include "core/utils/date_pattern.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/utils/zone_time.h"

namespace shelvora::reading_room {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUnreadableTime = "The Reading Room opening hours cannot be read.";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A value given for a time, as text; numbers and other values give text that no check accepts.
std::string timeGiven(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// A stored time of day, where one is present.
std::optional<std::string> presentTime(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || trim(it->get<std::string>()).empty()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<int> dayNumber(const std::string& key) {
    if (key.empty() || key.size() > 3 || !std::all_of(key.begin(), key.end(), isDigit)) return std::nullopt;
    const int day = std::stoi(key);
    if (day > 6) return std::nullopt;
    return day;
}

// The organization's weekly holidays: Sunday alone without a row, for an empty value and for a
// value that is not a list of weekdays; an empty list means none.
std::vector<int> weeklyHolidays(sqlite::Connection& db, const std::string& tenantId) {
    const auto stored =
        db.queryValue("SELECT weekly_holidays_json FROM organization_calendar_settings WHERE tenant_id = ? LIMIT 1",
                      {tenantId});
    if (!stored) return {0};
    const Json text = stored->toJson();
    if (!text.is_string() || trim(text.get<std::string>()).empty()) return {0};
    const nlohmann::json decoded = nlohmann::json::parse(text.get<std::string>(), nullptr, false);
    if (decoded.is_discarded()) return {0};
    return normalizeCalendarWeekdays(decoded);
}

date_pattern::Moment momentOf(TimePoint instant) {
    return date_pattern::Moment{std::chrono::floor<std::chrono::microseconds>(instant).time_since_epoch()};
}

}  // namespace

bool isClockTime(std::string_view text) { return text_shape::isClockTime(text); }

Json normalizeOperatingHours(const Json& value) {
    if (!value.is_object()) throw refusalError(RefusalCode::reading_room_weekly_hours_invalid);
    std::array<std::optional<Json>, 7> days;
    for (const auto& [key, entry] : value.items()) {
        const auto day = dayNumber(key);
        if (!day || !entry.is_object()) throw refusalError(RefusalCode::reading_room_weekly_hours_invalid_day);
        const auto closedValue = entry.find("closed");
        const bool closed = closedValue != entry.end() && readFlag(*closedValue, false);
        std::string opensAt;
        std::string closesAt;
        if (!closed) {
            opensAt = timeGiven(entry, "opensAt");
            closesAt = timeGiven(entry, "closesAt");
            if (!isClockTime(opensAt) || !isClockTime(closesAt) || !(opensAt < closesAt)) {
                throw refusalError(RefusalCode::reading_room_closing_before_opening);
            }
        }
        days[static_cast<std::size_t>(*day)] = Json{{"closed", closed}, {"opensAt", opensAt}, {"closesAt", closesAt}};
    }
    Json normalized = Json::object();
    for (std::size_t day = 0; day < days.size(); ++day) {
        if (days[day]) normalized[std::to_string(day)] = *days[day];
    }
    return normalized;
}

DayOpening roomOpeningOn(const Json& room, int weekday) {
    DayOpening opening;
    opening.opensAt = presentTime(room, "opens_at").value_or("08:00");
    opening.closesAt = presentTime(room, "closes_at").value_or("20:00");
    const auto weekly = room.find("operating_hours_json");
    if (weekly == room.end() || !weekly->is_string() || trim(weekly->get<std::string>()).empty()) return opening;
    const Json hours = Json::parse(weekly->get<std::string>(), nullptr, false);
    if (hours.is_discarded() || !hours.is_object()) return opening;
    const auto entry = hours.find(std::to_string(weekday));
    if (entry == hours.end() || !entry->is_object()) return opening;
    const auto closed = entry->find("closed");
    if (closed != entry->end() && readFlag(*closed, false)) {
        opening.closed = true;
        return opening;
    }
    if (auto opens = presentTime(*entry, "opensAt")) opening.opensAt = *opens;
    if (auto closes = presentTime(*entry, "closesAt")) opening.closesAt = *closes;
    return opening;
}

int clockMinutes(const std::string& text) {
    const auto colon = text.find(':');
    const std::string hours = trim(text.substr(0, colon));
    const std::string minutes = colon == std::string::npos ? "" : trim(text.substr(colon + 1));
    const auto whole = [](const std::string& part) {
        return !part.empty() && part.size() <= 2 && std::all_of(part.begin(), part.end(), isDigit);
    };
    if (!whole(hours) || !whole(minutes)) throw std::invalid_argument(kUnreadableTime);
    const int total = std::stoi(hours) * 60 + std::stoi(minutes);
    if (std::stoi(minutes) > 59 || total > 24 * 60) throw std::invalid_argument(kUnreadableTime);
    return total;
}

std::optional<CalendarDate> readIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (!isDigit(text[i])) return std::nullopt;
    }
    const auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
    const std::chrono::year_month_day day{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    if (!day.ok()) return std::nullopt;
    return date;
}

std::string isoDate(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

int weekdayOf(const CalendarDate& date) {
    const std::chrono::sys_days day{std::chrono::year_month_day{std::chrono::year{date.year},
                                                                std::chrono::month{static_cast<unsigned>(date.month)},
                                                                std::chrono::day{static_cast<unsigned>(date.day)}}};
    return static_cast<int>(std::chrono::weekday{day}.c_encoding());
}

RoomClock::RoomClock(std::string_view zoneId) {
    auto zone = zone_time::createZone(trim(zoneId));
    if (!zone) zone = zone_time::createZone("UTC");
    _zone = std::move(zone);
}

RoomClock RoomClock::ofOrganization(sqlite::Connection& db) { return RoomClock(collection::organizationTimeZoneId(db)); }

TimePoint RoomClock::at(const CalendarDate& date, int minutes) const {
    const std::chrono::sys_days day{std::chrono::year_month_day{std::chrono::year{date.year},
                                                                std::chrono::month{static_cast<unsigned>(date.month)},
                                                                std::chrono::day{static_cast<unsigned>(date.day)}}};
    const auto wallClock = date_pattern::Moment{std::chrono::floor<std::chrono::microseconds>(
        std::chrono::sys_time<std::chrono::minutes>(day) + std::chrono::minutes(minutes))};
    const auto instant = zone_time::instantOfWallClock(*_zone, wallClock);
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(instant.time_since_epoch()));
}

CalendarDate RoomClock::dateOf(TimePoint instant) const {
    const auto moment = momentOf(instant);
    const auto fields = date_pattern::fieldsOfWallClock(
        moment + std::chrono::milliseconds(zone_time::offsetMilliseconds(*_zone, moment)));
    return {fields.year, fields.month, fields.day};
}

std::string RoomClock::clockText(TimePoint instant) const {
    const auto moment = momentOf(instant);
    const auto fields = date_pattern::fieldsOfWallClock(
        moment + std::chrono::milliseconds(zone_time::offsetMilliseconds(*_zone, moment)));
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", fields.hour, fields.minute);
    return text;
}

void assertRoomOpen(sqlite::Connection& db, const std::string& tenantId, const Json& room, TimePoint start,
                    TimePoint end, const RoomClock& clock) {
    const CalendarDate day = clock.dateOf(start);
    if (!(clock.dateOf(end) == day)) throw refusalError(RefusalCode::reading_room_crosses_midnight);
    const std::string date = isoDate(day);
    if (db.queryValue("SELECT 1 FROM organization_holidays WHERE tenant_id = ? AND holiday_date = ? LIMIT 1",
                      {tenantId, date})) {
        throw refusalError(RefusalCode::reading_room_closed_for_holiday);
    }
    const int weekday = weekdayOf(day);
    const auto holidays = weeklyHolidays(db, tenantId);
    if (std::find(holidays.begin(), holidays.end(), weekday) != holidays.end()) {
        throw refusalError(RefusalCode::reading_room_closed_on_day);
    }
    const std::string roomId = room.value("id", std::string());
    if (db.queryValue("SELECT 1 FROM reading_room_closures WHERE room_id = ? AND closed_date = ? LIMIT 1",
                      {roomId, date})) {
        throw refusalError(RefusalCode::reading_room_closed_on_date);
    }
    const DayOpening opening = roomOpeningOn(room, weekday);
    if (opening.closed) throw refusalError(RefusalCode::reading_room_closed_on_day);
    const TimePoint opens = clock.at(day, clockMinutes(opening.opensAt));
    const TimePoint closes = clock.at(day, clockMinutes(opening.closesAt));
    if (start < opens || end > closes) throw refusalError(RefusalCode::reading_room_outside_hours);
}

}  // namespace shelvora::reading_room
