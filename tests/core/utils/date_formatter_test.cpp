#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "core/utils/date_formatter.h"
#include "core/utils/date_pattern.h"
#include "core/utils/timezone_utils.h"
#include "time_zone_fixture.h"

namespace shelvora {

void PrintTo(const CalendarDate& date, std::ostream* out) {
    *out << date.year << "-" << date.month << "-" << date.day;
}

namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono;
using namespace shelvora::testing;

TEST(DateFormatterPatterns, ConvertsPhpDatePatterns) {
    const std::pair<const char*, const char*> cases[] = {
        {"d/m/Y", "dd/MM/yyyy"},
        {"D, j M Y", "EEE, d MMM yyyy"},
        {"l, F j, Y", "EEEE, MMMM d, yyyy"},
        {"yy", "yyyy"},  // each "y" on its own
        {"y-m-d", "yy-MM-dd"},
        {"YYYY-MM-DD", "yyyy-MM-dd"},
        {"YY/n/j", "yy/M/d"},
        {"DDDD", "EEEE"},
        {"Ymd", "yyyyMMdd"},
        {"MMM", "MMM"},
        {"F Y", "MMMM yyyy"},
        {"d/m/Y H:i", "dd/MM/yyyy H:i"},  // time letters are not date letters
    };
    for (const auto& [php, display] : cases) {
        EXPECT_EQ(date_pattern::convertDatePattern(php), display) << php;
    }
}

TEST(DateFormatterPatterns, ConvertsPhpTimePatterns) {
    const std::pair<const char*, const char*> cases[] = {
        {"h:i A", "hh:mm a"},     {"g:i A T", "h:mm a z"}, {"H:i:s", "HH:mm:ss"},
        {"G.i", "H.mm"},          {"HH:MM:SS", "HH:mm:ss"}, {"H:m:s", "HH:m:ss"},
        {"hh:Mm a", "hh:mm a"},   {"H:i:s T", "HH:mm:ss z"},
    };
    for (const auto& [php, display] : cases) {
        EXPECT_EQ(date_pattern::convertTimePattern(php), display) << php;
    }
}

TEST(DateFormatterDateOnly, ShowsTheLeadingDateAsWrittenWithoutZoneChange) {
    // Far from UTC, so that any conversion between zones would move the date.
    ScopedLocalZone local("Pacific/Kiritimati");
    struct Case {
        const char* value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"2026-03-16T23:30:00Z", "d/m/Y", "16/03/2026"},
        {"2026-03-16T23:30:00-05:00", "d/m/Y", "16/03/2026"},
        {"2026-03-16 anything after the date", "d/m/Y", "16/03/2026"},
        {" 2026-03-05 ", "d/m/Y", "05/03/2026"},
        {"2026-03-16", "l, j F Y", "Monday, 16 March 2026"},
        {"2026-03-05", "D, M j, Y", "Thu, Mar 5, 2026"},
        {"2026-03-05", "y-m-d", "26-03-05"},
        {"2026-03-05", "Ymd", "20260305"},
        {"2026-12-31", "F Y", "December 2026"},
        {"2026-03-05", "d 'of' F", "05 of March"},  // quoted text is literal
        {"9999-12-31", "D, j M Y", "Fri, 31 Dec 9999"},  // far beyond SystemTime's range
        {"0001-01-01", "l, d/m/Y", "Monday, 01/01/0001"},
        {"20260305", "d/m/Y", "05/03/2026"},        // ISO basic form
        {"20260316T233000-0500", "d/m/Y", "17/03/2026"},  // an instant with an offset: its UTC date
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormatter::formatDateOnly(c.value, c.pattern), c.expected) << c.value;
    }
    EXPECT_EQ(DateFormatter::formatDateOnly("2026-03-05"), "05/03/2026");
}

TEST(DateFormatterDateOnly, ReturnsTextItCannotReadUnchanged) {
    for (const char* value : {"", "  ", "next week", "2026-02-31", "2026-13-01",
                              "16/03/2026"}) {
        EXPECT_EQ(DateFormatter::formatDateOnly(value, "d M Y"), value) << value;
    }
}

TEST(DateFormatterIso, LifetimeInAnyLetterCase) {
    for (const char* value : {"LIFETIME", "lifetime", "LifeTime"}) {
        EXPECT_EQ(DateFormatter::formatIsoString(value, "d/m/Y", "UTC"), "Lifetime");
        EXPECT_EQ(DateFormatter::formatIsoStringWithSettings(value, "h:i A", "UTC"), "Lifetime");
    }
}

TEST(DateFormatterIso, ShowsTheInstantInTheDisplayZone) {
    struct Case {
        const char* iso;
        const char* zone;
        const char* datePattern;
        const char* expected;
    };
    const Case cases[] = {
        {"2026-03-16T10:00:00Z", "Asia/Kolkata", "d M Y", "16 Mar 2026 03:30 PM"},
        {"2026-03-16T10:00:00Z", "Asia/Dhaka", "d M Y", "16 Mar 2026 04:00 PM"},
        {"2026-03-16T10:00:00Z", "UTC", "d M Y", "16 Mar 2026 10:00 AM"},
        {"2026-03-16T20:00:00.000Z", "Asia/Kolkata", "d/m/Y", "17/03/2026 01:30 AM"},
        {"2026-03-16T20:00:00.123456Z", "Asia/Dhaka", "D, j M Y", "Tue, 17 Mar 2026 02:00 AM"},
        {"2026-03-16T15:30:00+05:30", "UTC", "d/m/Y", "16/03/2026 10:00 AM"},
        {"2026-03-16T10:00:00Z", " Asia/Kolkata ", "d/m/Y", "16/03/2026 03:30 PM"},  // trimmed
        {"2026-03-16T10:00:00Z", "Mars/Base", "d/m/Y", "16/03/2026 10:00 AM"},  // unknown: UTC
        {"2026-03-16T10:00:00Z", "IST", "d/m/Y", "16/03/2026 10:00 AM"},  // aliases are not zones
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormatter::formatIsoStringWithSettings(c.iso, "h:i A", c.zone, c.datePattern),
                  c.expected)
            << c.iso << " in " << c.zone;
    }
    EXPECT_EQ(DateFormatter::formatIsoStringWithSettings("2026-03-16T10:00:00Z", "h:i A", "Asia/Kolkata"),
              "16/03/2026 03:30 PM");
    EXPECT_EQ(DateFormatter::formatIsoString("2026-03-16T20:00:00Z", "j F Y", "Asia/Dhaka"),
              "17 March 2026");
    EXPECT_EQ(DateFormatter::formatIsoString("2026-03-16T20:00:00Z", "j F Y", "UTC"), "16 March 2026");
    // Far from 1970, and before the Gregorian reform: the proleptic calendar throughout.
    EXPECT_EQ(DateFormatter::formatIsoString("9999-12-31T10:00:00Z", "D, j M Y", "Asia/Dhaka"),
              "Fri, 31 Dec 9999");
    EXPECT_EQ(DateFormatter::formatIsoString("1500-03-01T00:00:00Z", "D, j M Y", "UTC"),
              "Thu, 1 Mar 1500");
}

TEST(DateFormatterIso, BlankZoneAndZonelessTimestampsUseTheMachineZone) {
    ScopedLocalZone local("Asia/Tokyo");
    for (const char* blank : {"", "   "}) {
        EXPECT_EQ(DateFormatter::formatIsoStringWithSettings("2026-03-16T10:00:00Z", "H:i", blank),
                  "16/03/2026 19:00");
    }
    // Without a designator the text is Tokyo time.
    EXPECT_EQ(DateFormatter::formatIsoStringWithSettings("2026-03-16T08:00:00", "H:i", "UTC"),
              "15/03/2026 23:00");
    EXPECT_EQ(DateFormatter::formatIsoString("2026-03-16", "d/m/Y", "UTC"), "15/03/2026");
}

TEST(DateFormatterIso, ReturnsTextItCannotReadUnchanged) {
    for (const char* value : {"", "soon", "2026-02-30T10:00:00Z", "2026-03-16T10:61:00Z",
                              "2026-03-16T", "2026-03-16T10:00:00+25:00"}) {
        EXPECT_EQ(DateFormatter::formatIsoString(value, "d/m/Y", "UTC"), value) << value;
        EXPECT_EQ(DateFormatter::formatIsoStringWithSettings(value, "h:i A", "UTC"), value) << value;
    }
}

TEST(DateFormatterDateTime, EmptyDatePatternShowsDayMonthYear) {
    EXPECT_EQ(DateFormatter::formatDateTime(utcTime(2026, 3, 5, 10, 0), "", "UTC"), "05/03/2026");
    EXPECT_EQ(DateFormatter::formatDateTime(utcTime(2026, 3, 5, 20, 0), "", "Asia/Kolkata"), "06/03/2026");
}

TEST(DateFormatterDateTime, FollowsSummerTimeOnTheChangeDays) {
    struct Case {
        SystemTime instant;
        const char* zone;
        const char* timePattern;
        const char* expected;
    };
    const Case cases[] = {
        // London: clocks go forward at 01:00 UTC on 29 March and back at 01:00 UTC on 25 October.
        {utcTime(2026, 3, 29, 0, 59, 59), "Europe/London", "H:i:s T", "29/03/2026 00:59:59 GMT"},
        {utcTime(2026, 3, 29, 1, 0), "Europe/London", "H:i:s T", "29/03/2026 02:00:00 GMT+1"},
        {utcTime(2026, 10, 25, 0, 59, 59), "Europe/London", "H:i:s T", "25/10/2026 01:59:59 GMT+1"},
        {utcTime(2026, 10, 25, 1, 0), "Europe/London", "H:i:s T", "25/10/2026 01:00:00 GMT"},
        {utcTime(2026, 3, 28, 23, 30), "Europe/London", "H:i T", "28/03/2026 23:30 GMT"},
        {utcTime(2026, 6, 30, 23, 30), "Europe/London", "H:i T", "01/07/2026 00:30 GMT+1"},
        // New York: forward at 07:00 UTC on 8 March.
        {utcTime(2026, 3, 8, 6, 59), "America/New_York", "g:i A T", "08/03/2026 1:59 AM EST"},
        {utcTime(2026, 3, 8, 7, 0), "America/New_York", "g:i A T", "08/03/2026 3:00 AM EDT"},
        {utcTime(2026, 3, 8, 4, 59), "America/New_York", "g:i A T", "07/03/2026 11:59 PM EST"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormatter::formatDateTimeWithSettings(c.instant, "d/m/Y", c.timePattern, c.zone),
                  c.expected)
            << c.expected;
    }
}

TEST(DateFormatterDateTime, ReadsLocalTimesAroundTheChangeDays) {
    ScopedLocalZone local("Europe/London");
    // 01:30 does not exist on 29 March: it counts in winter time, so it is 01:30 UTC (02:30 BST).
    EXPECT_EQ(DateFormatter::formatIsoStringWithSettings("2026-03-29T01:30:00", "H:i", "UTC"),
              "29/03/2026 01:30");
    // 01:30 occurs twice on 25 October: the first, summer-time one is meant.
    EXPECT_EQ(DateFormatter::formatIsoStringWithSettings("2026-10-25T01:30:00", "H:i", "UTC"),
              "25/10/2026 00:30");
    EXPECT_EQ(DateFormatter::formatIsoStringWithSettings("2026-07-01T00:30:00", "H:i", "UTC"),
              "30/06/2026 23:30");
}

TEST(DateFormatterDateTime, FormatsEveryAllowedTimePattern) {
    const SystemTime instant = utcTime(2026, 7, 4, 19, 5, 9);  // 15:05:09 EDT in New York
    const std::pair<const char*, const char*> expected[] = {
        {"h:i A", "03:05 PM"},     {"H:i", "15:05"},           {"H:i:s", "15:05:09"},
        {"g:i A", "3:05 PM"},      {"g:i:s A", "3:05:09 PM"},  {"h:i:s A", "03:05:09 PM"},
        {"G:i", "15:05"},          {"G:i:s", "15:05:09"},      {"H.i", "15.05"},
        {"H.i.s", "15.05.09"},     {"g:i a", "3:05 PM"},       {"h:i a", "03:05 PM"},
        {"H:i T", "15:05 EDT"},    {"g:i A T", "3:05 PM EDT"}, {"H:i:s T", "15:05:09 EDT"},
    };
    ASSERT_EQ(std::size(expected), TimezoneUtils::allowedTimeFormats().size());
    for (const auto& [pattern, time] : expected) {
        EXPECT_EQ(DateFormatter::formatDateTimeWithSettings(instant, "Y-m-d", pattern, "America/New_York"),
                  std::string("2026-07-04 ") + time)
            << pattern;
    }
    // Midnight and noon on the twelve-hour clock.
    EXPECT_EQ(DateFormatter::formatDateTimeWithSettings(utcTime(2026, 7, 4, 0, 0), "d/m/Y", "g:i A", "UTC"),
              "04/07/2026 12:00 AM");
    EXPECT_EQ(DateFormatter::formatDateTimeWithSettings(utcTime(2026, 7, 4, 12, 0), "d/m/Y", "g:i A", "UTC"),
              "04/07/2026 12:00 PM");
}

TEST(DateFormatterParse, ReadsDatesStrictly) {
    const FixedClock clock(utcTime(2026, 3, 16, 10, 0));
    struct Case {
        const char* pattern;
        const char* value;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"d/m/Y", " 05/03/2026 ", "2026-03-05"},
        {"d/m/Y", "5/3/2026", "2026-03-05"},
        {"d/m/Y", "29/02/2024", "2024-02-29"},
        {"d/m/Y", "31/02/2026", std::nullopt},  // never rolled over into March
        {"d/m/Y", "29/02/2026", std::nullopt},
        {"d/m/Y", "00/03/2026", std::nullopt},
        {"d/m/Y", "05/13/2026", std::nullopt},
        {"d/m/Y", "05/03/2026 10:00", std::nullopt},  // the whole text must match
        {"d/m/Y", "05-03-2026", std::nullopt},
        {"d/m/Y", "05/03/0000", std::nullopt},
        {"d/m/Y", "", std::nullopt},
        {"m/d/Y", "03/05/2026", "2026-03-05"},
        {"Y-m-d", "2026-03-05", "2026-03-05"},
        {"Ymd", "20260305", "2026-03-05"},
        {"dmY", "05032026", "2026-03-05"},
        {"d M Y", "05 mar 2026", "2026-03-05"},
        {"d M Y", "05 March 2026", std::nullopt},
        {"F j, Y", "March 5, 2026", "2026-03-05"},
        {"l, j F Y", "Thursday, 5 March 2026", "2026-03-05"},
        {"l, j F Y", "Friday, 5 March 2026", std::nullopt},  // 5 March 2026 is a Thursday
        {"M Y", "Mar 2026", "2026-03-01"},
        {"d/m/y", "05/03/26", "2026-03-05"},
        {"d/m/y", "05/03/45", "2045-03-05"},
        {"d/m/y", "05/03/46", "1946-03-05"},
        {"d/m/y", "05/03/85", "1985-03-05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormatter::normalizeDateOnly(c.value, c.pattern, clock), c.expected)
            << c.pattern << " '" << c.value << "'";
    }
    EXPECT_EQ(DateFormatter::parseDateOnly("05/03/2026", "d/m/Y", clock), (CalendarDate{2026, 3, 5}));
    EXPECT_EQ(DateFormatter::parseDateOnly("31/02/2026", "d/m/Y"), std::nullopt);
}

TEST(DateFormatterParse, ReadsBackWhatEveryAllowedDatePatternShows) {
    const FixedClock clock(utcTime(2026, 3, 16, 10, 0));
    for (const std::string_view pattern : TimezoneUtils::allowedDateFormats()) {
        const std::string shown = DateFormatter::formatDateOnly("2026-11-05", pattern);
        const bool hasDay = pattern != "M Y" && pattern != "F Y";
        EXPECT_EQ(DateFormatter::normalizeDateOnly(shown, pattern, clock),
                  hasDay ? "2026-11-05" : "2026-11-01")
            << pattern << " shows " << shown;
    }
}

TEST(DateFormatterToday, IsTheDayInTheOrganizationsZone) {
    ScopedLocalZone local("America/Los_Angeles");
    const FixedClock lateEvening(utcTime(2026, 3, 16, 20, 0));
    EXPECT_EQ(DateFormatter::today("Asia/Kolkata", lateEvening), (CalendarDate{2026, 3, 17}));
    EXPECT_EQ(DateFormatter::today("UTC", lateEvening), (CalendarDate{2026, 3, 16}));
    const FixedClock earlyMorning(utcTime(2026, 3, 17, 2, 0));
    EXPECT_EQ(DateFormatter::today("Europe/London", earlyMorning), (CalendarDate{2026, 3, 17}));
    EXPECT_EQ(DateFormatter::today("", earlyMorning), (CalendarDate{2026, 3, 16}));
}

TEST(DateFormatterIso, TheStoresNeverStaysInTheFutureOtherDaysPastTheWindowAreNoInstant) {
    // An expiry or due date on 9999-12-31 means "never"; read as an instant it must not wrap around
    // the nanosecond clock into the past.
    const auto year2200 = std::chrono::sys_days(std::chrono::year(2200) / 1 / 1);
    for (const char* text : {"9999-12-31", "9999-12-31T23:59:59Z", "9999-12-31T08:00:00+06:00"}) {
        SCOPED_TRACE(text);
        const auto reading = DateFormatter::readIsoTimestamp(text);
        ASSERT_TRUE(reading.has_value());
        EXPECT_GT(reading->instant, year2200);
        const auto wall = DateFormatter::readIsoWallClock(text);
        ASSERT_TRUE(wall.has_value());
        EXPECT_GT(wall->wallClock, year2200);
    }
    const auto reading = DateFormatter::readIsoTimestamp("9999-12-31");
    EXPECT_EQ(reading->date, (CalendarDate{9999, 12, 31}));
    // Any other day after 2199 is no date a store keeps: it would show as 2262 or wrap.
    for (const char* text : {"2200-01-01", "2263-01-01T00:00:00Z", "2300-01-01T00:00:00+06:00", "9999-01-01",
                             "9999-12-30T23:59:59-05:00"}) {
        EXPECT_FALSE(DateFormatter::readIsoTimestamp(text).has_value()) << text;
        EXPECT_FALSE(DateFormatter::readIsoWallClock(text).has_value()) << text;
    }
    // The window's last day is read exactly, even when its zone moves it past 2199 in UTC.
    EXPECT_EQ(DateFormatter::readIsoTimestamp("2199-12-31T23:00:00-05:00")->instant,
              year2200 + std::chrono::hours(4));
}

TEST(DateFormatterIso, DaysBeforeTheStoredWindowAreNoInstantAndItsFirstDayIsExact) {
    // Year 0000 or 1677 cast to the nanosecond clock landed in another century.
    for (const char* text : {"0000-01-01", "1600-06-15T10:00:00Z", "1677-06-01", "1699-12-31T23:00:00-05:00"}) {
        EXPECT_FALSE(DateFormatter::readIsoTimestamp(text).has_value()) << text;
        EXPECT_FALSE(DateFormatter::readIsoWallClock(text).has_value()) << text;
    }
    const auto first = std::chrono::sys_days(std::chrono::year(1700) / 1 / 1);
    // Midnight in Dhaka (+06:00) and in New York (-05:00) on the window's first day.
    EXPECT_EQ(DateFormatter::readIsoTimestamp("1700-01-01T06:00:00+06:00")->instant, first);
    EXPECT_EQ(DateFormatter::readIsoTimestamp("1700-01-01T00:00:00-05:00")->instant, first + std::chrono::hours(5));
    EXPECT_EQ(DateFormatter::readIsoTimestamp("2199-12-31")->instant,
              std::chrono::sys_days(std::chrono::year(2199) / 12 / 31));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
