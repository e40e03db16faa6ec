#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/scheduled_reporting/domain/scheduled_report_editor_form.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json storedSchedule() {
    return Json{{"id", "s-1"},
                {"version", 3},
                {"name", "Weekly loans"},
                {"savedViewId", "view-1"},
                {"savedViewVersion", 2},
                {"savedViewName", "Loans view"},
                {"module", "circulation"},
                {"reportKey", "circulation.overview"},
                {"configuration", {{"date_from", "2026-01-01"}, {"date_to", "2026-01-31"}}},
                {"libraryIds", {"lib-2", "lib-1"}},
                {"recipientIds", {"u-1"}},
                {"librarySummaries", {{{"id", "lib-1"}, {"name", "Main"}}, {{"id", "lib-2"}, {"name", nullptr}}}},
                {"recipientSummaries", {{{"id", "u-1"}, {"name", "Rahim"}, {"email", "r@example.org"}}}},
                {"recurrence", R"({"frequency":"weekly","time":"07:30","weekday":3})"},
                {"periodPolicy", {{"mode", "rolling"}, {"preset", "last_week"}}},
                {"format", "pdf"},
                {"delivery", "email"},
                {"retentionDays", 14},
                {"enabled", false},
                {"locale", "bn"},
                {"exportOptions", {{"orientation", "landscape"}, {"include_chart", false}, {"localized_title", "Old"}}}};
}

TEST(ScheduledReportEditorForm, ANewScheduleTakesTheUiLanguageOnceWithoutBecomingDirty) {
    ScheduledReportEditorForm form;
    EXPECT_EQ(form.values()["locale"], "en");
    EXPECT_EQ(form.values()["recurrence"], (Json{{"frequency", "daily"}, {"time", "08:00"}}));
    EXPECT_EQ(form.values()["periodPolicy"], (Json{{"mode", "rolling"}, {"preset", "last_month"}}));
    EXPECT_EQ(form.values()["exportOptions"], (Json{{"paper", "A4"}, {"orientation", "portrait"}}));
    EXPECT_EQ(form.values().size(), 13u);
    form.applyUiLocale("ar");
    EXPECT_EQ(form.values()["locale"], "ar");
    EXPECT_FALSE(form.dirty());
    form.applyUiLocale("bn");  // a later language change leaves the schedule's language alone
    EXPECT_EQ(form.values()["locale"], "ar");

    ScheduledReportEditorForm other;
    other.applyUiLocale("fr");
    EXPECT_EQ(other.values()["locale"], "en");

    ScheduledReportEditorForm editing(storedSchedule());
    editing.applyUiLocale("ar");
    EXPECT_EQ(editing.values()["locale"], "bn");
}

TEST(ScheduledReportEditorForm, AnExistingScheduleOpensWithItsValuesNamesAndReport) {
    const ScheduledReportEditorForm form(storedSchedule());
    const Json& values = form.values();
    EXPECT_EQ(values.size(), 13u);
    EXPECT_EQ(values["libraryIds"], (Json{"lib-1", "lib-2"}));
    EXPECT_EQ(values["recurrence"]["weekday"], 3);
    EXPECT_EQ(values["enabled"], false);
    EXPECT_EQ(values["retentionDays"], 14);
    // The stored options lie over the defaults and keep keys the form has no field for.
    EXPECT_EQ(values["exportOptions"], (Json{{"paper", "A4"},
                                             {"orientation", "landscape"},
                                             {"include_chart", false},
                                             {"localized_title", "Old"}}));
    EXPECT_EQ(form.report()["name"], "Loans view");
    EXPECT_EQ(form.report()["reportKey"], "circulation.overview");
    EXPECT_EQ(form.nameOf("libraries", "lib-1"), "Main");
    EXPECT_EQ(form.nameOf("libraries", "lib-2"), std::nullopt);  // gone: shown as unavailable
    EXPECT_EQ(form.nameOf("recipients", "u-1"), "Rahim");
    EXPECT_FALSE(form.dirty());
    EXPECT_EQ(form.dateStart("dateFrom"), "2026-01-01");
}

TEST(ScheduledReportEditorForm, TheSameReportKeepsTheChoicesAndAnotherEmptiesThem) {
    ScheduledReportEditorForm form(storedSchedule());
    form.applyChoice("savedViews", Json{{"id", "view-1"}, {"name", "Loans view"}, {"version", 5}});
    EXPECT_EQ(form.values()["savedViewVersion"], 5);
    EXPECT_EQ(form.ids("libraries").size(), 2u);
    EXPECT_EQ(form.nameOf("recipients", "u-1"), "Rahim");

    form.applyChoice("savedViews", Json{{"id", "view-2"}, {"name", "Members view"}, {"version", 1}});
    EXPECT_TRUE(form.ids("libraries").empty());
    EXPECT_TRUE(form.ids("recipients").empty());
    EXPECT_EQ(form.nameOf("libraries", "lib-1"), std::nullopt);
    EXPECT_EQ(form.report()["name"], "Members view");
    EXPECT_EQ(form.choiceFilters(), (Json{{"savedViewId", "view-2"}, {"libraryIds", Json::array()}}));
}

TEST(ScheduledReportEditorForm, AtAHundredLibrariesNoMoreCanBeChosen) {
    ScheduledReportEditorForm form;
    EXPECT_FALSE(form.canChoose("libraries"));  // no saved report yet
    EXPECT_TRUE(form.canChoose("savedViews"));
    form.applyChoice("savedViews", Json{{"id", "view-1"}, {"name", "Loans"}});
    for (int index = 0; index < 99; ++index) {
        form.applyChoice("libraries", Json{{"id", "lib-" + std::to_string(index)}, {"name", "L"}});
    }
    EXPECT_TRUE(form.canChoose("libraries"));
    form.applyChoice("libraries", Json{{"id", "lib-99"}, {"name", "Last"}});
    EXPECT_EQ(form.ids("libraries").size(), 100u);
    EXPECT_FALSE(form.canChoose("libraries"));
    form.applyChoice("libraries", Json{{"id", "lib-100"}, {"name", "One too many"}});
    EXPECT_EQ(form.ids("libraries").size(), 100u);
    EXPECT_EQ(form.nameOf("libraries", "lib-100"), std::nullopt);
    form.removeChoice("libraries", "lib-5");
    EXPECT_TRUE(form.canChoose("libraries"));
}

TEST(ScheduledReportEditorForm, SaveChecksTimesDaysAndRetention) {
    struct Case {
        const char* time;
        Json monthDay;
        Json retention;
        std::vector<std::string> failing;
    };
    const std::vector<Case> cases = {
        {"08:00", 31, 365, {}},
        {"23:59", 1, 1, {}},
        {"8:00", 1, 30, {"time"}},
        {"24:00", 1, 30, {"time"}},
        {"12:60", 1, 30, {"time"}},
        {"08:00", 0, 30, {"monthDay"}},
        {"08:00", 32, 30, {"monthDay"}},
        {"08:00", "a", 30, {"monthDay"}},
        {"08:00", 1, 0, {"retention"}},
        {"08:00", 1, 366, {"retention"}},
    };
    for (const Case& c : cases) {
        ScheduledReportEditorForm form;
        form.setName("Loans");
        form.setFrequency("monthly");
        form.setRecurrence("time", c.time);
        form.setRecurrence("monthDay", c.monthDay);
        form.set("retentionDays", c.retention);
        std::vector<std::string> failing;
        for (const auto& [field, key] : form.fieldErrors()) failing.push_back(field);
        EXPECT_EQ(failing, c.failing) << c.time << " " << c.monthDay << " " << c.retention;
    }
    ScheduledReportEditorForm blank;
    blank.setName("   ");
    EXPECT_EQ(blank.fieldErrors().at("name"), "help_required");
    EXPECT_EQ(ScheduledReportEditorForm::numberValue("31"), 31);
    EXPECT_EQ(ScheduledReportEditorForm::numberValue("3a"), "3a");
    EXPECT_EQ(ScheduledReportEditorForm::numberValue(""), "");
}

TEST(ScheduledReportEditorForm, TheIdempotencyKeyStaysWhileTheValuesDo) {
    ScheduledReportEditorForm form;
    int made = 0;
    const auto newKey = [&] { return "key-" + std::to_string(++made); };
    form.setName("Loans");
    EXPECT_EQ(form.idempotencyKey(newKey), "key-1");
    EXPECT_EQ(form.idempotencyKey(newKey), "key-1");  // retry after a failure
    form.setName("Loans daily");
    EXPECT_EQ(form.idempotencyKey(newKey), "key-2");
    form.setName("Loans weekly");
    form.setName("Loans daily");  // changed and changed back
    EXPECT_EQ(form.idempotencyKey(newKey), "key-2");
    EXPECT_EQ(form.savePayload(Json::object())["idempotencyKey"], "key-2");
    EXPECT_FALSE(form.savePayload(Json::object()).contains("id"));

    ScheduledReportEditorForm editing(storedSchedule());
    const Json payload = editing.savePayload(Json{{"paper", "A3"}});
    EXPECT_EQ(payload["id"], "s-1");
    EXPECT_EQ(payload["expectedVersion"], 3);
    EXPECT_EQ(payload["exportOptions"], (Json{{"paper", "A3"}}));
}

TEST(ScheduledReportEditorForm, KeysLeftBehindKeepTheFormDirty) {
    ScheduledReportEditorForm form;
    form.setFrequency("weekly");
    EXPECT_EQ(form.values()["recurrence"]["weekday"], 1);
    form.setFrequency("daily");
    EXPECT_TRUE(form.dirty());

    ScheduledReportEditorForm boxes;
    boxes.setExportOption("include_chart", false);
    boxes.setExportOption("include_chart", true);
    EXPECT_TRUE(boxes.dirty());

    // Blanks around the name and the order of ids are no change.
    ScheduledReportEditorForm editing(storedSchedule());
    editing.setName("  Weekly loans ");
    editing.set("libraryIds", Json{"lib-2", "lib-1"});
    EXPECT_FALSE(editing.dirty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
