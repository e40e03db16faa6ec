#pragma once

#include <chrono>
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

}  // namespace shelvora
