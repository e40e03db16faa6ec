#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "core/utils/iso_time.h"
#include "core/utils/timezone_utils.h"
#include "time_zone_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono;
using namespace shelvora::testing;

const FixedClock kWinter(utcTime(2026, 1, 15, 12, 0));
const FixedClock kSummer(utcTime(2026, 7, 15, 12, 0));

TEST(TimezoneUtilsZones, ValidatesIdsExactlyAsGiven) {
    for (const char* id : {"UTC", "Asia/Kolkata", "Europe/London", "America/Argentina/Buenos_Aires",
                           "Asia/Calcutta", "Etc/GMT+5"}) {
        EXPECT_TRUE(TimezoneUtils::isValidTimezone(id)) << id;
    }
    for (const char* id : {"", "Mars/Base", " UTC", "asia/kolkata", "IST", "PST", "India Standard Time",
                           "SystemV/EST5"}) {
        EXPECT_FALSE(TimezoneUtils::isValidTimezone(id)) << id;
    }
}

TEST(TimezoneUtilsZones, NormalizesNamesToZoneIds) {
    const std::pair<const char*, const char*> cases[] = {
        {"Asia/Kolkata", "Asia/Kolkata"},
        {"Europe/London", "Europe/London"},
        {"UTC", "UTC"},
        {"India Standard Time", "Asia/Kolkata"},
        {"IST", "Asia/Kolkata"},
        {"Eastern Standard Time", "America/New_York"},
        {"CST", "America/Chicago"},
        {"Mountain Standard Time", "America/Denver"},
        {"PST", "America/Los_Angeles"},
        {"Greenwich Mean Time", "Europe/London"},
        {"Nowhere", "UTC"},
        {" Asia/Kolkata", "UTC"},  // not trimmed
        {"india standard time", "UTC"},
        {"", "UTC"},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(TimezoneUtils::normalizeTimezone(name), id) << "'" << name << "'";
    }
}

TEST(TimezoneUtilsZones, ListsEachZoneOnceByCurrentIdInOffsetOrder) {
    const std::vector<std::string> zones = TimezoneUtils::getAllTimezones(kWinter);
    ASSERT_GT(zones.size(), 300u);
    EXPECT_EQ(std::set<std::string>(zones.begin(), zones.end()).size(), zones.size());
    EXPECT_EQ(zones.front(), "Etc/GMT+12");
    EXPECT_EQ(zones.back(), "Pacific/Kiritimati");

    auto has = [&zones](const char* id) { return std::find(zones.begin(), zones.end(), id) != zones.end(); };
    for (const char* id : {"UTC", "Asia/Kolkata", "Asia/Dhaka", "Europe/London", "Europe/Kyiv",
                           "Europe/Amsterdam", "America/Argentina/Buenos_Aires", "Asia/Ho_Chi_Minh"}) {
        EXPECT_TRUE(has(id)) << id;
    }
    for (const char* id : {"Asia/Calcutta", "Europe/Kiev", "America/Buenos_Aires", "US/Eastern", "IST",
                           "Etc/UTC", "Etc/Unknown", "Factory", "SystemV/EST5"}) {
        EXPECT_FALSE(has(id)) << id;
    }

    auto minutesOf = [](const std::string& offset) {  // "UTC+05:30" -> 330
        const int magnitude = std::stoi(offset.substr(4, 2)) * 60 + std::stoi(offset.substr(7, 2));
        return offset[3] == '-' ? -magnitude : magnitude;
    };
    for (size_t i = 1; i < zones.size(); ++i) {
        EXPECT_TRUE(TimezoneUtils::isValidTimezone(zones[i])) << zones[i];
        const int before = minutesOf(TimezoneUtils::getUtcOffset(zones[i - 1], kWinter));
        const int after = minutesOf(TimezoneUtils::getUtcOffset(zones[i], kWinter));
        EXPECT_TRUE(before < after || (before == after && zones[i - 1] < zones[i]))
            << zones[i - 1] << " before " << zones[i];
    }
}

TEST(TimezoneUtilsZones, OrdersByTheOffsetAtTheMomentOfAsking) {
    auto position = [](const std::vector<std::string>& zones, const char* id) {
        return std::find(zones.begin(), zones.end(), id) - zones.begin();
    };
    // London shares Lagos's offset (+01:00) only in summer.
    const auto winter = TimezoneUtils::getAllTimezones(kWinter);
    EXPECT_LT(position(winter, "Europe/London"), position(winter, "Africa/Lagos"));
    EXPECT_LT(position(winter, "Africa/Abidjan"), position(winter, "Europe/London"));
    const auto summer = TimezoneUtils::getAllTimezones(kSummer);
    EXPECT_GT(position(summer, "Europe/London"), position(summer, "Africa/Lagos"));
    EXPECT_LT(position(summer, "Europe/London"), position(summer, "Europe/Paris"));
}

TEST(TimezoneUtilsOffsets, ShowsTheCurrentOffset) {
    struct Case {
        const char* zone;
        const char* winter;
        const char* summer;
    };
    const Case cases[] = {
        {"UTC", "UTC+00:00", "UTC+00:00"},
        {"America/St_Johns", "UTC-03:30", "UTC-02:30"},
        {"Asia/Kolkata", "UTC+05:30", "UTC+05:30"},
        {"Asia/Kathmandu", "UTC+05:45", "UTC+05:45"},
        {"Asia/Dhaka", "UTC+06:00", "UTC+06:00"},
        {"Europe/London", "UTC+00:00", "UTC+01:00"},
        {"America/Los_Angeles", "UTC-08:00", "UTC-07:00"},
        {"Australia/Sydney", "UTC+11:00", "UTC+10:00"},
        {"Pacific Standard Time", "UTC-08:00", "UTC-07:00"},  // through the alias
        {"Nowhere", "UTC+00:00", "UTC+00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimezoneUtils::getUtcOffset(c.zone, kWinter), c.winter) << c.zone;
        EXPECT_EQ(TimezoneUtils::getUtcOffset(c.zone, kSummer), c.summer) << c.zone;
    }
    EXPECT_EQ(TimezoneUtils::getGmtOffset("America/St_Johns", kWinter), "GMT-03:30");
    EXPECT_EQ(TimezoneUtils::getGmtOffset("Asia/Kolkata", kWinter), "GMT+05:30");
    // London on the day the clocks go forward.
    EXPECT_EQ(TimezoneUtils::getUtcOffset("Europe/London", FixedClock(utcTime(2026, 3, 29, 0, 59))),
              "UTC+00:00");
    EXPECT_EQ(TimezoneUtils::getUtcOffset("Europe/London", FixedClock(utcTime(2026, 3, 29, 1, 0))),
              "UTC+01:00");
}

TEST(TimezoneUtilsNames, FriendlyNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Asia/Kolkata", "India, Chennai, Kolkata, Mumbai, New Delhi"},
        {"Pacific Standard Time", "Pacific Time (US & Canada)"},
        {"UTC", "Coordinated Universal Time"},
        {"Nowhere", "Coordinated Universal Time"},
        {"America/Argentina/Buenos_Aires", "Argentina, Buenos Aires"},
        {"Asia/Ho_Chi_Minh", "Ho Chi Minh"},
        {"Etc/GMT+5", "GMT+5"},
        {"EST5EDT", "EST5EDT"},
    };
    for (const auto& [zone, name] : cases) {
        EXPECT_EQ(TimezoneUtils::getFriendlyTimezoneName(zone), name) << zone;
    }
}

TEST(TimezoneUtilsNames, SelectionLabelAndSubtitle) {
    const FixedClock clock(utcTime(2026, 3, 16, 9, 45));
    EXPECT_EQ(TimezoneUtils::getTimezoneSelectionLabel("Asia/Kolkata", clock),
              "(UTC+05:30) India, Chennai, Kolkata, Mumbai, New Delhi");
    EXPECT_EQ(TimezoneUtils::getTimezoneSelectionLabel("America/Argentina/Buenos_Aires", clock),
              "(UTC-03:00) Argentina, Buenos Aires");
    EXPECT_EQ(TimezoneUtils::getTimezoneSelectionSubtitle("Asia/Kolkata", clock), "Asia/Kolkata - 03:15 PM");
    EXPECT_EQ(TimezoneUtils::getTimezoneSelectionSubtitle("India Standard Time", clock),
              "Asia/Kolkata - 03:15 PM");
    EXPECT_EQ(TimezoneUtils::getTimezoneSelectionSubtitle("Nowhere", clock), "UTC - 09:45 AM");
}

TEST(TimezoneUtilsExamples, CurrentTimeInAZoneAndOnThisMachine) {
    const FixedClock clock(utcTime(2026, 3, 16, 9, 45, 7));
    EXPECT_EQ(TimezoneUtils::getTimeInTimezone("Asia/Dhaka", "H:i:s", clock), "15:45:07");
    EXPECT_EQ(TimezoneUtils::getTimeInTimezone("Asia/Dhaka", "l, j F Y g:i a", clock),
              "Monday, 16 March 2026 3:45 PM");
    EXPECT_EQ(TimezoneUtils::getTimeInTimezone("America/New_York", "D M j G:i T", clock),
              "Mon Mar 16 5:45 EDT");
    EXPECT_EQ(TimezoneUtils::getTimeInTimezone("Mars/Base", "H:i", clock), "09:45");

    ScopedLocalZone local("Asia/Tokyo");
    EXPECT_EQ(TimezoneUtils::getDateFormatExample("d/m/Y h:i A", clock), "16/03/2026 06:45 PM");
    EXPECT_EQ(TimezoneUtils::getDateFormatExample("y-m-d", clock), "26-03-16");
}

TEST(TimezoneUtilsPatterns, ConvertsLetterByLetter) {
    const std::pair<const char*, const char*> intl[] = {
        {"d/m/Y", "dd/MM/yyyy"},       {"D, j M Y", "EEE, d MMM yyyy"},
        {"l, F j, Y", "EEEE, MMMM d, yyyy"}, {"n/j/y", "M/d/yy"},
        {"h:i:s A", "hh:mm:ss a"},     {"g:i a T", "h:mm a z"},
        {"G.i", "H.mm"},               {"Ymd", "yyyyMMdd"},
        {"x-Q", "x-Q"},
    };
    for (const auto& [php, display] : intl) {
        EXPECT_EQ(TimezoneUtils::phpToIntlPattern(php), display) << php;
    }
    const std::pair<const char*, const char*> readable[] = {
        {"d/m/Y", "DD/MM/YYYY"},       {"h:i A", "HH:MM A"},
        {"g:i A T", "H:MM A TZ"},      {"l, F j, Y", "DDDD, MMMM D, YYYY"},
        {"D, j M y", "DDD, D MMM YY"}, {"G.i.s a", "H.MM.SS a"},
        {"n/j", "M/D"},
    };
    for (const auto& [php, text] : readable) {
        EXPECT_EQ(TimezoneUtils::toReadableDateTimeFormat(php), text) << php;
    }
}

TEST(TimezoneUtilsPatterns, AllowedPatterns) {
    ASSERT_EQ(TimezoneUtils::allowedDateFormats().size(), 30u);
    ASSERT_EQ(TimezoneUtils::allowedTimeFormats().size(), 15u);
    EXPECT_EQ(TimezoneUtils::allowedDateFormats().front(), "d/m/Y");
    EXPECT_EQ(TimezoneUtils::allowedDateFormats().back(), "F Y");
    EXPECT_EQ(TimezoneUtils::allowedTimeFormats().front(), "h:i A");
    EXPECT_EQ(TimezoneUtils::allowedTimeFormats().back(), "H:i:s T");

    EXPECT_TRUE(TimezoneUtils::isAllowedDateFormat(" d/m/Y "));
    EXPECT_TRUE(TimezoneUtils::isAllowedDateFormat("l, F j, Y"));
    EXPECT_FALSE(TimezoneUtils::isAllowedDateFormat("dd/mm/yyyy"));
    EXPECT_FALSE(TimezoneUtils::isAllowedDateFormat("h:i A"));
    EXPECT_TRUE(TimezoneUtils::isAllowedTimeFormat("\th:i A\n"));
    EXPECT_FALSE(TimezoneUtils::isAllowedTimeFormat("HH:mm"));
    EXPECT_FALSE(TimezoneUtils::isAllowedTimeFormat("d/m/Y"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
