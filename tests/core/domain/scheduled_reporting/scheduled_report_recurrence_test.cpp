#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"

#include <gtest/gtest.h>

#include "core/utils/iso_time.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Instant = ScheduledReportRecurrence::Instant;

// "2026-03-10T08:00:00Z" as an instant (whole seconds only).
Instant at(const std::string& text) {
    std::tm parts{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::chrono::system_clock::from_time_t(timegm(&parts));
}
std::string iso(Instant instant) { return formatUtcIsoTimeMillis(instant); }
std::string z(const std::string& text) { return text.substr(0, 19) + ".000Z"; }

Json daily(const std::string& time) { return Json{{"frequency", "daily"}, {"time", time}}; }
Json weekly(const std::string& time, int weekday) {
    return Json{{"frequency", "weekly"}, {"time", time}, {"weekday", weekday}};
}
Json monthly(const std::string& time, int monthDay) {
    return Json{{"frequency", "monthly"}, {"time", time}, {"monthDay", monthDay}};
}

std::string codeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ScheduledReportingException& error) {
        return error.errorCode();
    }
    return "<no error>";
}

TEST(ScheduledReportRecurrence, NextIsTheFirstOccurrenceStrictlyAfterTheInstant) {
    const struct {
        const char* name;
        Json recurrence;
        const char* zone;
        const char* from;
        const char* expected;
    } cases[] = {
        {"daily at the very instant", daily("08:00"), "UTC", "2026-03-10T08:00:00Z", "2026-03-11T08:00:00Z"},
        {"daily a second before", daily("08:00"), "UTC", "2026-03-10T07:59:59Z", "2026-03-10T08:00:00Z"},
        {"weekly on Sunday", weekly("09:30", 7), "UTC", "2026-03-09T00:00:00Z", "2026-03-15T09:30:00Z"},
        {"31st in February", monthly("06:00", 31), "UTC", "2026-02-01T00:00:00Z", "2026-02-28T06:00:00Z"},
        {"31st in April", monthly("06:00", 31), "UTC", "2026-04-01T00:00:00Z", "2026-04-30T06:00:00Z"},
        {"30th in a leap February", monthly("06:00", 30), "UTC", "2028-02-01T00:00:00Z", "2028-02-29T06:00:00Z"},
        // Clocks move from 02:00 to 03:00: 02:30 is read as 03:30 daylight time.
        {"New York gap", daily("02:30"), "America/New_York", "2026-03-08T05:00:00Z", "2026-03-08T07:30:00Z"},
        // 01:00 to 02:00 happens twice: the first 01:30, still daylight time.
        {"New York overlap", daily("01:30"), "America/New_York", "2026-11-01T04:00:00Z", "2026-11-01T05:30:00Z"},
        {"Dhaka", daily("08:00"), "Asia/Dhaka", "2026-03-10T01:00:00Z", "2026-03-10T02:00:00Z"},
        {"Dhaka the next local day", daily("08:00"), "Asia/Dhaka", "2026-03-10T02:00:00Z", "2026-03-11T02:00:00Z"},
        // Lord Howe moves by half an hour: 02:00 to 02:30 on 2026-10-04, 02:00 back to 01:30 on 2026-04-05.
        {"Lord Howe half-hour gap", daily("02:15"), "Australia/Lord_Howe", "2026-10-03T12:00:00Z",
         "2026-10-03T15:45:00Z"},
        {"Lord Howe half-hour overlap", daily("01:45"), "Australia/Lord_Howe", "2026-04-04T12:00:00Z",
         "2026-04-04T14:45:00Z"},
        // Southern summer time in Sydney ends on 2026-04-05 (03:00 back to 02:00), starts on 2026-10-04.
        {"Sydney overlap", daily("02:30"), "Australia/Sydney", "2026-04-04T12:00:00Z", "2026-04-04T15:30:00Z"},
        {"Sydney gap", daily("02:30"), "Australia/Sydney", "2026-10-03T12:00:00Z", "2026-10-03T16:30:00Z"},
        {"Sydney in summer", daily("09:00"), "Australia/Sydney", "2026-01-10T00:00:00Z", "2026-01-10T22:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso(ScheduledReportRecurrence::next(c.recurrence, c.zone, at(c.from))), z(c.expected)) << c.name;
    }
}

TEST(ScheduledReportRecurrence, NextRefusesARecurrenceThatNeverOccursAndAnUnknownZone) {
    const Json never[] = {weekly("09:00", 0), weekly("09:00", 8), Json{{"frequency", "hourly"}, {"time", "09:00"}},
                          Json{{"frequency", "monthly"}, {"time", "09:00"}}};
    for (const Json& recurrence : never) {
        EXPECT_EQ(codeOf([&] { ScheduledReportRecurrence::next(recurrence, "UTC", at("2026-03-10T00:00:00Z")); }),
                  "scheduled_invalid_recurrence")
            << recurrence.dump();
    }
    EXPECT_THROW(ScheduledReportRecurrence::next(daily("08:00"), "Mars/Olympus", at("2026-03-10T00:00:00Z")),
                 UnknownTimeZoneError);
    // A clamped month day still occurs every month, so a far-off day is no refusal.
    EXPECT_EQ(iso(ScheduledReportRecurrence::next(monthly("00:00", 99), "UTC", at("2026-03-10T00:00:00Z"))),
              z("2026-03-31T00:00:00Z"));
}

TEST(ScheduledReportRecurrence, CatchupRunsTheLatestMissedOccurrenceAndCountsTheWindowsBeforeIt) {
    const struct {
        const char* name;
        Json recurrence;
        const char* zone;
        const char* dueAt;
        const char* now;
        const char* occurrence;
        int missed;
        const char* next;
    } cases[] = {
        {"daily, four missed", daily("08:00"), "UTC", "2026-03-01T08:00:00Z", "2026-03-05T09:00:00Z",
         "2026-03-05T08:00:00Z", 4, "2026-03-06T08:00:00Z"},
        {"weekly, three missed", weekly("09:00", 1), "UTC", "2026-03-02T09:00:00Z", "2026-03-24T10:00:00Z",
         "2026-03-23T09:00:00Z", 3, "2026-03-30T09:00:00Z"},
        {"monthly, three missed", monthly("06:00", 15), "UTC", "2025-11-15T06:00:00Z", "2026-02-20T00:00:00Z",
         "2026-02-15T06:00:00Z", 3, "2026-03-15T06:00:00Z"},
        {"due now exactly", daily("08:00"), "UTC", "2026-03-05T08:00:00Z", "2026-03-05T08:00:00Z",
         "2026-03-05T08:00:00Z", 0, "2026-03-06T08:00:00Z"},
        // Nothing within the last 35 days: the stored due time itself, counted from it.
        {"older than the look-back", daily("08:00"), "UTC", "2026-01-01T08:00:00Z", "2026-01-01T09:00:00Z",
         "2026-01-01T08:00:00Z", 0, "2026-01-02T08:00:00Z"},
        {"monthly beyond the look-back", monthly("06:00", 1), "UTC", "2025-12-01T06:00:00Z", "2026-03-20T00:00:00Z",
         "2026-03-01T06:00:00Z", 3, "2026-04-01T06:00:00Z"},
        {"Dhaka, local days", daily("01:00"), "Asia/Dhaka", "2026-03-08T19:00:00Z", "2026-03-10T20:00:00Z",
         "2026-03-10T19:00:00Z", 2, "2026-03-11T19:00:00Z"},
    };
    for (const auto& c : cases) {
        const auto result = ScheduledReportRecurrence::catchup(c.recurrence, c.zone, at(c.dueAt), at(c.now));
        EXPECT_EQ(iso(result.occurrence), z(c.occurrence)) << c.name;
        EXPECT_EQ(result.missedWindows, c.missed) << c.name;
        EXPECT_EQ(iso(result.next), z(c.next)) << c.name;
    }
}

TEST(ScheduledReportRecurrence, PeriodsCoverTheOccurrencesLocalDay) {
    const struct {
        const char* preset;
        const char* zone;
        const char* occurrence;
        const char* from;
        const char* to;
    } cases[] = {
        {"today", "UTC", "2026-03-11T10:00:00Z", "2026-03-11", "2026-03-11"},
        {"yesterday", "Asia/Dhaka", "2026-03-10T20:00:00Z", "2026-03-10", "2026-03-10"},
        {"yesterday", "UTC", "2026-03-01T00:00:00Z", "2026-02-28", "2026-02-28"},
        {"this_week", "UTC", "2026-03-11T10:00:00Z", "2026-03-09", "2026-03-15"},
        {"last_week", "UTC", "2026-03-11T10:00:00Z", "2026-03-02", "2026-03-08"},
        {"this_week", "UTC", "2026-03-15T23:00:00Z", "2026-03-09", "2026-03-15"},
        {"this_month", "UTC", "2026-02-10T10:00:00Z", "2026-02-01", "2026-02-28"},
        {"last_month", "UTC", "2026-01-15T10:00:00Z", "2025-12-01", "2025-12-31"},
        {"this_quarter", "UTC", "2026-05-20T10:00:00Z", "2026-04-01", "2026-06-30"},
        {"last_quarter", "UTC", "2026-02-10T10:00:00Z", "2025-10-01", "2025-12-31"},
        {"last_quarter", "UTC", "2026-08-10T10:00:00Z", "2026-04-01", "2026-06-30"},
        {"this_year", "UTC", "2026-08-10T10:00:00Z", "2026-01-01", "2026-12-31"},
        {"last_year", "UTC", "2026-01-01T00:30:00Z", "2025-01-01", "2025-12-31"},
        {"last_year", "America/New_York", "2026-01-01T00:30:00Z", "2024-01-01", "2024-12-31"},
    };
    for (const auto& c : cases) {
        const Json period = ScheduledReportRecurrence::period(Json{{"mode", "rolling"}, {"preset", c.preset}}, c.zone,
                                                              at(c.occurrence));
        EXPECT_EQ(period, (Json{{"date_preset", "custom"}, {"date_from", c.from}, {"date_to", c.to}}))
            << c.preset << " " << c.zone << " " << c.occurrence;
    }
    // A fixed period is its own dates, without looking the zone up.
    EXPECT_EQ(ScheduledReportRecurrence::period(
                  Json{{"mode", "fixed"}, {"dateFrom", "2026-01-05"}, {"dateTo", "2026-01-09"}}, "Mars/Olympus",
                  at("2026-03-11T10:00:00Z")),
              (Json{{"date_preset", "custom"}, {"date_from", "2026-01-05"}, {"date_to", "2026-01-09"}}));
    EXPECT_EQ(codeOf([] {
                  ScheduledReportRecurrence::period(Json{{"mode", "rolling"}, {"preset", "next_week"}}, "UTC",
                                                    at("2026-03-11T10:00:00Z"));
              }),
              "scheduled_invalid_period");
}

TEST(ScheduledReportRecurrence, LooseValuesAreReadAsMapsIdsAndDates) {
    EXPECT_EQ(scheduledIds(Json{"b", "a", "b", 3}), (std::vector<std::string>{"3", "a", "b"}));
    EXPECT_TRUE(scheduledIds(Json{{"a", 1}}).empty());
    EXPECT_TRUE(scheduledIds(Json()).empty());
    EXPECT_EQ(scheduledIds(Json{" a", "a"}), (std::vector<std::string>{" a", "a"}));
    EXPECT_EQ(scheduledMap(Json(R"({"frequency":"daily"})")), (Json{{"frequency", "daily"}}));
    EXPECT_EQ(scheduledMap(Json("[1,2]")), Json::object());
    EXPECT_EQ(scheduledMap(Json(7)), Json::object());
    EXPECT_THROW(scheduledMap(Json("{not json")), Json::parse_error);
    EXPECT_EQ(scheduledDate(std::chrono::sys_days(std::chrono::year(999) / 1 / 5)), "0999-01-05");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
