#include <cstdio>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/errors.h"
#include "notification_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using Json = nlohmann::ordered_json;
using Module = NotificationManagementModule;

NotificationTemplatePayload templatePayload(Json overrides = Json::object()) {
    Json map = {{"eventKey", "item_issued"}, {"channel", "sms"}, {"name", "Issue SMS"},
                {"body", "Dear {member_name}, {item_title} is due {due_date}."}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) map[it.key()] = *it;
    return NotificationTemplatePayload::fromJson(map);
}

std::string refusal(const NotificationTemplatePayload& payload) {
    try {
        Module::validateLocalTemplate(payload);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "";
}

TEST(NotificationTemplateValidation, RefusesWhatTheQueueCouldNotSendAndAcceptsTheRest) {
    const std::string longTitle(181, 't');
    std::string wideTitle;
    for (int i = 0; i < 91; ++i) wideTitle += "\xF0\x9F\x93\x9A";  // 182 UTF-16 units
    std::string manyPlaceholders;
    for (int i = 0; i < 1000; ++i) manyPlaceholders += "{member_name} ";
    const std::vector<std::pair<Json, std::string>> cases = {
        // Caps come first: a pasted page of braces is refused without a scan of it.
        {Json{{"body", std::string(32'767, '{')}}, "Template text cannot exceed 20,000 characters."},
        {Json{{"body", std::string(1'000'000, '}')}}, "Template text cannot exceed 20,000 characters."},
        {Json{{"name", std::string(256, 'n')}}, "Template name cannot exceed 255 characters."},
        {Json{{"body", manyPlaceholders}}, ""},
        {Json{{"eventKey", "database_backup_failed"}}, "Choose a supported notification event and channel."},
        {Json{{"channel", "fax"}}, "Choose a supported notification event and channel."},
        {Json{{"name", "  "}}, "Template name and message are required."},
        {Json{{"body", nullptr}}, "Template name and message are required."},
        {Json{{"channel", "email"}, {"subject", " "}}, "Email subject is required."},
        {Json{{"channel", "app"}}, "App notification heading is required."},
        {Json{{"body", "You owe {fine_amount}"}}, "Unsupported template variables: fine_amount."},
        {Json{{"body", "{fine_amount} {announcement} {fine_amount}"}},
         "Unsupported template variables: fine_amount, announcement."},
        {Json{{"channel", "email"}, {"subject", "{membership_plan}"}}, "Unsupported template variables: membership_plan."},
        {Json{{"body", "{" + std::string(19'000, 'x') + "}"}},
         "Unsupported template variables: " + std::string(80, 'x') + "...."},
        {Json{{"body", "Dear {member_name"}}, "A template variable has an unmatched brace."},
        {Json{{"body", "Dear member_name}"}}, "A template variable has an unmatched brace."},
        {Json{{"channel", "app"}, {"title", longTitle}}, "App notification heading cannot exceed 180 characters."},
        {Json{{"channel", "app"}, {"title", wideTitle}}, "App notification heading cannot exceed 180 characters."},
        {Json{{"actionUrl", "http://library.example.org"}}, "Use an app path, HTTPS URL, or Shelvora deep link."},
        {Json{{"action_url", "javascript:alert(1)"}}, "Use an app path, HTTPS URL, or Shelvora deep link."},
        {Json{{"actionUrl", "no scheme here"}}, "Use an app path, HTTPS URL, or Shelvora deep link."},
        // Accepted:
        {Json::object(), ""},
        {Json{{"subject", "Not needed for SMS"}}, ""},
        {Json{{"channel", "app"}, {"title", std::string(180, 't')}}, ""},
        {Json{{"actionUrl", "/anything at all {}"}}, ""},
        {Json{{"actionUrl", " HTTPS://library.example.org/loans "}}, ""},
        {Json{{"action_url", "shelvora://loans/42"}}, ""},
        {Json{{"body", "Braces without a name {} and {a b} pass"}}, ""},
    };
    for (const auto& [overrides, message] : cases) {
        SCOPED_TRACE(overrides.dump());
        EXPECT_EQ(refusal(templatePayload(overrides)), message);
    }
    for (const auto event : Module::eventKeys()) {
        EXPECT_EQ(refusal(templatePayload(Json{{"eventKey", event}, {"body", "Hello {member_name}"}})), "") << event;
    }
}

class NotificationTemplatesTest : public testing::NotificationStoreTest {
protected:
    Json saveTemplate(const Json& overrides) {
        return notifications().saveNotificationTemplateData(kTenant, templatePayload(overrides));
    }
    sqlite::Row storedTemplate(const std::string& id) {
        return rows("SELECT * FROM local_notification_templates WHERE id = ?", {id}).at(0);
    }

    void addDelivery(const std::string& id, const std::string& createdAt, const std::string& memberName,
                     const std::string& channel = "sms", const std::string& status = "sent",
                     const std::string& event = "item_issued", std::optional<std::string> templateId = std::nullopt,
                     std::optional<std::string> memberId = std::nullopt, int units = 1,
                     std::optional<std::string> libraryId = std::nullopt) {
        exec("INSERT INTO local_notification_deliveries (id, tenant_id, library_id, member_id, member_name, "
             "member_number, event_key, channel, template_id, status, billable_units, created_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kTenant, libraryId, memberId, memberName, "N-" + id, event, channel, templateId, status, units,
              createdAt});
    }
    std::vector<std::string> historyIds(const Json& filters) {
        std::vector<std::string> ids;
        for (const auto& item :
             notifications().getNotificationHistoryData(kTenant, NotificationHistoryFilters::fromJson(filters)).items) {
            ids.push_back(item["id"].get<std::string>());
        }
        return ids;
    }
};

TEST_F(NotificationTemplatesTest, SavingCountsVersionsFromTheEditorAndRestoreBringsBackTheDefaultTexts) {
    const Json saved = saveTemplate(Json{{"version", 3},
                                         {"status", "inactive"},
                                         {"actionUrl", "/circulation"},
                                         {"description", " kept as typed "}});
    EXPECT_EQ(saved["message"], "Notification template saved.");
    const std::string id = saved["id"].get<std::string>();
    auto stored = storedTemplate(id);
    EXPECT_EQ(stored["version"], 4);
    EXPECT_EQ(stored["tenant_id"], kTenant);
    EXPECT_EQ(stored["status"], "inactive");
    EXPECT_EQ(stored["description"], " kept as typed ");
    EXPECT_EQ(stored["updated_by"], "staff-admin");

    EXPECT_EQ(notifications().restoreNotificationTemplateData(kTenant, id)["message"],
              "Default notification template restored.");
    stored = storedTemplate(id);
    EXPECT_EQ(stored["version"], 5);
    EXPECT_EQ(stored["body"], Module::localDefaultContent("item_issued", "sms").body);
    EXPECT_TRUE(stored["subject"].is_null());
    EXPECT_EQ(stored["name"], "Issue SMS");
    EXPECT_EQ(stored["status"], "inactive");
    EXPECT_EQ(stored["action_url"], "/circulation");

    const auto audits = rows("SELECT event, auditable_id FROM audit_logs WHERE auditable_type = 'notification_template' "
                             "ORDER BY rowid");
    ASSERT_EQ(audits.size(), 2u);
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[1]["event"], "RESTORE");
    EXPECT_EQ(audits[1]["auditable_id"], id);
}

TEST_F(NotificationTemplatesTest, ASaveFromAnOutdatedEditorIsRefusedInsteadOfOverwritingAnotherSave) {
    seed();
    const std::string id = std::string(kTenant) + ":item_issued:sms";
    // Screens that send no version simply go on counting.
    saveTemplate(Json{{"id", id}, {"body", "First {member_name}"}});
    EXPECT_EQ(storedTemplate(id)["version"], 2);

    saveTemplate(Json{{"id", id}, {"version", 2}, {"body", "Second {member_name}"}});
    EXPECT_EQ(storedTemplate(id)["version"], 3);
    try {
        saveTemplate(Json{{"id", id}, {"version", 2}, {"body", "Stale {member_name}"}});
        FAIL() << "expected a conflict";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "This notification template was changed by someone else. Reload it and try again.");
    }
    EXPECT_EQ(storedTemplate(id)["body"], "Second {member_name}");
}

TEST_F(NotificationTemplatesTest, TemplatesOfAnotherOrganizationCannotBeReachedById) {
    const std::string foreign = notifications()
                                    .saveNotificationTemplateData("org-2", templatePayload(Json{{"body", "Theirs"}}))["id"]
                                    .get<std::string>();
    EXPECT_THROW(saveTemplate(Json{{"id", foreign}, {"body", "Ours"}}), StateError);
    EXPECT_THROW(notifications().restoreNotificationTemplateData(kTenant, foreign), StateError);
    try {
        notifications().restoreNotificationTemplateData(kTenant, "missing");
        FAIL();
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Notification template not found.");
    }
    const auto stored = storedTemplate(foreign);
    EXPECT_EQ(stored["tenant_id"], "org-2");
    EXPECT_EQ(stored["body"], "Theirs");
}

TEST_F(NotificationTemplatesTest, APreviewRendersSampleValuesAndCountsSmsParts) {
    const Json sms = notifications().previewNotificationTemplateData(templatePayload(Json{{"body", std::string(161, 'a')}}));
    EXPECT_EQ(sms["validation"], (Json{{"valid", true}, {"eventKey", "item_issued"}, {"channel", "sms"},
                                       {"characters", 161}, {"smsParts", 2}}));
    EXPECT_TRUE(sms["subject"].is_null());
    EXPECT_TRUE(sms["title"].is_null());

    const auto content = Module::localDefaultContent("circulation_exception_notice", "email");
    NotificationTemplatePayload email;
    email.eventKey = "circulation_exception_notice";
    email.channel = "email";
    email.name = "Exception";
    email.subject = content.subject;
    email.body = content.body;
    const Json preview = notifications().previewNotificationTemplateData(email);
    EXPECT_EQ(preview["subject"], "Circulation Exception Notice - Main Library");
    EXPECT_EQ(preview["body"],
              "Dear Jordan Lee, \nPlease contact the library about \"Clean Code\", currently marked Overdue.\n\n"
              "Thank you,\nMain Library");
    EXPECT_TRUE(preview["validation"]["smsParts"].is_null());
    EXPECT_THROW(notifications().previewNotificationTemplateData(templatePayload(Json{{"body", "{fine_amount}"}})),
                 std::invalid_argument);
}

TEST_F(NotificationTemplatesTest, RulesReplaceTheRuleOfTheirScopeAndLeaveTheOthers) {
    seed();
    const std::string issueSms = std::string(kTenant) + ":item_issued:sms";
    const auto saveRules = [&](const Json& list, std::optional<std::string> library) {
        std::vector<NotificationRulePayload> rules;
        for (const auto& rule : list) rules.push_back(NotificationRulePayload::fromJson(rule));
        return notifications().saveNotificationRulesData(kTenant, rules, library);
    };
    EXPECT_EQ(saveRules(Json::array({{{"eventKey", "item_issued"}, {"channel", "sms"}, {"enabled", true},
                                      {"templateId", issueSms}}}),
                        std::string("lib-1"))["message"],
              "Notification rules saved.");
    saveRules(Json::array({{{"eventKey", "item_issued"}, {"channel", "sms"}, {"enabled", "true"},
                            {"templateId", "tpl-custom"}},
                           {{"eventKey", "item_issued"}, {"channel", "email"}, {"enabled", 1},
                            {"templateId", issueSms}}}),
              std::string(" lib-1 "));

    const auto library = rows("SELECT event_key, channel, enabled, template_id FROM local_notification_rules "
                              "WHERE library_id = 'lib-1' ORDER BY channel");
    ASSERT_EQ(library.size(), 2u);
    EXPECT_EQ(library[1]["channel"], "sms");
    EXPECT_EQ(library[1]["enabled"], 0);  // only the value true enables
    EXPECT_EQ(library[1]["template_id"], "tpl-custom");
    EXPECT_EQ(library[0]["enabled"], 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_rules WHERE library_id IS NULL"), 92);

    // A rule without a template refuses the whole list.
    EXPECT_ANY_THROW(saveRules(Json::array({{{"eventKey", "item_returned"}, {"channel", "sms"}, {"enabled", true},
                                             {"templateId", issueSms}},
                                            {{"eventKey", "item_renewed"}, {"channel", "sms"}, {"enabled", true}}}),
                               std::nullopt));
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_rules WHERE enabled = 1"), 0);

    const auto audit = rows("SELECT auditable_id, new_values FROM audit_logs WHERE auditable_type = 'notification_rules'");
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0]["auditable_id"], "lib-1");
    EXPECT_EQ(Json::parse(audit[1]["new_values"].get<std::string>())["rules"].size(), 2u);
}

TEST_F(NotificationTemplatesTest, ManagementNeedsThePermissionsAndTheLibrary) {
    seed();
    const NotificationRulePayload rule{"item_issued", "sms", true, std::string(kTenant) + ":item_issued:sms"};
    signInStaff({"notifications.view", "notifications.history.view"}, {"lib-1"});
    EXPECT_THROW(saveTemplate(Json::object()), StateError);
    EXPECT_THROW(notifications().previewNotificationTemplateData(templatePayload()), StateError);
    EXPECT_THROW(notifications().restoreNotificationTemplateData(kTenant, std::string(kTenant) + ":item_issued:sms"),
                 StateError);
    EXPECT_THROW(notifications().saveNotificationRulesData(kTenant, {rule}, std::nullopt), StateError);
    EXPECT_NO_THROW(notifications().getNotificationManagementData(kTenant));
    EXPECT_NO_THROW(notifications().getNotificationHistoryData(kTenant, NotificationHistoryFilters{}));

    signInStaff({"notifications.rules.manage", "notifications.history.view"}, {"lib-1"});
    EXPECT_NO_THROW(notifications().saveNotificationRulesData(kTenant, {rule}, std::string("lib-1")));
    try {
        notifications().saveNotificationRulesData(kTenant, {rule}, std::string("lib-2"));
        FAIL();
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "The current staff account cannot access this library.");
    }
    EXPECT_THROW(notifications().getNotificationHistoryData(
                     kTenant, NotificationHistoryFilters::fromJson(Json{{"library_id", "lib-2"}})),
                 StateError);
    EXPECT_THROW(notifications().getNotificationManagementData(kTenant), StateError);
}

TEST_F(NotificationTemplatesTest, HistoryPagesAreCappedAndSortedByTheChosenColumn) {
    for (int i = 0; i < 120; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Member %03d", 119 - i);
        char created[32];
        std::snprintf(created, sizeof created, "2026-08-%02dT%02d:00:00.000Z", 1 + i / 24, i % 24);
        addDelivery("d-" + std::to_string(i), created, name);
    }

    auto page = notifications().getNotificationHistoryData(kTenant,
                                                           NotificationHistoryFilters::fromJson(Json{{"limit", 500}}));
    EXPECT_EQ(page.items.size(), 100u);
    EXPECT_EQ(page.limit, 100);
    EXPECT_EQ(page.total, 120);
    EXPECT_EQ(page.items.front()["id"], "d-119");  // newest first by default

    page = notifications().getNotificationHistoryData(
        kTenant, NotificationHistoryFilters::fromJson(
                     Json{{"sort", "member"}, {"direction", "ASC"}, {"limit", "3"}, {"offset", 2}}));
    EXPECT_EQ(page.offset, 2);
    ASSERT_EQ(page.items.size(), 3u);
    EXPECT_EQ(page.items[0]["member_name"], "Member 002");
    EXPECT_EQ(page.items[2]["member_name"], "Member 004");

    // Unknown sort names and unreadable numbers fall back; the sort text never reaches the SQL.
    page = notifications().getNotificationHistoryData(
        kTenant, NotificationHistoryFilters::fromJson(
                     Json{{"sort", "member_name; DROP TABLE members"}, {"limit", "x"}, {"offset", -5}}));
    EXPECT_EQ(page.limit, 25);
    EXPECT_EQ(page.offset, 0);
    EXPECT_EQ(page.items.front()["id"], "d-119");
}

TEST_F(NotificationTemplatesTest, HistorySearchAndFiltersNarrowTheRows) {
    addMember({.id = "m-1", .name = "Ada Reader", .email = "ada@example.org", .phone = "+15550100200"});
    seed();
    const std::string issueSms = std::string(kTenant) + ":item_issued:sms";
    addDelivery("a", "2026-08-10T08:00:00.000Z", "Ada Reader", "sms", "sent", "item_issued", issueSms, "m-1", 2,
                std::string("lib-1"));
    addDelivery("b", "2026-08-11T08:00:00.000Z", "Ben 100% Sure", "email", "failed", "payment_received",
                std::string("gone"));
    addDelivery("c", "2026-08-12T08:00:00.000Z", "Cy_Lee", "whatsapp", "queued", "membership_expired");
    addDelivery("d", "2026-08-12T20:30:00.000Z", "Dee", "sms", "sent", "item_returned");

    using Ids = std::vector<std::string>;
    EXPECT_EQ(historyIds(Json{{"search", " ADA "}}), Ids{"a"});
    EXPECT_EQ(historyIds(Json{{"search", "example.ORG"}}), Ids{"a"});      // the member's e-mail
    EXPECT_EQ(historyIds(Json{{"search", "0100200"}}), Ids{"a"});          // the member's phone
    EXPECT_EQ(historyIds(Json{{"search", "N-c"}}), Ids{"c"});              // member number
    EXPECT_EQ(historyIds(Json{{"search", "payment"}}), Ids{"b"});          // event key
    EXPECT_EQ(historyIds(Json{{"search", "100%"}}), Ids{"b"});             // typed % is a plain character
    EXPECT_EQ(historyIds(Json{{"search", "y_l"}}), Ids{"c"});
    EXPECT_EQ(historyIds(Json{{"search", "%"}}), Ids{"b"});
    EXPECT_EQ(historyIds(Json{{"channel", "sms"}, {"status", "sent"}}), (Ids{"d", "a"}));
    EXPECT_EQ(historyIds(Json{{"event", "membership_expired"}}), Ids{"c"});
    // Deliveries of no library are listed in every library's history.
    EXPECT_EQ(historyIds(Json{{"library_id", "lib-1"}}), (Ids{"d", "c", "b", "a"}));
    EXPECT_EQ(historyIds(Json{{"date_from", "2026-08-11"}, {"date_to", "2026-08-12"}}), (Ids{"d", "c", "b"}));
    EXPECT_EQ(historyIds(Json{{"date_from", "not a date"}}).size(), 4u);

    // The dates are the organization's days: 20:30 UTC on the 12th is the 13th in Dhaka.
    setOrganizationTimeZone("Asia/Dhaka");
    EXPECT_EQ(historyIds(Json{{"date_to", "2026-08-12"}}), (Ids{"c", "b", "a"}));
    EXPECT_EQ(historyIds(Json{{"date_from", "2026-08-13"}}), Ids{"d"});

    const auto page = notifications().getNotificationHistoryData(kTenant, NotificationHistoryFilters{});
    for (const auto& item : page.items) {
        const std::string id = item["id"].get<std::string>();
        EXPECT_EQ(item["template_name"], id == "a" ? "item issued - SMS" : "") << id;
    }
}

// A library's history also lists the deliveries of no library; on a store without statistics each
// page still walks an index in its order and every total reads the kept counts or an index: no
// read of the whole deliveries table and no sort of all of them. In time order the walk tests the
// library on the time-order index, and a total that counts reads that index alone.
TEST_F(NotificationTemplatesTest, ALibrarysHistoryWithTheDeliveriesOfNoLibraryReadsAnIndex) {
    seed();
    for (int i = 0; i < 40; ++i) {
        char created[32];
        std::snprintf(created, sizeof created, "2026-08-%02dT08:00:00.000Z", 1 + i % 28);
        addDelivery("p-" + std::to_string(i), created, "Reader " + std::to_string(i), i % 2 ? "sms" : "email",
                    i % 3 ? "sent" : "failed", i % 4 ? "item_issued" : "item_returned", std::nullopt, std::nullopt, 1,
                    i % 5 == 0 ? std::nullopt : std::optional<std::string>(i % 2 ? "lib-1" : "lib-2"));
    }
    exec("DROP TABLE IF EXISTS sqlite_stat1");

    struct Case {
        Json filters;
        bool timeOrder = false;  // walks the time-order index
    };
    const std::vector<Case> cases = {
        {Json{{"library_id", "lib-1"}}, true},
        {Json{{"library_id", "lib-1"}, {"direction", "asc"}}, true},
        {Json{{"library_id", "lib-1"}, {"event", "item_returned"}}},
        {Json{{"library_id", "lib-1"}, {"status", "failed"}}},
        {Json{{"library_id", "lib-1"}, {"channel", "sms"}, {"status", "sent"}}},
        {Json{{"library_id", "lib-1"}, {"sort", "member"}}},
        {Json{{"library_id", "lib-1"}, {"sort", "event"}}},
        {Json{{"library_id", "lib-1"}, {"search", "reader 1"}}, true},
        {Json{{"library_id", "lib-1"}, {"date_from", "2026-08-03"}}, true},
        {Json{{"library_id", "lib-1"}, {"date_from", "2026-08-03"}, {"channel", "sms"}}, true},
    };
    for (const auto& [filters, timeOrder] : cases) {
        std::vector<std::string> statements;
        std::size_t listed = 0;
        {
            const testing::StatementTrace trace(*_store);
            listed = historyIds(filters).size();
            statements = trace.statements();
        }
        EXPECT_GT(listed, 0u) << filters.dump();
        EXPECT_EQ(testing::wholeTableScans(*_store, statements, {"local_notification_deliveries"}),
                  std::vector<std::string>{})
            << filters.dump();
        int planned = 0;
        _store->withConnection([&](sqlite::Connection& db) {
            for (const auto& sql : statements) {
                if (sql.find("local_notification_deliveries") == std::string::npos) continue;
                if (sql.rfind("SELECT", 0) != 0) continue;
                ++planned;
                sqlite3_stmt* plan = nullptr;
                ASSERT_EQ(sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr),
                          SQLITE_OK);
                while (sqlite3_step(plan) == SQLITE_ROW) {
                    const std::string step = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                    // Only rows of one time are ordered by id; every delivery is never sorted.
                    EXPECT_EQ(step.find("TEMP B-TREE FOR ORDER BY"), std::string::npos) << filters.dump() << ": " << sql;
                    if (!timeOrder || step.find(" local_notification_deliveries ") == std::string::npos) continue;
                    const bool counts = sql.rfind("SELECT COUNT(", 0) == 0;
                    EXPECT_NE(step.find(std::string(counts ? "USING COVERING INDEX " : "USING INDEX ") +
                                        "local_notification_history_time "),
                              std::string::npos)
                        << filters.dump() << ": " << step << ": " << sql;
                }
                sqlite3_finalize(plan);
            }
        });
        EXPECT_GE(planned, 1) << filters.dump();
    }
    // The newest first, a test of no library among them.
    EXPECT_EQ(historyIds(Json{{"library_id", "lib-1"}, {"limit", 3}}), (std::vector<std::string>{"p-27", "p-25", "p-23"}));
}

// Totals without a search or dates come from counts kept by triggers: they must follow every kind
// of write and every select exactly as counting the rows does, a delivery without a library apart
// from one whose library is empty text.
TEST_F(NotificationTemplatesTest, HistoryTotalsFromKeptCountsFollowEveryWriteAndSelect) {
    const std::vector<std::optional<std::string>> libraries = {std::nullopt, std::string(), std::string("lib-1"),
                                                               std::string("lib-2")};
    for (int i = 0; i < 48; ++i) {
        addDelivery("t-" + std::to_string(i), "2026-08-01T00:00:00.000Z", "Reader " + std::to_string(i),
                    i % 3 == 0 ? "sms" : "email", i % 4 == 0 ? "queued" : "sent",
                    i % 5 == 0 ? "item_returned" : "item_issued", std::nullopt, std::nullopt, 1, libraries[i % 4]);
    }
    exec("INSERT INTO local_notification_deliveries (id, tenant_id, event_key, channel, status, created_at) "
         "VALUES ('other', 'org-other', 'item_issued', 'sms', 'sent', 'x')");
    exec("UPDATE local_notification_deliveries SET status = 'delivered' WHERE id IN ('t-0', 't-4', 't-7')");
    exec("UPDATE local_notification_deliveries SET library_id = NULL WHERE id = 't-2'");
    exec("UPDATE local_notification_deliveries SET library_id = 'lib-2', channel = 'app' WHERE id = 't-1'");
    exec("UPDATE local_notification_deliveries SET tenant_id = 'org-other' WHERE id = 't-9'");
    exec("UPDATE local_notification_deliveries SET member_name = 'Renamed' WHERE id = 't-10'");
    exec("DELETE FROM local_notification_deliveries WHERE id IN ('t-3', 't-12', 't-20')");
    ASSERT_GT(value("SELECT COUNT(*) FROM local_notification_delivery_tally").get<long long>(), 0);

    struct Case {
        NotificationHistoryFilters filters;
        std::string where;
    };
    auto with = [](auto&& set) {
        NotificationHistoryFilters filters;
        set(filters);
        return filters;
    };
    const std::vector<Case> cases = {
        {{}, "1"},
        {with([](auto& f) { f.libraryId = "lib-1"; }), "(library_id = 'lib-1' OR library_id IS NULL)"},
        {with([](auto& f) { f.libraryId = ""; }), "(library_id = '' OR library_id IS NULL)"},
        {with([](auto& f) { f.channel = "sms"; }), "channel = 'sms'"},
        {with([](auto& f) { f.status = "delivered"; }), "status = 'delivered'"},
        {with([](auto& f) { f.event = "item_returned"; }), "event_key = 'item_returned'"},
        {with([](auto& f) { f.libraryId = "lib-2"; f.channel = "app"; }),
         "(library_id = 'lib-2' OR library_id IS NULL) AND channel = 'app'"},
        {with([](auto& f) { f.channel = "email"; f.status = "queued"; f.event = "item_issued"; }),
         "channel = 'email' AND status = 'queued' AND event_key = 'item_issued'"},
        {with([](auto& f) { f.status = "failed"; }), "status = 'failed'"},
    };
    for (const auto& [filters, where] : cases) {
        const auto expected = value("SELECT COUNT(*) FROM local_notification_deliveries WHERE tenant_id = ? AND " + where,
                                    {kTenant})
                                  .get<long long>();
        EXPECT_EQ(notifications().getNotificationHistoryData(kTenant, filters).total, expected) << where;
    }
    EXPECT_EQ(notifications().getNotificationHistoryData("org-other", {}).total, 2);
}

// The usage's units come from sums kept by triggers: after every kind of write they equal the sum
// over the sent and delivered deliveries (units changed, a send that failed after all or went out
// at last, a channel or organization changed, removals), and the centre's opening reads no
// delivery for them.
TEST_F(NotificationTemplatesTest, UsageUnitsFromKeptSumsFollowEveryWrite) {
    const char* channels[] = {"email", "sms", "whatsapp"};
    const char* statuses[] = {"sent", "delivered", "queued", "failed"};
    for (int i = 0; i < 36; ++i) {
        addDelivery("u-" + std::to_string(i), "2026-08-01T00:00:00.000Z", "M", channels[i % 3], statuses[i % 4],
                    "item_issued", std::nullopt, std::nullopt, 1 + i % 3);
    }
    exec("UPDATE local_notification_deliveries SET billable_units = 7 WHERE id = 'u-1'");
    exec("UPDATE local_notification_deliveries SET status = 'failed' WHERE id = 'u-4'");
    exec("UPDATE local_notification_deliveries SET status = 'sent', billable_units = 4 WHERE id = 'u-2'");
    exec("UPDATE local_notification_deliveries SET channel = 'whatsapp' WHERE id = 'u-5'");
    exec("UPDATE local_notification_deliveries SET tenant_id = 'org-other' WHERE id = 'u-9'");
    exec("DELETE FROM local_notification_deliveries WHERE id IN ('u-12', 'u-13')");
    ASSERT_GT(value("SELECT COUNT(*) FROM local_notification_usage_tally").get<long long>(), 0);

    std::vector<std::string> statements;
    Json overview;
    {
        const testing::StatementTrace trace(*_store);
        overview = notifications().getNotificationManagementData(kTenant);
        statements = trace.statements();
    }
    for (const auto& row : overview["usage"]) {
        const std::string channel = row["channel"].get<std::string>();
        if (channel == "app") continue;
        const auto summed = value("SELECT COALESCE(SUM(billable_units), 0) FROM local_notification_deliveries WHERE "
                                  "tenant_id = ? AND channel = ? AND status IN ('sent', 'delivered')",
                                  {kTenant, channel});
        EXPECT_EQ(row["used"], summed) << channel;
    }
    for (const auto& sql : statements) EXPECT_EQ(sql.find("SUM(billable_units)"), std::string::npos) << sql;
}

TEST_F(NotificationTemplatesTest, TheOverviewListsEverythingWithUsageAndTheTenNewestDeliveries) {
    for (int i = 0; i < 12; ++i) {
        char created[32];
        std::snprintf(created, sizeof created, "2026-08-01T%02d:00:00.000Z", i);
        addDelivery("d-" + std::to_string(i), created, "M", i % 2 == 0 ? "sms" : "email",
                    i < 4 ? "sent" : (i < 6 ? "delivered" : "failed"), "item_issued", std::nullopt, std::nullopt, 3);
    }
    const Json overview = notifications().getNotificationManagementData(kTenant);

    std::vector<std::string> keys;
    for (auto it = overview.begin(); it != overview.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"channels", "events", "templates", "rules", "gateways", "usage", "recent"}));
    EXPECT_EQ(overview["channels"], Json::array({"app", "email", "sms", "whatsapp"}));
    ASSERT_EQ(overview["events"].size(), 23u);
    EXPECT_EQ(overview["events"][4], (Json{{"key", "due_date_reminder"},
                                           {"label", "due date reminder"},
                                           {"group", "due"},
                                           {"variables", Module::variablesFor("due_date_reminder")}}));
    EXPECT_EQ(overview["templates"].size(), 92u);
    EXPECT_EQ(overview["templates"][0]["event_key"], "circulation_exception_notice");
    EXPECT_EQ(overview["templates"][0]["channel"], "app");
    EXPECT_EQ(overview["rules"].size(), 92u);
    EXPECT_EQ(overview["usage"],
              (Json::array({Json{{"channel", "app"}, {"providerManaged", false}, {"used", nullptr},
                                 {"remaining", nullptr}, {"unlimited", true}, {"available", false}},
                            Json{{"channel", "email"}, {"providerManaged", true}, {"used", 9},
                                 {"remaining", nullptr}, {"unlimited", false}},
                            Json{{"channel", "sms"}, {"providerManaged", true}, {"used", 9},
                                 {"remaining", nullptr}, {"unlimited", false}},
                            Json{{"channel", "whatsapp"}, {"providerManaged", true}, {"used", 0},
                                 {"remaining", nullptr}, {"unlimited", false}}})));
    ASSERT_EQ(overview["recent"].size(), 10u);
    EXPECT_EQ(overview["recent"][0]["id"], "d-11");
    EXPECT_EQ(overview["recent"][9]["id"], "d-2");
    EXPECT_TRUE(overview["recent"][0].contains("template_name"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
