#include "core/utils/timezone_utils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/utils/date_pattern.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"

namespace shelvora {
namespace {

constexpr std::string_view kDateFormats[] = {
    "d/m/Y",    "Y-m-d",     "m/d/Y",      "d-m-Y",       "m-d-Y",     "d.m.Y",
    "Y/m/d",    "Y.m.d",     "j/n/Y",      "n/j/Y",       "j-n-Y",     "n-j-Y",
    "d M Y",    "j M Y",     "M j, Y",     "F j, Y",      "j F Y",     "l, j F Y",
    "l, F j, Y", "D, j M Y", "D, M j, Y",  "Ymd",         "dmY",       "mdY",
    "y-m-d",    "d/m/y",     "m/d/y",      "d M y",       "M Y",       "F Y"};

constexpr std::string_view kTimeFormats[] = {
    "h:i A", "H:i",   "H:i:s", "g:i A", "g:i:s A", "h:i:s A", "G:i",     "G:i:s",
    "H.i",   "H.i.s", "g:i a", "h:i a", "H:i T",   "g:i A T", "H:i:s T"};

// Names people and Windows use that are not zone ids of the database.
constexpr std::pair<std::string_view, std::string_view> kZoneAliases[] = {
    {"India Standard Time", "Asia/Kolkata"},
    {"IST", "Asia/Kolkata"},
    {"Eastern Standard Time", "America/New_York"},
    {"EST", "America/New_York"},
    {"Central Standard Time", "America/Chicago"},
    {"CST", "America/Chicago"},
    {"Mountain Standard Time", "America/Denver"},
    {"MST", "America/Denver"},
    {"Pacific Standard Time", "America/Los_Angeles"},
    {"PST", "America/Los_Angeles"},
    {"Greenwich Mean Time", "Europe/London"},
    {"GMT", "UTC"},
};

constexpr std::pair<std::string_view, std::string_view> kFriendlyNames[] = {
    {"UTC", "Coordinated Universal Time"},
    {"America/New_York", "Eastern Time (US & Canada)"},
    {"America/Chicago", "Central Time (US & Canada)"},
    {"America/Denver", "Mountain Time (US & Canada)"},
    {"America/Los_Angeles", "Pacific Time (US & Canada)"},
    {"America/Phoenix", "Arizona"},
    {"America/Anchorage", "Alaska"},
    {"Pacific/Honolulu", "Hawaii"},
    {"Europe/London", "United Kingdom, Dublin, Edinburgh, Lisbon, London"},
    {"Europe/Paris", "Brussels, Copenhagen, Madrid, Paris"},
    {"Europe/Berlin", "Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna"},
    {"Europe/Moscow", "Moscow, St. Petersburg"},
    {"Asia/Kolkata", "India, Chennai, Kolkata, Mumbai, New Delhi"},
    {"Asia/Dhaka", "Bangladesh, Dhaka"},
    {"Asia/Dubai", "United Arab Emirates, Abu Dhabi, Dubai, Muscat"},
    {"Asia/Singapore", "Singapore, Malaysia, Kuala Lumpur"},
    {"Asia/Tokyo", "Japan, Osaka, Sapporo, Tokyo"},
    {"Asia/Shanghai", "China, Beijing, Chongqing, Hong Kong, Urumqi"},
    {"Australia/Sydney", "Australia, Canberra, Melbourne, Sydney"},
};

template <size_t N>
std::string_view lookUp(const std::pair<std::string_view, std::string_view> (&table)[N],
                        std::string_view key) {
    for (const auto& [name, value] : table) {
        if (name == key) return value;
    }
    return {};
}

date_pattern::Moment momentNow(const Clock& clock) {
    return std::chrono::floor<std::chrono::microseconds>(clock.now());
}

bool isListed(std::span<const std::string_view> patterns, std::string_view pattern) {
    const std::string trimmed = trim(pattern);
    return std::find(patterns.begin(), patterns.end(), trimmed) != patterns.end();
}

}  // namespace

const Clock& TimezoneUtils::systemClock() {
    static const SystemClock clock;
    return clock;
}

std::vector<std::string> TimezoneUtils::getAllTimezones(const Clock& clock) {
    const date_pattern::Moment now = momentNow(clock);
    std::vector<std::pair<long long, std::string>> zones;
    for (const std::string& id : zone_time::canonicalZoneIds()) {
        const auto zone = zone_time::createZone(id);
        if (!zone) continue;
        try {
            zones.emplace_back(zone_time::offsetMilliseconds(*zone, now), id);
        } catch (const std::exception&) {
            // A zone whose offset cannot be told has no place in an offset-ordered list.
        }
    }
    std::sort(zones.begin(), zones.end());
    std::vector<std::string> ids;
    ids.reserve(zones.size());
    for (auto& zone : zones) ids.push_back(std::move(zone.second));
    return ids;
}

bool TimezoneUtils::isValidTimezone(std::string_view id) { return zone_time::isDatabaseZone(id); }

std::string TimezoneUtils::normalizeTimezone(std::string_view name) {
    if (zone_time::isDatabaseZone(name)) return std::string(name);
    const std::string_view alias = lookUp(kZoneAliases, name);
    return alias.empty() ? "UTC" : std::string(alias);
}

std::string TimezoneUtils::getGmtOffset(std::string_view zone, const Clock& clock) {
    try {
        const auto tz = zone_time::createZone(normalizeTimezone(zone));
        if (!tz) return "GMT+00:00";
        // Whole minutes; the seconds of old local mean times are dropped.
        const long long minutes = zone_time::offsetMilliseconds(*tz, momentNow(clock)) / 60000;
        const long long magnitude = std::llabs(minutes);
        char text[32];
        std::snprintf(text, sizeof text, "GMT%c%02lld:%02lld", minutes < 0 ? '-' : '+',
                      magnitude / 60, magnitude % 60);
        return text;
    } catch (const std::exception&) {
        return "GMT+00:00";
    }
}

std::string TimezoneUtils::getUtcOffset(std::string_view zone, const Clock& clock) {
    std::string offset = getGmtOffset(zone, clock);
    if (const auto at = offset.find("GMT"); at != std::string::npos) offset.replace(at, 3, "UTC");
    return offset;
}

std::string TimezoneUtils::getFriendlyTimezoneName(std::string_view zone) {
    const std::string id = normalizeTimezone(zone);
    if (const std::string_view friendly = lookUp(kFriendlyNames, id); !friendly.empty()) {
        return std::string(friendly);
    }
    std::vector<std::string> parts = split(id, '/');
    if (parts.size() > 1) parts.erase(parts.begin());
    std::string name = join(parts, ", ");
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string TimezoneUtils::getTimezoneSelectionLabel(std::string_view zone, const Clock& clock) {
    return "(" + getUtcOffset(zone, clock) + ") " + getFriendlyTimezoneName(zone);
}

std::string TimezoneUtils::getTimezoneSelectionSubtitle(std::string_view zone, const Clock& clock) {
    return normalizeTimezone(zone) + " - " + getTimeInTimezone(zone, "h:i A", clock);
}

std::string TimezoneUtils::getTimeInTimezone(std::string_view zone, std::string_view pattern,
                                             const Clock& clock) {
    const std::string displayPattern = phpToIntlPattern(pattern);
    const date_pattern::Moment now = momentNow(clock);
    try {
        if (const auto tz = zone_time::createZone(normalizeTimezone(zone))) {
            return date_pattern::format(displayPattern, zone_time::fieldsAt(*tz, now));
        }
    } catch (const std::exception&) {
    }
    try {
        if (const auto local = zone_time::createLocalZone()) {
            return date_pattern::format(displayPattern, zone_time::fieldsAt(*local, now));
        }
    } catch (const std::exception&) {
    }
    return "";
}

std::string TimezoneUtils::getDateFormatExample(std::string_view pattern, const Clock& clock) {
    try {
        if (const auto local = zone_time::createLocalZone()) {
            return date_pattern::format(phpToIntlPattern(pattern),
                                        zone_time::fieldsAt(*local, momentNow(clock)));
        }
    } catch (const std::exception&) {
    }
    return std::string(pattern);
}

std::string TimezoneUtils::phpToIntlPattern(std::string_view pattern) {
    return date_pattern::convertSimplePattern(pattern);
}

std::string TimezoneUtils::toReadableDateTimeFormat(std::string_view pattern) {
    return date_pattern::readablePattern(pattern);
}

std::span<const std::string_view> TimezoneUtils::allowedDateFormats() { return kDateFormats; }

std::span<const std::string_view> TimezoneUtils::allowedTimeFormats() { return kTimeFormats; }

bool TimezoneUtils::isAllowedDateFormat(std::string_view pattern) {
    return isListed(kDateFormats, pattern);
}

bool TimezoneUtils::isAllowedTimeFormat(std::string_view pattern) {
    return isListed(kTimeFormats, pattern);
}

}  // namespace shelvora
