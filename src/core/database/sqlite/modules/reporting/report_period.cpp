#include "core/database/sqlite/modules/reporting/report_period.h"

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/errors/errors.h"
#include "core/utils/zone_time.h"

namespace shelvora::ReportPeriod {

namespace report_period_detail {
namespace {

using TimePoint = std::chrono::system_clock::time_point;

std::chrono::sys_days daysOf(const CalendarDate& date) {
    return std::chrono::sys_days{std::chrono::year{date.year} / std::chrono::month{static_cast<unsigned>(date.month)} /
                                 std::chrono::day{static_cast<unsigned>(date.day)}};
}

std::unique_ptr<icu::TimeZone> zoneOf(std::string_view zoneId) {
    auto zone = zone_time::createZone(zoneId);
    return zone ? std::move(zone) : zone_time::createZone("UTC");
}

TimePoint localMidnight(const icu::TimeZone& zone, const CalendarDate& date) {
    const auto moment =
        zone_time::instantOfWallClock(zone, zone_time::Moment{std::chrono::microseconds{daysOf(date).time_since_epoch()}});
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(moment.time_since_epoch()));
}

CalendarDate readDay(const std::string& text) {
    const auto date = members::readCalendarDate(text);
    if (!date || text.size() != 10) throw FormatError("Invalid date format: " + text);
    return *date;
}

Window between(const icu::TimeZone& zone, const CalendarDate& first, const CalendarDate& next) {
    Window window;
    window.dateFrom = members::formatCalendarDate(first);
    window.dateTo = members::formatCalendarDate(members::addCalendarDays(next, -1));
    window.nextDate = members::formatCalendarDate(next);
    const TimePoint start = localMidnight(zone, first);
    window.startUtc = collection::circulationTimeText(start);
    window.endUtc = collection::circulationTimeText(localMidnight(zone, next));
    window.utcOffsetSeconds =
        zone_time::offsetMilliseconds(zone, zone_time::Moment{std::chrono::time_point_cast<std::chrono::microseconds>(
                                                                  start).time_since_epoch()}) / 1000;
    return window;
}

}  // namespace
}  // namespace report_period_detail

std::optional<Window> window(std::string_view preset, const std::optional<std::string>& dateFrom,
                             const std::optional<std::string>& dateTo, std::string_view zoneId,
                             std::chrono::system_clock::time_point now) {
    using namespace report_period_detail;
    const auto zone = zoneOf(zoneId);
    const bool custom = preset == "custom" || (preset.empty() && dateFrom && dateTo);
    if (custom) {
        if (!dateFrom || !dateTo) return std::nullopt;
        const CalendarDate first = readDay(*dateFrom);
        CalendarDate last = readDay(*dateTo);
        // A range given backwards holds no day.
        if (daysOf(last) < daysOf(first)) last = members::addCalendarDays(first, -1);
        return between(*zone, first, members::addCalendarDays(last, 1));
    }
    const auto fields = zone_time::fieldsAt(
        *zone, zone_time::Moment{std::chrono::time_point_cast<std::chrono::microseconds>(now).time_since_epoch()});
    const CalendarDate today{fields.year, fields.month, fields.day};
    if (preset == "today") return between(*zone, today, members::addCalendarDays(today, 1));
    if (preset == "this_month") {
        const CalendarDate first{today.year, today.month, 1};
        const CalendarDate next = today.month == 12 ? CalendarDate{today.year + 1, 1, 1}
                                                    : CalendarDate{today.year, today.month + 1, 1};
        return between(*zone, first, next);
    }
    if (preset == "this_year") return between(*zone, {today.year, 1, 1}, {today.year + 1, 1, 1});
    return std::nullopt;
}

Window previous(const Window& current, std::string_view zoneId) {
    using namespace report_period_detail;
    const auto zone = zoneOf(zoneId);
    const CalendarDate first = readDay(current.dateFrom);
    const auto days = (daysOf(readDay(current.nextDate)) - daysOf(first)).count();
    return between(*zone, members::addCalendarDays(first, -days), first);
}

}  // namespace shelvora::ReportPeriod
