#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "notification_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using Json = nlohmann::ordered_json;
using Module = NotificationManagementModule;

class NotificationDefaultsTest : public testing::NotificationStoreTest {
protected:
    Json count(const std::string& table, const std::string& tenant = kTenant) {
        return value("SELECT COUNT(*) FROM " + table + " WHERE tenant_id = ?", {tenant});
    }
};

TEST_F(NotificationDefaultsTest, SeedingLeavesExactly92TemplatesAnd92DisabledRulesPerOrganization) {
    seed();
    seed();
    // The event queue seeds too, for an organization it has never seen.
    notifications().queueLocalNotificationEvent("org-2", "item_issued", Json{{"member_id", "nobody"}});
    notifications().queueLocalNotificationEvent("org-2", "item_issued", Json{{"member_id", "nobody"}});

    for (const std::string tenant : {kTenant, "org-2"}) {
        SCOPED_TRACE(tenant);
        EXPECT_EQ(count("local_notification_templates", tenant), 92);
        EXPECT_EQ(count("local_notification_rules", tenant), 92);
        EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_rules WHERE tenant_id = ? AND enabled != 0", {tenant}), 0);
        EXPECT_EQ(value("SELECT COUNT(DISTINCT event_key || ':' || channel) FROM local_notification_templates "
                        "WHERE tenant_id = ?",
                        {tenant}),
                  92);
        // Each default rule is organization-wide and points at the default template of its pair.
        EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_rules WHERE tenant_id = ? AND library_id IS NULL "
                        "AND id = 'rule:' || template_id AND template_id = tenant_id || ':' || event_key || ':' || channel",
                        {tenant}),
                  92);
    }
}

TEST_F(NotificationDefaultsTest, SeedingAgainKeepsWhatStaffChanged) {
    seed();
    setTemplate("due_date_reminder", "sms", "Custom reminder for {member_name}");
    // A rule saved later gets a new id; the default rule must not come back beside it.
    enableRules({{"item_issued", "email"}});
    seed();

    EXPECT_EQ(value("SELECT body FROM local_notification_templates WHERE id = ?",
                    {std::string(kTenant) + ":due_date_reminder:sms"}),
              "Custom reminder for {member_name}");
    EXPECT_EQ(count("local_notification_rules"), 92);
    const auto rule = rows("SELECT id, enabled FROM local_notification_rules WHERE tenant_id = ? AND "
                           "event_key = 'item_issued' AND channel = 'email'",
                           {kTenant});
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_EQ(rule[0]["enabled"], 1);
    EXPECT_NE(rule[0]["id"], std::string("rule:") + kTenant + ":item_issued:email");
}

TEST_F(NotificationDefaultsTest, DefaultTextsFollowTheShapeOfEachChannel) {
    struct Case {
        const char* event;
        const char* channel;
        std::optional<std::string> subject;
        std::optional<std::string> title;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"membership_approved", "sms", std::nullopt, std::nullopt,
         "Dear {member_name}, Your library membership has been approved. - {library_name}"},
        {"membership_approved", "whatsapp", std::nullopt, std::nullopt,
         "Dear {member_name}, Your library membership has been approved. - {library_name}"},
        {"due_date_reminder", "email", "Due Date Reminder - {library_name}", std::nullopt,
         "Dear {member_name}, \nThe item \"{item_title}\" is due on {due_date}.\n\nThank you,\n{library_name}"},
        {"circulation_exception_notice", "app", std::nullopt, "Circulation Exception Notice",
         "Please contact the library about \"{item_title}\", currently marked {item_status}."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.event) + "/" + c.channel);
        const auto content = Module::localDefaultContent(c.event, c.channel);
        EXPECT_EQ(content.subject, c.subject);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.body, c.body);
    }

    seed();
    const auto stored = rows("SELECT name, subject, title, body, status, version FROM local_notification_templates "
                             "WHERE id = ?",
                             {std::string(kTenant) + ":due_date_reminder:sms"});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["name"], "due date reminder - SMS");
    EXPECT_TRUE(stored[0]["subject"].is_null());
    EXPECT_TRUE(stored[0]["title"].is_null());
    EXPECT_EQ(stored[0]["status"], "active");
    EXPECT_EQ(stored[0]["version"], 1);
}

TEST_F(NotificationDefaultsTest, EveryDefaultTemplatePassesTheEditorsValidationAndPreviews) {
    for (const auto event : Module::eventKeys()) {
        for (const auto channel : Module::channels()) {
            SCOPED_TRACE(std::string(event) + "/" + std::string(channel));
            const auto content = Module::localDefaultContent(event, channel);
            NotificationTemplatePayload payload;
            payload.eventKey = std::string(event);
            payload.channel = std::string(channel);
            payload.name = "default";
            payload.subject = content.subject;
            payload.title = content.title;
            payload.body = content.body;
            EXPECT_NO_THROW(Module::validateLocalTemplate(payload));
            EXPECT_NO_THROW(notifications().previewNotificationTemplateData(payload));
        }
    }
}

TEST_F(NotificationDefaultsTest, EachEventOffersTheMemberAndLibraryVariablesAndItsGroups) {
    const std::vector<std::string> base = {"member_name",  "member_id",     "member_email",  "member_phone",
                                           "library_name", "library_phone", "library_email", "library_address"};
    const std::vector<std::string> item = {"item_title", "item_status", "accession_number", "barcode"};
    const std::vector<std::string> dates = {"issue_date", "due_date", "return_date", "renewal_date"};
    const std::vector<std::string> reservation = {"reservation_date", "reservation_position", "reservation_expiry"};
    const std::vector<std::string> fine = {"fine_amount", "fine_balance"};
    const std::vector<std::string> membership = {"membership_plan", "membership_expiry"};
    const auto list = [&base](std::initializer_list<std::vector<std::string>> groups) {
        std::vector<std::string> names = base;
        for (const auto& group : groups) names.insert(names.end(), group.begin(), group.end());
        return names;
    };
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"item_issued", list({item, dates})},
        {"due_date_reminder", list({item, dates})},
        // The default text shows the balance.
        {"overdue_reminder", list({item, dates, {"fine_balance"}})},
        {"circulation_exception_notice", list({item})},
        {"reservation_available", list({item, reservation})},
        {"membership_renewed", list({dates, membership})},
        {"membership_expired", list({membership})},
        {"payment_received", list({fine})},
        {"fine_generated", list({fine, {"item_title"}})},
        {"outstanding_balance_reminder", list({{"fine_balance"}})},
        {"profile_updated", base},
    };
    for (const auto& [event, expected] : cases) {
        SCOPED_TRACE(event);
        const auto names = Module::variablesFor(event);
        EXPECT_EQ(names, expected);
        EXPECT_EQ(std::find(names.begin(), names.end(), "announcement"), names.end());
    }
}

TEST_F(NotificationDefaultsTest, AnOlderDeliveriesTableGainsItsMissingColumnsWithoutLosingRows) {
    exec("DROP TABLE local_notification_deliveries");
    // The first shape of the table, before templates, de-duplication and retries.
    exec("CREATE TABLE local_notification_deliveries (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, library_id TEXT, "
         "member_id TEXT, member_name TEXT, member_number TEXT, event_key TEXT NOT NULL, channel TEXT NOT NULL, "
         "status TEXT NOT NULL, recipient_masked TEXT, attempts INTEGER NOT NULL DEFAULT 0, failure_reason TEXT, "
         "created_at TEXT, sent_at TEXT)");
    exec("INSERT INTO local_notification_deliveries (id, tenant_id, event_key, channel, status, created_at) "
         "VALUES ('old-1', ?, 'item_issued', 'sms', 'queued', '2026-08-01T00:00:00.000Z')",
         {kTenant});

    const auto pending = notifications().getPendingNotificationDeliveriesData(kTenant);

    const auto columns = _store->withConnection(
        [](sqlite::Connection& db) { return db.columnNames("local_notification_deliveries"); });
    for (const char* column : {"template_id", "dedupe_key", "rendered_subject", "rendered_body", "provider",
                               "billable_units", "processing_at", "next_attempt_at"}) {
        EXPECT_NE(std::find(columns.begin(), columns.end(), column), columns.end()) << column;
    }
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["id"], "old-1");
    EXPECT_EQ(pending[0]["billable_units"], 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'local_notification_delivery_dedupe'"), 1);
}

TEST(NotificationDecodeMap, GivesAnObjectOrNothing) {
    const std::vector<std::pair<Json, Json>> cases = {
        {Json(), Json::object()},
        {Json(""), Json::object()},
        {Json("[]"), Json::object()},
        {Json("{not json"), Json::object()},
        {Json(12), Json::object()},
        {Json(R"({"item_issued": false})"), Json{{"item_issued", false}}},
        {Json{{"a", 1}}, Json{{"a", 1}}},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input.dump());
        EXPECT_EQ(Module::decodeMap(input), expected);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
