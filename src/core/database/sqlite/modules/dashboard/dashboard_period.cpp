#include "core/database/sqlite/modules/dashboard/dashboard_period.h"

#include <array>
#include <cstdio>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/utils/timezone_utils.h"
#include "core/utils/zone_time.h"

namespace shelvora::dashboard {
namespace {

using std::chrono::sys_days;
using TimePoint = std::chrono::system_clock::time_point;

constexpr std::array<const char*, 7> kDashboardWeekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kDashboardMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

sys_days dashboardDay(int year, int month, int day) {
    return sys_days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                    std::chrono::day{static_cast<unsigned>(day)}};
}

std::string dashboardDateText(sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

// The instant at which the zone's wall clock reads `wall`.
TimePoint dashboardInstant(const icu::TimeZone& zone, std::chrono::sys_time<std::chrono::microseconds> wall) {
    const auto moment = zone_time::instantOfWallClock(zone, zone_time::Moment{wall.time_since_epoch()});
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(moment.time_since_epoch()));
}

}  // namespace

std::string formatDashboardDate(const CalendarDate& date, int plusDays) {
    return dashboardDateText(dashboardDay(date.year, date.month, date.day) + std::chrono::days{plusDays});
}

std::string dashboardZoneId(std::string_view storedName) {
    return TimezoneUtils::normalizeTimezone(storedName);
}

DashboardWindow dashboardWindow(std::string_view period, std::string_view zoneId, TimePoint now) {
    auto zone = zone_time::createZone(zoneId);
    if (!zone) zone = zone_time::createZone("UTC");
    const auto fields = zone_time::fieldsAt(
        *zone, zone_time::Moment{std::chrono::time_point_cast<std::chrono::microseconds>(now).time_since_epoch()});
    const sys_days today = dashboardDay(fields.year, fields.month, fields.day);

    DashboardWindow window;
    window.period = period == "weekly" || period == "monthly" || period == "yearly" ? std::string(period) : "daily";
    window.today = {fields.year, fields.month, fields.day};

    sys_days first = today;
    sys_days next = today + std::chrono::days{1};
    if (window.period == "weekly") {
        // Monday is the first day of the week.
        const unsigned sinceMonday = (std::chrono::weekday{today}.c_encoding() + 6) % 7;
        first = today - std::chrono::days{sinceMonday};
        next = first + std::chrono::days{7};
    } else if (window.period == "monthly") {
        first = dashboardDay(fields.year, fields.month, 1);
        next = fields.month == 12 ? dashboardDay(fields.year + 1, 1, 1) : dashboardDay(fields.year, fields.month + 1, 1);
    } else if (window.period == "yearly") {
        first = dashboardDay(fields.year, 1, 1);
        next = dashboardDay(fields.year + 1, 1, 1);
    }
    const TimePoint start = dashboardInstant(*zone, first);
    const TimePoint end = dashboardInstant(*zone, next);
    window.startDate = dashboardDateText(first);
    window.endDate = dashboardDateText(next - std::chrono::days{1});
    window.nextDate = dashboardDateText(next);
    window.startUtc = collection::circulationTimeText(start);
    window.endUtc = collection::circulationTimeText(end);
    window.previousStartUtc = collection::circulationTimeText(start - (end - start));

    const auto addBucket = [&](std::string label, TimePoint bucketStart) {
        window.bucketLabels.push_back(std::move(label));
        window.bucketStartsUtc.push_back(collection::circulationTimeText(bucketStart));
    };
    if (window.period == "daily") {
        for (int hour = 0; hour < 24; hour += 4) {
            char label[8];
            std::snprintf(label, sizeof label, "%02d:00", hour);
            addBucket(label, dashboardInstant(*zone, first + std::chrono::hours{hour}));
        }
    } else if (window.period == "weekly") {
        for (int day = 0; day < 7; ++day) addBucket(kDashboardWeekdays[day], dashboardInstant(*zone, first + std::chrono::days{day}));
    } else if (window.period == "yearly") {
        for (int month = 1; month <= 12; ++month) {
            addBucket(kDashboardMonths[month - 1], dashboardInstant(*zone, dashboardDay(fields.year, month, 1)));
        }
    } else {
        // Five equal parts of the month, the last one possibly shorter.
        constexpr int kWeeks = 5;
        const auto length = std::chrono::duration_cast<std::chrono::seconds>(end - start);
        const std::chrono::seconds part{(length.count() + kWeeks - 1) / kWeeks};
        for (int week = 0; week < kWeeks; ++week) addBucket("W" + std::to_string(week + 1), start + part * week);
    }
    return window;
}

}  // namespace shelvora::dashboard
