#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "core/services/backup_configuration.h"

namespace shelvora {

// The next scheduled backup after `now`, on the wall clock of the zone `zoneId` (the machine's
// zone when the id is unknown). Hourly and every-X-hours runs add elapsed hours (the interval
// clamped into 1..168); daily and weekly runs are built from calendar days in the zone, so a
// change to or from summer time keeps them at the configured wall-clock time. A candidate equal
// to `now` has passed.
std::chrono::system_clock::time_point nextBackupRun(const BackupConfiguration& configuration,
                                                    std::chrono::system_clock::time_point now,
                                                    std::string_view zoneId);

// How long after the start a backup missed while the program was closed is made up: long enough
// for the start itself to settle.
inline constexpr std::chrono::minutes kMissedBackupDelay{1};

// The next scheduled backup counted from the last successful one: the first run the schedule
// gives after `lastSuccess`. When that run already passed, a start (`catchUpMissed`) makes it up
// `kMissedBackupDelay` after `now`; otherwise, and without any successful backup, the schedule
// counts from `now` as nextBackupRun does.
std::chrono::system_clock::time_point nextBackupRunAfterLast(
    const BackupConfiguration& configuration, std::chrono::system_clock::time_point now, std::string_view zoneId,
    std::optional<std::chrono::system_clock::time_point> lastSuccess, bool catchUpMissed);

}  // namespace shelvora
