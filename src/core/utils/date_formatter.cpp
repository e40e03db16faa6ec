#include "core/utils/date_formatter.h"

#include <chrono>
#include <stdexcept>

#include "core/utils/checked_time.h"
#include "core/utils/date_pattern.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"

namespace shelvora {
namespace {

using date_pattern::DateTimeFields;
using date_pattern::Moment;

Moment toMoment(SystemTime time) { return std::chrono::floor<std::chrono::microseconds>(time); }

// --- ISO-8601 reading --------------------------------------------------------------------------

struct IsoTimestamp {
    CalendarDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    std::optional<int> offsetSeconds;  // none: no zone designator
};

class Cursor {
public:
    explicit Cursor(std::string_view text) : _text(text) {}
    // Keeps a view of the text: a temporary would be gone before it is read.
    explicit Cursor(std::string&&) = delete;

    bool atEnd() const { return _pos == _text.size(); }
    char peek() const { return atEnd() ? '\0' : _text[_pos]; }
    bool peekDigit() const { return peek() >= '0' && peek() <= '9'; }

    bool accept(char c) {
        if (atEnd() || _text[_pos] != c) return false;
        ++_pos;
        return true;
    }

    bool digits(size_t count, int& out) {
        if (_text.size() - _pos < count) return false;
        int value = 0;
        for (size_t i = 0; i < count; ++i) {
            const char c = _text[_pos + i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        _pos += count;
        out = value;
        return true;
    }

private:
    std::string_view _text;
    size_t _pos = 0;
};

bool readZone(Cursor& in, IsoTimestamp& out) {
    in.accept(' ');
    if (in.accept('Z') || in.accept('z')) {
        out.offsetSeconds = 0;
        return true;
    }
    int sign = 0;
    if (in.accept('+')) {
        sign = 1;
    } else if (in.accept('-')) {
        sign = -1;
    } else {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    if (!in.digits(2, hours)) return false;
    if (in.accept(':')) {
        if (!in.digits(2, minutes)) return false;
    } else if (in.peekDigit() && !in.digits(2, minutes)) {
        return false;
    }
    if (hours > 23 || minutes > 59) return false;
    out.offsetSeconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

bool readTime(Cursor& in, IsoTimestamp& out) {
    if (!in.digits(2, out.hour)) return false;
    const bool extended = in.accept(':');
    if (extended || in.peekDigit()) {
        if (!in.digits(2, out.minute)) return false;
        if ((extended ? in.accept(':') : in.peekDigit())) {
            if (!in.digits(2, out.second)) return false;
            if (in.accept('.') || in.accept(',')) {
                if (!in.peekDigit()) return false;
                int scale = 100000;
                while (in.peekDigit()) {
                    int digit = 0;
                    in.digits(1, digit);
                    out.microsecond += digit * scale;
                    scale /= 10;  // digits past microseconds add nothing
                }
            }
        }
    }
    return out.hour <= 23 && out.minute <= 59 && out.second <= 59;
}

// Extended (2026-03-16T10:00:00.000Z) and basic (20260316T100000Z) forms, with a six-digit signed
// year allowed, an optional time and zone designator. Out-of-range fields are refused, never
// rolled over.
std::optional<IsoTimestamp> readIso(std::string_view text) {
    Cursor in(text);
    IsoTimestamp out;
    int sign = 1;
    if (in.accept('-')) {
        sign = -1;
    } else {
        in.accept('+');
    }
    const bool signedYear = sign < 0 || text.starts_with('+');
    int year = 0;
    if (!in.digits(signedYear ? 6 : 4, year)) return std::nullopt;
    out.date.year = sign * year;
    if (in.accept('-')) {
        if (!in.digits(2, out.date.month) || !in.accept('-') || !in.digits(2, out.date.day)) {
            return std::nullopt;
        }
    } else if (!in.digits(2, out.date.month) || !in.digits(2, out.date.day)) {
        return std::nullopt;
    }
    if (!date_pattern::isValidDate(out.date.year, out.date.month, out.date.day)) {
        return std::nullopt;
    }
    if (!in.atEnd()) {
        if (!(in.accept('T') || in.accept('t') || in.accept(' '))) return std::nullopt;
        if (!readTime(in, out)) return std::nullopt;
        if (!in.atEnd() && !readZone(in, out)) return std::nullopt;
    }
    if (!in.atEnd()) return std::nullopt;
    return out;
}

Moment wallClockOf(const CalendarDate& date, int hour = 0, int minute = 0, int second = 0,
                   int microsecond = 0) {
    using namespace std::chrono;
    const sys_days dayStart{year_month_day{year(date.year), month(date.month), day(date.day)}};
    return dayStart + hours(hour) + minutes(minute) + seconds(second) + microseconds(microsecond);
}

Moment wallClockOf(const IsoTimestamp& iso) {
    return wallClockOf(iso.date, iso.hour, iso.minute, iso.second, iso.microsecond);
}

// The instant a timestamp names; without a zone designator it is a time of the machine's zone.
Moment formatterInstantOf(const IsoTimestamp& iso) {
    const Moment wall = wallClockOf(iso);
    if (iso.offsetSeconds) return wall - std::chrono::seconds(*iso.offsetSeconds);
    const auto local = zone_time::createLocalZone();
    if (!local) throw std::runtime_error("No local time zone.");
    return zone_time::instantOfWallClock(*local, wall);
}

// --- Display zone -----------------------------------------------------------------------------

DateTimeFields localFields(Moment instant) {
    try {
        if (const auto local = zone_time::createLocalZone()) {
            return zone_time::fieldsAt(*local, instant);
        }
    } catch (const std::exception&) {
    }
    // Last resort so that formatting still answers.
    DateTimeFields fields = date_pattern::fieldsOfWallClock(instant);
    fields.zoneAbbreviation = "UTC";
    return fields;
}

// Blank: the machine's zone; a database zone id (trimmed): that zone; anything else: UTC. When the
// zone cannot be loaded, the machine's zone.
DateTimeFields fieldsInDisplayZone(Moment instant, std::string_view timezone) {
    const std::string id = trim(timezone);
    if (id.empty()) return localFields(instant);
    try {
        const auto zone = zone_time::createZone(zone_time::isDatabaseZone(id) ? id : "UTC");
        if (zone) return zone_time::fieldsAt(*zone, instant);
    } catch (const std::exception&) {
    }
    return localFields(instant);
}

std::string formatInstant(Moment instant, std::string_view datePattern,
                          std::string_view timezone) {
    const std::string pattern =
        datePattern.empty() ? "dd/MM/yyyy" : date_pattern::convertDatePattern(datePattern);
    return date_pattern::format(pattern, fieldsInDisplayZone(instant, timezone));
}

std::string formatInstantWithTime(Moment instant, std::string_view datePattern,
                                  std::string_view timePattern, std::string_view timezone) {
    const DateTimeFields fields = fieldsInDisplayZone(instant, timezone);
    return date_pattern::format(date_pattern::convertDatePattern(datePattern), fields) + " " +
           date_pattern::format(date_pattern::convertTimePattern(timePattern), fields);
}

bool startsWithIsoDate(std::string_view text) {
    if (text.size() < 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if ((i == 4 || i == 7) ? text[i] != '-' : !digit) return false;
    }
    return true;
}

int toNumber(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Fields of a date with no time of day; its zone, should a pattern show one, is the machine's.
DateTimeFields dateOnlyFields(const CalendarDate& date, std::string_view displayPattern) {
    DateTimeFields fields = date_pattern::fieldsOfWallClock(wallClockOf(date));
    if (displayPattern.find('z') != std::string_view::npos) {
        try {
            if (const auto local = zone_time::createLocalZone()) {
                const Moment midnight = zone_time::instantOfWallClock(*local, wallClockOf(date));
                fields.zoneAbbreviation = zone_time::fieldsAt(*local, midnight).zoneAbbreviation;
            }
        } catch (const std::exception&) {
        }
    }
    return fields;
}

int formatterCurrentYear(const Clock& clock) {
    using namespace std::chrono;
    return static_cast<int>(year_month_day{floor<days>(clock.now())}.year());
}

}  // namespace

const Clock& DateFormatter::systemClock() {
    static const SystemClock clock;
    return clock;
}

std::string DateFormatter::formatDateOnly(std::string_view value, std::string_view formatPattern) {
    const std::string trimmed = trim(value);
    if (trimmed.empty()) return std::string(value);

    CalendarDate date;
    if (startsWithIsoDate(trimmed)) {
        // The leading date as written: a stored date never moves between zones.
        const std::string_view text = trimmed;
        date = {toNumber(text.substr(0, 4)), toNumber(text.substr(5, 2)),
                toNumber(text.substr(8, 2))};
        if (!date_pattern::isValidDate(date.year, date.month, date.day)) return std::string(value);
    } else {
        const auto iso = readIso(trimmed);
        if (!iso) return std::string(value);
        date = iso->date;
        if (iso->offsetSeconds && *iso->offsetSeconds != 0) {
            // A timestamp with an offset names an instant; its date is the UTC one.
            const DateTimeFields utc = date_pattern::fieldsOfWallClock(
                wallClockOf(*iso) - std::chrono::seconds(*iso->offsetSeconds));
            date = {utc.year, utc.month, utc.day};
        }
    }
    const std::string pattern = date_pattern::convertDatePattern(formatPattern);
    return date_pattern::format(pattern, dateOnlyFields(date, pattern));
}

std::string DateFormatter::formatDateTime(SystemTime instant, std::string_view datePattern,
                                          std::string_view timezone) {
    return formatInstant(toMoment(instant), datePattern, timezone);
}

std::string DateFormatter::formatIsoString(std::string_view iso, std::string_view datePattern,
                                           std::string_view timezone) {
    if (toLowerAscii(iso) == "lifetime") return "Lifetime";
    try {
        const auto timestamp = readIso(iso);
        if (!timestamp) return std::string(iso);
        return formatInstant(formatterInstantOf(*timestamp), datePattern, timezone);
    } catch (const std::exception&) {
        return std::string(iso);
    }
}

std::string DateFormatter::formatDateTimeWithSettings(SystemTime instant,
                                                      std::string_view datePattern,
                                                      std::string_view timePattern,
                                                      std::string_view timezone) {
    return formatInstantWithTime(toMoment(instant), datePattern, timePattern, timezone);
}

std::string DateFormatter::formatIsoStringWithSettings(std::string_view iso,
                                                       std::string_view timePattern,
                                                       std::string_view timezone,
                                                       std::string_view datePattern) {
    if (toLowerAscii(iso) == "lifetime") return "Lifetime";
    try {
        const auto timestamp = readIso(iso);
        if (!timestamp) return std::string(iso);
        return formatInstantWithTime(formatterInstantOf(*timestamp), datePattern, timePattern, timezone);
    } catch (const std::exception&) {
        return std::string(iso);
    }
}

std::optional<CalendarDate> DateFormatter::parseDateOnly(std::string_view value,
                                                         std::string_view pattern,
                                                         const Clock& clock) {
    return date_pattern::parseDate(date_pattern::convertDatePattern(pattern), trim(value),
                                   formatterCurrentYear(clock));
}

std::optional<std::string> DateFormatter::normalizeDateOnly(std::string_view value,
                                                            std::string_view pattern,
                                                            const Clock& clock) {
    const auto date = parseDateOnly(value, pattern, clock);
    if (!date) return std::nullopt;
    DateTimeFields fields;
    fields.year = date->year;
    fields.month = date->month;
    fields.day = date->day;
    return date_pattern::format("yyyy-MM-dd", fields);
}

namespace {
// The system clock counts nanoseconds and reaches only 1678 to 2262, so a bare cast wraps into
// another century. A day outside the stored window (year 0000, 1677, 2200, 2263) is no instant at
// all; only the store's "never" (an expiry or due date on 9999-12-31) is held at the clock's last
// instant.
std::optional<SystemTime> checkedSystemTime(const CalendarDate& day, Moment moment) {
    if (day == checked_time::kNeverDay) return SystemTime::max();
    if (!checked_time::inWindow(day)) return std::nullopt;
    return std::chrono::time_point_cast<SystemTime::duration>(moment);
}
}  // namespace

std::optional<DateFormatter::IsoReading> DateFormatter::readIsoTimestamp(std::string_view value) {
    try {
        const auto timestamp = readIso(trim(value));
        if (!timestamp) return std::nullopt;
        const Moment instant = formatterInstantOf(*timestamp);
        const auto checked = checkedSystemTime(timestamp->date, instant);
        if (!checked) return std::nullopt;
        return IsoReading{timestamp->date, *checked};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DateFormatter::IsoWallClock> DateFormatter::readIsoWallClock(std::string_view value) {
    const auto timestamp = readIso(trim(value));
    if (!timestamp) return std::nullopt;
    const auto wallClock = checkedSystemTime(timestamp->date, wallClockOf(*timestamp));
    if (!wallClock) return std::nullopt;
    IsoWallClock reading{timestamp->date, *wallClock, std::nullopt};
    if (timestamp->offsetSeconds) reading.offset = std::chrono::seconds(*timestamp->offsetSeconds);
    return reading;
}

CalendarDate DateFormatter::today(std::string_view timezone, const Clock& clock) {
    const DateTimeFields fields = fieldsInDisplayZone(toMoment(clock.now()), timezone);
    return {fields.year, fields.month, fields.day};
}

}  // namespace shelvora
