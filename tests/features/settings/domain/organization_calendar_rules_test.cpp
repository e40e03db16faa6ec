#include "features/settings/domain/organization_calendar_rules.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace organization_calendar;

Map calendarWith(const char* settings, const char* holidays) {
    return Map{{"settings", Map::parse(settings)}, {"holidays", Map::parse(holidays)}};
}

TEST(OrganizationCalendarRulesTest, GridsStartOnSundayAndFillWholeWeeks) {
    const Map calendar = calendarWith(R"({"timezone":"UTC"})", "[]");
    const auto february = monthGrid({2026, 2}, calendar, {2026, 2, 10});
    ASSERT_EQ(february.size(), 28u);
    ASSERT_TRUE(february[0].date);
    EXPECT_EQ(february[0].date->day, 1);
    EXPECT_TRUE(february[0].weekly);  // no weekly list: Sundays are closed
    EXPECT_TRUE(february[9].today);
    const auto august = monthGrid({2026, 8}, calendar, {2026, 1, 1});
    ASSERT_EQ(august.size(), 42u);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(august[static_cast<std::size_t>(i)].date);
    ASSERT_TRUE(august[6].date);
    EXPECT_EQ(august[6].date->day, 1);

    EXPECT_EQ(movedMonth({2026, 1}, -1), (Month{2025, 12}));
    EXPECT_EQ(movedMonth({2026, 12}, 1), (Month{2027, 1}));
    EXPECT_EQ(movedMonth({2026, 5}, -17), (Month{2024, 12}));
}

TEST(OrganizationCalendarRulesTest, ListedHolidaysWinAndTheLaterOfTwoCounts) {
    const Map calendar = calendarWith(R"({"weeklyHolidays":[5,6]})",
                                      R"([{"id":"h1","date":"2026-03-06","reason":"Old"},
                                          {"id":"h2","date":"2026-03-06","reason":" Sports day "},
                                          {"id":"h3","date":"2026-03-10","reason":null}])");
    const auto cells = monthGrid({2026, 3}, calendar, {2026, 1, 1});
    // 6 March 2026 is a Friday: weekly and listed; the listed reason is shown.
    const GridCell& friday = cells[5];
    ASSERT_TRUE(friday.date && friday.date->day == 6);
    EXPECT_TRUE(friday.weekly);
    ASSERT_TRUE(friday.holiday);
    EXPECT_EQ((*friday.holiday)["id"], "h2");
    EXPECT_EQ(reasonOf(*friday.holiday), "Sports day");
    EXPECT_FALSE(cells[0].weekly);  // Sunday is a working day with this list
    EXPECT_TRUE(cells[9].closed());
    EXPECT_EQ(reasonOf(*cells[9].holiday), "");
}

TEST(OrganizationCalendarRulesTest, TheOrganizationsTodayComesFromItsZone) {
    // 20:00 UTC on 31 January 2026 is already 1 February in Dhaka.
    testing::FakeClock clock(std::chrono::sys_days{std::chrono::year{2026} / 1 / 31} + std::chrono::hours(20));
    EXPECT_EQ(organizationToday("Asia/Dhaka", clock), (CalendarDate{2026, 2, 1}));
    EXPECT_EQ(organizationToday("UTC", clock), (CalendarDate{2026, 1, 31}));
    EXPECT_EQ(zoneOf(Map::object()), "UTC");
    EXPECT_EQ(zoneOf(calendarWith(R"({"timezone":"Asia/Dhaka"})", "[]")), "Asia/Dhaka");
}

TEST(OrganizationCalendarRulesTest, DialogsChangeOnlyWhenSomethingWouldBeSaved) {
    struct Case {
        HolidayDialogState state;
        bool dirty;
        bool removing;
    };
    const std::vector<Case> cases = {
        {{.hasHoliday = false, .marked = false, .reason = ""}, false, false},
        {{.hasHoliday = false, .marked = true, .reason = ""}, true, false},
        // Ticked, typed, unticked: nothing to save.
        {{.hasHoliday = false, .marked = false, .reason = "Staff training"}, false, false},
        {{.hasHoliday = true, .storedReason = "Eid", .marked = true, .reason = "  Eid "}, false, false},
        {{.hasHoliday = true, .storedReason = "Eid", .marked = true, .reason = "Eid ul-Fitr"}, true, false},
        {{.hasHoliday = true, .storedReason = "Eid", .marked = false, .reason = "Eid", .canRemove = true}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.state.dirty(), c.dirty) << c.state.reason;
        EXPECT_EQ(c.state.removing(), c.removing) << c.state.reason;
    }

    const auto opened = CalendarSettingsChoice::fromSettings(Map::object());
    EXPECT_EQ(opened.weekly, std::set<int>{0});
    EXPECT_TRUE(opened.extendDueDate);
    EXPECT_FALSE(CalendarSettingsChoice::fromSettings(Map{{"extendDueDate", false}}).extendDueDate);
    CalendarSettingsChoice weekend = opened;
    weekend.weekly = {6, 5};
    EXPECT_EQ(weekend.toSettings().dump(), R"({"weeklyHolidays":[5,6],"extendDueDate":true})");
    weekend.weekly.clear();
    EXPECT_EQ(weekend.toSettings()["weeklyHolidays"], Map::array());
    EXPECT_EQ(answerMessage(Map::object(), "Calendar saved."), "Calendar saved.");
}

TEST(OrganizationCalendarRulesTest, ImportTextsReportsAndMessages) {
    const auto notice = splitFormatNotice("Dates must use the organization format: d/m/Y", "d/m/Y");
    EXPECT_TRUE(notice.found);
    EXPECT_EQ(notice.before, "Dates must use the organization format:");
    EXPECT_EQ(notice.after, "");
    EXPECT_FALSE(splitFormatNotice("No format here", "Y-m-d").found);

    EXPECT_EQ(holidayCsv({{"date", "reason"}, {"Jan 1, 2026", "New Year holiday"}}),
              "date,reason\r\n\"Jan 1, 2026\",New Year holiday");
    const Map preview = Map::parse(R"json({"rows":[
        {"row":2,"date":"01/01/2026","reason":"New Year","valid":true,"action":"create","errors":[]},
        {"row":3,"date":"","reason":"=HYPERLINK(\"x\")","valid":false,"action":"invalid",
         "errors":["Date must match d/m/Y.","Another problem."]},
        {"row":4,"date":"32/01/2026","reason":"a \"quoted\", line\nbreak","valid":"false","errors":[]}]})json");
    const auto errors = holidayImportErrorRows(preview);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], (std::vector<std::string>{"3", "", "=HYPERLINK(\"x\")", "Date must match d/m/Y. | Another problem."}));
    const std::string report = holidayCsv(errors);
    // A reason that would start a formula is written as text.
    EXPECT_NE(report.find("\"'=HYPERLINK(\"\"x\"\")\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"a \"\"quoted\"\", line\nbreak\""), std::string::npos) << report;

    EXPECT_EQ(holidayImportMessage(Map::object(), 12, "%1 holidays imported."), "12 holidays imported.");
    EXPECT_EQ(holidayImportMessage(Map{{"imported", 3}}, 12, "%1 holidays imported."), "3 holidays imported.");
    EXPECT_EQ(holidayImportMessage(Map{{"message", "Done."}}, 12, "%1"), "Done.");
    EXPECT_EQ(previewCount(Map{{"total", 3}}, "invalid"), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
