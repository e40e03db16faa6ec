#include "core/services/backup_service/backup_schedule.h"

#include <algorithm>

#include "core/utils/zone_time.h"

namespace shelvora {
namespace {

using TimePoint = std::chrono::system_clock::time_point;
using zone_time::Moment;

// The instant at which the zone's wall clock reads the date `day` at hour:minute. Out-of-range
// hours and minutes from a hand-edited file roll over into the next day or hour.
Moment backupWallClockInstant(const icu::TimeZone& zone, std::chrono::sys_days day, int hour, int minute) {
    const Moment wallClock = day + std::chrono::hours{hour} + std::chrono::minutes{minute};
    return zone_time::instantOfWallClock(zone, wallClock);
}

TimePoint backupCalendarRun(const BackupConfiguration& c, TimePoint now, const icu::TimeZone& zone);

}  // namespace

TimePoint nextBackupRun(const BackupConfiguration& c, TimePoint now, std::string_view zoneId) {
    if (c.frequency == BackupFrequency::Hourly) return now + std::chrono::hours{1};
    if (c.frequency == BackupFrequency::EveryHours) return now + std::chrono::hours{std::clamp(c.intervalHours, 1, 168)};
    if (const auto zone = zone_time::createZone(zoneId)) {
        try {
            return backupCalendarRun(c, now, *zone);
        } catch (const std::exception&) {
            // The machine's clock below.
        }
    }
    const auto local = zone_time::createLocalZone();
    return backupCalendarRun(c, now, *local);
}

TimePoint nextBackupRunAfterLast(const BackupConfiguration& c, TimePoint now, std::string_view zoneId,
                                 std::optional<TimePoint> lastSuccess, bool catchUpMissed) {
    // A last backup dated after now (a clock set back) says nothing about the schedule.
    if (!lastSuccess || *lastSuccess > now) return nextBackupRun(c, now, zoneId);
    const TimePoint due = nextBackupRun(c, *lastSuccess, zoneId);
    if (due > now) return due;
    return catchUpMissed ? now + kMissedBackupDelay : nextBackupRun(c, now, zoneId);
}

namespace {

TimePoint backupCalendarRun(const BackupConfiguration& c, TimePoint now, const icu::TimeZone& zone) {
    const Moment nowMoment = std::chrono::floor<std::chrono::microseconds>(now);
    const auto fields = zone_time::fieldsAt(zone, nowMoment);
    const std::chrono::sys_days today{std::chrono::year{fields.year} / fields.month / fields.day};

    int firstOffsetDays = 0;
    int stepDays = 1;
    if (c.frequency == BackupFrequency::Weekly) {
        const int isoWeekday = fields.weekday == 0 ? 7 : fields.weekday;
        firstOffsetDays = ((c.weekday - isoWeekday) % 7 + 7) % 7;
        stepDays = 7;
    }
    std::chrono::sys_days day = today + std::chrono::days{firstOffsetDays};
    Moment candidate = backupWallClockInstant(zone, day, c.timeHour, c.timeMinute);
    if (candidate <= nowMoment) {
        day += std::chrono::days{stepDays};
        candidate = backupWallClockInstant(zone, day, c.timeHour, c.timeMinute);
    }
    return TimePoint{candidate.time_since_epoch()};
}

}  // namespace
}  // namespace shelvora
