#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

#include <unicode/timezone.h>

#include "core/utils/zone_time.h"

namespace shelvora {
namespace {
using Json = nlohmann::ordered_json;
using Instant = ScheduledReportRecurrence::Instant;
using Day = ScheduledReportRecurrence::Day;
}  // namespace

// Named rather than anonymous: the core compiles in batches of files.
namespace recurrence_internal {
using std::chrono::days;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::minutes;

constexpr int kNextLookaheadDays = 370;
constexpr int kCatchupLookbackDays = 35;

std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view id) {
    auto zone = zone_time::createZone(id);
    if (!zone) throw UnknownTimeZoneError("Unknown time zone: " + std::string(id));
    return zone;
}

zone_time::Moment toMoment(Instant instant) { return std::chrono::floor<microseconds>(instant); }
Instant toInstant(zone_time::Moment moment) { return std::chrono::time_point_cast<Instant::duration>(moment); }

// The zone's wall clock at the instant, written as if it were UTC.
zone_time::Moment wallClockAt(const icu::TimeZone& zone, zone_time::Moment instant) {
    return instant + milliseconds(zone_time::offsetMilliseconds(zone, instant));
}

Day localDayIn(const icu::TimeZone& zone, Instant instant) {
    return std::chrono::floor<days>(wallClockAt(zone, toMoment(instant)));
}

int parseTimePart(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("Invalid time of day: " + std::string(text));
    }
    return value;
}

Instant wallIn(const icu::TimeZone& zone, Day day, std::string_view time) {
    const auto colon = time.find(':');
    if (colon == std::string_view::npos) throw std::invalid_argument("Invalid time of day: " + std::string(time));
    const int hour = parseTimePart(time.substr(0, colon));
    const int minute = parseTimePart(time.substr(colon + 1));
    const zone_time::Moment naive = zone_time::Moment(day) + hours(hour) + minutes(minute);

    std::set<long long> offsets;
    for (int step = -8; step <= 8; ++step) {
        offsets.insert(zone_time::offsetMilliseconds(zone, naive + hours(6 * step)));
    }
    std::optional<zone_time::Moment> earliest;
    for (const long long offset : offsets) {
        const zone_time::Moment candidate = naive - milliseconds(offset);
        // Minute precision: the naive time has no seconds, so equal wall clocks are equal moments.
        if (std::chrono::floor<minutes>(wallClockAt(zone, candidate)) != naive) continue;
        if (!earliest || candidate < *earliest) earliest = candidate;
    }
    if (earliest) return toInstant(*earliest);
    // Skipped by a change to summer time: read with the offset before the change, which lands
    // the gap's length later on the new clock (02:30 in a 02:00-03:00 gap shows as 03:30).
    return toInstant(zone_time::instantOfWallClock(zone, naive));
}

std::optional<long long> integerOf(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) return static_cast<long long>(value.get<unsigned long long>());
    return std::nullopt;
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string recurrenceTime(const Json& recurrence) {
    return recurrence.is_object() && recurrence.contains("time") ? textOf(recurrence["time"]) : std::string();
}

Instant nextIn(const icu::TimeZone& zone, const Json& recurrence, Instant from) {
    const Day first = localDayIn(zone, from);
    const std::string time = recurrenceTime(recurrence);
    for (int offset = 0; offset < kNextLookaheadDays; ++offset) {
        const Day day = first + days(offset);
        if (!ScheduledReportRecurrence::matches(day, recurrence)) continue;
        const Instant at = wallIn(zone, day, time);
        if (at > from) return at;
    }
    throw ScheduledReportingException("scheduled_invalid_recurrence");
}

Day monthStart(std::chrono::year year, std::chrono::month month) { return Day(year / month / 1); }
Day monthEnd(std::chrono::year year, std::chrono::month month) {
    return Day(std::chrono::year_month_day_last(year, std::chrono::month_day_last(month)));
}

}  // namespace recurrence_internal

bool ScheduledReportRecurrence::matches(Day day, const Json& recurrence) {
    using namespace recurrence_internal;
    if (!recurrence.is_object()) return false;
    const std::string frequency = recurrence.contains("frequency") ? textOf(recurrence["frequency"]) : "";
    if (frequency == "daily") return true;
    if (frequency == "weekly") {
        const auto weekday = integerOf(recurrence.value("weekday", Json()));
        return weekday && std::chrono::weekday(day).iso_encoding() == static_cast<unsigned>(*weekday);
    }
    if (frequency == "monthly") {
        const auto monthDay = integerOf(recurrence.value("monthDay", Json()));
        if (!monthDay) return false;
        const std::chrono::year_month_day date(day);
        const auto last = static_cast<long long>(
            static_cast<unsigned>(std::chrono::year_month_day_last(date.year(), date.month() / std::chrono::last).day()));
        return static_cast<long long>(static_cast<unsigned>(date.day())) == std::clamp(*monthDay, 1LL, last);
    }
    return false;
}

Day ScheduledReportRecurrence::localDay(Instant instant, std::string_view timeZone) {
    using namespace recurrence_internal;
    return localDayIn(*zoneNamed(timeZone), instant);
}

Instant ScheduledReportRecurrence::wall(Day day, std::string_view time, std::string_view timeZone) {
    using namespace recurrence_internal;
    return wallIn(*zoneNamed(timeZone), day, time);
}

Instant ScheduledReportRecurrence::next(const Json& recurrence, std::string_view timeZone, Instant from) {
    using namespace recurrence_internal;
    return nextIn(*zoneNamed(timeZone), recurrence, from);
}

ScheduledReportRecurrence::Catchup ScheduledReportRecurrence::catchup(const Json& recurrence,
                                                                      std::string_view timeZone, Instant dueAt,
                                                                      Instant now) {
    using namespace recurrence_internal;
    const auto zone = zoneNamed(timeZone);
    const std::string time = recurrenceTime(recurrence);
    const Day today = localDayIn(*zone, now);
    Catchup result;
    result.occurrence = dueAt;
    for (int back = 0; back < kCatchupLookbackDays; ++back) {
        const Day day = today - days(back);
        if (!matches(day, recurrence)) continue;
        const Instant at = wallIn(*zone, day, time);
        if (at <= now && at >= dueAt) {
            result.occurrence = at;
            break;
        }
    }
    const Day from = localDayIn(*zone, dueAt);
    const Day to = localDayIn(*zone, result.occurrence);
    const int dayCount = static_cast<int>((to - from).count());
    const std::string frequency = recurrence.is_object() && recurrence.contains("frequency")
                                      ? textOf(recurrence["frequency"])
                                      : std::string();
    if (frequency == "weekly") {
        result.missedWindows = dayCount / 7;
    } else if (frequency == "monthly") {
        const std::chrono::year_month_day a(from);
        const std::chrono::year_month_day b(to);
        result.missedWindows = 12 * (static_cast<int>(b.year()) - static_cast<int>(a.year())) +
                               (static_cast<int>(static_cast<unsigned>(b.month())) -
                                static_cast<int>(static_cast<unsigned>(a.month())));
    } else {
        result.missedWindows = dayCount;
    }
    result.next = nextIn(*zone, recurrence, now);
    return result;
}

Json ScheduledReportRecurrence::period(const Json& policy, std::string_view timeZone, Instant occurrence) {
    using namespace recurrence_internal;
    const Json map = policy.is_object() ? policy : Json::object();
    if (map.contains("mode") && map["mode"] == "fixed") {
        return Json{{"date_preset", "custom"}, {"date_from", map.value("dateFrom", Json())},
                    {"date_to", map.value("dateTo", Json())}};
    }
    const std::string preset = map.contains("preset") ? textOf(map["preset"]) : std::string();
    static const std::set<std::string> kPresets = {"today",     "yesterday",    "this_week",    "last_week",
                                                   "this_month", "last_month",  "this_quarter", "last_quarter",
                                                   "this_year", "last_year"};
    if (!kPresets.contains(preset)) throw ScheduledReportingException("scheduled_invalid_period");

    using namespace std::chrono;
    const Day d = localDay(occurrence, timeZone);
    const year_month_day date(d);
    const Day monday = d - days((weekday(d).iso_encoding() - 1));
    const unsigned quarterFirstMonth = (static_cast<unsigned>(date.month()) - 1) / 3 * 3 + 1;
    const year_month quarter(date.year(), month(quarterFirstMonth));
    const year_month thisMonth(date.year(), date.month());
    Day from = d;
    Day to = d;
    if (preset == "yesterday") {
        from = to = d - days(1);
    } else if (preset == "this_week") {
        from = monday;
        to = monday + days(6);
    } else if (preset == "last_week") {
        from = monday - days(7);
        to = from + days(6);
    } else if (preset == "this_month" || preset == "last_month") {
        const year_month ym = preset == "this_month" ? thisMonth : thisMonth - months(1);
        from = monthStart(ym.year(), ym.month());
        to = monthEnd(ym.year(), ym.month());
    } else if (preset == "this_quarter" || preset == "last_quarter") {
        const year_month first = preset == "this_quarter" ? quarter : quarter - months(3);
        const year_month last = first + months(2);
        from = monthStart(first.year(), first.month());
        to = monthEnd(last.year(), last.month());
    } else if (preset == "this_year" || preset == "last_year") {
        const year y = preset == "this_year" ? date.year() : date.year() - years(1);
        from = Day(y / January / 1);
        to = Day(y / December / 31);
    }
    return Json{{"date_preset", "custom"}, {"date_from", scheduledDate(from)}, {"date_to", scheduledDate(to)}};
}

Json scheduledMap(const Json& value) {
    if (value.is_object()) return value;
    if (value.is_string()) {
        const Json decoded = Json::parse(value.get<std::string>());
        return decoded.is_object() ? decoded : Json::object();
    }
    return Json::object();
}

std::vector<std::string> scheduledIds(const Json& value) {
    using namespace recurrence_internal;
    if (!value.is_array()) return {};
    std::set<std::string> ids;
    for (const auto& element : value) ids.insert(textOf(element));
    return {ids.begin(), ids.end()};
}

std::string scheduledDate(std::chrono::sys_days day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace shelvora
