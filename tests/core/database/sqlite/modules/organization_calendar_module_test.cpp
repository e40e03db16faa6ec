#include "core/database/sqlite/modules/organization_calendar_module.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/calendar_store_fixture.h"
#include "core/errors/errors.h"
#include "core/utils/iso_time.h"
#include "support/long_inputs.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::json;
using sqlite::Connection;
using testing::kOrg;
using testing::utcTime;

constexpr const char* kNoWorkingDay = "No working day was found within the supported calendar range.";
constexpr const char* kPermissionRefused = "You do not have permission to update the calendar.";

template <typename Error, typename Fn>
std::string messageOf(Fn&& fn) {
    try {
        fn();
    } catch (const Error& error) {
        return error.what();
    }
    return "<no error>";
}

class OrganizationCalendarModuleTest : public testing::CalendarStoreTest {
protected:
    void setWeekly(const Json& weekdays, bool extend = true) {
        calendar().saveOrganizationCalendarSettingsData(kOrg, {{"weeklyHolidays", weekdays}, {"extendDueDate", extend}});
    }

    std::string policy(SystemTime due) {
        return formatUtcIsoTime(calendar().applyLocalCalendarDueDatePolicy(kOrg, due));
    }
};

// --- Due-date policy ---------------------------------------------------------------------------

TEST_F(OrganizationCalendarModuleTest, DueDatePolicyJudgesDaysOnTheOrganizationsClock) {
    struct Case {
        const char* name;
        std::optional<std::string> zone;
        std::optional<Json> weekly;  // none: no settings row (Sunday only)
        std::vector<std::string> listed;
        SystemTime due;
        const char* expected;
    };
    using namespace std::chrono;
    const std::vector<Case> cases = {
        {"no settings: Sunday moves to Monday", "UTC", std::nullopt, {}, utcTime(2026, 3, 1, 10), "2026-03-02T10:00:00.000Z"},
        {"no settings: Monday stays", "UTC", std::nullopt, {}, utcTime(2026, 3, 2, 10), "2026-03-02T10:00:00.000Z"},
        // Saturday 20:00 in UTC is already Sunday 02:00 in Dhaka (UTC+6).
        {"zone ahead of UTC judges by its own date", "Asia/Dhaka", std::nullopt, {}, utcTime(2026, 2, 28, 20),
         "2026-03-01T20:00:00.000Z"},
        // Saturday 11:00 in UTC is Sunday 01:00 on Kiritimati (UTC+14).
        {"fourteen hours ahead", "Pacific/Kiritimati", std::nullopt, {}, utcTime(2026, 2, 28, 11),
         "2026-03-01T11:00:00.000Z"},
        {"Saturday in UTC is a working day in UTC", "UTC", std::nullopt, {}, utcTime(2026, 2, 28, 20),
         "2026-02-28T20:00:00.000Z"},
        // Friday 23:59:59 in Dhaka, Friday and Saturday weekly, Sunday listed: Monday 23:59:59.
        {"weekly and listed holidays in a row", "Asia/Dhaka", Json{5, 6}, {"2026-03-08"}, utcTime(2026, 3, 6, 17, 59, 59),
         "2026-03-09T17:59:59.000Z"},
        {"a listed holiday alone", "UTC", Json::array(), {"2026-03-04"}, utcTime(2026, 3, 4, 9), "2026-03-05T09:00:00.000Z"},
        // London goes to summer time on Sunday 29 March: Saturday 10:00 GMT becomes Monday 10:00 BST.
        {"spring change in London keeps 10:00", "Europe/London", Json{6, 0}, {}, utcTime(2026, 3, 28, 10),
         "2026-03-30T09:00:00.000Z"},
        // New York leaves summer time on Sunday 1 November: Saturday 09:30 EDT becomes Monday 09:30 EST.
        {"autumn change in New York keeps 09:30", "America/New_York", Json{6, 0}, {}, utcTime(2026, 10, 31, 13, 30),
         "2026-11-02T14:30:00.000Z"},
        // 02:30 does not exist on Sunday 8 March in New York; the offset before the change applies
        // (03:30 EDT), and Monday is 02:30 EDT again.
        {"skipped hour on the next candidate", "America/New_York", Json{6}, {}, utcTime(2026, 3, 7, 7, 30),
         "2026-03-08T07:30:00.000Z"},
        {"skipped hour passed over", "America/New_York", Json{6, 0}, {}, utcTime(2026, 3, 7, 7, 30),
         "2026-03-09T06:30:00.000Z"},
        {"unknown zone works in UTC", "Mars/Olympus_Mons", std::nullopt, {}, utcTime(2026, 2, 28, 20),
         "2026-02-28T20:00:00.000Z"},
        {"blank zone works in UTC", "   ", std::nullopt, {}, utcTime(2026, 3, 1, 23), "2026-03-02T23:00:00.000Z"},
        {"no zone works in UTC", std::nullopt, std::nullopt, {}, utcTime(2026, 3, 1, 23), "2026-03-02T23:00:00.000Z"},
        {"the fraction of a second is kept", "UTC", std::nullopt, {}, utcTime(2026, 3, 1, 10) + microseconds(123456),
         "2026-03-02T10:00:00.123456Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setProfile(c.zone, "d/m/Y");
        _store->executeTransaction([](Connection& db) {
            db.execute("DELETE FROM organization_calendar_settings");
            db.execute("DELETE FROM organization_holidays");
        });
        if (c.weekly) setWeekly(*c.weekly);
        for (const auto& date : c.listed) addHolidayRow(kOrg, date, "listed");
        EXPECT_EQ(policy(c.due), c.expected);
    }
}

TEST_F(OrganizationCalendarModuleTest, SwitchedOffPolicyLeavesEveryDueTimeAlone) {
    setProfile("Asia/Dhaka", "d/m/Y");
    setWeekly(Json{0, 1, 2, 3, 4, 5, 6}, false);
    addHolidayRow(kOrg, "2026-03-02", "listed");
    for (const auto due : {utcTime(2026, 3, 1, 10), utcTime(2026, 3, 2, 3)}) {
        EXPECT_EQ(calendar().applyLocalCalendarDueDatePolicy(kOrg, due), due);
    }
}

TEST_F(OrganizationCalendarModuleTest, DueDatePolicyChecksAtMost370Days) {
    setProfile("UTC", "d/m/Y");
    setWeekly(Json::array());
    // The due day and the 368 days after it are listed holidays: the 370th candidate is free.
    _store->executeTransaction([](Connection& db) {
        for (int offset = 0; offset < 369; ++offset) {
            const auto day = std::chrono::sys_days{std::chrono::year(2026) / 1 / 5} + std::chrono::days(offset);
            db.execute(
                "INSERT INTO organization_holidays (id, tenant_id, holiday_date, created_at, updated_at) "
                "VALUES (?, ?, ?, 'x', 'x')",
                {"h" + std::to_string(offset), kOrg, formatUtcIsoTime(day).substr(0, 10)});
        }
    });
    const SystemTime due = utcTime(2026, 1, 5, 12);
    EXPECT_EQ(policy(due), formatUtcIsoTime(due + std::chrono::days(369)));

    // One more listed day and no candidate is left.
    addHolidayRow(kOrg, formatUtcIsoTime(due + std::chrono::days(369)).substr(0, 10), "last");
    EXPECT_EQ(messageOf<StateError>([&] { policy(due); }), kNoWorkingDay);
}

TEST_F(OrganizationCalendarModuleTest, AllWeekdaysAsHolidaysFailTheCallersTransaction) {
    setProfile("Europe/London", "d/m/Y");
    setWeekly(Json{0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(messageOf<StateError>([&] { policy(utcTime(2026, 6, 1, 10)); }), kNoWorkingDay);

    // At issue the policy runs inside the circulation store's transaction, which must not commit.
    EXPECT_THROW(_store->executeTransaction([&](Connection& db) {
        db.execute("INSERT INTO app_settings (key, value) VALUES ('probe', 'written before the policy')");
        calendar().applyLocalCalendarDueDatePolicy(db, kOrg, utcTime(2026, 6, 1, 10));
    }),
                 StateError);
    const auto probe = _store->withConnection(
        [](Connection& db) { return db.queryValue("SELECT value FROM app_settings WHERE key = 'probe'"); });
    EXPECT_FALSE(probe.has_value());
}

TEST_F(OrganizationCalendarModuleTest, PolicyReadsEachOrganizationsOwnSettingsAndHolidays) {
    setProfile("UTC", "d/m/Y");
    setWeekly(Json::array());
    addHolidayRow("other-org", "2026-03-04", "not ours");
    EXPECT_EQ(policy(utcTime(2026, 3, 4, 9)), "2026-03-04T09:00:00.000Z");
    // Another organization without a settings row keeps Sunday as its weekly holiday.
    EXPECT_EQ(formatUtcIsoTime(calendar().applyLocalCalendarDueDatePolicy("other-org", utcTime(2026, 3, 1, 9))),
              "2026-03-02T09:00:00.000Z");
}

// --- Settings ----------------------------------------------------------------------------------

TEST_F(OrganizationCalendarModuleTest, SettingsSaveNormalisesWeekdaysAndTheSwitch) {
    struct Case {
        const char* name;
        Json payload;
        const char* storedWeekdays;
        int storedExtend;
    };
    const std::vector<Case> cases = {
        {"mixed values", {{"weeklyHolidays", {"6", 6, 9, -1, "x", 1.5, " 2 "}}, {"extendDueDate", true}}, "[2,6]", 1},
        {"empty list means no weekly holiday", {{"weeklyHolidays", Json::array()}}, "[]", 1},
        {"absent list means Sunday", Json::object(), "[0]", 1},
        {"not a list means Sunday", {{"weeklyHolidays", "6"}}, "[0]", 1},
        {"sorted without repeats", {{"weeklyHolidays", {6, 0, 6, 3}}}, "[0,3,6]", 1},
        {"the text false does not switch off", {{"extendDueDate", "false"}}, "[0]", 1},
        {"zero does not switch off", {{"extendDueDate", 0}}, "[0]", 1},
        {"only the boolean false switches off", {{"extendDueDate", false}}, "[0]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto saved = calendar().saveOrganizationCalendarSettingsData(kOrg, c.payload);
        EXPECT_EQ(saved.message, "Calendar settings saved.");
        const auto row = _store->withConnection([](Connection& db) {
            return db.queryOne("SELECT weekly_holidays_json, extend_due_date FROM organization_calendar_settings "
                               "WHERE tenant_id = ?",
                               {kOrg});
        });
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)["weekly_holidays_json"], c.storedWeekdays);
        EXPECT_EQ((*row)["extend_due_date"], c.storedExtend);
        EXPECT_EQ(Json(saved.settings.weeklyHolidays).dump(), c.storedWeekdays);
        EXPECT_EQ(saved.settings.extendDueDate, c.storedExtend == 1);
    }
}

TEST_F(OrganizationCalendarModuleTest, SettingsReadToleratesWhatIsStored) {
    struct Case {
        const char* name;
        std::string stored;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"unreadable text means Sunday", "[1,", {0}},
        {"JSON that is no list means Sunday", R"({"days":[1]})", {0}},
        {"out-of-range and repeated values dropped", R"([7, 3, "5", -1, 3])", {3, 5}},
        {"empty list means none", "[]", {}},
    };
    calendar().saveOrganizationCalendarSettingsData(kOrg, Json::object());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _store->executeTransaction([&](Connection& db) {
            db.execute("UPDATE organization_calendar_settings SET weekly_holidays_json = ? WHERE tenant_id = ?",
                       {c.stored, kOrg});
        });
        EXPECT_EQ(calendar().getOrganizationCalendarData(kOrg, 2026, 1).settings.weeklyHolidays, c.expected);
    }
}

TEST_F(OrganizationCalendarModuleTest, SettingsComeFromTheOrganizationProfile) {
    struct Case {
        std::optional<std::string> zone;
        std::optional<std::string> format;
        const char* expectedZone;
        const char* expectedFormat;
    };
    const std::vector<Case> cases = {
        {"Asia/Dhaka", "Y-m-d", "Asia/Dhaka", "Y-m-d"},
        {"  ", std::nullopt, "UTC", "d/m/Y"},
        {std::nullopt, "", "UTC", ""},
        {"Not/AZone", "l, j F Y", "Not/AZone", "l, j F Y"},  // kept as stored; the policy falls back to UTC
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedZone);
        setProfile(c.zone, c.format);
        const auto settings = calendar().getOrganizationCalendarData(kOrg, 2026, 3).settings;
        EXPECT_EQ(settings.timezone, c.expectedZone);
        EXPECT_EQ(settings.dateFormat, c.expectedFormat);
        EXPECT_EQ(settings.weeklyHolidays, std::vector<int>{0});
        EXPECT_TRUE(settings.extendDueDate);
    }
    _store->executeTransaction([](Connection& db) { db.execute("DELETE FROM library_info"); });
    EXPECT_EQ(calendar().getOrganizationCalendarData(kOrg, 2026, 3).settings, OrganizationCalendarSettings{});
}

TEST_F(OrganizationCalendarModuleTest, SettingsKeepTheirFirstAuthor) {
    calendar().saveOrganizationCalendarSettingsData(kOrg, {{"weeklyHolidays", {5}}});
    _clock->advance(std::chrono::hours(2));
    _store->setCurrentActorContext(true, {}, "actor-2");
    calendar().saveOrganizationCalendarSettingsData(kOrg, {{"weeklyHolidays", {5, 6}}});
    const auto row = _store->withConnection(
        [](Connection& db) { return db.queryOne("SELECT * FROM organization_calendar_settings"); });
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["created_by"], "actor-1");
    EXPECT_EQ((*row)["updated_by"], "actor-2");
    EXPECT_EQ((*row)["created_at"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ((*row)["updated_at"], "2026-01-01T02:00:00.000Z");
}

// --- Holidays ----------------------------------------------------------------------------------

TEST_F(OrganizationCalendarModuleTest, HolidayDatesMustBeRealCalendarDates) {
    for (const Json& date : {Json("2024-2-3"), Json("2025-02-29"), Json("2024-04-31"), Json("2024-13-01"),
                             Json("2024-00-10"), Json(""), Json(), Json(20240101), Json("2024-02-29T00:00:00")}) {
        SCOPED_TRACE(date.dump());
        EXPECT_EQ(messageOf<std::invalid_argument>(
                      [&] { calendar().saveOrganizationHolidayData(kOrg, {{"date", date}, {"reason", "x"}}); }),
                  "A valid calendar date is required.");
    }
    EXPECT_EQ(holidayCount(), 0);

    const auto saved = calendar().saveOrganizationHolidayData(kOrg, {{"date", "  2024-02-29 "}, {"reason", "Leap"}});
    EXPECT_EQ(saved.date, "2024-02-29");
    EXPECT_TRUE(holidayOn("2024-02-29"));
}

// A reason has the import's cap; a pasted page is refused before anything is written, and a
// page pasted as the date is a date refusal.
TEST_F(OrganizationCalendarModuleTest, LongReasonsAndDatesAreRefused) {
    for (const auto& input : testing::longInputs()) {
        SCOPED_TRACE(input.name);
        const std::string outcome = messageOf<StateError>(
            [&] { calendar().saveOrganizationHolidayData(kOrg, {{"date", "2026-03-26"}, {"reason", input.text}}); });
        EXPECT_EQ(outcome, input.text.size() > 255 ? "Reason cannot exceed 255 characters." : "<no error>");
        EXPECT_EQ(messageOf<std::invalid_argument>(
                      [&] { calendar().saveOrganizationHolidayData(kOrg, {{"date", input.text}, {"reason", "x"}}); }),
                  "A valid calendar date is required.");
    }
    EXPECT_EQ(holidayCount(), 1);  // only the short reason with a NUL was kept
}

TEST_F(OrganizationCalendarModuleTest, SavingADateTwiceUpdatesItsOneHoliday) {
    const auto counter = _store->changeCounter();
    const auto added = calendar().saveOrganizationHolidayData(kOrg, {{"date", "2026-03-26"}, {"reason", " Independence Day "}});
    EXPECT_EQ(added.message, "Holiday added.");
    EXPECT_EQ(added.reason, "Independence Day");
    EXPECT_EQ(_store->changeCounter(), counter + 1);

    _clock->advance(std::chrono::hours(1));
    _store->setCurrentActorContext(true, {}, "actor-2");
    const auto updated = calendar().saveOrganizationHolidayData(kOrg, {{"date", "2026-03-26"}, {"reason", "   "}});
    EXPECT_EQ(updated.message, "Holiday updated.");
    EXPECT_EQ(updated.id, added.id);
    EXPECT_EQ(updated.reason, "");  // blank: answered as given, stored as NULL
    EXPECT_EQ(holidayCount(), 1);
    const auto row = holidayOn("2026-03-26");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["id"], added.id);
    EXPECT_TRUE((*row)["reason"].is_null());
    EXPECT_EQ((*row)["created_by"], "actor-1");
    EXPECT_EQ((*row)["created_at"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ((*row)["updated_by"], "actor-2");
    EXPECT_EQ((*row)["updated_at"], "2026-01-01T01:00:00.000Z");

    const auto withoutReason = calendar().saveOrganizationHolidayData(kOrg, {{"date", "2026-03-27"}});
    EXPECT_FALSE(withoutReason.reason.has_value());
    EXPECT_EQ(withoutReason.toJson()["holiday"]["reason"], Json());
}

TEST_F(OrganizationCalendarModuleTest, MonthReadListsOneMonthOfOneOrganizationInDateOrder) {
    for (const char* date : {"2026-02-28", "2026-01-31", "2026-02-01", "2026-03-01", "2026-02-14"}) {
        addHolidayRow(kOrg, date, std::string("r ") + date);
    }
    addHolidayRow("other-org", "2026-02-10", "theirs");

    const auto february = calendar().getOrganizationCalendarData(kOrg, 2026, 2);
    EXPECT_EQ(february.year, 2026);
    EXPECT_EQ(february.month, 2);
    std::vector<std::string> dates;
    for (const auto& holiday : february.holidays) dates.push_back(holiday.date.value_or(""));
    EXPECT_EQ(dates, (std::vector<std::string>{"2026-02-01", "2026-02-14", "2026-02-28"}));
    EXPECT_EQ(february.holidays.front().reason, "r 2026-02-01");
    EXPECT_EQ(february.holidays.front().createdBy, "seed");

    EXPECT_TRUE(calendar().getOrganizationCalendarData(kOrg, 2026, 13).holidays.empty());
    EXPECT_EQ(calendar().getOrganizationCalendarData(kOrg, 2026, 13).month, 13);
}

TEST_F(OrganizationCalendarModuleTest, RemovingAHolidayOnlyWithinItsOrganization) {
    addHolidayRow(kOrg, "2026-05-01", "May Day", "h-ours");
    addHolidayRow("other-org", "2026-05-01", "May Day", "h-theirs");
    const auto counter = _store->changeCounter();

    for (const char* id : {"h-theirs", "h-missing"}) {
        EXPECT_EQ(messageOf<StateError>([&] { calendar().deleteOrganizationHolidayData(kOrg, id); }),
                  "Holiday not found.");
    }
    EXPECT_EQ(_store->changeCounter(), counter);
    EXPECT_EQ(holidayCount(), 2);

    EXPECT_EQ(calendar().deleteOrganizationHolidayData(kOrg, "h-ours"), "Holiday removed.");
    EXPECT_EQ(_store->changeCounter(), counter + 1);
    EXPECT_FALSE(holidayOn("2026-05-01"));
    EXPECT_TRUE(holidayOn("2026-05-01", "other-org"));
}

// --- Permission --------------------------------------------------------------------------------

TEST_F(OrganizationCalendarModuleTest, ChangesNeedTheCalendarUpdatePermission) {
    addHolidayRow(kOrg, "2026-05-01", "May Day", "h-1");
    const std::vector<HolidayRow> rows = {{2, "01/06/2026", "Imported"}};
    struct Change {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Change> changes = {
        {"settings", [&] { calendar().saveOrganizationCalendarSettingsData(kOrg, {{"weeklyHolidays", {1}}}); }},
        {"holiday", [&] { calendar().saveOrganizationHolidayData(kOrg, {{"date", "2026-05-02"}}); }},
        {"removal", [&] { calendar().deleteOrganizationHolidayData(kOrg, "h-1"); }},
        {"import preview", [&] { calendar().previewOrganizationHolidayImportData(kOrg, rows); }},
        {"import", [&] { calendar().applyOrganizationHolidayImportData(kOrg, rows); }},
    };

    struct Actor {
        const char* name;
        std::function<void()> set;
    };
    const std::vector<Actor> refused = {
        {"nobody signed in", [&] { _store->setCurrentActorContext(false, {}); }},
        {"a role that can only view",
         [&] { _store->setCurrentActorContext(false, {"lib-1"}, "7", std::vector<std::string>{"calendar.view"}); }},
    };
    for (const auto& actor : refused) {
        actor.set();
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(actor.name) + ": " + change.name);
            EXPECT_EQ(messageOf<StateError>(change.run), kPermissionRefused);
        }
    }
    EXPECT_EQ(holidayCount(), 1);
    // Reading needs no permission.
    EXPECT_EQ(calendar().getOrganizationCalendarData(kOrg, 2026, 5).holidays.size(), 1u);
    EXPECT_NO_THROW(calendar().applyLocalCalendarDueDatePolicy(kOrg, utcTime(2026, 5, 1, 9)));

    _store->setCurrentActorContext(false, {"lib-1"}, "7", std::vector<std::string>{"calendar.view", "calendar.update"});
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        EXPECT_NO_THROW(change.run());
    }
    const auto imported = holidayOn("2026-06-01");
    ASSERT_TRUE(imported);
    EXPECT_EQ((*imported)["created_by"], "7");  // the signed-in actor, not a caller's value
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
