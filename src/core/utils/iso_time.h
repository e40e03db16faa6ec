#pragma once

#include <chrono>
#include <string>

namespace shelvora {

using SystemTime = std::chrono::system_clock::time_point;

// "2026-03-11T14:05:09.123" in the machine's local time, with three more digits of microseconds
// only when they are not zero. Used for log lines.
std::string formatLocalIsoTime(SystemTime time);

// "2026-03-11 14:05:09.123": the same fraction rule, blank between date and time.
std::string formatLocalSessionTime(SystemTime time);

// "2026-03-11T14:05:09.123Z" in UTC, with microseconds only when not zero. Every timestamp the
// local store writes has this form.
std::string formatUtcIsoTime(SystemTime time);

// "2026-03-11T14:05:09.123Z" in UTC, always with exactly three fraction digits, so that the text
// order of such values is their time order.
std::string formatUtcIsoTimeMillis(SystemTime time);

// Milliseconds since 1970-01-01 UTC.
long long toEpochMilliseconds(SystemTime time);

}  // namespace shelvora
