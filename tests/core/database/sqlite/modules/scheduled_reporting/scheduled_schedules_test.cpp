#include <gtest/gtest.h>

#include "core/database/sqlite/modules/scheduled_reporting/scheduled_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kPass = "<no error>";

class ScheduledSchedules : public testing::ScheduledStoreTest {};

TEST_F(ScheduledSchedules, EachLevelStandsAloneAdministratorsPassAllAndOthersSchedulesAreNotFound) {
    addUser("mixed-admin", "Admin");
    addUser("system-admin", "staff", 1);
    addStaff("manager", {"scheduled_reports.manage", "circulation_reports.export"});
    addStaff("viewer", {"scheduled_reports.view"});
    for (const char* owner : {"mixed-admin", "system-admin", "manager"}) addView(std::string("view-") + owner, owner);
    const std::string theirs = createSchedule()["id"];  // the signed-in administrator's

    const auto own = [&](const std::string& user) {
        signIn(user);
        return createSchedule({{"savedViewId", "view-" + user}, {"recipientIds", {user}}})["id"].get<std::string>();
    };
    const std::string mixed = own("mixed-admin");
    const std::string system = own("system-admin");
    const std::string managed = own("manager");

    const struct {
        const char* user;
        const char* action;
        Json payload;
        const char* expected;
    } cases[] = {
        {"mixed-admin", "listSchedules", {}, kPass},
        {"mixed-admin", "detail", {{"id", mixed}}, kPass},
        {"mixed-admin", "run", {{"id", mixed}, {"idempotencyKey", "r1"}}, kPass},
        {"mixed-admin", "tick", {}, kPass},
        {"system-admin", "detail", {{"id", system}}, kPass},
        {"system-admin", "options", {}, kPass},
        {"manager", "options", {}, kPass},
        {"manager", "enabled", {{"id", managed}, {"enabled", false}, {"expectedVersion", 1}}, kPass},
        {"manager", "listSchedules", {}, "scheduled_access_revoked"},
        {"manager", "detail", {{"id", managed}}, "scheduled_access_revoked"},
        {"manager", "run", {{"id", managed}, {"idempotencyKey", "r2"}}, "scheduled_access_revoked"},
        {"viewer", "listSchedules", {}, kPass},
        {"viewer", "listDownloads", {}, kPass},
        {"viewer", "save", testing::ScheduledStoreTest::schedulePayload(), "scheduled_access_revoked"},
        {"viewer", "tick", {}, "scheduled_access_revoked"},
        {"viewer", "detail", {{"id", managed}}, "scheduled_not_found"},
        // Another owner's schedule of the same organization does not exist for the caller.
        {"mixed-admin", "detail", {{"id", theirs}}, "scheduled_not_found"},
        {"mixed-admin", "enabled", {{"id", theirs}, {"enabled", false}, {"expectedVersion", 1}}, "scheduled_not_found"},
        {"mixed-admin", "run", {{"id", theirs}, {"idempotencyKey", "r3"}}, "scheduled_not_found"},
        // Unknown action names: refused by level first, then by the schedule, then as unknown.
        {"admin-uuid", "archive", {{"id", theirs}}, "scheduled_invalid_action"},
        {"viewer", "archive", {{"id", theirs}}, "scheduled_access_revoked"},
        {"admin-uuid", "archive", {}, "scheduled_invalid_payload"},
        {"admin-uuid", "archive", {{"id", "no-such-schedule"}}, "scheduled_not_found"},
        {"admin-uuid", "listSchedules", {{"tenant_id", ""}}, "scheduled_invalid_payload"},
    };
    for (const auto& c : cases) {
        signIn(c.user);
        EXPECT_EQ(codeOf(c.action, c.payload.is_null() ? Json::object() : c.payload), c.expected)
            << c.user << " " << c.action << " " << c.payload.dump();
    }
    // Signed out: refused before any permission is looked at.
    store().setCurrentActorContext(false, {});
    EXPECT_EQ(codeOf("listDownloads", Json::object()), "scheduled_invalid_payload");
}

TEST_F(ScheduledSchedules, SaveRefusesEachBrokenRuleWithItsCode) {
    addView("bound", "admin-uuid", "circulation", "lib-1");
    addUser("virtual", "admin", 0, "virtual@example.org", 1);
    addUser("no-address", "admin", 0, "not an address");
    addStaff("outsider", {"scheduled_reports.view"});
    const struct {
        const char* name;
        Json changes;
        const char* expected;
    } cases[] = {
        {"plain", {}, kPass},
        {"unknown view", {{"savedViewId", "nope"}}, "scheduled_saved_report_unavailable"},
        {"repeated library", {{"libraryIds", {"lib-1", "lib-1"}}}, "scheduled_invalid_payload"},
        {"number as library", {{"libraryIds", {"lib-1", 2}}}, "scheduled_invalid_payload"},
        {"no library", {{"libraryIds", Json::array()}}, "scheduled_invalid_payload"},
        {"empty library id", {{"libraryIds", {""}}}, "scheduled_invalid_payload"},
        {"bound view, its library", {{"savedViewId", "bound"}, {"idempotencyKey", "k-bound"}}, kPass},
        {"bound view, two libraries", {{"savedViewId", "bound"}, {"libraryIds", {"lib-1", "lib-2"}}},
         "scheduled_saved_scope_mismatch"},
        {"recipient without export", {{"recipientIds", {"admin-uuid", "outsider"}}},
         "You do not have permission to use this report."},
        {"library of no one", {{"libraryIds", {"lib-9"}}}, "The requested report libraries are not permitted."},
        {"time 24:00", {{"recurrence", {{"frequency", "daily"}, {"time", "24:00"}}}}, "scheduled_invalid_recurrence"},
        {"time 7:30", {{"recurrence", {{"frequency", "daily"}, {"time", "7:30"}}}}, "scheduled_invalid_recurrence"},
        {"hourly", {{"recurrence", {{"frequency", "hourly"}, {"time", "07:30"}}}}, "scheduled_invalid_recurrence"},
        {"weekday 0", {{"recurrence", {{"frequency", "weekly"}, {"time", "07:30"}, {"weekday", 0}}}},
         "scheduled_invalid_payload"},
        {"weekday 8", {{"recurrence", {{"frequency", "weekly"}, {"time", "07:30"}, {"weekday", 8}}}},
         "scheduled_invalid_payload"},
        {"month day 32", {{"recurrence", {{"frequency", "monthly"}, {"time", "07:30"}, {"monthDay", 32}}}},
         "scheduled_invalid_payload"},
        {"recurrence as text",
         {{"idempotencyKey", "k-text"}, {"recurrence", R"({"frequency":"weekly","time":"07:30","weekday":7})"}}, kPass},
        {"30 February", {{"periodPolicy", {{"mode", "fixed"}, {"dateFrom", "2026-02-30"}, {"dateTo", "2026-03-01"}}}},
         "scheduled_invalid_period"},
        {"unpadded date", {{"periodPolicy", {{"mode", "fixed"}, {"dateFrom", "2026-1-5"}, {"dateTo", "2026-03-01"}}}},
         "scheduled_invalid_period"},
        {"only a start", {{"periodPolicy", {{"mode", "fixed"}, {"dateFrom", "2026-01-05"}}}},
         "scheduled_invalid_period"},
        {"reversed dates", {{"periodPolicy", {{"mode", "fixed"}, {"dateFrom", "2026-01-06"}, {"dateTo", "2026-01-05"}}}},
         "scheduled_invalid_period"},
        {"equal dates",
         {{"idempotencyKey", "k-equal"},
          {"periodPolicy", {{"mode", "fixed"}, {"dateFrom", "2026-01-05"}, {"dateTo", "2026-01-05"}}}},
         kPass},
        {"unknown preset", {{"periodPolicy", {{"mode", "rolling"}, {"preset", "next_week"}}}}, "scheduled_invalid_period"},
        {"no mode", {{"periodPolicy", Json::object()}}, "scheduled_invalid_period"},
        {"csv", {{"format", "csv"}}, "scheduled_invalid_payload"},
        {"fax", {{"delivery", "fax"}}, "scheduled_invalid_payload"},
        {"e-mail unavailable", {{"delivery", "email"}, {"_emailAvailable", false}}, "scheduled_email_unavailable"},
        {"virtual address",
         {{"delivery", "email"}, {"_emailAvailable", true}, {"recipientIds", {"admin-uuid", "virtual"}}},
         "scheduled_recipient_unavailable"},
        {"malformed address",
         {{"delivery", "email"}, {"_emailAvailable", true}, {"recipientIds", {"no-address"}}},
         "scheduled_recipient_unavailable"},
        {"e-mail", {{"idempotencyKey", "k-mail"}, {"delivery", "email"}, {"_emailAvailable", true}}, kPass},
        {"retention 0", {{"retentionDays", 0}}, "scheduled_invalid_payload"},
        {"retention 366", {{"retentionDays", 366}}, "scheduled_invalid_payload"},
        {"retention as text", {{"retentionDays", "30"}}, "scheduled_invalid_payload"},
        {"locale fr", {{"locale", "fr"}}, "scheduled_invalid_payload"},
        {"no name", {{"name", "   "}}, "scheduled_invalid_payload"},
        {"name of 161", {{"name", std::string(161, 'n')}}, "scheduled_invalid_payload"},
        // The name reaches an e-mail subject: a line break could add a header there.
        {"name with a line break", {{"name", "Loans\r\nBcc: x@example.org"}}, "scheduled_invalid_payload"},
        {"name with a tab", {{"name", "Loans\tweekly"}}, "scheduled_invalid_payload"},
        {"paper A5", {{"exportOptions", {{"paper", "A5"}}}}, "scheduled_invalid_payload"},
        {"summary as text", {{"exportOptions", {{"include_summary", "yes"}}}}, "scheduled_invalid_payload"},
        {"101 labels", {{"exportOptions", {{"localized_labels", [] {
                                                 Json labels = Json::object();
                                                 for (int i = 0; i < 101; ++i) labels["c" + std::to_string(i)] = "x";
                                                 return labels;
                                             }()}}}},
         "scheduled_invalid_payload"},
        {"key of 81", {{"idempotencyKey", std::string(81, 'k')}}, "scheduled_invalid_payload"},
        {"zone of 81", {{"_timeZone", std::string(81, 'z')}}, "scheduled_invalid_payload"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeOf("save", schedulePayload(c.changes)), c.expected) << c.name;
    }
    EXPECT_EQ(count("scheduled_reports"), 5);
}

TEST_F(ScheduledSchedules, ACreateIsAnsweredOncePerKeyAndAnUpdateNeedsTheStoredVersion) {
    const Json first = createSchedule({{"exportOptions", {{"orientation", "landscape"},
                                                          {"localized_title", "  Loans  "},
                                                          {"localized_labels", R"({"title":null,"due":" Due "})"},
                                                          {"unknown", true},
                                                          {"include_chart", false}}}});
    EXPECT_EQ(first["version"], 1);
    EXPECT_EQ(first["retentionDays"], 30);
    EXPECT_EQ(first["locale"], "en");
    EXPECT_EQ(first["timeZone"], "UTC");
    EXPECT_EQ(first["nextRunAt"], "2026-03-11T09:00:00.000Z");
    EXPECT_EQ(first["exportOptions"], (Json{{"include_chart", false},
                                            {"orientation", "landscape"},
                                            {"localized_title", "Loans"},
                                            {"localized_labels", {{"title", ""}, {"due", "Due"}}}}));
    // The same key answers the first schedule, whatever the payload says now.
    const Json again = createSchedule({{"name", "Another name"}});
    EXPECT_EQ(again, first);
    EXPECT_EQ(count("scheduled_reports"), 1);
    EXPECT_EQ(events("schedule_created"), 1);

    Json update = schedulePayload({{"id", first["id"]}, {"exportOptions", first["exportOptions"]}});
    update["expectedVersion"] = 1;
    // Unchanged content: the stored schedule, same version, no event; a stale version is refused all the same.
    EXPECT_EQ(call("save", update)["item"], first);
    EXPECT_EQ(events("schedule_saved"), 0);
    update["expectedVersion"] = 0;
    EXPECT_EQ(codeOf("save", update), "scheduled_version_conflict");
    update["expectedVersion"] = "1";
    EXPECT_EQ(codeOf("save", update), "scheduled_version_conflict");

    clock->advance(std::chrono::hours(1));
    update["expectedVersion"] = 1;
    update["name"] = "Weekly loans";
    update["recurrence"] = Json{{"frequency", "weekly"}, {"time", "08:15"}, {"weekday", 5}};
    update["_timeZone"] = "Asia/Dhaka";
    const Json saved = call("save", update)["item"];
    EXPECT_EQ(saved["version"], 2);
    EXPECT_EQ(saved["name"], "Weekly loans");
    EXPECT_EQ(saved["createdAt"], first["createdAt"]);
    EXPECT_EQ(saved["updatedAt"], "2026-03-10T11:00:00.000Z");
    EXPECT_EQ(saved["nextRunAt"], "2026-03-13T02:15:00.000Z");  // Friday 08:15 in Dhaka
    EXPECT_EQ(events("schedule_saved"), 1);
    update["expectedVersion"] = 1;
    EXPECT_EQ(codeOf("save", update), "scheduled_version_conflict");

    // Saved disabled: no next run.
    update["expectedVersion"] = 2;
    update["enabled"] = false;
    EXPECT_TRUE(call("save", update)["item"]["nextRunAt"].is_null());
}

TEST_F(ScheduledSchedules, PauseAndResumeRaiseTheVersionOnlyWhenTheStateChanges) {
    const Json item = createSchedule();
    const auto enabled = [&](const Json& value, const Json& version) {
        return call("enabled", Json{{"id", item["id"]}, {"enabled", value}, {"expectedVersion", version}})["item"];
    };
    const Json paused = enabled(false, 1);
    EXPECT_EQ(paused["version"], 2);
    EXPECT_FALSE(paused["enabled"].get<bool>());
    EXPECT_TRUE(paused["nextRunAt"].is_null());
    EXPECT_EQ(enabled("true", 2)["version"], 2);  // only the value true resumes
    EXPECT_EQ(events("schedule_paused"), 1);
    EXPECT_EQ(codeOf("enabled", Json{{"id", item["id"]}, {"enabled", true}, {"expectedVersion", 1}}),
              "scheduled_version_conflict");

    // Windows that fell in the pause are not caught up: the next one after the resume.
    clock->set(testing::utc("2026-03-14T12:00:00Z"));
    const Json resumed = enabled(true, 2);
    EXPECT_EQ(resumed["version"], 3);
    EXPECT_EQ(resumed["nextRunAt"], "2026-03-15T09:00:00.000Z");
    EXPECT_EQ(events("schedule_resumed"), 1);
}

TEST_F(ScheduledSchedules, ListsArePagedNewestFirstAndTheSearchIsAPrefixOfWhatWasTyped) {
    for (const auto& name : {"10% off", "100 books", "10x loans", "1_0 odd", "Weekly"}) {
        clock->advance(std::chrono::seconds(1));
        createSchedule({{"name", name}, {"idempotencyKey", std::string("k ") + name}});
    }
    const auto names = [&](const Json& payload) {
        std::vector<std::string> found;
        const Json answer = call("listSchedules", payload);
        for (const auto& item : answer["items"]) found.push_back(item["name"]);
        return found;
    };
    EXPECT_EQ(names({{"search", "10%"}}), (std::vector<std::string>{"10% off"}));
    EXPECT_EQ(names({{"search", "1_"}}), (std::vector<std::string>{"1_0 odd"}));
    EXPECT_EQ(names({{"search", "10"}}), (std::vector<std::string>{"10x loans", "100 books", "10% off"}));
    EXPECT_EQ(names({{"search", "w"}}), (std::vector<std::string>{"Weekly"}));  // LIKE ignores ASCII case

    const Json page = call("listSchedules", {{"page", 0}, {"perPage", 500}});
    EXPECT_EQ(page["page"], 1);
    EXPECT_EQ(page["perPage"], 100);
    EXPECT_EQ(page["total"], 5);
    const Json second = call("listSchedules", {{"page", "2"}, {"perPage", 2}});
    EXPECT_EQ(second["page"], 2);
    EXPECT_EQ(second["items"].size(), 2u);
    EXPECT_EQ(second["items"][0]["name"], "10x loans");
    EXPECT_EQ(call("listSchedules", {{"page", "two"}})["page"], 1);
    EXPECT_EQ(codeOf("listSchedules", {{"search", std::string(501, 'a')}}), "scheduled_invalid_payload");
}

TEST_F(ScheduledSchedules, DetailNamesLibrariesAndOnlyRecipientsWhoMayStillSeeTheReport) {
    addStaff("reader", {"circulation_reports.export"});
    addStaff("leaver", {"circulation_reports.export"});
    const Json item = createSchedule({{"recipientIds", {"reader", "leaver", "admin-uuid"}},
                                      {"libraryIds", {"lib-1"}}});
    exec("UPDATE staff_accounts SET status = 'inactive' WHERE user_id = 'leaver'");
    const Json detail = call("detail", {{"id", item["id"]}})["item"];
    EXPECT_EQ(detail["savedViewName"], "Loans view view-1");
    EXPECT_EQ(detail["configuration"]["date_from"], "2026-01-01");
    EXPECT_EQ(detail["reportDefinition"]["key"], reportKey());
    EXPECT_EQ(detail["librarySummaries"], (Json{{{"id", "lib-1"}, {"name", "Main"}}}));
    EXPECT_EQ(detail["recipientSummaries"],
              (Json{{{"id", "admin-uuid"}, {"name", "User admin-uuid"}, {"email", "admin-uuid@example.org"}},
                    {{"id", "leaver"}, {"name", nullptr}, {"email", nullptr}},
                    {{"id", "reader"}, {"name", "User reader"}, {"email", "reader@example.org"}}}));
    exec("DELETE FROM report_saved_views WHERE id = 'view-1'");
    exec("DELETE FROM libraries WHERE id = 'lib-1'");
    const Json later = call("detail", {{"id", item["id"]}})["item"];
    EXPECT_TRUE(later["savedViewName"].is_null());
    EXPECT_TRUE(later["librarySummaries"][0]["name"].is_null());
}

TEST_F(ScheduledSchedules, OptionsOfferTheUsersReportableViewsLibrariesAndRecipients) {
    addStaff("clerk", {"scheduled_reports.manage", "visitors.reports.view", "circulation_reports.export"});
    addStaff("colleague", {"circulation_reports.export"}, {"lib-2"});
    addStaff("visitor-reader", {"visitors.reports.view"});
    addView("clerk-loans", "clerk");
    addView("clerk-visits", "clerk", "visitors");
    addView("clerk-bound", "clerk", "circulation", "lib-1", "10% off");
    signIn("clerk");
    const auto ids = [&](const Json& payload) {
        std::vector<std::string> found;
        const Json answer = call("options", payload);
        for (const auto& item : answer["items"]) found.push_back(item["id"]);
        return found;
    };
    // The engine would let "visitors" be exported; the editor offers only the export keys.
    EXPECT_EQ(ids({}), (std::vector<std::string>{"clerk-bound", "clerk-loans"}));
    EXPECT_EQ(ids({{"search", "10%"}}), (std::vector<std::string>{"clerk-bound"}));
    EXPECT_EQ(codeOf("options", {{"kind", "libraries"}}), "scheduled_saved_report_unavailable");
    EXPECT_EQ(codeOf("options", {{"kind", "libraries"}, {"savedViewId", "clerk-visits"}}), "scheduled_access_revoked");
    EXPECT_EQ(codeOf("options", {{"kind", "groups"}}), "scheduled_invalid_payload");
    EXPECT_EQ(codeOf("options", {{"search", std::string(161, 's')}}), "scheduled_invalid_payload");
    EXPECT_EQ(codeOf("options", {{"libraryIds", "lib-1"}}), "scheduled_invalid_payload");
    EXPECT_EQ(ids({{"kind", "libraries"}, {"savedViewId", "clerk-loans"}}), (std::vector<std::string>{"lib-1"}));
    EXPECT_EQ(ids({{"kind", "libraries"}, {"savedViewId", "clerk-bound"}}), (std::vector<std::string>{"lib-1"}));
    EXPECT_EQ(ids({{"kind", "recipients"}}),
              (std::vector<std::string>{"admin-uuid", "clerk", "colleague", "visitor-reader"}));
    EXPECT_EQ(ids({{"kind", "recipients"}, {"savedViewId", "clerk-loans"}}),
              (std::vector<std::string>{"admin-uuid", "clerk", "colleague"}));
    EXPECT_EQ(ids({{"kind", "recipients"}, {"savedViewId", "clerk-loans"}, {"libraryIds", {"lib-1"}}}),
              (std::vector<std::string>{"admin-uuid", "clerk"}));
    const Json answer = call("options", {{"_emailAvailable", true}, {"_timeZone", "Asia/Dhaka"}, {"perPage", 1}});
    EXPECT_EQ(answer["total"], 2);
    EXPECT_EQ(answer["deliveryOptions"], (Json{"download", "email"}));
    EXPECT_EQ(answer["timeZone"], "Asia/Dhaka");
    EXPECT_EQ(call("options", Json::object())["deliveryOptions"], (Json{"download"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
