#include "core/models/organization_calendar.h"

#include <gtest/gtest.h>

#include "core/models/holiday_import_preview.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(OrganizationCalendarModels, WrittenFormsUseTheKeysTheCalendarScreenReads) {
    OrganizationCalendarMonth month;
    month.settings = {"Asia/Dhaka", "j F Y", {5, 6}, false};
    month.year = 2026;
    month.month = 3;
    month.holidays.push_back({"h-1", "2026-03-26", std::nullopt, "7", "7", "t1", "t2"});
    const Json written = month.toJson();
    EXPECT_EQ(written.dump(),
              R"({"settings":{"timezone":"Asia/Dhaka","dateFormat":"j F Y","weeklyHolidays":[5,6],"extendDueDate":false},)"
              R"("year":2026,"month":3,"holidays":[{"id":"h-1","date":"2026-03-26","reason":null,"createdBy":"7",)"
              R"("updatedBy":"7","createdAt":"t1","updatedAt":"t2"}]})");
    EXPECT_EQ(OrganizationCalendarMonth::fromJson(written), month);

    HolidayImportPreview preview;
    preview.dateFormat = "d/m/Y";
    preview.total = preview.invalid = 1;
    preview.rows.push_back({4, "5/3/2026", std::nullopt, "", {"Date must match d/m/Y."}, false, "invalid"});
    EXPECT_EQ(preview.toJson()["rows"][0].dump(),
              R"({"row":4,"date":"5/3/2026","normalizedDate":null,"reason":"","errors":["Date must match d/m/Y."],)"
              R"("valid":false,"action":"invalid"})");
    EXPECT_EQ(HolidayImportPreview::fromJson(preview.toJson()), preview);

    const HolidaySaveResult saved{"Holiday added.", "h-2", "2026-03-27", ""};
    EXPECT_EQ(saved.toJson().dump(), R"({"message":"Holiday added.","holiday":{"id":"h-2","date":"2026-03-27","reason":""}})");
    EXPECT_EQ(HolidaySaveResult::fromJson(saved.toJson()), saved);
}

TEST(OrganizationCalendarModels, SettingsFromAnAnswerReadLooselyTypedValues) {
    struct Case {
        const char* answer;
        OrganizationCalendarSettings expected;
    };
    const std::vector<Case> cases = {
        {"{}", {}},
        {R"({"timezone":"  ","dateFormat":"Y-m-d","weeklyHolidays":["6",6,9,"x"],"extendDueDate":"0"})",
         {"UTC", "Y-m-d", {6}, false}},
        {R"({"weeklyHolidays":[],"extendDueDate":"false"})", {"UTC", "d/m/Y", {}, true}},
        {R"({"weeklyHolidays":"0,6","extendDueDate":false})", {"UTC", "d/m/Y", {0}, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(OrganizationCalendarSettings::fromJson(nlohmann::json::parse(c.answer)), c.expected);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
