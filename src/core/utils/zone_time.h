#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/timezone.h>

#include "core/utils/date_pattern.h"

// ICU's time-zone database as the date helpers see it. Internal to DateFormatter and
// TimezoneUtils.
namespace shelvora::zone_time {

using date_pattern::Moment;

// Whether `id`, exactly as given, is an IANA zone or link name of the database ("Asia/Kolkata",
// "Asia/Calcutta", "UTC"). ICU's own extra names ("IST", "PST", "SystemV/...") are not.
bool isDatabaseZone(std::string_view id);

// One id per zone, by its current IANA name ("Asia/Kolkata", never "Asia/Calcutta"), with "UTC"
// for UTC; sorted by id.
const std::vector<std::string>& canonicalZoneIds();

// The zone of a database id; null for any other id or when it cannot be loaded.
std::unique_ptr<icu::TimeZone> createZone(std::string_view id);
// The machine's zone (ICU's default zone).
std::unique_ptr<icu::TimeZone> createLocalZone();

// Offset from UTC at the instant. Throws std::runtime_error when ICU cannot tell.
long long offsetMilliseconds(const icu::TimeZone& zone, Moment instant);

// The instant on the zone's wall clock, with the zone's English short name at that instant
// ("EST", "GMT+1", "GMT+5:30").
date_pattern::DateTimeFields fieldsAt(const icu::TimeZone& zone, Moment instant);

// The instant at which the zone's wall clock reads `wallClock` (written as if it were UTC). A time
// skipped by a change to summer time uses the offset from before the change; a time that occurs
// twice means its first occurrence. Throws std::runtime_error when ICU cannot tell.
Moment instantOfWallClock(const icu::TimeZone& zone, Moment wallClock);

}  // namespace shelvora::zone_time
